// The words the window shows for the engine's warnings: one sentence each in
// the window's language that names the channel and its target, what happened
// and what the user can do; a warning without words still reads as one.
#include <gtest/gtest.h>

#include "app/EngineWarning.h"
#include "tests/app/EngineWarningCases.h"
#include "tests/data/FilledVoiceTables.h"

using namespace enginewarnings;

namespace {

EngineWarning WarningOf(const WordsCase& c) {
    EngineWarning warning;
    warning.channel = c.channel;
    warning.row = c.row;
    warning.target = c.target;
    warning.text = c.engineText;
    return warning;
}

}  // namespace

// The box shows the sentence; the log the same sentence, followed, for a
// text the program has no words for, by the engine's own text for reference.
TEST(EngineWarningWords, EveryWarningIsOneSentenceTheBoxFontDraws) {
    FillVoiceTables();
    const QString unknown = QStringLiteral("ﾄﾗﾝｽﾚｰﾄｴﾗｰ");
    for (const WordsCase& c : WordsCases()) {
        SCOPED_TRACE(c.what);
        const QString shown = EngineWarningSentence(WarningOf(c));
        EXPECT_EQ(shown.toStdString(), c.shown.toStdString());
        EXPECT_TRUE(DrawnByTheBoxFont(shown));
        const QString logged = c.engineText == unknown ? c.shown + " (The engine's own text: " + unknown + ")" : c.shown;
        EXPECT_EQ(EngineWarningLogLine(WarningOf(c)).toStdString(), logged.toStdString());
    }
}
