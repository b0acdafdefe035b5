/*
 * Shares engine warning cases between the window's tests and the tests over the engine's own code.
 * Each case pairs an engine text, a zero-based channel and a row and target with the exact
 * sentence the window is expected to show. A single engine text can map to different sentences,
 * depending on the row. WordsCases builds a fresh list on each call. DrawnByTheBoxFont then checks
 * any sentence against the font message boxes use.
 */
#pragma once
// Every warning the engine can show while it converts a channel, as the
// engine writes it, and the sentence the window shows for it: the user
// interface's tests check the words, the tests over the engine's own code
// check that the engine shows exactly these texts.
#include <QApplication>
#include <QFontMetrics>
#include <QString>
#include <gtest/gtest.h>
#include <vector>

namespace enginewarnings {

// Rows 26 and 33 are also among the first rows of categories that the model-change test writes, so
// each one starts its own category; each case keeps its target name matched to its row.
constexpr int kBassRow = 26;     // "ElectricBass(Normal)": one channel per string
constexpr int kStringsRow = 33;  // "SmallStrings(Legato)": layers, no strings

// kPartAssignmentText serves two cases, so the sentence is picked by the row as well as the text:
// with row 26 it speaks of the part's strings, with row 33 of its added layers.
const QString kPartAssignmentText = QStringLiteral("ﾊﾟｰﾄの割り当てに失敗しました。");
const QString kSongLockText = QStringLiteral("ソングをロックできませんでした。変換結果をソングに書き込めません。");
const QString kBusyWriteBackText = QStringLiteral("変換中のため、変換結果をソングに書き込めません。");

// what labels the case in SCOPED_TRACE; channel is zero-based (1 reads "Channel 2", 15 reads
// "Channel 16"); a row of -1 with an empty target drops the quoted target clause, leaving "Channel
// 9:".
struct WordsCase {
    const char* what;
    QString engineText;
    int channel;
    int row;
    QString target;
    QString shown;
};

// Besides the known texts, the cases include a null QString, which expects the "without any text"
// sentence. They also include an unknown text, which expects the "no words for" sentence; for that
// one, EngineWarningTest expects the log line to append the engine's own text as well.
inline std::vector<WordsCase> WordsCases() {
    return {
        {"part assignment of a bass", kPartAssignmentText, 1, kBassRow, QStringLiteral("ElectricBass(Normal)"),
         QStringLiteral("Channel 2, converted to \"ElectricBass(Normal)\": the part's strings found no free channel "
                        "of their own and play on the part's own channel, which can make some articulations less "
                        "exact; free a channel the song plays no notes on by removing its messages, then convert "
                        "again.")},
        {"part assignment of strings", kPartAssignmentText, 4, kStringsRow, QStringLiteral("SmallStrings(Legato)"),
         QStringLiteral("Channel 5, converted to \"SmallStrings(Legato)\": the part's added layers found no free "
                        "channel of their own and play on the part's own channel, which can make some articulations "
                        "less exact; free a channel the song plays no notes on by removing its messages, then "
                        "convert again.")},
        {"song lock", kSongLockText, 0, kBassRow, QStringLiteral("ElectricBass(Normal)"),
         QStringLiteral("Channel 1, converted to \"ElectricBass(Normal)\": the song could not be locked for the "
                        "conversion's changes, so some or all of them are missing from this channel; close other "
                        "programs to free memory, then convert again.")},
        {"write-back while busy", kBusyWriteBackText, 15, kStringsRow, QStringLiteral("SmallStrings(Legato)"),
         QStringLiteral("Channel 16, converted to \"SmallStrings(Legato)\": the engine was still busy with another "
                        "conversion, so this channel's result was not written and the channel stays as it was; wait "
                        "until the other conversion has ended, then convert again.")},
        {"a message without text", QString(), 2, kBassRow, QStringLiteral("ElectricBass(Normal)"),
         QStringLiteral("Channel 3, converted to \"ElectricBass(Normal)\": the conversion engine gave a warning "
                        "without any text; listen to this channel in the saved song, and if it sounds wrong, close "
                        "other programs to free memory and convert again.")},
        {"a text the program has no words for", QStringLiteral("ﾄﾗﾝｽﾚｰﾄｴﾗｰ"), 2, kBassRow,
         QStringLiteral("ElectricBass(Normal)"),
         QStringLiteral("Channel 3, converted to \"ElectricBass(Normal)\": the conversion engine gave a warning this "
                        "program has no words for; listen to this channel in the saved song, and if it sounds wrong, "
                        "convert again.")},
        {"a channel without a target's name", kSongLockText, 8, -1, QString(),
         QStringLiteral("Channel 9: the song could not be locked for the conversion's changes, so some or all of "
                        "them are missing from this channel; close other programs to free memory, then convert "
                        "again.")},
    };
}

// Every character of the text is one the message box's font draws (the
// fonts the set-up installs cover no Japanese: those would show as boxes).
inline ::testing::AssertionResult DrawnByTheBoxFont(const QString& text) {
    // QApplication::font with a class name gives the font Qt uses for QMessageBox, so a
    // QApplication must exist before this runs.
    const QFontMetrics box(QApplication::font("QMessageBox"));
    QString missing;
    // toUcs4 yields whole code points, so characters outside the basic plane are checked as one
    // value rather than as two surrogates; line breaks are skipped because they have no glyph.
    for (const uint c : text.toUcs4())
        if (c != '\n' && !box.inFontUcs4(c)) missing += QString::fromUcs4(&c, 1);
    // Each missing character is appended once per occurrence, in text order, so the failure
    // message shows exactly which characters the font family lacks.
    if (missing.isEmpty()) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "not in the font " << QApplication::font("QMessageBox").family().toStdString()
                                         << ": " << missing.toStdString();
}

}  // namespace enginewarnings
