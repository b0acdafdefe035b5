// Each warning the engine's own code can show while it converts a channel,
// shown through the program's message sink as the engine shows it, is a text
// the window has its own words for (the part assignment's is shown through a
// whole conversion in EngineWarningEngineTest).
#include <gtest/gtest.h>

#include <QStringList>

#include "app/EngineMessageLog.h"
#include "app/EngineWarning.h"
#include "data/FilledVoiceTables.h"
#include "tests/app/EngineWarningCases.h"
// The engine's headers use "slots" as a name, which Qt makes a keyword.
#pragma push_macro("slots")
#undef slots
#include "driver/ArticEditorMgr.h"
#include "driver/ArticEditorUtil.h"
#include "driver/ArticView.h"
#include "engine/work/ArticWrk.h"
#include "host/PhrasorDoc.h"
#include "platform/Messages.h"
#include "services/ArticArrayCh.h"
#include "services/ArticPref.h"
#pragma pop_macro("slots")

namespace {

// A driver that is converting elsewhere: the write-back refuses to start.
struct BusyDriverView : CArticView {
    CKPSManager* GetCEditor() const override { return nullptr; }
    CArticPref* GetPref() const override { return nullptr; }
    CVeloSens* GetVeloSens() const override { return nullptr; }
    CPgBsel* GetPgBsel() const override { return nullptr; }
    int GetResolution() const override { return 480; }
    CPHConvPrm* GetConvPrm() const override { return nullptr; }
    int GetKind() const override { return 0; }
    BYTE GetKindFlag() const override { return 1; }
    int GetConvMode() const override { return 2; }
    int GetPbExist() const override { return 0; }
    int IsBusy() const override { return 1; }
};

void RefuseTheSongLock() { const CArticMpLock refused(nullptr, 1); }

void WriteBackWhileBusy() {
    CKPSManager host(nullptr, nullptr, nullptr, nullptr);
    CArticEditorMgr mgr(&host);
    BusyDriverView view;
    CArticWrk wrk;
    CArticPref pref;
    CArticPosList sel, mstr;
    POSITION trk = nullptr;
    CArticEditorUtil::SetView(&view);
    CArticEditorUtil::SetEditorMgr(&mgr);
    EXPECT_EQ(CArticEditorUtil::ConvAllEvntRep(&wrk, &host, &pref, &sel, &mstr, &trk, nullptr, nullptr), 1);
    CArticEditorUtil::SetView(nullptr);
    CArticEditorUtil::SetEditorMgr(nullptr);
    CArticEditorUtil::SetPref(nullptr);
}

// An undo step that found no memory: the song document's message carries no text.
void ReportNoMemory() {
    CPhrasorDoc doc;
    doc.ReportMessage(61475, MB_ICONEXCLAMATION, 0);
}

}  // namespace

TEST(EngineWarnings, EachWarningTheEnginesCodeShowsHasTheWindowsWords) {
    using namespace enginewarnings;
    InstallEngineMessageLog();
    FillVoiceTables();
    const struct {
        const char* what;
        void (*show)();
        QString text;
    } cases[] = {{"a refused song lock", RefuseTheSongLock, kSongLockText},
                 {"a write-back while the driver is busy", WriteBackWhileBusy, kBusyWriteBackText},
                 {"a message without text", ReportNoMemory, QString()}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QStringList shown;
        {
            const EngineMessageCollector collector;
            c.show();
            shown = collector.Texts();
        }
        ASSERT_EQ(shown, QStringList{c.text});
        EngineWarning warning;
        warning.channel = 1;
        warning.row = kBassRow;
        warning.target = QStringLiteral("ElectricBass(Normal)");
        warning.text = shown.front();
        const QString said = EngineWarningSentence(warning);
        EXPECT_FALSE(said.contains("no words")) << said.toStdString();
        EXPECT_TRUE(DrawnByTheBoxFont(said));
    }
}
