// Where the window's Open and Convert Folder... dialogs start: the program's
// own dialogs are shown with what the window passes (offscreen, fake core),
// and what they show is noted before they are closed.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <string>
#include <vector>

#include "tests/app/MainWindowSongWindow.h"
#include "tests/app/SmfSongBuilder.h"

namespace {

// What a file dialog showed as it came up.
struct DialogStart {
    QString kind;    // "open" or "folder"
    QString passed;  // the starting point the window passed
    QString folder;  // the folder the dialog showed
    QString name;    // its name field
    bool acceptEnabled = false;
};

// Records like the tests' prompter and answers from its script, but first
// shows the program's own file dialog with the same starting point and notes
// how it came up.
class DialogStartPrompter : public RecordingPrompter {
public:
    QString openFileName(QWidget* parent, const QString& caption, const QString& folder,
                         const QString& filter) override {
        Watch("open", folder);
        QtPrompter().openFileName(parent, caption, folder, filter);
        return RecordingPrompter::openFileName(parent, caption, folder, filter);
    }
    QString existingFolder(QWidget* parent, const QString& caption, const QString& folder) override {
        Watch("folder", folder);
        QtPrompter().existingFolder(parent, caption, folder);
        return RecordingPrompter::existingFolder(parent, caption, folder);
    }

    std::vector<DialogStart> starts;

private:
    // Notes the dialog once it is up inside its own loop, then closes it.
    void Watch(const char* kind, const QString& passed) {
        QTimer::singleShot(0, [this, kind, passed] {
            QFileDialog* dialog = ShownFileDialog();
            if (!dialog) return;
            DialogStart start;
            start.kind = QString::fromLatin1(kind);
            start.passed = passed;
            start.folder = dialog->directory().absolutePath();
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) start.name = name->text();
            if (auto* box = dialog->findChild<QDialogButtonBox*>("buttonBox")) {
                QPushButton* accept = box->button(QDialogButtonBox::Open);
                start.acceptEnabled = accept && accept->isEnabled();
            }
            starts.push_back(start);
            dialog->reject();
        });
    }
};

// A shown window with its own prompter and Brune2 chosen.
struct DialogStartWindow {
    DialogStartWindow() : window(folder.Setup(&prompter)) {
        window.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&window));
        for (QAction* action : window.modelGroup()->actions()) {
            if (action->text() == "Brune2") action->trigger();
        }
    }
    QString writeSong(const QString& name) {
        QFile f(songs.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(smfsong::PianoNoteSong());
        return QFileInfo(f.fileName()).absoluteFilePath();
    }

    ProgramFolder folder;
    DialogStartPrompter prompter;
    MainWindow window;
    QTemporaryDir songs;
};

}  // namespace

// The first Open dialog starts at home, not in the folder the program was
// started from; once a song is loaded, Open starts where it is.
TEST(MainWindowDialogStart, TheFirstOpenStartsAtHomeALaterOneWhereTheSongIs) {
    DialogStartWindow w;
    const QString home = QDir(QDir::homePath()).absolutePath();
    const QString song = w.writeSong("first.mid");
    const QString songFolder = QFileInfo(song).absolutePath();
    ASSERT_NE(home, QDir::currentPath());  // else the case could not tell them apart
    ASSERT_NE(home, songFolder);

    w.prompter.pathAnswers = {song};
    w.window.form().actionOpen->trigger();
    ASSERT_EQ(w.window.currentSongPath(), song);
    w.prompter.pathAnswers = {QString()};  // cancelled
    w.window.form().actionOpen->trigger();

    ASSERT_EQ(w.prompter.starts.size(), 2u);
    EXPECT_EQ(w.prompter.starts[0].passed.toStdString(), home.toStdString());
    EXPECT_EQ(w.prompter.starts[0].folder.toStdString(), home.toStdString());
    EXPECT_EQ(w.prompter.starts[1].folder.toStdString(), songFolder.toStdString());
    EXPECT_EQ(w.window.currentSongPath(), song);
}

// Convert Folder... starts in the loaded song's folder with the name field
// empty, so that the folder can be chosen at once; with no song, at home.
TEST(MainWindowDialogStart, TheFolderDialogStartsInTheSongsFolderWithAnEmptyName) {
    DialogStartWindow w;
    w.window.form().actionConvertFilder->trigger();
    const QString song = w.writeSong("piano.mid");
    w.window.openFile(song);
    ASSERT_EQ(w.window.currentSongPath(), song);
    w.window.form().actionConvertFilder->trigger();

    const QString home = QDir(QDir::homePath()).absolutePath();
    ASSERT_EQ(w.prompter.starts.size(), 2u);
    for (const DialogStart& start : w.prompter.starts) EXPECT_EQ(start.kind, QString("folder"));
    const std::string songFolder = QFileInfo(song).absolutePath().toStdString();
    EXPECT_EQ(w.prompter.starts[0].folder.toStdString(), home.toStdString());
    EXPECT_EQ(w.prompter.starts[1].passed.toStdString(), songFolder);
    EXPECT_EQ(w.prompter.starts[1].folder.toStdString(), songFolder);
    for (const DialogStart& start : w.prompter.starts) {
        EXPECT_EQ(start.name.toStdString(), "") << start.folder.toStdString();
        EXPECT_TRUE(start.acceptEnabled) << start.folder.toStdString();
    }
    // Cancelled: no run started.
    EXPECT_FALSE(w.window.form().lblMask->isVisibleTo(&w.window));
}
