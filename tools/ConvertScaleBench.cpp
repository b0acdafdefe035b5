// Whole-song conversions through the engine's core, as the program's worker
// runs them (one core, a driver and a document per run, every channel in turn
// on the previous channel's result):
//
//   Empty/<song>        every channel of a corpus song that holds notes, with
//                       the one-line script ";Empty";
//   Recommended/<song>  every channel with notes that the program can
//                       convert, each with its recommended target's embedded
//                       script and parameters (the target its row shows when
//                       the model recommends none), on the preferred model,
//                       the song prepared as the window prepares an opened song;
//   Notes/<script>/<n>  a generated song of n notes on 8 channels, converted
//                       with ";Empty" or with the recommended scripts; each
//                       run is made in a child process, which reports its time
//                       and its peak resident memory ("peak_MB"), how much of
//                       it the run added ("grown_MB") and the processor time
//                       it used ("child_cpu_s", which a busy machine does not
//                       inflate as it does the time).
//   Chord/<voice>/<n>   one channel of n notes all starting at one tick (keys
//                       cycling 30-89), converted in a child process with the
//                       recommended script of a guitar, a bass or a strings
//                       voice: the chord searches meet one group of n notes.
//   ChordInCurves/<voice>/<n>  the same chord amid a bend range set-up,
//                       expression and bend curves and lines of notes: the
//                       controller and bend queries at its notes cross it.
//   Swells/<voice>/<n>  one channel of n sixteenth notes under 16 expression
//                       (CC 11) swells a bar, 8 changes each;
//   SwellsPedal/<voice>/<n>  the same played with the sustain pedal, down
//                       through each bar and up 10 ticks before the next;
//   DenseCc/<voice>/<n> n expression changes, one every 6 ticks, under n / 80
//                       notes of a beat each;
//   Bends/<voice>/<n>   n pitch bends, one every 6 ticks, under n / 80 notes;
//                       each converted in a child process on the recommended
//                       script of a guitar, bass, strings, brass, trumpet or
//                       choir voice, reporting its peak memory like Notes/.
//   Tempo/Empty/<n>, Tempo/Guitar/<n>  a song of n tempo events over a line
//                       of n / 4 guitar notes, converted in a child process
//                       with ";Empty" or the recommended script: the time
//                       conversion meets a measure block of n events.
//   Held/Empty/<n>, Held/Guitar/<n>  n notes of one key, all held open at
//                       once (the note-ons 4 ticks apart, then the note-offs),
//                       likewise: the same-key searches meet n sounding notes.
//   Handover/<shape>/<script>/<n>  a part of n notes whose script hands runs
//                       of notes to the song's voice and back (a program
//                       change at each hand-over): notes from 96 and low
//                       notes in turn (trumpet, sax), a legato line weaving
//                       across 95-96 (strings, brass), a strum every 1/16
//                       beat (pop vocal), chords from 96 and low in turn
//                       (guitar); converted in a child process, sizes
//                       doubling so that the growth can be read.
//   Band/Empty/<song>, Band/Recommended/<song>  the same as Empty/ and
//                       Recommended/ for each band song (the General MIDI
//                       files of the folder VEXA_BAND_SONGS, none when it is
//                       not there).
//
//   --handover [text] [n ...]  the hand-over parts (those whose names hold
//                       the text) at each size, one line a case with its
//                       times and their growth per size.
//   --sweep [recommended] [curves] [text] [n ...]  the one-tick chord of every distinct script of
//                       the target table (the drum kits' on channel 10),
//                       converted with it as its row's target, each size in
//                       a child process: one line a script with the program
//                       that recommends it and its times ("curves": the
//                       chord inside curves; "recommended": only the scripts
//                       a program recommends).
//   --growth [band|piano|varied|curves] [rounds=k] [text|=name] [n ...]
//                       every distinct script (or those the text or name
//                       picks) on a band's pedalled guitar part, a pedalled
//                       piano part, a varied guitar part without the pedal
//                       and a guitar part without the pedal on which every
//                       row writes its curves (velocities drawn note by note,
//                       legato lines a whole step apart, held notes; or the
//                       part named), each size in a child process (up to
//                       160,000 notes or more; 8,000-32,000 unless given):
//                       one line a script and part with the least time of k
//                       runs at each size and its growth per doubling.
//
// With "--digest [text]" first, nothing is timed: each line printed names a
// conversion and a digest of the song it wrote (the corpus songs on ";Empty"
// and on their recommended scripts, the generated song of 10,000 notes both
// ways, and every embedded script on every channel of three corpus songs),
// the one-tick chords of 250 and 1,000 notes on the three voices,
// so that two builds can be shown to write the same bytes (only the names
// holding the text when one is given; a text naming "/50000" or "/200000"
// adds the generated song of that size, one naming "Band/" the band songs both ways, one naming "ChordInCurves" the
// chords inside curves of 250, 1,000 and 2,000 notes, one naming "ChordSweep"
// the chords of 250 and 2,000 notes of every distinct script (and of 10,000
// when it names "/10000"; "ChordSweepInCurves" those chords inside curves), one
// naming "Swells/", "SwellsPedal/", "DenseCc/" or "Bends/" those songs of their smallest size
// (or of the size it names), one naming "Handover/" the
// hand-over parts of 2,000 notes (or of the size it names), one naming "Tempo/" or "Held/" the tempo and
// held-note songs of every size; with VEXA_DIGEST_DIR
// set, the songs are written into that folder too; with VEXA_DIGEST_REPEAT=n, each song is
// converted n times in a row and the last result printed, so that a profiler
// sees the runs after the first, which find the script's sets kept).
// "--shard k/n" after "--digest" (before or after the text) converts every
// n-th of those conversions from the k-th (k from 1) and prints "- <name>"
// for each of the others, in the same order: the n shards together print
// every line of the whole run, and each says which lines it leaves to the
// others (tests/tools/CompareDigests.cmake runs them side by side).
//
// The phrase files and the model files are read from the source tree.
#include <benchmark/benchmark.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "BenchCorpus.h"
#include "BenchSmfFile.h"
#include "app/ConvertThread.h"
#include "app/Smf.h"
#include "app/SmfAnalysis.h"
#include "app/VexaChSelector.h"
#include "data/AlgorithmScript.h"
#include "data/AlgorithmTable.h"
#include "data/ChannelFacts.h"
#include "data/VoiceAddressTable.h"
#include "driver/PhrasorCoreIF.h"
#include "host/PhrasorApp.h"
#include "host/SmfBytes.h"
#include "platform/MidiNumbers.h"
#include "platform/Random.h"
#include "services/PHConvPrm.h"

namespace {

using Bytes = std::vector<BYTE>;

const char kPreferredModel[] = "Brune2";
constexpr int kBeatTicks = 480;  // the beat resolution of every run

// One channel to convert: its parameters and its script.
struct ChannelJob {
    int channel = 0;
    BYTE bankMsb = 8, bankLsb = 0, program = 25;
    int row = -1;  // the target row; -1: ";Empty" on a guitar target
    bool option = false;
};

struct SongJob {
    Bytes bytes;  // the song as the worker is handed it
    std::vector<ChannelJob> channels;
    std::string error;  // why the song cannot be converted
};

QByteArray ToQt(const Bytes& bytes) { return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size())); }

Bytes FromQt(const QByteArray& bytes) {
    return Bytes(reinterpret_cast<const BYTE*>(bytes.constData()),
                 reinterpret_cast<const BYTE*>(bytes.constData()) + bytes.size());
}

// The song as the window prepares an opened song (the head checked and
// rewritten, reset messages of other standards removed), analysed channel by
// channel; `selector` then holds the channels' recommendations.
bool PrepareSong(const Bytes& input, CVexaChSelector& selector, Bytes* prepared, std::vector<ChannelFacts>* facts,
                 std::string* error) {
    CSmf smf;
    if (smf.FromByteArray(ToQt(input)) < 0) return *error = "the song model does not read the song", false;
    SongFacts song;
    if (smf.CollectSongFacts(song) < 0) return *error = "no song facts", false;
    bool foreign = false, gs = false, gm = false;
    if (smf.DetectResets(song.firstNoteTime, foreign, gs, gm) < 0) return *error = "the reset check fails", false;
    const int mask = ((gs || gm) ? 3 : 0) + (foreign ? 4 : 0);
    if (mask != 0 && smf.RemoveResets(mask) < 0) return *error = "the resets do not go", false;
    if (smf.PrepareHead(song) < 0) return *error = "the song head is refused", false;
    selector.ResetChannels();
    facts->assign(16, ChannelFacts());
    for (int ch = 0; ch < 16; ++ch) {
        (*facts)[size_t(ch)].Reset(ch);
        if (smf.AnalyseChannel(ch, (*facts)[size_t(ch)]) < 0) return *error = "a channel does not analyse", false;
        if (selector.SetChannelInfo(BYTE(ch), (*facts)[size_t(ch)]) < 0) return *error = "no channel object", false;
    }
    QByteArray out;
    if (smf.ToByteArray(out) < 0) return *error = "the prepared song does not write", false;
    *prepared = FromQt(out);
    return true;
}

