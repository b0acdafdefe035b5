// The engine's message boxes become debug-log lines, also from a thread that
// is not the user interface's, and are answered OK.
#include <gtest/gtest.h>

#include <QStringList>
#include <thread>

#include "app/EngineMessageLog.h"
#include "platform/Messages.h"
#include "tests/app/FakePhrasorCore.h"

TEST(EngineMessageLog, MessagesFromAnyThreadReachTheDebugLog) {
    DebugLogCapture capture;
    InstallEngineMessageLog();
    int answer = 0;
    std::thread worker([&answer] { answer = ShowMessage("part overflow", "Phrasor", MB_OK | MB_ICONWARNING); });
    worker.join();
    SetMessageSink(nullptr);
    EXPECT_EQ(answer, IDOK);
    const QStringList lines = capture.Taken();
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].contains("part overflow")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].contains("Phrasor")) << lines[0].toStdString();
}

// A collector keeps what the engine shows on its own thread, as the user
// interface writes it, each text once, an empty one too; another thread's
// messages and those shown after it went are not its.
TEST(EngineMessageLog, ACollectorKeepsTheTextsOfItsOwnThread) {
    DebugLogCapture capture;
    InstallEngineMessageLog();
    QStringList kept;
    EngineMessageCollector here;
    std::thread worker([&kept] {
        {
            EngineMessageCollector collector;
            for (const char* text : {"\xCA\xDF\xB0\xC4", "lock", "\xCA\xDF\xB0\xC4", ""}) ShowMessage(text);
            kept = collector.Texts();
        }
        ShowMessage("after");
    });
    worker.join();
    SetMessageSink(nullptr);
    EXPECT_EQ(kept, QStringList({QStringLiteral("ﾊﾟｰﾄ"), "lock", ""}));
    EXPECT_TRUE(here.Texts().isEmpty());
    EXPECT_EQ(capture.Taken().size(), 5);  // the debug log has every one
}
