// What a save leaves behind in the real window (offscreen, fake core,
// Brune2): the file under the very name accepted in the program's own save
// dialog, and a status that claims completion only for a file written.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QTimer>
#include <string>

#include "tests/app/MainWindowConvertWindow.h"
#include "tests/SmfBuild.h"
#include "tests/app/SmfSongBuilder.h"

using namespace smfsong;

namespace {

int OutcomeHeaderFormat(const QByteArray& bytes) {
    return bytes.size() < 10 ? -1 : (int(uchar(bytes[8])) << 8) | int(uchar(bytes[9]));
}

QByteArray OutcomeRead(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool ShowsComplete(const MainWindow& window) {
    const auto* status = window.form().lblNowConv;
    return status->isVisibleTo(&window) && status->text() == QString("COMPLETE !!");
}

// Records like the tests' prompter, but shows the program's own save dialog.
class RealSaveDialogPrompter : public RecordingPrompter {
public:
    QString saveFileName(QWidget* parent, const QString& caption, const QString& path, const QString& filter,
                         QString* selectedFilter) override {
        RecordingPrompter::saveFileName(parent, caption, path, filter, selectedFilter);
        return QtPrompter().saveFileName(parent, caption, path, filter, selectedFilter);
    }
};

// Notes the name the dialog shows, picks the filter (-1: keeps the
// preselected one) with the keys, as a user does, and notes the name again.
void AnswerSaveDialog(QFileDialog* dialog, int chosenFilter, QString& shownAtStart, QString& shownAtAccept) {
    auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(name, nullptr);
    shownAtStart = name->text();
    if (chosenFilter >= 0) {
        auto* filters = dialog->findChild<QComboBox*>("fileTypeCombo");
        ASSERT_NE(filters, nullptr);
        while (filters->currentIndex() != chosenFilter) {
            const int before = filters->currentIndex();
            QTest::keyClick(filters, before > chosenFilter ? Qt::Key_Up : Qt::Key_Down);
            ASSERT_NE(filters->currentIndex(), before);
        }
    }
    shownAtAccept = name->text();
}

// "format/tracks/division" of the header at the start of SMF bytes.
std::string OutcomeHeader(const QByteArray& bytes) {
    if (bytes.size() < 14 || !bytes.startsWith("MThd")) return "no header";
    auto word = [&](int at) { return (int(uchar(bytes[at])) << 8) | int(uchar(bytes[at + 1])); };
    return std::to_string(word(8)) + "/" + std::to_string(word(10)) + "/" + std::to_string(word(12));
}

// What the window made of one song file: the boxes on opening, the bytes
// handed to the conversion and the file saved.
struct SongOutcome {
    QStringList opening;
    QByteArray converted;
    QByteArray saved;
};

SongOutcome OpenConvertAndSave(const QByteArray& file) {
    SongOutcome outcome;
    ConvertWindow w;
    const QString song = w.writeSong("joined.mid", file);
    w.window.openFile(song);
    outcome.opening = w.messages();
    if (w.window.currentSongPath() != song) return outcome;
    w.switchOn(0);
    const QString output = w.convertSavingAs(song, "joined_vexa.mid");
    if (!w.core().m_Converts.empty()) outcome.converted = w.core().m_Converts.front().input;
    outcome.saved = OutcomeRead(output);
    return outcome;
}

}  // namespace

// Two songs joined into one file: the second song's header (and its tracks)
// follow the first song's counted tracks. The window opens, converts and saves
// the first song as it opens, converts and saves that song alone: its own
// format, track count and division, not the second header's. A header before
// the first track is replaced by the song's own, as ever.
TEST(MainWindowSaveOutcome, AJoinedSongOpensConvertsAndSavesWithItsFirstHeader) {
    using smfbuild::Cat;
    using smfbuild::Chunk;
    using smfbuild::Header;
    const QByteArray alone = PianoNoteSong();
    const SongOutcome expected = OpenConvertAndSave(alone);
    ASSERT_TRUE(expected.opening.isEmpty()) << expected.opening.join("|").toStdString();
    ASSERT_EQ(OutcomeHeader(expected.converted), "1/2/480");
    ASSERT_EQ(OutcomeHeader(expected.saved), "1/2/480");

    auto bytes = [](const smfbuild::Bytes& b) { return QByteArray(reinterpret_cast<const char*>(b.data()), int(b.size())); };
    const smfbuild::Bytes song(alone.constData(), alone.constData() + alone.size());
    const smfbuild::Bytes track = Chunk("MTrk", {0x00, 0xC0, 0x18, 0x00, 0x90, 0x3C, 0x40, 0x60, 0x80, 0x3C, 0x00,
                                                 0x00, 0xFF, 0x2F, 0x00});
    struct Case {
        const char* what;
        QByteArray file;
    };
    const Case cases[] = {
        {"a header of division 96 after the tracks", bytes(Cat({song, Header(1, 2, 96)}))},
        {"a header of format 0 after the tracks", bytes(Cat({song, Header(0, 1, 480)}))},
        {"a header of division 96 and its track", bytes(Cat({song, Header(1, 1, 96), track}))},
        {"a header of format 0 and its track", bytes(Cat({song, Header(0, 1, 96), track}))},
        {"a header of division 96 before the song's own", bytes(Cat({Header(0, 1, 96), song}))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const SongOutcome outcome = OpenConvertAndSave(c.file);
        EXPECT_TRUE(outcome.opening.isEmpty()) << outcome.opening.join("|").toStdString();
        EXPECT_EQ(OutcomeHeader(outcome.converted), "1/2/480");
        EXPECT_EQ(outcome.converted.toHex().toStdString(), expected.converted.toHex().toStdString());
        EXPECT_EQ(OutcomeHeader(outcome.saved), "1/2/480");
        EXPECT_EQ(outcome.saved.toHex().toStdString(), expected.saved.toHex().toStdString());
    }
}

TEST(MainWindowSaveOutcome, OnlyAWrittenFileLeavesCompleteInTheStatus) {
    enum class Output { Written, Cancelled, AFolder, AFailingWrite };
    struct Case {
        const char* what;
        Output output;
        bool complete;
    };
    const Case cases[] = {
        {"written", Output::Written, true},
        {"dialog cancelled: nothing failed", Output::Cancelled, true},
        {"output is a folder", Output::AFolder, false},
        {"the write fails", Output::AFailingWrite, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ConvertWindow w;
        w.openSong("status.mid", PianoNoteSong());
        w.switchOn(0);
        QString output = w.songs.filePath("status_vexa.mid");
        if (c.output == Output::Cancelled) output.clear();
        if (c.output == Output::AFolder) {
            ASSERT_TRUE(QDir(w.songs.path()).mkdir("status_vexa.mid"));
        }
        if (c.output == Output::AFailingWrite)
            w.window.setSongFileWrite([](QIODevice&, const QByteArray&) { return qint64(-1); });
        w.prompter.pathAnswers = {output};
        bool completeBehindTheBox = false;
        w.prompter.onAsk = [&] {
            if (w.prompter.asked.back().kind == "message") completeBehindTheBox = ShowsComplete(w.window);
        };
        w.convertToTheEnd();
        EXPECT_EQ(ShowsComplete(w.window), c.complete);
        if (c.complete) {
            EXPECT_TRUE(w.messages().isEmpty());
        } else {
            EXPECT_EQ(w.messages(), QStringList{"\"" + output + "\" write error."});
            EXPECT_FALSE(completeBehindTheBox);
            EXPECT_TRUE(w.window.isWindowModified());
        }
        EXPECT_EQ(OutcomeHeaderFormat(OutcomeRead(output)), c.output == Output::Written ? 1 : -1);
    }
}

// The user accepts the save dialog as it comes up, or after choosing the
// format-0 filter in it: the file written has the name shown, with the
// song's own upper-case suffix.
TEST(MainWindowSaveOutcome, TheUpperCaseSuffixAcceptedInTheSaveDialogIsWritten) {
    struct Case {
        const char* what;
        int chosenFilter;  // -1: the preselected one
        int format;        // of the file written
    };
    const Case cases[] = {{"as it comes up", -1, 1}, {"after choosing format 0", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ProgramFolder folder;
        RealSaveDialogPrompter prompter;
        MainWindow window(folder.Setup(&prompter));
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (QAction* action : window.modelGroup()->actions()) {
            if (action->text() == "Brune2") action->trigger();
        }
        QTemporaryDir songs;
        const QString song = songs.filePath("TUNE.v2.MID");
        {
            QFile f(song);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(PianoNoteSong());
        }
        window.openFile(song);
        ASSERT_EQ(window.currentSongPath(), song);
        QTest::mouseClick(window.row(0).btnAfter, Qt::LeftButton);
        folder.cores.front()->m_Echo = true;

        QString shownAtStart, shownAtAccept;
        // Answered from inside the dialog's own loop, once it is up.
        prompter.onAsk = [&] {
            QTimer::singleShot(0, [&] {
                QFileDialog* dialog = ShownFileDialog();
                if (!dialog) return;
                AnswerSaveDialog(dialog, c.chosenFilter, shownAtStart, shownAtAccept);
                QMetaObject::invokeMethod(dialog, "accept");
            });
        };
        window.convert();
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return !window.worker()->isRunning() && !window.form().lblMask->isVisibleTo(&window); }, 20000));
        QTest::qWait(10);

        EXPECT_EQ(shownAtStart.toStdString(), "TUNE.v2_vexa.MID");
        EXPECT_EQ(shownAtAccept.toStdString(), "TUNE.v2_vexa.MID");
        EXPECT_EQ(QDir(songs.path()).entryList(QDir::Files, QDir::Name).join(" | ").toStdString(),
                  "TUNE.v2.MID | TUNE.v2_vexa.MID");
        EXPECT_EQ(OutcomeHeaderFormat(OutcomeRead(songs.filePath("TUNE.v2_vexa.MID"))), c.format);
        EXPECT_FALSE(window.isWindowModified());
    }
}
