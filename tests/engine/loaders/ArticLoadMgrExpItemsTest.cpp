// The item cursor of the most fired classes against the general readers:
// number items read as a cut token read whole, and the note-list item read
// into the loader's references as the general note-list reader reads it
// (result, value or notes in order, and what is left of the text).
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "engine/expressions/ArticExpNotes.h"
#include "engine/loaders/ArticExpUtil.h"
#include "engine/loaders/ArticLoadMgr.h"
#include "engine/loaders/ExpLoaderFixture.h"
#include "engine/work/ArticUtil.h"

// Work track 1 with notes w3..w12.
struct NoteRefsRead : loadtest::ExpLoaderFixture {
    NoteRefsRead() : ExpLoaderFixture(3, 12, 50) {}
};

namespace {

// The result starts at -1, so an outcome that is never filled in cannot match a real one.
// Comparison uses all three fields.
struct NoteRefsOutcome {
    int result = -1;
    std::vector<ULONG> notes;
    std::string rest;
};

bool operator==(const NoteRefsOutcome& a, const NoteRefsOutcome& b) {
    return a.result == b.result && a.notes == b.notes && a.rest == b.rest;
}

// Prints an outcome in gtest failure messages so that a mismatch shows the result, the notes and
// the rest.
std::ostream& operator<<(std::ostream& out, const NoteRefsOutcome& o) {
    out << "result " << o.result << ", notes {";
    for (ULONG n : o.notes) out << ' ' << n;
    return out << " }, rest \"" << o.rest << '"';
}

}  // namespace

TEST_F(NoteRefsRead, EveryTextReadsAsTheGeneralReaderReadsIt) {
    const char* const texts[] = {
        "1{w5},1)", "1{:w5},1)", "1{www7},-12)", "3{w3,w7,w4},1)", "3{w3},1)", "1{w5x},1)", "1{w8},1)",
        "1{w13},1)", "1{w},1)", "1{w-5},1)", "1{x5},1)", "1{5},1)", "1{},1)", "2{w5,x6},1)", "1{w5)", "1{w5",
        "1{w5}", "0{w5},1)", "0{},1)", "5{w3,w4,w5,w6,w7},1)", "6{w3,w4,w5,w6,w7,w12},1)",
        "9{w12,w11,w10,w9,w8,w7,w6,w5,w4},1)", "6{w3,w4,w5,w6,w7,w99},1)", "2{w3,w4,w5},1)", "1w5,1)",
        " 1 { w5 } ,1)", "1{w5},", "2{w5}},1)", "1{w99999999999},1)", "1{w0012},1)", "-1{w5},1)",
        "3{w3,,w4},1)", "1{w 5},1)", "1{w5 },1)", "1{ww},1)", "1{w1x2},1)", "x{w5},1)", "1", "",
        "2{w4,w4},1)", "1{w+5},1)", "1{w3(},1)",
    };
    // Every text is read both with and without a required brace. Both readers get the same flag
    // each time.
    for (bool needBrace : {true, false}) {
        for (const char* text : texts) {
            NoteRefsOutcome fast;
            {
                CExString body(text);
                {
                    // The cursor lives in its own scope, so the rest is taken from body only after
                    // the cursor is gone.
                    CArticLoadMgr::ExpItems in(loader, body);
                    CArticExpNoteRefs refs;
                    fast.result = in.NoteList(&refs, needBrace);
                    // A null note is recorded as 0 in both readers, so it still takes a place in
                    // the compared order.
                    for (CArticWrkEvnt* e : refs) fast.notes.push_back(e ? e->GetEvntNo() : 0);
                    if (fast.result != 0) {
                        // A failed read must leave no references behind, whatever it had read
                        // before failing.
                        EXPECT_TRUE(refs.IsEmpty()) << text;
                    }
                }
                fast.rest = body.str();
            }
            NoteRefsOutcome general;
            {
                CExString body(text);
                CArticWrkEvntList list;
                // The general reader, run on a fresh copy of the same text, with the same brace
                // flag.
                general.result = loader.GetExpNoteList(body, &list, needBrace);
                for (POSITION p = list.GetHeadPosition(); p;) {
                    CArticWrkEvnt* e = list.GetNext(p);
                    general.notes.push_back(e ? e->GetEvntNo() : 0);
                }
                general.rest = body.str();
            }
            EXPECT_EQ(fast, general) << '"' << text << "\" needBrace " << needBrace;
        }
    }
}

// The made expressions hold what their texts named, a long list included.
TEST_F(NoteRefsRead, FiredClassesHoldTheNamedNotes) {
    struct Case {
        const char* text;
        const char* notes;  // the note-list item the made expression writes; null: refused
    };
    const Case cases[] = {
        {"CArticExpDurAbs(1{w5},120)", "1{:w5}"},
        {"CArticExpTimeSft(6{w9,w3,w12,w4,w5,w6},-10)", "6{:w9,:w3,:w12,:w4,:w5,:w6}"},
        {"CArticExpStresVeloNoteAbs(2{w7,w8},100)", "2{:w7,:w8}"},
        {"CArticExpDebug_i2(1{w11},\"info\",3)", "1{:w11}"},
        {"CArticExpStresVeloNoteAbs(2{w7,w2},100)", nullptr},
    };
    for (const Case& c : cases) {
        const int r = Text(c.text);
        if (!c.notes) {
            EXPECT_NE(r, 0) << c.text;
            EXPECT_EQ(Blk()->GetCount(), 0) << c.text;
            continue;
        }
        ASSERT_EQ(r, 0) << c.text;
        CArticExpEvnt* made = Only();
        ASSERT_NE(made, nullptr) << c.text;
        CStringList items;
        // The first parameter item is the note list. It is written with a colon before each note
        // name, as in 1{:w5}.
        ASSERT_EQ(CArticExpUtil::GetEvntParam(made, items), 0) << c.text;
        ASSERT_FALSE(items.IsEmpty()) << c.text;
        EXPECT_EQ(items.GetHead().str(), c.notes) << c.text;
    }
}

