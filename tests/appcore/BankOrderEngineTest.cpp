// A format-1 song whose guitar track sets the program and the volume on tick
// 0 and whose later track sets the bank select there, in the real window
// over the engine's own core: converted and saved (in format 0 and in format
// 1), every note of the guitar's channel plays the row's voice as a
// synthesizer selects it, the bank registers taken at each program change.
#include <gtest/gtest.h>

#include <QFileInfo>
#include <algorithm>
#include <string>
#include <vector>

#include "app/MainWindow.h"
#include "app/Smf.h"
#include "tests/SmfBuild.h"
#include "tests/app/MainWindowConvertWindow.h"
#include "tests/app/MainWindowFolderWindow.h"
#include "tests/appcore/EngineCore.h"

using namespace enginecore;

namespace {

struct BankOrderWindow : EngineFolder, ConvertWindow {
    BankOrderWindow() : ConvertWindow(EngineCoreHolder) {}
};

constexpr int kSteelGuitarProgram = 25;

// The guitar's track: program 25 and volume 100 on tick 0, a line of eight
// quarters from beat 2, with `programAgain` the program set again between the
// fourth and fifth notes (the transfer keeps the bank selects of tick 0 only
// for a channel with a later program change); the later track: bank MSB 0
// and LSB 0 on tick 0.
QByteArray GuitarWithItsBankInALaterTrack(bool programAgain) {
    constexpr WORD kDivision = 480;
    std::vector<smfbuild::TimedEvent> guitar = {{0, smfbuild::kSetUpRank, {0xC0, kSteelGuitarProgram}},
                                                {0, smfbuild::kSetUpRank, {0xB0, 7, 100}}};
    if (programAgain) guitar.push_back({kDivision * 9 / 2, smfbuild::kSetUpRank, {0xC0, kSteelGuitarProgram}});
    const int keys[] = {52, 55, 60, 64, 67, 64, 60, 55};
    for (int i = 0; i < 8; ++i)
        smfbuild::AddNotes(guitar, {{DWORD(kDivision * (i + 1)), keys[i], 90, kDivision * 7 / 8}});
    const std::vector<smfbuild::TimedEvent> bank = {{0, smfbuild::kSetUpRank, {0xB0, 0, 0}},
                                                     {0, smfbuild::kSetUpRank, {0xB0, 32, 0}}};
    const smfbuild::Bytes bytes = smfbuild::Format1({guitar, bank}, {{0, smfbuild::kSetUpRank, smfbuild::kTempo120}},
                                                    kDivision);
    return QByteArray(reinterpret_cast<const char*>(bytes.data()), int(bytes.size()));
}

struct PlayedVoice {
    int msb = 0, lsb = 0, program = 0;
    bool operator==(const PlayedVoice& o) const { return msb == o.msb && lsb == o.lsb && program == o.program; }
};

std::string VoiceText(const PlayedVoice& v) {
    return std::to_string(v.msb) + "/" + std::to_string(v.lsb) + "/" + std::to_string(v.program);
}

// The voice each note-on of the channel plays: the tracks merged by time (a
// tick's events in track order), the bank registers taken by each program
// change. False when the song does not read.
bool NoteVoices(const QByteArray& bytes, int channel, std::vector<PlayedVoice>& voices) {
    CSmf smf;
    if (smf.FromByteArray(bytes) != 0) return false;
    std::vector<const CEvnt*> events;
    for (const auto& track : smf.GetTracks())
        for (const auto& e : track->GetEvents())
            if (e->IsChannelMessage() && e->GetChannel() == channel) events.push_back(e.get());
    std::stable_sort(events.begin(), events.end(),
                     [](const CEvnt* a, const CEvnt* b) { return a->GetTime() < b->GetTime(); });
    int msb = 0, lsb = 0;
    PlayedVoice now;
    for (const CEvnt* e : events) {
        if (e->GetStatus() == SMF_CONTROL && e->GetData1() == 0) msb = e->GetData2();
        if (e->GetStatus() == SMF_CONTROL && e->GetData1() == 32) lsb = e->GetData2();
        if (e->GetStatus() == SMF_PROGRAM) now = {msb, lsb, e->GetData1()};
        if (e->IsSoundingNoteOn()) voices.push_back(now);
    }
    return true;
}

}  // namespace

TEST(BankOrderEngine, ABankSelectInALaterTrackSelectsTheRowsVoiceInTheSavedSong) {
    const FixedDraws draws;
    for (bool programAgain : {true, false})
        for (int saved : {0, 1}) {
            SCOPED_TRACE(std::string(programAgain ? "the program set again, " : "") + "saved in format " +
                         std::to_string(saved));
            BankOrderWindow w;
            const QString path = w.openSong("steel.mid", GuitarWithItsBankInALaterTrack(programAgain));
            ASSERT_EQ(w.window.currentSongPath(), path);
            EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
            if (!w.row(0).btnAfter->isChecked()) w.switchOn(0);
            BYTE msb = 0, lsb = 0, program = 0;
            int row = -1;
            ASSERT_EQ(w.selector().GetTarget(0, &msb, &lsb, &program, &row, nullptr), 0);
            const PlayedVoice target{msb, lsb, program};
            ASSERT_EQ(target.msb, 8);  // a Vexa voice
            // Otherwise the row's program over the bank set before would not tell.
            ASSERT_NE(target.program, kSteelGuitarProgram);

            w.prompter.filterAnswers = {MainWindow::saveFilters().at(saved)};
            const QString output = w.convertSavingAs(path, "steel_vexa.mid");
            EXPECT_TRUE(w.messages().isEmpty()) << w.messages().join("|").toStdString();
            ASSERT_EQ(w.kinds("save"), 1);
            const QByteArray bytes = FileBytes(output);
            ASSERT_GE(bytes.size(), 10);
            EXPECT_EQ((int(uchar(bytes[8])) << 8) | int(uchar(bytes[9])), saved);
            std::vector<PlayedVoice> voices;
            ASSERT_TRUE(NoteVoices(bytes, 0, voices));
            EXPECT_GE(voices.size(), 8u);
            for (size_t i = 0; i < voices.size(); ++i)
                EXPECT_TRUE(voices[i] == target) << "note " << i << " plays " << VoiceText(voices[i]) << ", the row's is "
                                                 << VoiceText(target);
        }
}
