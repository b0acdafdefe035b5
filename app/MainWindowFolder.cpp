// Converting every "*.mid" file of a folder, one after the other, with the
// recommended targets, and the run's "Error.log".
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

#include "app/ConvertThread.h"
#include "app/IconPushButton.h"
#include "app/MainWindow.h"
#include "app/Prompter.h"
#include "app/Smf.h"
#include "app/SmfAnalysis.h"
#include "app/VexaChSelector.h"

namespace {

const char kErrorLogName[] = "Error.log";
const char kUnexpectedFolderFile[] = "unexpected file.";
const char kSomeErrorOccurred[] = "Some error occurred. Please confirm in Error.log file.";
// Every song was converted and written; the log holds warnings only.
const char kFinishedWithWarnings[] = "finished with warnings: see Error.log";
// What confirmDrumNoteDeletion answers when the user declines.
constexpr int kDrumNotesDeclined = int(0x8000000F);

QString LogHeading(const QString& path) {
    return QStringLiteral("\r\n>>> ") + QFileInfo(path).absoluteFilePath() + QStringLiteral("\r\n");
}

}  // namespace

void MainWindow::openFolder() {
    if (maybeSave()) return;
    // The song's folder, not the song: a file name in the dialog's name
    // field would keep its Choose button disabled.
    const QString start =
        m_CurrentSongPath.isEmpty() ? QDir::homePath() : QFileInfo(m_CurrentSongPath).absolutePath();
    const QString folder = m_pPrompter->existingFolder(this, tr("Folder"), start);
    if (folder.isEmpty()) return;
    const QDir dir(folder);
    const QFileInfoList entries =
        dir.entryInfoList({QStringLiteral("*.mid")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    if (entries.isEmpty()) return;
    QStringList files;
    for (const QFileInfo& entry : entries) files << entry.absoluteFilePath();
    bool skipErrors = false;
    if (!m_pPrompter->confirmFolder(this, &skipErrors)) return;

    disableGUI();
    m_FolderFiles = files;
    m_FolderPath = dir.absolutePath();
    m_FolderIndex = 0;
    m_bCancel = false;
    m_bSkipErrors = skipErrors;
    m_ErrorLog.clear();
    m_bErrorLogHasErrors = false;
    m_FolderAnswer = skipErrors ? QMessageBox::YesToAll : QMessageBox::Yes;
    convertFolder();
}

void MainWindow::cancel() { m_bCancel = true; }

void MainWindow::logFileWarnings(const QString& path, const QStringList& warnings, bool error) {
    if (error) m_bErrorLogHasErrors = true;
    m_ErrorLog += LogHeading(path);
    for (const QString& text : warnings) m_ErrorLog += QStringLiteral("    Warning : ") + text + QStringLiteral("\r\n");
}

void MainWindow::convertFolder() {
    // A loop, not a call per skipped file: a folder of bad files does not
    // grow the stack.
    if (startNextFolderFile()) return;
    endFolderRun(m_FolderIndex >= m_FolderFiles.size() && !m_bCancel && m_FolderAnswer != QMessageBox::Cancel);
}

bool MainWindow::startNextFolderFile() {
    const QStringList unexpected{QString::fromLatin1(kUnexpectedFolderFile)};
    for (;;) {
        resetSong();
        clearRows();
        if (m_FolderIndex >= m_FolderFiles.size()) return false;
        if (m_bCancel || m_FolderAnswer == QMessageBox::Cancel) return false;
        const QString path = m_FolderFiles[m_FolderIndex++];
        m_OpeningPath = path;
        QByteArray bytes;
        if (readSmf(path, bytes) < 0) {
            logFileWarnings(path, unexpected, true);
            continue;
        }
        m_CurrentSongPath = path;
        bool skip = false;
        const int logged = m_ErrorLog.size();
        if (checkSongHead(skip) < 0) {
            m_ErrorLog.truncate(logged);  // the file's own entry says it all
            logFileWarnings(path, unexpected, true);
            continue;
        }
        if (skip) continue;  // a refused GS song: the check logged it
        if (analyseChannels() < 0 || refreshRows(path, m_FolderIndex, int(m_FolderFiles.size())) < 0) {
            logFileWarnings(path, unexpected, true);
            continue;
        }
        ui.btnCancel->raise();  // over the mask: the run can be stopped
        const int drumNotes = confirmDrumNoteDeletion();
        if (drumNotes == kDrumNotesDeclined) continue;  // the user's own choice
        if (drumNotes != 0 || prepareDrumChannels() != 0 || m_pSmf->ToByteArray(bytes) < 0) {
            logFileWarnings(path, unexpected, true);
            continue;
        }
        setWindowModified(true);
        m_pWorker->wait();
        m_pWorker->m_SongBytes = bytes;
        m_pWorker->m_Ticks = BeatResolutionTicks(m_BeatResolutionIndex);
        m_pWorker->m_FolderRun = 1;
        m_pWorker->start(QThread::InheritPriority);
        return true;
    }
}

void MainWindow::endFolderRun(bool completed) {
    ui.btnCancel->hide();
    enableGUI();
    const QString log = m_ErrorLog;
    writeErrorLog(log, completed);
    m_bSkipErrors = false;
    m_FolderFiles.clear();
}

void MainWindow::saveFolder() {
    const QString source = m_CurrentSongPath;
    QString path = proposeOutputName(source);
    const QString said = runMessageText();
    if (!said.isEmpty() && !m_bSkipErrors) warn(said);
    // In the log every warning names its channel; no heading is needed.
    QStringList messages = m_pWorker->m_Messages + engineWarningLines(true);
    // The worker's messages say a channel or the whole song was not
    // converted; the engine's warnings come with a conversion that was made.
    bool failed = !m_pWorker->m_Messages.isEmpty();
    clearRows();
    QByteArray bytes = m_pWorker->m_SongBytes;
    if (!m_pWorker->m_Success) {
        setWindowModified(false);
    } else if (!bytes.isEmpty()) {
        QMessageBox::StandardButton answer = m_FolderAnswer;
        int format = m_SongFormat;
        askOutput(path, answer, format, !m_bSkipErrors);
        // No and "&Rename" are for this file only.
        m_FolderAnswer = (answer == QMessageBox::YesToAll || answer == QMessageBox::Cancel) ? answer : QMessageBox::Yes;
        // The file keeps its source's format.
        CSmf smf;
        if (smf.Normalize(bytes) >= 0 && smf.ToByteArray(bytes) >= 0) {
            if (answerAllowsWriting(answer)) {
                if (QFileInfo::exists(path)) messages << QString("The file \"%1\" was replaced.").arg(path);
                if (writeFile(path, bytes) != 0) {
                    messages << QString("\"%1\" write error.").arg(path);
                    failed = true;
                }
                setWindowModified(false);
            } else {
                messages << QString("Replacing \"%1\" was canceled.").arg(path);
                failed = true;
            }
        } else {
            messages << QString::fromLatin1(kUnexpectedFolderFile);
            failed = true;
        }
    }
    resetSong();
    if (!messages.isEmpty()) logFileWarnings(source, messages, failed);
    convertFolder();
}

void MainWindow::writeErrorLog(const QString& log, bool completed) {
    if (completed && log.isEmpty()) return;
    QString text = QStringLiteral("*** Phrasor V2.1.0 <") +
                   QDateTime::currentDateTime().toString(QStringLiteral("yyyy/MM/dd hh:mm")) + QStringLiteral(">\r\n") +
                   log;
    if (!completed) text += QStringLiteral("\r\n>>> Canceled.\r\n");
    QSaveFile file(QDir(m_FolderPath).filePath(QString::fromLatin1(kErrorLogName)));
    const QByteArray bytes = text.toUtf8();
    const bool written = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
    if (!written) {
        // The log would be lost: the user reads it here instead.
        warn(text);
        return;
    }
    // A run stopped before its end left songs unconverted.
    if (!log.isEmpty())
        warn(QString::fromLatin1(m_bErrorLogHasErrors || !completed ? kSomeErrorOccurred : kFinishedWithWarnings));
}