namespace {

// Field for field the same as the cursor's outcome. The value is widened to LONG so that every
// item width can be compared.
struct ItemsNumberOutcome {
    int result = -1;
    LONG value = 0;
    std::string rest;
};

bool operator==(const ItemsNumberOutcome& a, const ItemsNumberOutcome& b) {
    return a.result == b.result && a.value == b.value && a.rest == b.rest;
}

std::ostream& operator<<(std::ostream& out, const ItemsNumberOutcome& o) {
    return out << "result " << o.result << ", value " << o.value << ", rest \"" << o.rest << '"';
}

// The general reading of one number item: the token cut off the text, read
// whole (an empty token reads 0), narrowed by limit; gated and followed
// items as NextExpItem decides.
template <class T>
ItemsNumberOutcome ItemsGeneralNumber(const char* text, CArticLoadMgr::ExpItem kind, int (*limit)(LONG, T*)) {
    ItemsNumberOutcome o;
    CExString body(text);
    CExString token;
    bool convert = false;
    // Seeded with 77, so an item that is not converted shows the untouched 77 in both readers.
    T value = T(77);
    // No item found at all reads as failure (result 1), with the value left at 77.
    if (!CArticLoadMgr::NextExpItem(body, &token, kind, &convert)) {
        o.result = 1;
    } else if (!convert) {
        o.result = 0;
    } else {
        LONG v = 0;
        bool whole = true;
        if (!token.IsEmpty()) v = CExString::SpanLong(token.GetString(), token.GetLength(), &whole);
        // A token that is not read whole, or whose number the limit refuses, gives 1. Otherwise it
        // gives 0 with the value the limit wrote.
        o.result = !whole ? 1 : limit(v, &value) != 0 ? 1 : 0;
    }
    o.value = LONG(value);
    o.rest = body.str();
    return o;
}

template <class T>
ItemsNumberOutcome ItemsCursorNumber(CArticLoadMgr& loader, const char* text, int (CArticLoadMgr::ExpItems::*read)(T*, CArticLoadMgr::ExpItem),
                                     CArticLoadMgr::ExpItem kind) {
    ItemsNumberOutcome o;
    CExString body(text);
    // Seeded with the same 77 as the general reading, so items that leave the value alone still
    // compare equal.
    T value = T(77);
    {
        CArticLoadMgr::ExpItems in(loader, body);
        // Calls the cursor's reader for this width through the member pointer. The cursor's scope
        // ends before the rest is taken.
        o.result = (in.*read)(&value, kind);
    }
    o.value = LONG(value);
    o.rest = body.str();
    return o;
}

// Accepts every LONG unchanged, so the only way the LONG reading fails is a token that is not read
// whole.
int ItemsAnyLong(LONG v, LONG* out) {
    *out = v;
    return 0;
}

}  // namespace

TEST_F(NoteRefsRead, NumberItemsReadAsACutTokenReadWhole) {
    const char* const texts[] = {
        "5,1)", "5)", "5", "5,", "-5,1)", "-0,1)", "0005,1)", "123456789,1)", "-123456789,1)", "1234567890,1)",
        "2147483647,1)", "-2147483648,1)", "99999999999,1)", "255,1)", "256,1)", "-1,1)", "127,1)", "-128,1)",
        "-129,1)", "65535,1)", "65536,1)", "-,1)", "+5,1)", "5x,1)", "x5,1)", " 5,1)", "5 ,1)", "\t5,1)", ",5,1)",
        ":5,1)", "(5,1)", "{5},1)", "5{w3},1)", "5(1)", "5:1)", "5}", "5)1", "12,", "1 2,3)", "--5,1)", "",
        ",", "5.5,1)", "0x1F,1)", "-5x,1)", "007,", "1234567890",
    };
    using L = CArticLoadMgr;
    using I = CArticLoadMgr::ExpItems;
    // Each text is read as a final, a gated and a followed item, since NextExpItem cuts and
    // converts differently for each.
    for (L::ExpItem kind : {L::kExpFinal, L::kExpGated, L::kExpFollowed}) {
        for (const char* t : texts) {
            const std::string what = std::string("\"") + t + "\" kind " + std::to_string(int(kind));
            // Each width compares the cursor's reader with the general reading narrowed by the
            // matching limit, over the same text and kind.
            EXPECT_EQ(ItemsCursorNumber<BYTE>(loader, t, &I::Byte, kind), ItemsGeneralNumber<BYTE>(t, kind, CArticUtil::LimitByte)) << what;
            EXPECT_EQ(ItemsCursorNumber<char>(loader, t, &I::Char, kind), ItemsGeneralNumber<char>(t, kind, CArticUtil::LimitChar)) << what;
            EXPECT_EQ(ItemsCursorNumber<LONG>(loader, t, &I::Long, kind), ItemsGeneralNumber<LONG>(t, kind, ItemsAnyLong)) << what;
            EXPECT_EQ(ItemsCursorNumber<ULONG>(loader, t, &I::ULong, kind), ItemsGeneralNumber<ULONG>(t, kind, CArticUtil::LimitULong)) << what;
        }
    }
}
