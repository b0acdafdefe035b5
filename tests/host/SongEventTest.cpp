/*
 * Exercises CSongEvent through its record interface: SetInfo and NewShort accept or refuse each
 * kind in one shared table, and the events they build are checked field by field against each
 * other and against the record given. Short kinds keep only the fixed fields and drop any data
 * pointer. Variable kinds copy the caller's bytes into the event and keep the other fields already
 * there. The thread test makes and drops events made by NewShort across threads and checks that no
 * two live events share an address. The last tests pin down GetDuration per kind, the clip name
 * copy, and the AllocData and FreeData pair.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "SongFixtures.h"
#include "host/SongEvent.h"

using namespace songtest;

namespace {

// Pairs a kind value with what SetInfo must return for it: 1 when accepted, 0 when refused.
struct KindCase {
    DWORD kind;
    int result;
};
// Accepted values are single bits. Refused ones are zero, two-bit mixes (0x3, 0x30000) and single
// bits not on the list; NewShortMatchesSetInfoOnAFreshEvent reuses this table with
// IsShortSongKind.
const KindCase kKinds[] = {
    {0x1, 1},      {0x2, 1},      {0x4, 1},     {0x8, 1},       {0x10, 1},       {0x20, 1},
    {0x40, 1},     {0x80, 1},     {0x100, 1},   {0x200, 1},     {0x400, 1},      {0x800, 1},
    {0x10000, 1},  {0x20000, 1},  {0x40000, 1}, {0x80000, 1},   {0x100000, 1},   {0x0, 0},
    {0x3, 0},      {0x1000, 0},   {0x8000, 0},  {0x30000, 0},   {0x400000, 0},   {0x80000000u, 0},
};

TEST(SongEvent, SetInfoAcceptsExactlyTheListedKinds) {
    // Length 3 with real bytes means a variable kind is never refused for lacking data, so only
    // the kind decides the result.
    BYTE data[3] = {0x7F, 0x01, 0xF7};
    for (const auto& c : kKinds) {
        SongEventInfo info;
        info.Kind = c.kind;
        info.Time = 77;
        info.Length = 3;
        info.Bytes = data;
        // A fresh event each round, so a refusal is seen against the defaults: kind
        // MPEVENT_KIND_NONE and time 0.
        CSongEvent e;
        EXPECT_EQ(e.SetInfo(info, 0), c.result) << std::hex << c.kind;
        // A refused record leaves the fresh event as it was.
        EXPECT_EQ(e.GetKind(), c.result ? c.kind : DWORD(MPEVENT_KIND_NONE)) << std::hex << c.kind;
        EXPECT_EQ(e.GetTime(), c.result ? 77 : 0) << std::hex << c.kind;
    }
}

// The quick way the SMF reader makes its channel events must leave exactly
// what a fresh event given the record by SetInfo (without the extended
// words) holds, and refuse what is not short.
TEST(SongEvent, NewShortMatchesSetInfoOnAFreshEvent) {
    BYTE data[3] = {0x7F, 0x01, 0xF7};
    for (const auto& c : kKinds) {
        SongEventInfo info;
        info.Kind = c.kind;
        // Every field gets a distinct non-default value, so a field copied by one path and not the
        // other shows up as a mismatch.
        info.Time = 1234567;
        info.Channel = 9;
        info.Data1 = 1;
        info.Data2 = 2;
        info.Data3 = 3;
        info.Data4 = 4;
        info.Duration = 480;
        info.Length = 3;
        info.Bytes = data;
        // The extended words are set although both paths run without the flag, so both must drop
        // them alike.
        info.Extra0 = 5;
        info.Extra5 = 6;
        CSongEvent byRecord;
        // Kinds that are not short must make NewShort return nullptr, and the comparison is
        // skipped for them.
        const bool isShort = IsShortSongKind(c.kind);
        std::unique_ptr<CSongEvent> made(CSongEvent::NewShort(info));
        ASSERT_EQ(made != nullptr, isShort) << std::hex << c.kind;
        if (!isShort) continue;
        ASSERT_EQ(byRecord.SetInfo(info, 0), 1);
        const SongEventInfo& a = made->GetInfo();
        const SongEventInfo& b = byRecord.GetInfo();
        EXPECT_EQ(a.Time, b.Time);
        EXPECT_EQ(a.Kind, b.Kind);
        EXPECT_EQ(a.Channel, b.Channel);
        EXPECT_EQ(std::vector<int>({a.Data1, a.Data2, a.Data3, a.Data4}), std::vector<int>({b.Data1, b.Data2, b.Data3, b.Data4}));
        EXPECT_EQ(a.Duration, b.Duration);
        EXPECT_EQ(a.Length, b.Length);
        // Compared as pointers: for short kinds SetInfo stores no bytes, so both must be null.
        EXPECT_EQ(a.Bytes, b.Bytes);
        EXPECT_EQ(std::vector<LONG>({a.Extra0, a.Extra1, a.Extra2, a.Extra3, a.Extra4, a.Extra5}),
                  std::vector<LONG>({b.Extra0, b.Extra1, b.Extra2, b.Extra3, b.Extra4, b.Extra5}));
        EXPECT_EQ(made->GetDataHandle(), nullptr);
    }
}

// Dropped events' slots are kept per thread for the next events made there:
// events made on one thread and dropped on another, whose kept slots go back
// when it ends, must never share a slot with a live event.
TEST(SongEvent, EventsMadeAndDroppedAcrossThreadsNeverShareASlot) {
    // Each event comes from NewShort, whose slot may be one kept by the calling thread.
    const auto make = [](INT64 time) {
        SongEventInfo info = ShortInfo(MPEVENT_KIND_CONTROL, time, 7, 1);
        return std::unique_ptr<CSongEvent>(CSongEvent::NewShort(info));
    };
    std::vector<std::unique_ptr<CSongEvent>> first, second, third;
    std::thread maker([&] {
        for (int i = 0; i < 1000; ++i) first.push_back(make(i));
    });
    maker.join();
    // Frees the 500 even-indexed events of first on a thread that did not make them, then makes
    // 300 there and frees indexes 0, 3, …, 297 (100 events), leaving 200 live.
    std::thread dropper([&] {
        for (size_t i = 0; i < first.size(); i += 2) first[i].reset();
        for (int i = 0; i < 300; ++i) second.push_back(make(10000 + i));
        for (size_t i = 0; i < second.size(); i += 3) second[i].reset();
    });
    dropper.join();
    // The main thread makes 1000 more, which may take the slots the dropper thread gave back when
    // it ended.
    for (int i = 0; i < 1000; ++i) third.push_back(make(20000 + i));

    // Distinct addresses of live events; if two shared a slot, the set would be smaller than live.
    std::set<const CSongEvent*> slots;
    size_t live = 0;
    const auto check = [&](const std::vector<std::unique_ptr<CSongEvent>>& events, INT64 base) {
        for (size_t i = 0; i < events.size(); ++i) {
            if (!events[i]) continue;
            ++live;
            slots.insert(events[i].get());
            // The time check also catches a slot overwritten by a later event made in it.
            EXPECT_EQ(events[i]->GetTime(), base + INT64(i));
        }
    };
    check(first, 0);
    check(second, 10000);
    check(third, 20000);
    EXPECT_EQ(slots.size(), live);
    // 500 left of first, 300 - 100 = 200 of second, and all 1000 of third.
    EXPECT_EQ(live, 500u + 200u + 1000u);
}

TEST(SongEvent, ShortKindsNeverKeepTheRecordsDataPointer) {
    std::vector<BYTE> caller = {1, 2, 3, 4, 5};
    // A controller given five caller bytes must keep neither the pointer nor the length.
    SongEventInfo info = ShortInfo(MPEVENT_KIND_CONTROL, 480, 7, 100);
    info.Channel = 3;
    info.Length = DWORD(caller.size());
    info.Bytes = caller.data();
    CSongEvent e;
    ASSERT_EQ(e.SetInfo(info, 0), 1);
    EXPECT_EQ(e.GetInfo().Bytes, nullptr);
    EXPECT_EQ(e.GetInfo().Length, 0u);
    EXPECT_EQ(e.GetDataHandle(), nullptr);
    EXPECT_EQ(e.GetInfo().Channel, 3);
    EXPECT_EQ(e.GetInfo().Data1, 7);
    EXPECT_EQ(e.GetInfo().Data2, 100);
    EXPECT_EQ(e.GetTime(), 480);
}

TEST(SongEvent, VariableDataIsCopiedAndOtherFieldsKept) {
    CSongEvent e;
    // The note fills Data3, Data4 and Duration first, so the later check can see that the sysex
    // record left them alone.
    SongEventInfo note = ShortInfo(MPEVENT_KIND_NOTE, 10, 60, 90, 240);
    note.Data3 = 64;
    note.Data4 = 9;
    ASSERT_EQ(e.SetInfo(note, 0), 1);

    std::vector<BYTE> sysex = {0x41, 0x10, 0x42, 0xF7};
    SongEventInfo info;
    info.Kind = MPEVENT_KIND_SYSEX;
    info.Time = 960;
    info.Channel = 2;
    info.Length = DWORD(sysex.size());
    info.Bytes = sysex.data();
    ASSERT_EQ(e.SetInfo(info, 0), 1);
    // Written after SetInfo, so the check below still reading 0x41 shows the event holds its own
    // copy.
    sysex[0] = 0;  // the caller's buffer is its own

    const SongEventInfo& got = e.GetInfo();
    ASSERT_NE(got.Bytes, nullptr);
    EXPECT_NE(got.Bytes, sysex.data());
    EXPECT_EQ(got.Length, 4u);
    EXPECT_EQ(std::vector<BYTE>(got.Bytes, got.Bytes + 4), (std::vector<BYTE>{0x41, 0x10, 0x42, 0xF7}));
    EXPECT_EQ(got.Kind, DWORD(MPEVENT_KIND_SYSEX));
    EXPECT_EQ(got.Time, 960);
    EXPECT_EQ(got.Channel, 2);
    // The data bytes and the duration keep what they held.
    EXPECT_EQ(got.Data1, 60);
    EXPECT_EQ(got.Data3, 64);
    EXPECT_EQ(got.Data4, 9);
    EXPECT_EQ(got.Duration, 240);
}

TEST(SongEvent, VariableRecordWithoutItsDataIsRefused) {
    CSongEvent e;
    // The event starts as a program event with Data1 12, so a refusal shows as those values left
    // unchanged.
    ASSERT_EQ(e.SetInfo(ShortInfo(MPEVENT_KIND_PROGRAM, 5, 12), 0), 1);
    for (DWORD kind : {MPEVENT_KIND_SYSEX, MPEVENT_KIND_META, MPEVENT_KIND_NOTE_SYSEX, MPEVENT_KIND_CLIP}) {
        SongEventInfo bad;
        bad.Kind = kind;
        // A nonzero length with a null pointer: claimed data that is not there.
        bad.Length = 16;
        bad.Bytes = nullptr;
        EXPECT_EQ(e.SetInfo(bad, 0), 0) << std::hex << kind;
        EXPECT_EQ(e.GetKind(), DWORD(MPEVENT_KIND_PROGRAM));
        EXPECT_EQ(e.GetInfo().Data1, 12);
    }
    // A clip block shorter than its 24 bytes is refused as well.
    BYTE shortClip[8] = {};
    SongEventInfo clip;
    clip.Kind = MPEVENT_KIND_CLIP;
    // The pointer is valid here, so the refusal comes from the length alone.
    clip.Length = 8;
    clip.Bytes = shortClip;
    EXPECT_EQ(e.SetInfo(clip, 0), 0);
}

TEST(SongEvent, EmptyVariableDataIsKeptAsNoData) {
    SongEventInfo info;
    // Zero length with Bytes left as default is accepted and stored as null with length 0.
    info.Kind = MPEVENT_KIND_SYSEX_CONT;
    info.Length = 0;
    CSongEvent e;
    EXPECT_EQ(e.SetInfo(info, 0), 1);
    EXPECT_EQ(e.GetInfo().Bytes, nullptr);
    EXPECT_EQ(e.GetInfo().Length, 0u);
}

TEST(SongEvent, SetInfoFromItsOwnRecordKeepsTheData) {
    CSongEvent* e = NewMeta(0, {0x51, 0x07, 0xA1, 0x20});
    // The copy's Bytes point into the event's own block, so SetInfo reads from the data it is
    // replacing; the test checks the four bytes survive this.
    const SongEventInfo own = e->GetInfo();  // points at the event's own data
    ASSERT_EQ(e->SetInfo(own, 0), 1);
    const SongEventInfo& got = e->GetInfo();
    ASSERT_EQ(got.Length, 4u);
    EXPECT_EQ(std::vector<BYTE>(got.Bytes, got.Bytes + 4), (std::vector<BYTE>{0x51, 0x07, 0xA1, 0x20}));
    delete e;
}

TEST(SongEvent, ExtendedWordsOnlyWithTheFlag) {
    SongEventInfo info = ShortInfo(MPEVENT_KIND_NOTE, 0, 60, 100, 10);
    info.Extra0 = 5;
    info.Extra5 = 9;
    CSongEvent plain;
    // Without the flag the extended words keep a fresh event's defaults, -1 and 0; the return
    // value is not checked here.
    plain.SetInfo(info, 0);
    EXPECT_EQ(plain.GetInfo().Extra0, -1);
    EXPECT_EQ(plain.GetInfo().Extra5, 0);
    CSongEvent full;
    full.SetInfo(info, 1);
    EXPECT_EQ(full.GetInfo().Extra0, 5);
    EXPECT_EQ(full.GetInfo().Extra5, 9);
}

TEST(SongEvent, ClipEventOwnsACopyOfItsName) {
    std::u16string name = u"Intro";
    // The clip block holds a pointer to the caller's name plus the start and end; Length is the
    // block's size and Bytes points at the struct itself.
    SongClipData clip{&name[0], 1000, 250000};
    SongEventInfo info;
    info.Kind = MPEVENT_KIND_CLIP;
    info.Time = 3840;
    info.Length = sizeof clip;
    info.Bytes = reinterpret_cast<BYTE*>(&clip);
    CSongEvent e;
    ASSERT_EQ(e.SetInfo(info, 0), 1);
    // Changed after SetInfo; the event still reads "Intro", so it copied the name rather than
    // keeping the pointer.
    name[0] = u'X';
    const SongClipData* got = e.GetClip();
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(std::u16string(got->Name), u"Intro");
    EXPECT_EQ(got->ClipStart, 1000);
    EXPECT_EQ(got->ClipEnd, 250000);
    EXPECT_EQ(e.GetTime(), 3840);
    // Turning it into a short event releases the block and the name.
    ASSERT_EQ(e.SetInfo(ShortInfo(MPEVENT_KIND_NOTEOFF, 0, 60), 0), 1);
    EXPECT_EQ(e.GetClip(), nullptr);
    EXPECT_EQ(e.GetDataHandle(), nullptr);
}

// One GetDuration case: kind, Duration field, data bytes, and the value expected back.
struct DurationCase {
    const char* what;
    DWORD kind;
    LONG duration;
    std::vector<BYTE> data;
    LONG expected;
};

TEST(SongEvent, GetDurationTable) {
    // A note reports its Duration and a controller reports 0 even with 50 set. Note-with-exclusive
    // takes its duration from nine bytes and gives 0 for eight bytes or a nonzero first byte; a
    // meta event with the same bytes gives 0.
    const DurationCase cases[] = {
        {"note", MPEVENT_KIND_NOTE, 50, {}, 50},
        {"control change", MPEVENT_KIND_CONTROL, 50, {}, 0},
        {"note with exclusive", MPEVENT_KIND_NOTE_SYSEX, 0, {0, 60, 100, 0, 0x40, 0x01, 0, 0, 0xF7}, 320},
        {"note with exclusive, 8 bytes only", MPEVENT_KIND_NOTE_SYSEX, 0, {0, 60, 100, 0, 0x40, 0x01, 0, 0}, 0},
        {"note with exclusive, first byte set", MPEVENT_KIND_NOTE_SYSEX, 0, {1, 60, 100, 0, 0x40, 0x01, 0, 0, 0xF7}, 0},
        {"meta event", MPEVENT_KIND_META, 0, {0x51, 0, 0, 0, 0x40, 0x01, 0, 0, 0}, 0},
    };
    for (const auto& c : cases) {
        SongEventInfo info = ShortInfo(c.kind, 0, 0, 0, c.duration);
        std::vector<BYTE> data = c.data;
        info.Length = DWORD(data.size());
        // Empty data is passed as null with length 0, matching what short kinds are given.
        info.Bytes = data.empty() ? nullptr : data.data();
        CSongEvent e;
        ASSERT_EQ(e.SetInfo(info, 0), 1) << c.what;
        EXPECT_EQ(e.GetDuration(), c.expected) << c.what;
    }
}

TEST(SongEvent, AllocDataGivesZeroedBytesOfThatSize) {
    // Starts with five bytes, so AllocData(6) must replace them with six zeroed bytes, not keep
    // the old ones.
    CSongEvent* e = NewMeta(0, {0x58, 4, 2, 24, 8});
    ASSERT_EQ(e->AllocData(6), 1);
    const SongEventInfo& got = e->GetInfo();
    ASSERT_NE(got.Bytes, nullptr);
    EXPECT_EQ(got.Length, 6u);
    EXPECT_EQ(std::vector<BYTE>(got.Bytes, got.Bytes + 6), std::vector<BYTE>(6, 0));
    // FreeData leaves null Bytes and length 0, the same state as an event that never had data.
    e->FreeData();
    EXPECT_EQ(e->GetInfo().Bytes, nullptr);
    EXPECT_EQ(e->GetInfo().Length, 0u);
    delete e;
}

}  // namespace