// The model files of the source tree, the preferred model selected.
CVexaChSelector& Selector() {
    static CVexaChSelector* selector = [] {
        InitDrumNoteSets();
        InitAlgorithmTable();
        InitVoiceAddressTable();
        auto* s = new CVexaChSelector();
        if (s->LoadModels(QString::fromStdString(testpaths::SourceDir() + "/data/models/")) < 0 ||
            s->SetModel(QString::fromLatin1(kPreferredModel)) < 0)
            std::fprintf(stderr, "the model files do not load\n");
        return s;
    }();
    return *selector;
}

// Every channel with a note, on ";Empty".
SongJob EmptyJob(const Bytes& song) {
    SongJob job;
    std::vector<ChannelFacts> facts;
    if (!PrepareSong(song, Selector(), &job.bytes, &facts, &job.error)) return job;
    for (int ch = 0; ch < 16; ++ch) {
        if (facts[size_t(ch)][ChannelFacts::kNoNotes]) continue;
        ChannelJob c;
        c.channel = ch;
        job.channels.push_back(c);
    }
    return job;
}

// The channels the program switches on, with their recommended targets.
SongJob RecommendedJob(const Bytes& song) {
    SongJob job;
    std::vector<ChannelFacts> facts;
    CVexaChSelector& selector = Selector();
    if (!PrepareSong(song, selector, &job.bytes, &facts, &job.error)) return job;
    for (int ch = 0; ch < 16; ++ch) {
        if (facts[size_t(ch)][ChannelFacts::kNoNotes]) continue;
        // A channel the program leaves off (no recommendation for its voice,
        // or a warning to read first) is switched on as the user would: with
        // the target its row shows.
        selector.SetChannelOn(BYTE(ch), true);
        bool on = false;
        ChannelJob c;
        c.channel = ch;
        if (selector.IsChannelOn(BYTE(ch), &on) < 0 || !on ||
            selector.GetTarget(BYTE(ch), &c.bankMsb, &c.bankLsb, &c.program, &c.row, &c.option) < 0)
            continue;
        if (ConvertThread::GetAlgorithmId(c.row).IsEmpty()) continue;
        job.channels.push_back(c);
    }
    return job;
}

// One channel's Convert as the worker makes it; false when it fails.
bool ConvertChannel(CPhrasorCoreIF& core, const ChannelJob& job, Bytes& bytes) {
    CPHConvPrm* prm = core.GetConvPrm();
    if (!prm) return false;
    prm->Resolution = kBeatTicks;
    prm->Channel = BYTE(job.channel);
    prm->Flag1 = 1;
    prm->BankMsb = job.bankMsb;
    prm->BankLsb = job.bankLsb;
    prm->Program = job.program;
    prm->PbCtrl = job.option ? 1 : 0;
    core.ClearScriptLines();
    if (job.row < 0) {
        prm->Kind = 0;
        prm->Flag2 = 1;
        static const char kEmpty[] = ";Empty";
        core.AddScriptLine(kEmpty, LONG(sizeof kEmpty));
    } else {
        ConvertThread::SetRecordType(job.row, prm);
        const AlgorithmScriptLibrary library;
        const AlgorithmScript* script = library.Find(ConvertThread::GetAlgorithmId(job.row));
        if (!script) return false;
        script->HandOver([&core](const char* line, int length) { core.AddScriptLine(line, LONG(length)); });
    }
    BYTE* data = bytes.data();
    DWORD size = DWORD(bytes.size());
    if (core.Convert(&data, &size) != 1) return false;
    bytes.assign(data, data + size);
    return true;
}

// A whole run: begin, every channel, end. False when a channel fails.
bool ConvertSong(CPhrasorCoreIF& core, const SongJob& job, Bytes* out, std::string* error) {
    core.CreateProc();
    core.CreateDoc();
    // After the core's start, which seeds the draws from the clock.
    SeedRandom(1);
    core.SetResolution(kBeatTicks);
    Bytes bytes = job.bytes;
    bool ok = true;
    for (const ChannelJob& c : job.channels) {
        if (!ConvertChannel(core, c, bytes)) {
            *error = "channel " + std::to_string(c.channel + 1) + " does not convert";
            ok = false;
            break;
        }
    }
    core.DeleteProc();
    core.DeleteDoc();
    if (out) *out = std::move(bytes);
    return ok;
}

CPhrasorCoreIF* Core() {
    static int module;
    static CPhrasorCoreIF* core = CreatePhrasorCore(&module);
    return core;
}

