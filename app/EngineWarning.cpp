#include "app/EngineWarning.h"

#include "data/AlgorithmTable.h"

namespace {

// The last 20-category of the guitars and basses, whose parts play one
// channel per string.
constexpr LONG kLastStringCategory = 9;

// What each warning the engine can show during a conversion means, after the
// channel and its target: what happened, then what the user can do. %1 is
// what the part spreads over channels of their own (its strings, or the
// layers an articulation adds).
struct EngineWarningWords {
    const char16_t* engineText;  // as the engine shows it
    const char* said;
};

const EngineWarningWords kEngineWarningWords[] = {
    // The part assignment after the expressions: a string (or an added
    // layer) found no channel that the song leaves free.
    {u"ﾊﾟｰﾄの割り当てに失敗しました。",
     "the part's %1 found no free channel of their own and play on the part's own channel, which can make some "
     "articulations less exact; free a channel the song plays no notes on by removing its messages, then convert "
     "again."},
    // The song lock that every write into the song needs.
    {u"ソングをロックできませんでした。変換結果をソングに書き込めません。",
     "the song could not be locked for the conversion's changes, so some or all of them are missing from this "
     "channel; close other programs to free memory, then convert again."},
    // The write-back refused while the engine converts elsewhere.
    {u"変換中のため、変換結果をソングに書き込めません。",
     "the engine was still busy with another conversion, so this channel's result was not written and the channel "
     "stays as it was; wait until the other conversion has ended, then convert again."},
};

// A message without a text: the song document's own (an undo step that found
// no memory) carries none.
const char kWithoutText[] =
    "the conversion engine gave a warning without any text; listen to this channel in the saved song, and if it "
    "sounds wrong, close other programs to free memory and convert again.";
const char kWithoutWords[] =
    "the conversion engine gave a warning this program has no words for; listen to this channel in the saved song, "
    "and if it sounds wrong, convert again.";

const EngineWarningWords* FindWords(const QString& engineText) {
    for (const EngineWarningWords& words : kEngineWarningWords)
        if (engineText == QString::fromUtf16(words.engineText)) return &words;
    return nullptr;
}

QString SpreadParts(int row) {
    const bool strings = IsTargetRow(row) && AlgorithmTable[row].category20 >= 0 &&
                         AlgorithmTable[row].category20 <= kLastStringCategory;
    return strings ? QStringLiteral("strings") : QStringLiteral("added layers");
}

QString ChannelAndTarget(const EngineWarning& warning) {
    const QString channel = QStringLiteral("Channel %1").arg(warning.channel + 1);
    if (warning.target.isEmpty()) return channel;
    return channel + QStringLiteral(", converted to \"%1\"").arg(warning.target);
}

}  // namespace

QString EngineWarningSentence(const EngineWarning& warning) {
    QString said;
    if (const EngineWarningWords* words = FindWords(warning.text)) {
        said = QString::fromLatin1(words->said);
        if (said.contains(QLatin1String("%1"))) said = said.arg(SpreadParts(warning.row));
    } else {
        said = QString::fromLatin1(warning.text.isEmpty() ? kWithoutText : kWithoutWords);
    }
    return ChannelAndTarget(warning) + QStringLiteral(": ") + said;
}

QString EngineWarningLogLine(const EngineWarning& warning) {
    const QString sentence = EngineWarningSentence(warning);
    if (warning.text.isEmpty() || FindWords(warning.text)) return sentence;
    return sentence + QStringLiteral(" (The engine's own text: %1)").arg(warning.text);
}