void RunSong(benchmark::State& state, const SongJob& job) {
    if (!job.error.empty()) {
        state.SkipWithError(job.error.c_str());
        return;
    }
    CPhrasorCoreIF* core = Core();
    if (!core) {
        state.SkipWithError("no core");
        return;
    }
    std::string error;
    for (auto _ : state) {
        Bytes out;
        if (!ConvertSong(*core, job, &out, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["channels"] = double(job.channels.size());
}

void EmptySong(benchmark::State& state, Bytes song) { RunSong(state, EmptyJob(song)); }
void RecommendedSong(benchmark::State& state, Bytes song) { RunSong(state, RecommendedJob(song)); }

// The ".mid" files of the band songs' folder, in name order (none when the
// folder is not there).
std::vector<std::filesystem::path> BandSongFiles() {
    std::error_code error;
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::directory_iterator(VEXA_BAND_SONGS, error))
        if (entry.path().extension() == ".mid") files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// --- the generated songs ---

// A track written event by event in time order, each event after the delta
// time from the one before.
struct DeltaTrack {
    SmfByteWriter bytes;
    DWORD last = 0;
    void Event(DWORD time, std::initializer_list<BYTE> data) {
        bytes.PutVarLen(INT64(time - last));
        for (BYTE b : data) bytes.PutByte(b);
        last = time;
    }
};

constexpr int kGeneratedChannels[8] = {0, 1, 2, 3, 4, 5, 6, 7};
constexpr BYTE kGeneratedPrograms[8] = {25, 33, 48, 56, 65, 0, 26, 27};  // guitars, bass, strings, brass, sax, piano
constexpr DWORD kNoteStep = 120;  // ticks between the note-ons of one channel (480 per quarter)

// A format-0 song at 480 ticks per quarter note: n notes shared out over 8
// channels, each a line of short notes with a rest now and then, the channels
// sounding together; each channel starts with its program change.
Bytes MakeGeneratedSong(int notes) {
    DeltaTrack track;
    const BYTE tempo[] = {midi::kMeta, midi::kMetaTempo, 0x03, 0x07, 0xA1, 0x20};
    track.bytes.PutVarLen(0);
    track.bytes.PutBytes(tempo, sizeof tempo);
    for (int c = 0; c < 8; ++c)
        track.Event(0, {BYTE(midi::kProgramChange | kGeneratedChannels[c]), kGeneratedPrograms[c]});
    const int perChannel = (notes + 7) / 8;
    int written = 0;
    for (int step = 0; written < notes; ++step) {
        const DWORD on = kNoteStep + DWORD(step) * kNoteStep;
        // The note-offs of the previous step come first, at this step's time.
        for (int c = 0; c < 8; ++c) {
            const int i = step - 1;
            if (i < 0 || i >= perChannel || (i % 7) == 6) continue;
            track.Event(on - 10, {BYTE(midi::kNoteOff | kGeneratedChannels[c]), BYTE(40 + (i * 5 + c * 3) % 36), 0x40});
        }
        for (int c = 0; c < 8 && written < notes; ++c) {
            if (step >= perChannel || (step % 7) == 6) continue;  // a rest
            track.Event(on, {BYTE(midi::kNoteOn | kGeneratedChannels[c]), BYTE(40 + (step * 5 + c * 3) % 36),
                       BYTE(60 + (step * 11 + c) % 60)});
            ++written;
        }
        if (step > perChannel * 2) break;
    }
    const DWORD end = kNoteStep * DWORD(perChannel * 2 + 4);
    for (int c = 0; c < 8; ++c)
        track.Event(end, {BYTE(midi::kControlChange | kGeneratedChannels[c]), midi::kCcAllNotesOff, 0});
    return OneTrackSmf(track.bytes);
}

// The voices of the one-tick chord songs: a guitar, a bass and strings.
struct ChordVoice {
    const char* name;
    BYTE program;
};
constexpr ChordVoice kChordVoices[] = {{"Guitar", 25}, {"Bass", 33}, {"Strings", 48}};

// A song of one channel (channel 1, the voice's program, or the given
// channel) whose n notes all start at tick 480 and end a beat later, on keys
// 30, 31, ... 89, 30, ...
Bytes MakeChordSongOn(int notes, BYTE program, BYTE channel) {
    DeltaTrack track;
    track.Event(0, {BYTE(midi::kProgramChange | channel), program});
    constexpr DWORD kOn = 480, kOff = 960;
    for (int i = 0; i < notes; ++i) track.Event(kOn, {BYTE(midi::kNoteOn | channel), BYTE(30 + i % 60), 100});
    for (int i = 0; i < notes; ++i) track.Event(kOff, {BYTE(midi::kNoteOff | channel), BYTE(30 + i % 60), 0x40});
    return OneTrackSmf(track.bytes);
}

Bytes MakeChordSong(int notes, BYTE program) { return MakeChordSongOn(notes, program, 0); }

// One channel's events in any order, written as a one-track song in time
// order (events of one tick keep the order they were added in).
class CurveSong {
public:
    // The status byte takes the channel given (channel 1 when none is).
    void Add(DWORD time, std::initializer_list<BYTE> bytes, BYTE channel = 0) {
        m_Events.push_back({time, bytes});
        m_Events.back().bytes[0] |= channel;
    }
    Bytes Song() {
        std::stable_sort(m_Events.begin(), m_Events.end(),
                         [](const Timed& a, const Timed& b) { return a.time < b.time; });
        DeltaTrack track;
        for (const Timed& e : m_Events) {
            track.bytes.PutVarLen(INT64(e.time - track.last));
            for (BYTE b : e.bytes) track.bytes.PutByte(b);
            track.last = e.time;
        }
        return OneTrackSmf(track.bytes);
    }

private:
    struct Timed {
        DWORD time;
        std::vector<BYTE> bytes;
    };
    std::vector<Timed> m_Events;
};

// The same chord (n notes at tick 480, ending at 960) in a channel as real
// songs hold one: a bend range set-up, an expression curve and a short line
// of notes before it, a modulation change every 500 of its notes, expression
// and bend curves while it sounds and a line of notes after it, so that the
// controller and bend queries at its notes have curves to cross.
Bytes MakeChordInCurvesSongOn(int notes, BYTE program, BYTE channel) {
    CurveSong song;
    const auto add = [&](DWORD time, std::initializer_list<BYTE> bytes) { song.Add(time, bytes, channel); };
    constexpr DWORD kOn = 480, kOff = 960;
    add(0, {midi::kProgramChange, program});
    for (BYTE cc : {midi::kCcVolume, midi::kCcExpression, midi::kCcRpnMsb, midi::kCcRpnLsb})
        add(0, {midi::kControlChange, cc, BYTE(cc == midi::kCcVolume ? 100 : cc == midi::kCcExpression ? 90 : 0)});
    add(0, {midi::kControlChange, midi::kCcDataEntryMsb, 12});
    for (DWORD t = 0; t < kOn; t += 40) add(t, {midi::kControlChange, midi::kCcExpression, BYTE(60 + t / 16)});
    for (DWORD t = 0; t < kOn; t += 120) {
        add(t, {midi::kNoteOn, BYTE(60 + t / 120), 90});
        add(t + 100, {midi::kNoteOff, BYTE(60 + t / 120), 0});
    }
    add(kOn, {midi::kControlChange, midi::kCcExpression, 100});
    add(kOn, {midi::kPitchBend, 0, 64});
    for (int i = 0; i < notes; ++i) {
        add(kOn, {midi::kNoteOn, BYTE(30 + i % 60), 100});
        if (i % 500 == 250) add(kOn, {midi::kControlChange, midi::kCcModulation, BYTE(i % 128)});
    }
    for (DWORD t = kOn + 20; t < kOff; t += 20) {
        add(t, {midi::kControlChange, midi::kCcExpression, BYTE(100 + (t / 20) % 20)});
        add(t, {midi::kPitchBend, 0, BYTE(64 + (t / 20) % 8)});
    }
    for (int i = 0; i < notes; ++i) add(kOff, {midi::kNoteOff, BYTE(30 + i % 60), 0x40});
    for (DWORD t = kOff; t < kOff + 1920; t += 120) {
        add(t, {midi::kNoteOn, BYTE(60 + (t / 120) % 12), 90});
        add(t + 100, {midi::kNoteOff, BYTE(60 + (t / 120) % 12), 0});
    }
    return song.Song();
}

Bytes MakeChordInCurvesSong(int notes, BYTE program) { return MakeChordInCurvesSongOn(notes, program, 0); }

// --- songs under controller and bend curves ---

// The voices of the curve songs: their programs (recommending a guitar, a
// bass, a strings, a brass, a trumpet and a gospel-choir script) and the
// lowest key of their lines.
struct CurveVoice {
    const char* name;
    BYTE program;
    BYTE lowKey;
};
constexpr CurveVoice kCurveVoices[] = {{"Guitar", 25, 52}, {"Bass", 33, 33},   {"Strings", 48, 55},
                                       {"Brass", 61, 50},  {"Trumpet", 56, 60}, {"Choir", 52, 55}};

// A line of n notes on channel 1 from tick 120, one every `step` ticks
// (each `step` - 20 long, a rest every eighth step), keys rising and falling
// over 19 keys from the voice's lowest; the program and the volume at tick 0.
// Returns the tick after the line.
DWORD AddCurveLine(CurveSong& song, int notes, const CurveVoice& voice, DWORD step) {
    song.Add(0, {midi::kProgramChange, voice.program});
    song.Add(0, {midi::kControlChange, midi::kCcVolume, 100});
    DWORD t = step;
    for (int i = 0, s = 0; i < notes; ++s, t += step) {
        if (s % 8 == 7) continue;
        const BYTE key = BYTE(voice.lowKey + (s * 5) % 19);
        song.Add(t, {midi::kNoteOn, key, BYTE(70 + (s * 7) % 50)});
        song.Add(t + step - 20, {midi::kNoteOff, key, 0x40});
        ++i;
    }
    return t;
}

// 16 expression (CC 11) swells a bar from tick 0 up to `end`, one a
// sixteenth, each of 8 changes (every 15 ticks, rising from 40 to 120 and
// falling back).
void AddSwells(CurveSong& song, DWORD end) {
    static const BYTE kSwell[8] = {40, 60, 80, 100, 120, 100, 80, 60};
    for (DWORD t = 0; t < end; t += 15) song.Add(t, {midi::kControlChange, midi::kCcExpression, kSwell[(t / 15) % 8]});
}

// n sixteenth notes under the swells.
Bytes MakeSwellSong(int notes, const CurveVoice& voice) {
    CurveSong song;
    AddSwells(song, AddCurveLine(song, notes, voice, 120));
    return song.Song();
}

// The same part played on a keyboard with the sustain pedal: the pedal down
// at each bar's first tick and up 10 ticks before the next bar (after the
// bar's last key-up), so that the bar's released notes ring until it rises
// (the guitar scripts' pedal check looks for them before every note they
// make, the bass scripts' before every stop of the left hand).
Bytes MakeSwellPedalSong(int notes, const CurveVoice& voice) {
    CurveSong song;
    const DWORD end = AddCurveLine(song, notes, voice, 120);
    AddSwells(song, end);
    constexpr DWORD kBar = 4 * kBeatTicks;
    for (DWORD bar = 0; bar < end; bar += kBar) {
        song.Add(bar, {midi::kControlChange, midi::kCcSustain, 127});
        song.Add(bar + kBar - 10, {midi::kControlChange, midi::kCcSustain, 0});
    }
    return song.Song();
}

// n expression changes (one every 6 ticks, a slow wave) under n / 80 notes
// of a beat each.
Bytes MakeDenseCcSong(int changes, const CurveVoice& voice) {
    CurveSong song;
    AddCurveLine(song, changes / 80, voice, 480);
    for (int i = 0; i < changes; ++i)
        song.Add(DWORD(i) * 6, {midi::kControlChange, midi::kCcExpression, BYTE(64 + (i % 96 < 48 ? i % 48 : 48 - i % 48))});
    return song.Song();
}

// n pitch bends (one every 6 ticks, a vibrato of a quarter tone at a
// 2-semitone range) under n / 80 notes of a beat each.
Bytes MakeBendSong(int bends, const CurveVoice& voice) {
    CurveSong song;
    AddCurveLine(song, bends / 80, voice, 480);
    for (int i = 0; i < bends; ++i) {
        const int value = 8192 + ((i % 16) < 8 ? i % 8 : 8 - i % 8) * 256;
        song.Add(DWORD(i) * 6, {midi::kPitchBend, BYTE(value & 0x7F), BYTE(value >> 7)});
    }
    return song.Song();
}

// The curve songs: their names, makers and sizes.
struct CurveCase {
    const char* name;
    Bytes (*make)(int, const CurveVoice&);
    int sizes[3];
};
constexpr CurveCase kCurveCases[] = {{"Swells", MakeSwellSong, {4000, 8000, 16000}},
                                     {"SwellsPedal", MakeSwellPedalSong, {4000, 8000, 16000}},
                                     {"DenseCc", MakeDenseCcSong, {40000, 80000, 160000}},
                                     {"Bends", MakeBendSong, {50000, 100000, 200000}}};

// A song of n tempo events, one every 60 ticks (a rubato between about 96 and
// 160 quarters a minute), over a line of guitar notes on channel 1, one every
// 240 ticks (n / 4 notes), each sounding 200 ticks.
Bytes MakeTempoSong(int tempos) {
    DeltaTrack track;
    track.Event(0, {midi::kProgramChange, 25});
    constexpr DWORD kTempoStep = 60, kNoteEvery = 4;
    for (int i = 0; i < tempos; ++i) {
        const DWORD time = DWORD(i) * kTempoStep;
        const DWORD tempo = DWORD(500000 + ((i * 37) % 41 - 20) * 6000);
        if (i % int(kNoteEvery) == 0 && i > 0)  // the previous note ends 40 ticks before this one starts
            track.Event(time - 40, {midi::kNoteOff, BYTE(40 + (i / 4 - 1) % 24), 0x40});
        track.Event(time, {midi::kMeta, midi::kMetaTempo, 0x03, BYTE(tempo >> 16), BYTE(tempo >> 8), BYTE(tempo)});
        if (i % int(kNoteEvery) == 0) track.Event(time, {midi::kNoteOn, BYTE(40 + (i / 4) % 24), BYTE(70 + i % 50)});
    }
    const int last = (tempos - 1) / int(kNoteEvery) * int(kNoteEvery);
    if (tempos > 0) track.Event(DWORD(last) * kTempoStep + 200, {midi::kNoteOff, BYTE(40 + (last / 4) % 24), 0x40});
    return OneTrackSmf(track.bytes);
}

// A guitar song (channel 1) whose n notes are all of key 52 and all held open
// at once: the note-ons one every 4 ticks from tick 480, then as many
// note-offs, one every 4 ticks.
Bytes MakeHeldSong(int notes) {
    DeltaTrack track;
    track.Event(0, {midi::kProgramChange, 25});
    constexpr DWORD kOn = 480, kStep = 4;
    for (int i = 0; i < notes; ++i) track.Event(kOn + DWORD(i) * kStep, {midi::kNoteOn, 52, BYTE(60 + i % 60)});
    const DWORD off = kOn + DWORD(notes) * kStep + 240;
    for (int i = 0; i < notes; ++i) track.Event(off + DWORD(i) * kStep, {midi::kNoteOff, 52, 0x40});
    return OneTrackSmf(track.bytes);
}

long ResidentKb() {
    std::ifstream statm("/proc/self/statm");
    long size = 0, resident = 0;
    statm >> size >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

struct ChildRun {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system time of the child
    long peakKb = 0;
    long startKb = 0;
    int ok = 0;
};

// One conversion in a child process: its time, its peak resident memory and
// the resident memory it started with.
bool RunInChild(const SongJob& job, ChildRun* run, std::string* error, unsigned limitSeconds = 0) {
    int pipes[2];
    if (pipe(pipes) != 0) return *error = "no pipe", false;
    const pid_t pid = fork();
    if (pid < 0) return *error = "no child process", false;
    if (pid == 0) {
        close(pipes[0]);
        if (limitSeconds) alarm(limitSeconds);  // the alarm ends the child without a report
        ChildRun r;
        r.startKb = ResidentKb();
        std::string childError;
        const auto start = std::chrono::steady_clock::now();
        r.ok = Core() && ConvertSong(*Core(), job, nullptr, &childError) ? 1 : 0;
        r.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        rusage usage{};
        getrusage(RUSAGE_SELF, &usage);
        r.peakKb = usage.ru_maxrss;
        r.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                       double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
        const ssize_t written = write(pipes[1], &r, sizeof r);
        _exit(written == ssize_t(sizeof r) ? 0 : 1);
    }
    close(pipes[1]);
    const ssize_t got = read(pipes[0], run, sizeof *run);
    close(pipes[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (got != ssize_t(sizeof *run)) return *error = "the child process ended without a report", false;
    if (!run->ok) return *error = "the song does not convert", false;
    return true;
}

void GeneratedSong(benchmark::State& state, bool recommended) {
    const Bytes song = MakeGeneratedSong(int(state.range(0)));
    const SongJob job = recommended ? RecommendedJob(song) : EmptyJob(song);
    if (!job.error.empty()) {
        state.SkipWithError(job.error.c_str());
        return;
    }
    ChildRun worst;
    std::string error;
    for (auto _ : state) {
        ChildRun run;
        if (!RunInChild(job, &run, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        state.SetIterationTime(run.seconds);
        if (run.peakKb > worst.peakKb) worst = run;
    }
    state.counters["channels"] = double(job.channels.size());
    state.counters["notes"] = double(state.range(0));
    state.counters["peak_MB"] = double(worst.peakKb) / 1024.0;
    state.counters["child_cpu_s"] = worst.cpuSeconds;
    state.counters["grown_MB"] = double(worst.peakKb - worst.startKb) / 1024.0;
}

// A song of one converted channel, timed in a child process at each
// iteration; false (the benchmark skipped with the reason) when the job has
// not exactly one channel or a run fails.
bool TimeOneChannelInChild(benchmark::State& state, const SongJob& job, const char* notConverted, ChildRun* run) {
    if (!job.error.empty() || job.channels.size() != 1) {
        state.SkipWithError(job.error.empty() ? notConverted : job.error.c_str());
        return false;
    }
    std::string error;
    for (auto _ : state) {
        if (!RunInChild(job, run, &error)) {
            state.SkipWithError(error.c_str());
            return false;
        }
        state.SetIterationTime(run->seconds);
    }
    return true;
}

// A curve song of the case's size on the voice, converted in a child
// process on its recommended script.
void CurveSongRun(benchmark::State& state, const CurveCase& curveCase, const CurveVoice& voice) {
    const SongJob job = RecommendedJob(curveCase.make(int(state.range(0)), voice));
    ChildRun run;
    if (!TimeOneChannelInChild(state, job, "the curve song's channel is not converted", &run)) return;
    state.counters["peak_MB"] = double(run.peakKb) / 1024.0;
    state.counters["child_cpu_s"] = run.cpuSeconds;
    state.counters["grown_MB"] = double(run.peakKb - run.startKb) / 1024.0;
}

void ChordSong(benchmark::State& state, BYTE program, Bytes (*make)(int, BYTE)) {
    const SongJob job = RecommendedJob(make(int(state.range(0)), program));
    ChildRun run;
    if (!TimeOneChannelInChild(state, job, "the chord channel is not converted", &run)) return;
    state.counters["notes"] = double(state.range(0));
    state.counters["child_cpu_s"] = run.cpuSeconds;
}

// A generated song of the given size (tempo events or held notes) converted in
// a child process, with ";Empty" or with the recommended script: its time,
// peak memory and processor time.
void ScaledSong(benchmark::State& state, Bytes (*make)(int), bool recommended) {
    const Bytes song = make(int(state.range(0)));
    const SongJob job = recommended ? RecommendedJob(song) : EmptyJob(song);
    ChildRun run;
    if (!TimeOneChannelInChild(state, job, "the channel is not converted", &run)) return;
    state.counters["n"] = double(state.range(0));
    state.counters["peak_MB"] = double(run.peakKb) / 1024.0;
    state.counters["child_cpu_s"] = run.cpuSeconds;
}

// One chord of every distinct script of the target table: its first row
// (a drum kit's chord on channel 10, any other on channel 1) and the first
// program (0-127, on that channel) whose recommended target converts with it,
// -1 when no program's does.
struct SweepEntry {
    std::string script;
    int row = 0;
    int program = -1;
    BYTE channel = 0;
    std::string Name() const { return script; }
};

std::vector<SweepEntry> SweepEntries() {
    static const std::vector<SweepEntry> entries = [] {
        std::vector<SweepEntry> list;
        Selector();  // fills the target table
        for (int row = 0; row < kAlgorithmRowCount; ++row) {
            const std::string script(ConvertThread::GetAlgorithmId(row).GetString());
            if (script.empty() || script == "Empty" ||
                std::any_of(list.begin(), list.end(), [&](const SweepEntry& e) { return e.script == script; }))
                continue;
            const LONG category20 = AlgorithmTable[row].category20;
            list.push_back({script, row, -1, BYTE(category20 >= 16 && category20 <= 19 ? 9 : 0)});
        }
        for (BYTE channel : {BYTE(0), BYTE(9)})
            for (int program = 0; program < 128; ++program) {
                const SongJob job = RecommendedJob(MakeChordSongOn(2, BYTE(program), channel));
                if (!job.error.empty() || job.channels.size() != 1) continue;
                const std::string script(ConvertThread::GetAlgorithmId(job.channels[0].row).GetString());
                for (SweepEntry& e : list)
                    if (e.script == script && e.program < 0) e.program = program;
            }
        return list;
    }();
    return entries;
}

// The chord of n notes (inside curves when asked) on the entry's channel,
// converted with its row's script.
SongJob SweepJob(const SweepEntry& entry, int notes, bool inCurves = false) {
    const BYTE program = BYTE(std::max(entry.program, 0));
    SongJob job = EmptyJob(inCurves ? MakeChordInCurvesSongOn(notes, program, entry.channel)
                                    : MakeChordSongOn(notes, program, entry.channel));
    for (ChannelJob& c : job.channels) c.row = entry.row;
    return job;
}

// "--sweep [recommended] [curves] [text] [n ...]": the one-tick chord of every distinct script (only
// those whose names hold the text, when given; "recommended" names those a
// program recommends; "curves" takes the chord inside curves) converted in a child process at each size (2,000 and
// 10,000 notes unless given), one line a script: its name, the program that
// recommends it ("-" none; "d" before it: a drum kit on channel 10) and its
// time at each size, with the processor time the child used ("c": a busy
// machine does not inflate it as it does the time); a run given more than 60 s is stopped ("over").
int PrintSweep(int argc, char** argv) {
    std::string filter;
    std::vector<int> sizes;
    bool recommendedOnly = false, inCurves = false;
    for (int i = 2; i < argc; ++i) {
        if (std::strspn(argv[i], "0123456789") == std::strlen(argv[i]) && std::atoi(argv[i]) > 0)
            sizes.push_back(std::atoi(argv[i]));
        else if (std::strcmp(argv[i], "recommended") == 0)
            recommendedOnly = true;
        else if (std::strcmp(argv[i], "curves") == 0)
            inCurves = true;
        else
            filter = argv[i];
    }
    if (sizes.empty()) sizes = {2000, 10000};
    std::printf("%-14s %7s", "script", "program");
    for (int n : sizes) std::printf(" %9d %8s", n, "cpu");
    std::printf("\n");
    for (const SweepEntry& entry : SweepEntries()) {
        if (entry.Name().find(filter) == std::string::npos || (recommendedOnly && entry.program < 0)) continue;
        const std::string program =
            entry.program < 0 ? "-" : (entry.channel == 9 ? "d" : "") + std::to_string(entry.program);
        std::printf("%-14s %7s", entry.Name().c_str(), program.c_str());
        std::fflush(stdout);
        for (int n : sizes) {
            ChildRun run;
            std::string error;
            if (RunInChild(SweepJob(entry, n, inCurves), &run, &error, 60))
                std::printf(" %8.3fs %7.3fc", run.seconds, run.cpuSeconds);
            else
                std::printf(" %9s %8s", error == "the child process ended without a report" ? "over" : "error", "");
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    return 0;
}

// One line's times of a case at each size (a child process each, through
// `run`: false when it fails), the processor time ("c") beside each, and the
// growth from the size before as `growth` (last run and size, this run and
// size) works it out ("x"). Once a run takes more than 120 s, or fails (or is
// stopped at its limit: "over"), the larger sizes are not run.
template <class Run, class Growth>
void PrintSizeRow(const std::vector<int>& sizes, Run run, Growth growth) {
    ChildRun last;
    int lastSize = 0;
    bool stop = false;
    for (int n : sizes) {
        ChildRun now;
        std::string error;
        if (stop) {
            std::printf(" %9s %8s %6s", "skip", "", "");
        } else if (run(n, &now, &error)) {
            std::printf(" %8.3fs %7.3fc", now.seconds, now.cpuSeconds);
            if (lastSize > 0 && last.seconds > 0)
                std::printf(" %5.2fx", growth(last, lastSize, now, n));
            else
                std::printf(" %6s", "");
            last = now;
            lastSize = n;
            stop = now.seconds > 120;
        } else {
            std::printf(" %9s %8s %6s", error == "the child process ended without a report" ? "over" : "error", "", "");
            stop = true;
        }
        std::fflush(stdout);
    }
    std::printf("\n");
}

// --- hand-overs to the song's voice ---

// Parts whose scripts hand runs of notes to the song's own voice and back
// (a program change and bank select at each hand-over), at n notes on
// channel 1 with the given program:
//   Alternating  a note from key 96 up and a low note in turn, one every
//                1/8 beat: a hand-over there and back at every high note;
//   Legato       a legato line (each note held 10 ticks into the next, one
//                every 1/4 beat) weaving across 95-96;
//   Strum        a chord of four strings a tick apart strummed every 1/16
//                beat, reaching 96 every other strum;
//   DenseChords  four-note chords on one tick every 1/4 beat, from 96 up and
//                low in turn (further apart than the 1/8 beat within which a
//                guitar script takes notes into a run from 96).
Bytes MakeAlternatingSong(int notes, BYTE program) {
    CurveSong song;
    song.Add(0, {midi::kProgramChange, program});
    for (int i = 0; i < notes; ++i) {
        const DWORD t = 480 + DWORD(i) * 60;
        const BYTE key = BYTE(i % 2 == 0 ? 96 + (i / 2) % 5 : 48 + (i / 2) % 12);
        song.Add(t, {midi::kNoteOn, key, BYTE(70 + i % 50)});
        song.Add(t + 50, {midi::kNoteOff, key, 0x40});
    }
    return song.Song();
}

Bytes MakeLegatoWeaveSong(int notes, BYTE program) {
    CurveSong song;
    song.Add(0, {midi::kProgramChange, program});
    for (int i = 0; i < notes; ++i) {
        const DWORD t = 480 + DWORD(i) * 120;
        const BYTE key = BYTE(i % 2 == 0 ? 95 - (i / 2) % 3 : 96 + (i / 2) % 3);
        song.Add(t, {midi::kNoteOn, key, BYTE(70 + i % 50)});
        song.Add(t + 130, {midi::kNoteOff, key, 0x40});
    }
    return song.Song();
}

Bytes MakeStrumSong(int notes, BYTE program) {
    static const BYTE kHigh[4] = {84, 88, 91, 96}, kLow[4] = {60, 64, 67, 72};
    CurveSong song;
    song.Add(0, {midi::kProgramChange, program});
    for (int i = 0; i < notes; ++i) {
        const int strum = i / 4, string = i % 4;
        const DWORD t = 480 + DWORD(strum) * 30 + DWORD(string);
        const BYTE* keys = strum % 2 == 0 ? kHigh : kLow;
        const BYTE key = keys[string];
        song.Add(t, {midi::kNoteOn, key, BYTE(70 + i % 50)});
        song.Add(480 + DWORD(strum) * 30 + 28, {midi::kNoteOff, key, 0x40});
    }
    return song.Song();
}

Bytes MakeDenseChordSong(int notes, BYTE program) {
    static const BYTE kHigh[4] = {96, 100, 103, 108}, kLow[4] = {52, 55, 59, 64};
    CurveSong song;
    song.Add(0, {midi::kProgramChange, program});
    for (int i = 0; i < notes; ++i) {
        const int chord = i / 4;
        const DWORD t = 480 + DWORD(chord) * 120;
        // Keys chosen, then indexed: in (c ? a : b)[i % 4] GCC 12's
        // -fsanitize=undefined saves i in the first arm only, so the sanitizer
        // build's low chords took the last high note's key index (all 64).
        const BYTE* keys = chord % 2 == 0 ? kHigh : kLow;
        const BYTE key = keys[i % 4];
        song.Add(t, {midi::kNoteOn, key, BYTE(70 + i % 50)});
        song.Add(t + 110, {midi::kNoteOff, key, 0x40});
    }
    return song.Song();
}

// A hand-over part, the script that converts it and the program the song gives its channel.
struct HandoverCase {
    const char* shape;
    Bytes (*make)(int, BYTE);
    const char* script;
    BYTE program;
    std::string Name() const { return std::string("Handover/") + shape + "/" + script; }
};
const HandoverCase kHandoverCases[] = {
    {"Alternating", MakeAlternatingSong, "65", 56},    // trumpet
    {"Alternating", MakeAlternatingSong, "83_1", 66},  // tenor sax
    {"Legato", MakeLegatoWeaveSong, "49_0_2", 48},     // strings
    {"Legato", MakeLegatoWeaveSong, "57", 61},         // brass
    {"Strum", MakeStrumSong, "L96_06", 52},            // pop vocal
    {"DenseChords", MakeDenseChordSong, "02", 25},     // steel guitar
};
constexpr int kHandoverSizes[] = {12500, 25000, 50000, 100000};

// The part of n notes, converted with the first row of the case's script.
SongJob HandoverJob(const HandoverCase& c, int notes) {
    Selector();  // fills the target table
    int row = -1;
    for (int r = 0; r < kAlgorithmRowCount && row < 0; ++r)
        if (std::string(ConvertThread::GetAlgorithmId(r).GetString()) == c.script) row = r;
    SongJob job = EmptyJob(c.make(notes, c.program));
    if (row < 0) job.error = std::string("no row converts with ") + c.script;
    for (ChannelJob& ch : job.channels) ch.row = row;
    return job;
}

void HandoverSong(benchmark::State& state, const HandoverCase& c) {
    ChildRun run;
    if (!TimeOneChannelInChild(state, HandoverJob(c, int(state.range(0))), "the part is not converted", &run)) return;
    state.counters["notes"] = double(state.range(0));
    state.counters["child_cpu_s"] = run.cpuSeconds;
}

// "--handover [text] [n ...]": each hand-over case (those whose names hold
// the text, when given) converted in a child process at each size (the
// benchmark's sizes unless given, which should double), one line a case:
// the time at each size, the processor time ("c") and the growth of the
// time from the size before ("x"). Once a run takes more than 120 s (or is
// stopped at 600 s), the case's larger sizes are not run.
int PrintHandover(int argc, char** argv) {
    std::string filter;
    std::vector<int> sizes;
    for (int i = 2; i < argc; ++i) {
        if (std::strspn(argv[i], "0123456789") == std::strlen(argv[i]) && std::atoi(argv[i]) > 0)
            sizes.push_back(std::atoi(argv[i]));
        else
            filter = argv[i];
    }
    if (sizes.empty()) sizes.assign(std::begin(kHandoverSizes), std::end(kHandoverSizes));
    std::printf("%-28s", "case");
    for (int n : sizes) std::printf(" %9d %8s %6s", n, "cpu", "growth");
    std::printf("\n");
    for (const HandoverCase& c : kHandoverCases) {
        if (c.Name().find(filter) == std::string::npos) continue;
        std::printf("%-28s", c.Name().c_str());
        std::fflush(stdout);
        PrintSizeRow(
            sizes, [&](int n, ChildRun* run, std::string* error) { return RunInChild(HandoverJob(c, n), run, error, 600); },
            [](const ChildRun& last, int, const ChildRun& now, int) { return now.seconds / last.seconds; });
    }
    return 0;
}

// --- every script's growth with the part ---

// A band's guitar part (channel 1 or the given one) of about n notes, bar by
// bar (480 ticks a quarter): a six-string strum on the first beat (the
// strings 4 ticks apart, let go together just before the second beat), a
// four-string chop on the second (struck on one tick, 100 ticks long) and
// four single eighths over the last two beats, the chords moving through
// four shapes; the sustain pedal goes down at the start and stays down.
Bytes MakeBandPartSong(int notes, BYTE program, BYTE channel) {
    static const BYTE kStrums[4][6] = {
        {40, 47, 52, 56, 59, 64}, {45, 52, 57, 61, 64, 69}, {43, 47, 50, 55, 59, 67}, {38, 45, 50, 54, 57, 62}};
    static const BYTE kLines[4][4] = {{64, 66, 68, 71}, {69, 68, 66, 64}, {67, 69, 71, 74}, {66, 64, 62, 61}};
    constexpr DWORD kBar = 4 * kBeatTicks;
    CurveSong song;
    song.Add(0, {midi::kProgramChange, program}, channel);
    song.Add(0, {midi::kControlChange, midi::kCcSustain, 127}, channel);
    for (int i = 0, bar = 0; i < notes; ++bar) {
        const DWORD at = kBeatTicks + DWORD(bar) * kBar;
        const BYTE* strum = kStrums[bar % 4];
        for (int s = 0; s < 6 && i < notes; ++s, ++i) {
            song.Add(at + DWORD(4 * s), {midi::kNoteOn, strum[s], BYTE(90 - 3 * s)}, channel);
            song.Add(at + kBeatTicks - 20, {midi::kNoteOff, strum[s], 0x40}, channel);
        }
        for (int s = 0; s < 4 && i < notes; ++s, ++i) {
            song.Add(at + kBeatTicks, {midi::kNoteOn, strum[s + 1], 100}, channel);
            song.Add(at + kBeatTicks + 100, {midi::kNoteOff, strum[s + 1], 0x40}, channel);
        }
        for (int s = 0; s < 4 && i < notes; ++s, ++i) {
            const DWORD t = at + 2 * kBeatTicks + DWORD(s) * kBeatTicks / 2;
            song.Add(t, {midi::kNoteOn, kLines[bar % 4][s], BYTE(80 + 5 * s)}, channel);
            song.Add(t + kBeatTicks / 2 - 20, {midi::kNoteOff, kLines[bar % 4][s], 0x40}, channel);
        }
    }
    return song.Song();
}

// A piano part of about n notes played with the sustain pedal, bar by bar:
// an octave in the left hand held through the bar, a three-note chord on
// the first and third beats let go a little early and a line of eighths
// above, the pedal let up at each bar line and put down again 10 ticks later
// (it holds every key let go in the bar until the next).
Bytes MakePianoPedalSong(int notes, BYTE program, BYTE channel) {
    static const BYTE kRoots[4] = {36, 41, 43, 38};
    static const BYTE kChords[4][3] = {{60, 64, 67}, {60, 65, 69}, {59, 62, 67}, {60, 62, 66}};
    constexpr DWORD kBar = 4 * kBeatTicks;
    CurveSong song;
    song.Add(0, {midi::kProgramChange, program}, channel);
    for (int i = 0, bar = 0; i < notes; ++bar) {
        const DWORD at = kBeatTicks + DWORD(bar) * kBar;
        song.Add(at, {midi::kControlChange, midi::kCcSustain, 0}, channel);
        song.Add(at + 10, {midi::kControlChange, midi::kCcSustain, 127}, channel);
        for (int s = 0; s < 2 && i < notes; ++s, ++i) {
            song.Add(at, {midi::kNoteOn, BYTE(kRoots[bar % 4] + 12 * s), 80}, channel);
            song.Add(at + kBar - 30, {midi::kNoteOff, BYTE(kRoots[bar % 4] + 12 * s), 0x40}, channel);
        }
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < 3 && i < notes; ++s, ++i) {
                const DWORD t = at + DWORD(2 * c) * kBeatTicks;
                song.Add(t, {midi::kNoteOn, kChords[bar % 4][s], 70}, channel);
                song.Add(t + kBeatTicks - 60, {midi::kNoteOff, kChords[bar % 4][s], 0x40}, channel);
            }
        for (int s = 0; s < 8 && i < notes; ++s, ++i) {
            const DWORD t = at + DWORD(s) * kBeatTicks / 2;
            const BYTE key = BYTE(72 + (bar * 3 + s * 5) % 12);
            song.Add(t, {midi::kNoteOn, key, BYTE(76 + 4 * (s % 4))}, channel);
            song.Add(t + kBeatTicks / 2 - 10, {midi::kNoteOff, key, 0x40}, channel);
        }
    }
    return song.Song();
}

// A varied guitar part of about n notes without the sustain pedal (480
// ticks a quarter), two bars at a time on one of eight chord shapes drawn at
// random (a fixed seed, so every run converts the same part): a six-string
// down strum on the first beat (the strings 4 ticks apart, let go just before
// the second beat), a four-string upstroke on the second (top string first,
// 3 ticks apart, 200 ticks long) and a three-note line of eighths on the
// third and fourth beats climbing a tone at a time; then a two-note chord
// held two beats, four sixteenths an octave up and two single notes of an
// eighth. Nothing holds a key long and no pedal rings one: whatever a
// look-back looks for lies a bar or two back at most.
constexpr BYTE kVariedShapes[8][6] = {
    {40, 47, 52, 56, 59, 64}, {45, 52, 57, 61, 64, 69}, {43, 47, 50, 55, 59, 67}, {38, 45, 50, 54, 57, 62},
    {40, 47, 52, 55, 59, 64}, {45, 52, 57, 60, 64, 69}, {41, 48, 53, 57, 60, 65}, {47, 54, 59, 62, 66, 71}};

Bytes MakeVariedPartSong(int notes, BYTE program, BYTE channel) {
    constexpr DWORD kBar = 4 * kBeatTicks;
    constexpr DWORD kEighth = kBeatTicks / 2, kSixteenth = kBeatTicks / 4;
    // minstd_rand's sequence is fixed by the standard (a distribution's is not).
    std::minstd_rand draw(20261215u);
    CurveSong song;
    song.Add(0, {midi::kProgramChange, program}, channel);
    int i = 0;
    auto note = [&](DWORD at, BYTE key, DWORD length, BYTE velocity) {
        if (i >= notes) return;
        song.Add(at, {midi::kNoteOn, key, velocity}, channel);
        song.Add(at + length, {midi::kNoteOff, key, 0x40}, channel);
        ++i;
    };
    for (int pair = 0; i < notes; ++pair) {
        const BYTE* shape = kVariedShapes[draw() % 8];
        const DWORD at = kBeatTicks + DWORD(pair) * 2 * kBar;
        for (int s = 0; s < 6; ++s) note(at + DWORD(4 * s), shape[s], kBeatTicks - 20 - DWORD(4 * s), BYTE(92 - 3 * s));
        for (int s = 0; s < 4; ++s) note(at + kBeatTicks + DWORD(3 * s), shape[5 - s], 200, BYTE(84 - 2 * s));
        for (int s = 0; s < 3; ++s)
            note(at + 2 * kBeatTicks + DWORD(s) * kEighth, BYTE(shape[5] + 2 * s), kEighth - 20, BYTE(80 + 6 * s));
        const DWORD second = at + kBar;
        note(second, shape[1], 2 * kBeatTicks - 20, 88);
        note(second, shape[3], 2 * kBeatTicks - 20, 84);
        for (int s = 0; s < 4; ++s)
            note(second + 2 * kBeatTicks + DWORD(s) * kSixteenth, BYTE(shape[2 + s] + 12), kSixteenth - 10,
                 BYTE(76 + 4 * s));
        note(second + 3 * kBeatTicks, shape[4], kEighth - 20, 86);
        note(second + 3 * kBeatTicks + kEighth, shape[5], kEighth - 20, 90);
    }
    return song.Song();
}

// A guitar part of about n notes without the sustain pedal (480 ticks a
// quarter) on which every row's expressions write their curves, two bars at
// a time on one of the varied part's eight chord shapes drawn at random; each
// note's velocity is drawn from 60-110, so that it changes note by note (a
// fixed seed: every run converts the same part). The first bar: a six-string
// down strum on the first beat (the strings 4 ticks apart, let go just before
// the second beat), then a line of six eighths a whole step apart from the
// top string, up or down as drawn, struck legato: each note is let go on the
// next one's strike or 5 or 10 ticks after it (as drawn), the last on the bar
// line. The second bar: the root held three beats, a two-note chord over it
// held two, then a beat's rest. The rest before each strum and the line's
// legato steps are where scripts write their curves (a key noise's swell
// after a rest, a bend between two joined notes): several every two bars,
// where the varied part has few.
Bytes MakeCurvesPartSong(int notes, BYTE program, BYTE channel) {
    constexpr DWORD kBar = 4 * kBeatTicks;
    constexpr DWORD kEighth = kBeatTicks / 2;
    std::minstd_rand draw(20261216u);
    CurveSong song;
    song.Add(0, {midi::kProgramChange, program}, channel);
    int i = 0;
    auto note = [&](DWORD at, BYTE key, DWORD length) {
        if (i >= notes) return;
        song.Add(at, {midi::kNoteOn, key, BYTE(60 + draw() % 51)}, channel);
        song.Add(at + length, {midi::kNoteOff, key, 0x40}, channel);
        ++i;
    };
    // `count` eighths from `key` a whole step apart, up or down as drawn,
    // from `at`; the last let go on `end`.
    auto line = [&](DWORD at, BYTE key, int count, DWORD end) {
        const int step = draw() % 2 == 0 ? 2 : -2;
        for (int s = 0; s < count; ++s) {
            const DWORD on = at + DWORD(s) * kEighth;
            note(on, BYTE(key + step * s), s + 1 < count ? kEighth + DWORD(5 * (draw() % 3)) : end - on);
        }
    };
    for (int pair = 0; i < notes; ++pair) {
        const BYTE* shape = kVariedShapes[draw() % 8];
        const DWORD at = kBeatTicks + DWORD(pair) * 2 * kBar;
        for (int s = 0; s < 6; ++s) note(at + DWORD(4 * s), shape[s], kBeatTicks - 20 - DWORD(4 * s));
        line(at + kBeatTicks, shape[5], 6, at + kBar);
        const DWORD second = at + kBar;
        note(second, shape[0], 3 * kBeatTicks - 20);
        note(second, shape[2], 2 * kBeatTicks - 20);
        note(second, shape[3], 2 * kBeatTicks - 20);
    }
    return song.Song();
}

// The parts the growth is read on.
struct GrowthShape {
    const char* name;
    Bytes (*make)(int, BYTE, BYTE);
};
constexpr GrowthShape kGrowthShapes[] = {{"band", MakeBandPartSong},
                                         {"piano", MakePianoPedalSong},
                                         {"varied", MakeVariedPartSong},
                                         {"curves", MakeCurvesPartSong}};

// The part of n notes on the entry's channel (its recommending program, or
// program 0), converted with its row's script.
SongJob GrowthJob(const SweepEntry& entry, const GrowthShape& shape, int notes) {
    SongJob job = EmptyJob(shape.make(notes, BYTE(std::max(entry.program, 0)), entry.channel));
    for (ChannelJob& c : job.channels) c.row = entry.row;
    return job;
}

// The least time and the least processor time of `rounds` runs of the job
// in child processes (one run alone can take half a second more, however
// large the part); false when a run fails.
bool RunBestOf(const SongJob& job, int rounds, ChildRun* best, std::string* error) {
    for (int r = 0; r < rounds; ++r) {
        ChildRun run;
        if (!RunInChild(job, &run, error, 600)) return false;
        if (r == 0 || run.seconds < best->seconds) best->seconds = run.seconds;
        if (r == 0 || run.cpuSeconds < best->cpuSeconds) best->cpuSeconds = run.cpuSeconds;
    }
    return true;
}

// "--growth [band|piano|varied|curves] [rounds=k] [text] [n ...]": every
// distinct script of the target table (those whose names hold the text, when
// given, or the one named "=name"; a size is a number of 1,000 or more)
// converting the band's guitar part, the pedalled piano part, the varied
// guitar part and the curves part (or the one named) in a child process at
// each size (8,000, 16,000 and
// 32,000 notes unless given), one line a script and part: the time at each
// size, the processor time ("c"), each the least of k runs (3 unless given),
// and the growth of the processor time per doubling of the part from the
// size before ("x"; for sizes a doubling apart, the ratio of the two times).
// Once a run takes more than 120 s (or is stopped at 600 s), the larger
// sizes are not run.
int PrintGrowth(int argc, char** argv) {
    std::string filter, only;
    std::vector<int> sizes;
    int rounds = 3;
    for (int i = 2; i < argc; ++i) {
        int given = 0, end = 0;
        if (std::sscanf(argv[i], "rounds=%d%n", &given, &end) == 1 && argv[i][end] == '\0' && given > 0) {
            rounds = given;
            continue;
        }
        // Script names are numbers too ("02", "57"): a size is 1,000 or more.
        if (std::strspn(argv[i], "0123456789") == std::strlen(argv[i]) && std::atoi(argv[i]) >= 1000)
            sizes.push_back(std::atoi(argv[i]));
        else if (std::any_of(std::begin(kGrowthShapes), std::end(kGrowthShapes),
                             [&](const GrowthShape& shape) { return std::strcmp(argv[i], shape.name) == 0; }))
            only = argv[i];
        else
            filter = argv[i];
    }
    if (sizes.empty()) sizes = {8000, 16000, 32000};
    std::printf("%-14s %-6s %7s", "script", "part", "program");
    for (int n : sizes) std::printf(" %9d %8s %6s", n, "cpu", "growth");
    std::printf("\n");
    for (const SweepEntry& entry : SweepEntries()) {
        // "=name": that script alone.
        if (!filter.empty() && filter[0] == '=' ? entry.Name() != filter.substr(1)
                                                 : entry.Name().find(filter) == std::string::npos)
            continue;
        for (const GrowthShape& shape : kGrowthShapes) {
            if (!only.empty() && only != shape.name) continue;
            const std::string program =
                entry.program < 0 ? "-" : (entry.channel == 9 ? "d" : "") + std::to_string(entry.program);
            std::printf("%-14s %-6s %7s", entry.Name().c_str(), shape.name, program.c_str());
            std::fflush(stdout);
            PrintSizeRow(
                sizes,
                [&](int n, ChildRun* run, std::string* error) {
                    return RunBestOf(GrowthJob(entry, shape, n), rounds, run, error);
                },
                [](const ChildRun& last, int lastSize, const ChildRun& now, int size) {
                    return std::pow(now.cpuSeconds / std::max(last.cpuSeconds, 1e-3),
                                    1.0 / std::log2(double(size) / lastSize));
                });
        }
    }
    return 0;
}

// FNV-1a of the bytes.
unsigned long long Digest(const Bytes& bytes) {
    unsigned long long h = 1469598103934665603ULL;
    for (BYTE b : bytes) h = (h ^ b) * 1099511628211ULL;
    return h;
}

// Only the conversions whose names hold this text (all when empty).
std::string g_digestFilter;

// "--shard k/n": the conversions this run makes, counted in the order of the
// whole run (those the text selects): the k-th, the (k + n)-th and so on.
struct DigestShard {
    int index = 1;  // k, from 1
    int count = 1;  // n
    int seen = 0;   // the conversions met so far
    bool Takes() { return seen++ % count == index - 1; }
};
DigestShard g_digestShard;

// "k/n" with 1 <= k <= n; false for anything else.
bool ParseShard(const char* text, DigestShard* shard) {
    int index = 0, count = 0, end = 0;
    if (std::sscanf(text, "%d/%d%n", &index, &count, &end) != 2 || text[end] != '\0' || count < 1 || index < 1 ||
        index > count)
        return false;
    shard->index = index;
    shard->count = count;
    return true;
}

// The job is made only for a conversion this run makes: a shard leaves the
// preparing of the others' songs to them.
template <typename MakeJob>
void PrintDigest(const std::string& name, MakeJob makeJob) {
    if (name.find(g_digestFilter) == std::string::npos) return;
    if (!g_digestShard.Takes()) {
        std::printf("- %s\n", name.c_str());
        return;
    }
    const SongJob job = makeJob();
    std::string error = job.error;
    Bytes out;
    const char* repeat = std::getenv("VEXA_DIGEST_REPEAT");
    for (int run = 0, runs = std::max(1, repeat ? std::atoi(repeat) : 1); run < runs && error.empty(); ++run) {
        out.clear();
        if (!(Core() && ConvertSong(*Core(), job, &out, &error)) && error.empty()) error = "no core";
    }
    if (!error.empty())
        std::printf("%s error: %s\n", name.c_str(), error.c_str());
    else
        std::printf("%s %016llx %zu\n", name.c_str(), Digest(out), out.size());
    // With VEXA_DIGEST_DIR set, each output is also written there.
    if (const char* dir = std::getenv("VEXA_DIGEST_DIR")) {
        std::string file = name;
        std::replace(file.begin(), file.end(), '/', '_');
        std::ofstream(std::string(dir) + "/" + file, std::ios::binary)
            .write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()));
    }
    std::fflush(stdout);
}

int PrintDigests() {
    Selector();  // fills the target table, which the scripts' rows are read from
    for (const auto& file : BenchSongFiles()) {
        const Bytes song = ReadBenchFile(file);
        PrintDigest("Empty/" + file.filename().string(), [&] { return EmptyJob(song); });
        PrintDigest("Recommended/" + file.filename().string(), [&] { return RecommendedJob(song); });
    }
    // The band songs only when the filter names them.
    if (g_digestFilter.find("Band/") != std::string::npos)
        for (const auto& file : BandSongFiles()) {
            const Bytes song = ReadBenchFile(file);
            PrintDigest("Band/Empty/" + file.filename().string(), [&] { return EmptyJob(song); });
            PrintDigest("Band/Recommended/" + file.filename().string(), [&] { return RecommendedJob(song); });
        }
    const Bytes generated = MakeGeneratedSong(10000);
    PrintDigest("Notes/Empty/10000", [&] { return EmptyJob(generated); });
    PrintDigest("Notes/Recommended/10000", [&] { return RecommendedJob(generated); });
    // The chords inside curves only when the filter names them.
    if (g_digestFilter.find("ChordInCurves") != std::string::npos)
        for (const ChordVoice& voice : kChordVoices)
            for (int notes : {250, 1000, 2000})
                PrintDigest("ChordInCurves/" + std::string(voice.name) + "/" + std::to_string(notes),
                            [&] { return RecommendedJob(MakeChordInCurvesSong(notes, voice.program)); });
    // The curve songs only when the filter names their case (the smallest
    // size; another size when the filter names it).
    for (const CurveCase& curveCase : kCurveCases) {
        if (g_digestFilter.find(std::string(curveCase.name) + "/") == std::string::npos) continue;
        for (const CurveVoice& voice : kCurveVoices)
            for (int notes : curveCase.sizes) {
                const std::string name =
                    std::string(curveCase.name) + "/" + voice.name + "/" + std::to_string(notes);
                if (notes != curveCase.sizes[0] && g_digestFilter.find("/" + std::to_string(notes)) == std::string::npos)
                    continue;
                if (name.find(g_digestFilter) != std::string::npos)
                    PrintDigest(name, [&] { return RecommendedJob(curveCase.make(notes, voice)); });
            }
    }
    // The chord of every distinct script only when the filter names them (of
    // 10,000 notes too when it names "/10000").
    if (g_digestFilter.find("ChordSweep") != std::string::npos) {
        const bool inCurves = g_digestFilter.find("ChordSweepInCurves") != std::string::npos;
        for (const SweepEntry& entry : SweepEntries())
            for (int notes : {250, 2000, 10000}) {
                const std::string name = std::string(inCurves ? "ChordSweepInCurves/" : "ChordSweep/") +
                                         entry.Name() + "/" + std::to_string(notes);
                if (name.find(g_digestFilter) == std::string::npos ||
                    (notes == 10000 && g_digestFilter.find("/10000") == std::string::npos))
                    continue;
                PrintDigest(name, [&] { return SweepJob(entry, notes, inCurves); });
            }
    }
    for (const ChordVoice& voice : kChordVoices)
        for (int notes : {250, 1000})
            PrintDigest("Chord/" + std::string(voice.name) + "/" + std::to_string(notes),
                        [&] { return RecommendedJob(MakeChordSong(notes, voice.program)); });
    // The larger generated songs and chords only when the filter names their
    // size, so a profiler can watch one of them converted in this process.
    for (int notes : {50000, 200000}) {
        const std::string size = "/" + std::to_string(notes);
        if (g_digestFilter.find(size) == std::string::npos) continue;
        const Bytes large = MakeGeneratedSong(notes);
        PrintDigest("Notes/Empty" + size, [&] { return EmptyJob(large); });
        PrintDigest("Notes/Recommended" + size, [&] { return RecommendedJob(large); });
    }
    for (int notes : {2000, 10000}) {
        const std::string size = "/" + std::to_string(notes);
        if (g_digestFilter.find("Chord") == std::string::npos || g_digestFilter.find(size) == std::string::npos) continue;
        for (const ChordVoice& voice : kChordVoices)
            PrintDigest("Chord/" + std::string(voice.name) + size,
                        [&] { return RecommendedJob(MakeChordSong(notes, voice.program)); });
    }
    // The hand-over parts only when the filter names them (of 2,000 notes, or
    // of the size it names).
    if (g_digestFilter.find("Handover/") != std::string::npos)
        for (const HandoverCase& c : kHandoverCases)
            for (int notes : {2000, 12500, 25000, 50000, 100000}) {
                const std::string name = c.Name() + "/" + std::to_string(notes);
                if (notes != 2000 && g_digestFilter.find("/" + std::to_string(notes)) == std::string::npos) continue;
                if (name.find(g_digestFilter) != std::string::npos)
                    PrintDigest(name, [&] { return HandoverJob(c, notes); });
            }
    // The tempo maps and the held notes only when the filter names them.
    if (g_digestFilter.find("Tempo/") != std::string::npos || g_digestFilter.find("Held/") != std::string::npos) {
        for (int n : {10000, 20000, 40000}) {
            const Bytes tempos = MakeTempoSong(n);
            PrintDigest("Tempo/Empty/" + std::to_string(n), [&] { return EmptyJob(tempos); });
            PrintDigest("Tempo/Guitar/" + std::to_string(n), [&] { return RecommendedJob(tempos); });
        }
        for (int n : {5000, 10000, 20000}) {
            const Bytes held = MakeHeldSong(n);
            PrintDigest("Held/Empty/" + std::to_string(n), [&] { return EmptyJob(held); });
            PrintDigest("Held/Guitar/" + std::to_string(n), [&] { return RecommendedJob(held); });
        }
    }
    // Every script once, on every channel with notes of three songs.
    std::vector<std::string> seen;
    for (int row = 0; row < kAlgorithmRowCount; ++row) {
        const CString id = ConvertThread::GetAlgorithmId(row);
        if (id.IsEmpty()) continue;
        const std::string name(id.GetString());
        if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
        seen.push_back(name);
        for (const char* songName : {"bach_format0.mid", "beat.mid", "pitchBendTest.mid"}) {
            PrintDigest("Script/" + name + "/" + songName, [&] {
                SongJob job = EmptyJob(ReadBenchFile(BenchSongFolder() / songName));
                for (ChannelJob& c : job.channels) c.row = row;
                return job;
            });
        }
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    GetPhrasorApp().OverrideProgramFolder(CString(testpaths::SourceDir() + "/data/"));
    if (argc > 1 && std::strcmp(argv[1], "--digest") == 0) {
        for (int i = 2; i < argc; ++i) {
            if (std::strcmp(argv[i], "--shard") != 0) {
                g_digestFilter = argv[i];
            } else if (i + 1 >= argc || !ParseShard(argv[++i], &g_digestShard)) {
                std::fprintf(stderr, "--shard takes k/n, 1 <= k <= n\n");
                return 2;
            }
        }
        return PrintDigests();
    }
    if (argc > 1 && std::strcmp(argv[1], "--sweep") == 0) return PrintSweep(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--handover") == 0) return PrintHandover(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "--growth") == 0) return PrintGrowth(argc, argv);
    for (const char* script : {"Empty", "Recommended"}) {
        const bool recommended = script[0] == 'R';
        benchmark::RegisterBenchmark((std::string("Notes/") + script).c_str(),
                                     [recommended](benchmark::State& state) { GeneratedSong(state, recommended); })
            ->Arg(10000)
            ->Arg(50000)
            ->Arg(200000)
            ->UseManualTime()
            ->Iterations(1)
            ->Unit(benchmark::kMillisecond);
    }
    for (const auto& [kind, make] : {std::pair{"Chord/", MakeChordSong}, std::pair{"ChordInCurves/", MakeChordInCurvesSong}})
        for (const ChordVoice& voice : kChordVoices) {
            const BYTE program = voice.program;
            Bytes (*const song)(int, BYTE) = make;
            benchmark::RegisterBenchmark((std::string(kind) + voice.name).c_str(),
                                         [program, song](benchmark::State& state) { ChordSong(state, program, song); })
                ->Arg(250)
                ->Arg(1000)
                ->Arg(2000)
                ->Arg(10000)
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    for (const CurveCase& curveCase : kCurveCases)
        for (const CurveVoice& voice : kCurveVoices) {
            const CurveCase* c = &curveCase;
            const CurveVoice* v = &voice;
            benchmark::RegisterBenchmark((std::string(curveCase.name) + "/" + voice.name).c_str(),
                                         [c, v](benchmark::State& state) { CurveSongRun(state, *c, *v); })
                ->Arg(curveCase.sizes[0])
                ->Arg(curveCase.sizes[1])
                ->Arg(curveCase.sizes[2])
                ->UseManualTime()
                ->Iterations(1)
                ->Unit(benchmark::kMillisecond);
        }
    // The tempo maps and the held notes of one key.
    struct ScaledCase {
        const char* name;
        Bytes (*make)(int);
        bool recommended;
        int sizes[3];
    };
    for (const ScaledCase& c : {ScaledCase{"Tempo/Empty", MakeTempoSong, false, {10000, 20000, 40000}},
                                ScaledCase{"Tempo/Guitar", MakeTempoSong, true, {10000, 20000, 40000}},
                                ScaledCase{"Held/Empty", MakeHeldSong, false, {5000, 10000, 20000}},
                                ScaledCase{"Held/Guitar", MakeHeldSong, true, {5000, 10000, 20000}}}) {
        Bytes (*const song)(int) = c.make;
        const bool recommended = c.recommended;
        auto* bench = benchmark::RegisterBenchmark(
            c.name, [song, recommended](benchmark::State& state) { ScaledSong(state, song, recommended); });
        for (int n : c.sizes) bench->Arg(n);
        bench->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    for (const HandoverCase& c : kHandoverCases) {
        const HandoverCase* hc = &c;
        auto* bench = benchmark::RegisterBenchmark(c.Name().c_str(),
                                                   [hc](benchmark::State& state) { HandoverSong(state, *hc); });
        for (int n : kHandoverSizes) bench->Arg(n);
        bench->UseManualTime()->Iterations(1)->Unit(benchmark::kMillisecond);
    }
    // The corpus songs: registered after the generated ones, run by the shared main.
    for (const auto& file : BenchSongFiles())
        benchmark::RegisterBenchmark(("Recommended/" + file.filename().string()).c_str(), RecommendedSong,
                                     ReadBenchFile(file))
            ->Unit(benchmark::kMillisecond);
    const std::vector<std::filesystem::path> band = BandSongFiles();
    if (band.empty()) std::fprintf(stderr, "no band songs in %s\n", VEXA_BAND_SONGS);
    for (const auto& file : band)
        for (const auto& [kind, run] : {std::pair{"Band/Empty/", EmptySong}, std::pair{"Band/Recommended/", RecommendedSong}})
            benchmark::RegisterBenchmark((kind + file.filename().string()).c_str(), run, ReadBenchFile(file))
                ->Unit(benchmark::kMillisecond);
    return RunSongBenchmarks(argc, argv, "Empty", EmptySong, benchmark::kMillisecond);
}
