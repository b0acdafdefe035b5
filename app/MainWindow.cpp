/*
 * Builds the program's one window: a fixed-size background with sixteen channel rows, each showing
 * a channel's source voice and the target it will be converted to. A song opened from the dialog,
 * the recent list, a drop, a file-open event or the command line goes through openFile. openFile
 * reads and checks the file, removes reset messages, prepares the head, analyses all sixteen
 * channels into the channel selector, then fills the rows from the selector's answers. The
 * selector holds every per-channel choice and is shared with the conversion thread. Signal mappers
 * turn each row widget's signals into its channel number, a target is picked through up to three
 * popup lists, and m_MouseCh and m_PopupCh decide which one row is drawn highlighted.
 */
#include "app/MainWindow.h"

#include <algorithm>

#include <QAction>
#include <QActionGroup>
#include <QCoreApplication>
#include <QCursor>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QFileOpenEvent>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMimeData>
#include <QScreen>
#include <QUrl>
#include <QFont>
#include <QIcon>
#include <QMenu>
#include <QMenuBar>
#include <QPalette>
#include <QSignalMapper>
#include <QStyle>

#include "app/AfterNameListWidget.h"
#include "app/AfterNameListWidgetFilter.h"
#include "app/BeatMapWidget.h"
#include "app/ConvertThread.h"
#include "app/CoreHolder.h"
#include "app/IconPushButton.h"
#include "app/Prompter.h"
#include "app/SimpleLabel.h"
#include "app/Smf.h"
#include "app/SmfAnalysis.h"
#include "app/TransparentPushButton.h"
#include "app/VexaChSelector.h"
#include "data/AlgorithmTable.h"
#include "data/VoiceAddressTable.h"

namespace {

// Height in pixels of one band of the note strip image; notePicture cuts band n starting at y = 43
// × n.
constexpr int kNotePictureHeight = 43;
// The rows a popup list shows at most.
constexpr int kPopupRows = 24;

// Pixel size rather than point size, so the text keeps its size against the pixel-drawn background
// bitmaps.
QFont BoldPixelFont(int pixels) {
    QFont font;
    font.setPixelSize(pixels);
    font.setBold(true);
    return font;
}

// The text colour when active or inactive, and when disabled.
void SetTextColours(QWidget* widget, const QColor& normal, const QColor& disabled) {
    // Active and Inactive get the same colour, so the text does not change when the window loses
    // focus.
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Active, QPalette::WindowText, normal);
    palette.setColor(QPalette::Inactive, QPalette::WindowText, normal);
    palette.setColor(QPalette::Disabled, QPalette::WindowText, disabled);
    widget->setPalette(palette);
}

// Resource names carry the channel number and state; for example, channel 3's checked look is
// After3BtnOn.bmp, and Ent is given for the Active mode.
QIcon FourStateIcon(int number) {
    const auto path = [number](const char* state) {
        return QString(":/res/AfterBtn/After%1Btn%2.bmp").arg(number).arg(QLatin1String(state));
    };
    QIcon icon;
    icon.addFile(path("Off"), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(path("Ent"), QSize(), QIcon::Active, QIcon::Off);
    icon.addFile(path("On"), QSize(), QIcon::Normal, QIcon::On);
    icon.addFile(path("Dis"), QSize(), QIcon::Disabled, QIcon::Off);
    return icon;
}

QIcon TwoStateIcon(const QString& off, const QString& on) {
    QIcon icon;
    icon.addFile(off, QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(on, QSize(), QIcon::Normal, QIcon::On);
    return icon;
}

// Both Active and Inactive groups are coloured, so a popup looks the same with or without focus.
// Highlight equals Base, so the current item is marked only by its text colour.
QPalette PopupPalette(QPalette palette) {
    for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
        palette.setColor(group, QPalette::Text, QColor(162, 174, 186));
        palette.setColor(group, QPalette::Base, QColor(0, 56, 109));
        palette.setColor(group, QPalette::Highlight, QColor(0, 56, 109));
        palette.setColor(group, QPalette::HighlightedText, QColor(0, 255, 255));
    }
    return palette;
}

// The members of one row family of the form, row 1 first.
template <typename T>
std::array<T*, 16> RowWidgets(QWidget* background, const char* name) {
    std::array<T*, 16> widgets{};
    // The form must hold every name from 1 to 16: findChild gives nullptr for a missing one, and
    // the rows are used without a check.
    for (int n = 1; n <= 16; ++n)
        widgets[size_t(n - 1)] = background->findChild<T*>(QString::fromLatin1(name) + QString::number(n));
    return widgets;
}

}  // namespace

MainWindow::MainWindow(const MainWindowSetup& setup)
    : QMainWindow(nullptr, Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                               Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint |
                               Qt::WindowCloseButtonHint),
      m_pPrompter(setup.prompter) {
    // Set first, because the application's settings store is chosen by these names, and
    // readSettings reads from it at the end of construction.
    QCoreApplication::setOrganizationName(QStringLiteral("Korvet"));
    QCoreApplication::setOrganizationDomain(QStringLiteral("korvet.example"));
    QCoreApplication::setApplicationName(QStringLiteral("Phrasor"));
    // A table that fails to initialise throws out of the constructor through failStartup, so no
    // window is built.
    checkTables();
    // Must come before checkInstallation, fillModelMenu and the row wiring, which use the core
    // holder, selector and worker made here.
    createObjects(setup);

    ui.setupUi(this);
    setWindowTitle(QString::fromLatin1(kTitle));
    setAcceptDrops(true);
    // Covers only the widgets that exist now, after setupUi; popups and the beat picker made later
    // keep their own focus policy.
    setNoFocus(this, Qt::NoFocus);

    const auto txtProgNo = RowWidgets<SimpleLabel>(ui.lblBackground, "txtProgNo");
    const auto txtProgName = RowWidgets<SimpleLabel>(ui.lblBackground, "txtProgName");
    const auto btnAfter = RowWidgets<IconPushButton>(ui.lblBackground, "btnAfter");
    const auto lblIcon = RowWidgets<SimpleLabel>(ui.lblBackground, "lblIcon");
    const auto lblAfter = RowWidgets<SimpleLabel>(ui.lblBackground, "lblAfter");
    const auto txtAfter = RowWidgets<SimpleLabel>(ui.lblBackground, "txtAfter");
    const auto cboAfter = RowWidgets<TransparentPushButton>(ui.lblBackground, "cboAfter");
    const auto btnRcmd = RowWidgets<IconPushButton>(ui.lblBackground, "btnRcmd");
    // Gathers each channel's eight widgets into one ChannelRow; index 0 is channel 1.
    for (size_t n = 0; n < m_Rows.size(); ++n)
        m_Rows[n] = {txtProgNo[n], txtProgName[n], btnAfter[n], lblIcon[n],
                     lblAfter[n],  txtAfter[n],    cboAfter[n], btnRcmd[n]};
    // On the window itself, the shortcuts work while the menus are hidden
    // or disabled.
    addActions({ui.actionOpen, ui.actionConvert, ui.actionConvertFilder, ui.actionExit, ui.actionAbout});

    // The window is the background's size plus the menu bar and one pixel; resizeEvent restores
    // this after any resize.
    setFixedSize(ui.lblBackground->width(), ui.lblBackground->height() + ui.menubar->sizeHint().height() + 1);

    // One mapper per kind of row signal turns a widget's signal into the number it was registered
    // with; connectRows later sends each mapper's mappedInt to its slot.
    m_pRecentFilesMapper = new QSignalMapper(this);
    m_pOnOffMapper = new QSignalMapper(this);
    m_pTargetFieldMapper = new QSignalMapper(this);
    m_pRecommendMapper = new QSignalMapper(this);
    m_pMouseEnterMapper = new QSignalMapper(this);
    m_pMouseLeaveMapper = new QSignalMapper(this);

    // Each recent-file slot starts hidden and is registered under its index k; updateRecentFiles
    // fills the slots and enables the menu.
    ui.menuRecentFiles->setEnabled(false);
    for (int k = 0; k < kRecentFileCount; ++k) {
        QAction* action = new QAction(this);
        action->setVisible(false);
        ui.menuRecentFiles->addAction(action);
        connect(action, &QAction::triggered, m_pRecentFilesMapper, qOverload<>(&QSignalMapper::map));
        m_pRecentFilesMapper->setMapping(action, k);
        m_RecentFileActions[size_t(k)] = action;
    }

    // Needs the mappers above, because styleRow registers each row's widgets with them.
    for (int n = 0; n < int(m_Rows.size()); ++n) styleRow(n);

    // The same picture for off and on, so the note button looks the same whether or not it is
    // checked.
    const QPixmap note = notePicture(m_BeatResolutionIndex);
    QIcon noteIcon;
    noteIcon.addPixmap(note, QIcon::Normal, QIcon::Off);
    noteIcon.addPixmap(note, QIcon::Normal, QIcon::On);
    ui.btnNoteSelect->setIcon(noteIcon);
    ui.btnNoteSelect->setIconSize(ui.btnNoteSelect->size());
    ui.lblNowConv->setAlignment(Qt::AlignCenter);
    ui.lblNowConv->setFont(BoldPixelFont(10));
    SetTextColours(ui.lblNowConv, QColor(0, 255, 255), QColor(0, 255, 255));
    ui.lblNowConv->hide();
    ui.lblConvMovie->hide();
    ui.lblMask->hide();
    // Every row and the convert controls stay hidden until a song is opened.
    clearRows();

    checkInstallation(setup.programFolder);
    fillModelMenu();
    createPopups();
    m_pBeatPicker = new BeatMapWidget(this);
    connectRows();

    // Opening the songs is the opening step's; until then they wait here.
    m_StartSongs = songArguments(setup.arguments);
    readSettings();
}

// Shows the text, then throws StartupError, so no code after a failing check runs.
void MainWindow::failStartup(const QString& text) {
    m_pPrompter->critical(this, text);
    throw StartupError(text.toStdString());
}

void MainWindow::checkTables() {
    struct TableCheck {
        BYTE (*init)();
        const char* failure;
    };
    // The algorithm rows copy drum note sets: this order.
    static const TableCheck kChecks[] = {
        {InitDrumNoteSets, "Drum information initializing failed!"},
        {InitAlgorithmTable, "Algorithm initializing failed!"},
        {InitVoiceAddressTable, "VexaVoice initializing failed!"},
    };
    for (const TableCheck& check : kChecks) {
        // Only the low byte of each result is tested: zero means success, anything else ends
        // startup.
        if ((check.init() & 0xFF) != 0) failStartup(QString::fromLatin1(check.failure));
    }
}

// The worker shares the core holder and channel selector through shared_ptr, so both stay alive
// while either side holds them.
void MainWindow::createObjects(const MainWindowSetup& setup) {
    m_pCoreHolder = setup.makeCoreHolder();
    m_pChannelSelector = std::make_shared<CVexaChSelector>();
    m_pSmf = std::make_shared<CSmf>();
    m_pWorker = new ConvertThread(this, m_pCoreHolder, m_pChannelSelector);
    // started and finished are emitted on the worker's thread; with the default connection they
    // reach these slots on the window's thread.
    connect(m_pWorker, &QThread::started, this, &MainWindow::convertStarted);
    connect(m_pWorker, &QThread::finished, this, &MainWindow::convertFinished);
}

// Sets the song-independent look. Resource names follow the channel number; for example, channel 5
// gets After5Btn*.bmp, TextBase5Off.bmp and Rcmd5Btn*.bmp.
void MainWindow::styleRowLook(const ChannelRow& r, int channel) {
    const int number = channel + 1;
    for (SimpleLabel* text : {r.txtProgNo, r.txtProgName}) {
        text->setFrameShape(QFrame::Panel);
        text->setLineWidth(1);
        text->setFont(BoldPixelFont(12));
        SetTextColours(text, QColor(51, 102, 102), QColor(150, 163, 179));
    }
    r.btnAfter->setIcon(FourStateIcon(number));
    r.btnAfter->setIconSize(r.btnAfter->size());
    // Checkable, so the toggled signal wired in styleRow reports each press as on or off.
    r.btnAfter->setCheckable(true);

    r.lblAfter->setPixmap(QPixmap(QString(":/res/TextBase/TextBase%1Off.bmp").arg(number)));

    // No frame: a line frame (shape 5, QFrame::VLine) draws a one-pixel line
    // in the text colour down the middle of the name, whatever its width.
    r.txtAfter->setFrameShape(QFrame::NoFrame);
    r.txtAfter->setLineWidth(0);
    r.txtAfter->setFont(BoldPixelFont(12));
    SetTextColours(r.txtAfter, QColor(0, 255, 255), QColor(162, 174, 186));

    r.btnRcmd->setIcon(TwoStateIcon(QString(":/res/RcmdBtn/Rcmd%1BtnOff.bmp").arg(number),
                                    QString(":/res/RcmdBtn/Rcmd%1BtnOn.bmp").arg(number)));
    r.btnRcmd->setIconSize(r.btnRcmd->size());
}

// Call only after the mappers exist: each signal is connected to its mapper, and the widget is
// registered under the channel index.
void MainWindow::styleRow(int channel) {
    const ChannelRow& r = m_Rows[size_t(channel)];
    styleRowLook(r, channel);
    // toggled also fires on setChecked when the state changes, so showTargets, resetAfter and
    // updateAfterEnabled reach updateAfterEnabled through this mapper too.
    connect(r.btnAfter, &QAbstractButton::toggled, m_pOnOffMapper, qOverload<>(&QSignalMapper::map));
    m_pOnOffMapper->setMapping(r.btnAfter, channel);
    connect(r.btnRcmd, &QAbstractButton::clicked, m_pRecommendMapper, qOverload<>(&QSignalMapper::map));
    m_pRecommendMapper->setMapping(r.btnRcmd, channel);

    // pressed rather than clicked, so the popup opens as the mouse button goes down.
    connect(r.cboAfter, &QAbstractButton::pressed, m_pTargetFieldMapper, qOverload<>(&QSignalMapper::map));
    m_pTargetFieldMapper->setMapping(r.cboAfter, channel);

    // Generic lambda: each of the three widget types has its own entered and leaved signals,
    // resolved per type. All three register the same channel, so moving between a row's widgets
    // sends a leave and an enter for that same channel.
    const auto hover = [this, channel](auto* widget) {
        using Widget = std::remove_pointer_t<decltype(widget)>;
        connect(widget, &Widget::entered, m_pMouseEnterMapper, qOverload<>(&QSignalMapper::map));
        connect(widget, &Widget::leaved, m_pMouseLeaveMapper, qOverload<>(&QSignalMapper::map));
        m_pMouseEnterMapper->setMapping(widget, channel);
        m_pMouseLeaveMapper->setMapping(widget, channel);
    };
    hover(r.btnAfter);
    hover(r.lblIcon);
    hover(r.cboAfter);
}

void MainWindow::checkInstallation(const QString& programFolder) {
    // Opens the core only for the library check and ends it before the result is tested, so the
    // core is not left open when failStartup throws.
    m_pCoreHolder->Begin();
    const int lib = m_pCoreHolder->CheckLibFiles();
    m_pCoreHolder->End();
    if (lib < 0) failStartup(QString::fromLatin1(kMissingFiles));
    if (m_pChannelSelector->LoadModels(programFolder) < 0) failStartup(QString::fromLatin1(kMissingFiles));
}

// Fills one QActionGroup, which is exclusive by default, with a checkable action per model; only
// the action equal to a non-empty current name starts checked.
void MainWindow::fillModelMenu() {
    m_pModelGroup = new QActionGroup(this);
    QString current;
    if (m_pChannelSelector->GetModelName(&current) < 0) failStartup(QStringLiteral("Illegal model selection!"));
    QStringList names;
    m_pChannelSelector->GetModelNameList(&names);
    for (const QString& name : names) {
        QAction* action = new QAction(name, m_pModelGroup);
        action->setCheckable(true);
        ui.menuPreference->addAction(action);
        if (!current.isEmpty() && name == current) action->setChecked(true);
    }
}

void MainWindow::createPopups() {
    m_pPopupFilter = new AfterNameListWidgetFilter(this);
    m_pPopup1 = new AfterNameListWidget(this);
    m_pPopup2 = new AfterNameListWidget(this);
    m_pPopup3 = new AfterNameListWidget(this);
    for (AfterNameListWidget* popup : {m_pPopup1, m_pPopup2, m_pPopup3}) {
        popup->setPalette(PopupPalette(popup->palette()));
        m_pPopupFilter->addWidget(popup);
    }
    // Popup 3 opens from an item of popup 2 and is told so here.
    m_pPopup3->setParentList(m_pPopup2);
}

// Returns 0, so refreshRows can return its result directly for a song without tracks.
int MainWindow::clearRows() {
    for (const ChannelRow& r : m_Rows) {
        for (QWidget* w : std::initializer_list<QWidget*>{r.txtProgNo, r.txtProgName, r.btnAfter, r.lblIcon,
                                                          r.lblAfter, r.txtAfter, r.cboAfter, r.btnRcmd}) {
            w->hide();
            w->setEnabled(false);
        }
    }
    for (QWidget* w : std::initializer_list<QWidget*>{ui.btnConvert, ui.btnCancel, ui.lblBeatReso, ui.btnNoteSelect})
        w->hide();
    return 0;
}

// Only an existing file whose suffix is mid in any case counts; for example, SONG.MID is taken and
// song.midi is not.
bool MainWindow::isMidiFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.suffix().compare(QLatin1String("mid"), Qt::CaseInsensitive) == 0;
}

// Keeps, in order, the arguments that name MIDI files; all others are dropped.
QStringList MainWindow::songArguments(const QStringList& arguments) {
    QStringList songs;
    for (const QString& argument : arguments) {
        if (isMidiFile(argument)) songs << argument;
    }
    return songs;
}

// Cuts band `index` out of the vertical strip: 67 pixels wide at y = 43 × index, so index 3 starts
// at y 129.
QPixmap MainWindow::notePicture(int index) {
    return QPixmap(QStringLiteral(":/res/NoteArray.bmp")).copy(0, kNotePictureHeight * index, 67, kNotePictureHeight);
}

void MainWindow::setNoFocus(QWidget* widget, Qt::FocusPolicy policy) {
    widget->setFocusPolicy(policy);
    for (QWidget* child : widget->findChildren<QWidget*>()) child->setFocusPolicy(policy);
}

void MainWindow::about() {
    m_pPrompter->about(this, QStringLiteral("About Phrasor"),
                       QStringLiteral("<p>Phrasor V2.1</p><p>Rewrites the chosen channels of a Standard MIDI File "
                                      "so that they play their articulations on the Vexa voices of the chosen "
                                      "keyboard model.</p>"));
}

// Any resize snaps the window back to the background's size plus the menu bar.
void MainWindow::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    setFixedSize(ui.lblBackground->width(), ui.lblBackground->height() + ui.menubar->sizeHint().height() + 1);
}

// ---------------------------------------------------------------------------
// Opening a song

namespace {

// Negative as int, so callers test every stage of opening with < 0.
constexpr int kFailOpen = int(0x80000001);
constexpr int kFailParse = int(0x80000002);
constexpr int kFailFormat = int(0x80000003);
constexpr int kFailNoTrack = int(0x80000004);
constexpr int kFailKvAfterNote = int(0x80000005);

const char kUnexpectedFile[] = "Unexpected file.";
const char kKvAfterNote[] = "The song file which has KVon after the first note event can't be converted.\r\n";
const char kGsQuestion[] = "This file may be GS song.\r\nThis application does not work well for GS song.";
// Names of the catch-all items of popup 1; clicking one, with or without a leading "* ", opens
// popup 2 instead of choosing a target.
const char kOtherNormal[] = "Other Normal Voices";
const char kOtherDrum[] = "Other Drum Kits";

QFont RowTextFont(int pixels, bool bold) {
    QFont font;
    font.setPixelSize(pixels);
    font.setWeight(bold ? QFont::Bold : QFont::Normal);
    return font;
}

// The font in which the text fits `width`: 12-pixel bold, else 12-pixel
// normal, else 10-pixel normal.
QFont FittingFont(const QString& text, int width) {
    // Tried largest first; the 10-pixel font is used even when it too is wider than `width`.
    for (const QFont& font : {RowTextFont(12, true), RowTextFont(12, false)}) {
        if (QFontMetrics(font).horizontalAdvance(text) < width) return font;
    }
    return RowTextFont(10, false);
}

// The width a label leaves its text in `font`. A framed label without an
// indent of its own draws its text half an "x" in from the aligned side
// (less its margin), and cuts what passes its contents.
int LabelTextWidth(const QLabel* label, const QFont& font) {
    // A negative margin counts as none.
    const int margin = std::max(label->margin(), 0);
    int indent = label->indent();
    if (indent < 0)
        indent = label->frameWidth() > 0 ? QFontMetrics(font).horizontalAdvance(QLatin1Char('x')) / 2 - margin : 0;
    const Qt::Alignment align = QStyle::visualAlignment(label->layoutDirection(), label->alignment());
    // The indent is taken once per horizontal side the alignment names. Left or right takes one,
    // centred or justified none. For example, contents 100 wide, margin 2 and indent 4,
    // left-aligned, leave 100 − 4 − 4 = 92.
    const int indentedSides = (align & Qt::AlignLeft ? 1 : 0) + (align & Qt::AlignRight ? 1 : 0);
    return label->contentsRect().width() - 2 * margin - indentedSides * std::max(indent, 0);
}

// A widget's rectangle in global coordinates.
QRect GlobalRect(const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); }

}  // namespace

// Runs after styleRow, createPopups and the beat picker, because every mapper, group and popup
// connected here must already exist.
void MainWindow::connectRows() {
    connect(m_pOnOffMapper, &QSignalMapper::mappedInt, this, &MainWindow::updateAfterEnabled);
    connect(m_pTargetFieldMapper, &QSignalMapper::mappedInt, this, &MainWindow::showAfterNameList1);
    connect(m_pRecommendMapper, &QSignalMapper::mappedInt, this, &MainWindow::resetAfter);
    connect(m_pMouseEnterMapper, &QSignalMapper::mappedInt, this, &MainWindow::setMouseCh);
    connect(m_pMouseLeaveMapper, &QSignalMapper::mappedInt, this, &MainWindow::clearMouseCh);
    connect(m_pRecentFilesMapper, &QSignalMapper::mappedInt, this, &MainWindow::openRecentFiles);
    connect(m_pModelGroup, &QActionGroup::triggered, this, &MainWindow::modelChanged);
    connect(ui.btnNoteSelect, &QAbstractButton::clicked, this, &MainWindow::showBeatResolution);
    // finished carries the dialog's result code, which is used as the chosen beat index;
    // setBeatResolution keeps the stored index for a value outside the range.
    connect(m_pBeatPicker, &QDialog::finished, this, &MainWindow::setBeatResolution);
    connect(m_pPopup1, &QListWidget::itemClicked, this, &MainWindow::clickAfterNameList1);
    connect(m_pPopup1, &AfterNameListWidget::closed, this, &MainWindow::afterNameListClosed);
    connect(m_pPopup2, &QListWidget::itemClicked, this, &MainWindow::clickAfterNameList2);
    // Besides the click path, popup 2's itemSelected opens popup 3 as the selection moves; a null
    // item closes popup 3.
    connect(m_pPopup2, &AfterNameListWidget::itemSelected, this, &MainWindow::openAfterNameList3);
    connect(m_pPopup2, &AfterNameListWidget::closed, this, &MainWindow::afterNameListClosed);
    connect(m_pPopup3, &QListWidget::itemClicked, this, &MainWindow::clickAfterNameList3);
}

// Opens each command-line song in turn; each openFile replaces or drops the song before it, so the
// last one decides what the window shows.
void MainWindow::openStartSongs() {
    for (const QString& song : m_StartSongs) openFile(song);
}

void MainWindow::warn(const QString& text) {
    m_pPrompter->message(this, QMessageBox::Warning, QStringLiteral("Phrasor"), text, QMessageBox::Ok,
                         QMessageBox::NoButton);
}

// True means the caller must stop: the user cancelled, and the document is still marked modified.
// No clears the mark. After Yes, the result depends on whether save() cleared it.
bool MainWindow::maybeSave() {
    if (!isWindowModified()) return false;
    const QMessageBox::StandardButton answer =
        m_pPrompter->message(this, QMessageBox::Warning, QStringLiteral("Phrasor"), tr("Save document?"),
                             QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::NoButton);
    if (answer == QMessageBox::Yes) save();
    if (answer == QMessageBox::No) setWindowModified(false);
    return isWindowModified();
}

void MainWindow::open() {
    if (maybeSave()) return;
    // Until a song is loaded the program's own working folder means nothing
    // to the user: the dialog starts at home.
    const QString start = m_CurrentSongPath.isEmpty() ? QDir::homePath() : m_CurrentSongPath;
    const QString path =
        m_pPrompter->openFileName(this, tr("MIDI file"), start, tr("Standard MIDI File (*.mid);;All Files (*)"));
    if (!path.isEmpty()) openFile(path);
}

void MainWindow::openRecentFiles(int index) {
    // Indices outside the slots are ignored. A path that no longer exists hides its entry instead
    // of being opened.
    if (maybeSave() || index < 0 || index >= kRecentFileCount) return;
    QAction* action = m_RecentFileActions[size_t(index)];
    const QString path = action->text();
    if (path.isEmpty()) return;
    if (!QFileInfo::exists(path)) {
        warn(QStringLiteral("File is not found."));
        action->setVisible(false);
        return;
    }
    openFile(path);
}

// Forgets the song in both the selector and the parser, and hides the rows.
void MainWindow::dropSong() {
    m_pChannelSelector->ResetChannels();
    m_pSmf->Clear();
    clearRows();
}

// The error log is reset even when maybeSave then cancels the open. The steps run in order, each
// needing the one before: read and parse, check the head, analyse the 16 channels, fill the rows.
// Only a song whose rows were filled enters the recent list.
void MainWindow::openFile(const QString& inSmfPath) {
    m_ErrorLog.clear();
    m_bErrorLogHasErrors = false;
    if (maybeSave()) return;
    // With this false, checkSongHead asks the user about a GS song rather than taking it.
    m_bSkipErrors = false;
    QByteArray bytes;
    if (readSmf(inSmfPath, bytes) < 0) {
        warn(QString::fromLatin1(kUnexpectedFile));
        dropSong();
        return;
    }
    bool skip = false;
    // checkSongHead takes the path for its log heading from m_OpeningPath, so it is set first.
    m_OpeningPath = inSmfPath;
    const int head = checkSongHead(skip);
    if (head < 0) {
        // An error written to the log, such as a KV system-on after the first note, is shown in
        // place of the general text.
        warn(m_ErrorLog.isEmpty() ? QString::fromLatin1(kUnexpectedFile) : m_ErrorLog);
        dropSong();
        return;
    }
    // A GS song the user declined is dropped without a further warning; the log keeps the cancel
    // note.
    if (skip) {
        dropSong();
        return;
    }
    if (analyseChannels() < 0) {
        warn(QString::fromLatin1(kUnexpectedFile));
        resetSong();
        clearRows();
        return;
    }
    if (refreshRows(inSmfPath, 0, 0) >= 0) updateRecentFiles(inSmfPath);
}

int MainWindow::readSmf(const QString& path, QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return kFailOpen;
    bytes = file.readAll();
    // An empty file is reported like one that cannot be opened.
    if (bytes.isEmpty()) return kFailOpen;
    if (m_pSmf->FromByteArray(bytes) < 0) return kFailParse;
    // Format 2 is not a song, and format 0 holds one track: the conversion
    // refuses both, so the window does too.
    const CHead& header = m_pSmf->GetHead();
    if (header.Format > 1 || (header.Format == 0 && m_pSmf->GetTracks().size() > 1)) return kFailFormat;
    // Nor can the engine take times in SMPTE frames, or times past its range:
    // refused here, before any channel is converted.
    if (!m_pSmf->FitsEngineTimes()) return kFailFormat;
    int format = 0;
    // m_SongFormat changes only after every check before it has passed.
    if (m_pSmf->GetFormat(format) < 0) return kFailFormat;
    m_SongFormat = format;
    // A song without tracks is refused last, after its format is stored.
    if (m_pSmf->GetTracks().empty()) return kFailNoTrack;
    return 0;
}

// Writes warnings to m_ErrorLog and sets m_bErrorLogHasErrors for what stops the song. skip comes
// back true, with result 0, only when the user declines a GS song.
int MainWindow::checkSongHead(bool& skip) {
    skip = false;
    SongFacts facts;
    if (m_pSmf->CollectSongFacts(facts) < 0) return kFailFormat;
    // Both times are compared as DWORD, so a negative value ranks above every non-negative one.
    if (DWORD(facts.kvSystemOnTime) > DWORD(facts.firstNoteTime)) {
        m_ErrorLog += QString::fromLatin1(kKvAfterNote);
        m_bErrorLogHasErrors = true;
        return kFailKvAfterNote;
    }
    bool foreign = false, gs = false, gm = false;
    if (m_pSmf->DetectResets(facts.firstNoteTime, foreign, gs, gm) < 0) return kFailOpen;
    if (gs) {
        const QString heading = QStringLiteral("\r\n>>> ") + QFileInfo(m_OpeningPath).absoluteFilePath() + "\r\n";
        // With m_bSkipErrors set, no question is asked and a GS song counts as accepted.
        bool accepted = m_bSkipErrors;
        if (!accepted) {
            // Any answer but Ok declines the song.
            accepted = m_pPrompter->message(this, QMessageBox::Warning, QStringLiteral("Phrasor"),
                                            QString::fromLatin1(kGsQuestion), QMessageBox::Ok | QMessageBox::No,
                                            QMessageBox::NoButton) == QMessageBox::Ok;
        }
        if (!accepted) {
            m_ErrorLog += heading + QStringLiteral("    Warning : canceled GS file.\r\n");
            m_bErrorLogHasErrors = true;  // the song is not converted
            skip = true;
            return 0;
        }
        m_ErrorLog += heading + QStringLiteral("    Warning : This file may be GS song.\r\n"
                                               "        This application does not work well for GS song.\r\n");
    }
    // Built from what DetectResets found: 3 for a GS or GM reset, plus 4 for a foreign one. For
    // example, GS and foreign give 7; nothing found gives 0 and removes nothing.
    const int mask = ((gs || gm) ? 3 : 0) + (foreign ? 4 : 0);
    if (mask != 0 && m_pSmf->RemoveResets(mask) < 0) return kFailParse;
    // A negative result from PrepareHead passes up unchanged.
    const int head = m_pSmf->PrepareHead(facts);
    if (head < 0) return head;
    // The lead-in may have moved the song's end past the engine's range.
    return m_pSmf->FitsEngineTimes() ? head : kFailFormat;
}

// The first failure stops the loop, and the channels before it stay set in the selector.
int MainWindow::analyseChannels() {
    for (int ch = 0; ch < 16; ++ch) {
        ChannelFacts facts;
        facts.Reset(ch);
        if (m_pSmf->AnalyseChannel(ch, facts) < 0) return kFailOpen;
        const int result = m_pChannelSelector->SetChannelInfo(BYTE(ch), facts);
        if (result < 0) return result;
    }
    return 0;
}

// With index and count both 0, shows the single-song look: the Convert button and the plain title.
// Otherwise shows the run look, with Cancel in place of Convert and Exit; for example, 3 of 10
// gives "name[*] (3/10) - " plus the title.
int MainWindow::refreshRows(const QString& path, int index, int count) {
    // A song without tracks only hides the rows and returns clearRows's 0.
    if (m_pSmf->GetTracks().empty()) return clearRows();
    for (int ch = 0; ch < 16; ++ch) {
        bool on = false, usable = false;
        QString message;
        if (m_pChannelSelector->IsChannelOn(BYTE(ch), &on) < 0) return kFailOpen;
        if (m_pChannelSelector->GetChannelMessage(BYTE(ch), &usable, &message) < 0) return kFailParse;
        if (m_pChannelSelector->IsChannelOn(BYTE(ch), &on) < 0) return kFailFormat;
        // Every row is shown. An unusable channel has its texts disabled and its target text and
        // recommend button hidden. The target field starts disabled, and updateAfterEnabled
        // enables it for a channel that is on.
        const ChannelRow& r = m_Rows[size_t(ch)];
        r.txtProgNo->show();
        r.txtProgNo->setEnabled(usable);
        r.txtProgName->show();
        r.txtProgName->setEnabled(usable);
        r.btnAfter->show();
        r.btnAfter->setEnabled(true);
        // The icon and text base stay hidden here; updateAfterEnabled shows them for a channel
        // that is on.
        r.lblIcon->hide();
        r.lblIcon->setEnabled(true);
        r.lblAfter->hide();
        r.lblAfter->setEnabled(true);
        r.txtAfter->setVisible(usable);
        r.txtAfter->setEnabled(on && usable);
        r.cboAfter->setVisible(on && usable);
        r.cboAfter->setEnabled(false);
        r.btnRcmd->setVisible(usable);
        r.btnRcmd->setEnabled(usable);
    }
    // Voices first, then targets: showTargets applies the selector's recommendation, which sets on
    // or off and the target on the rows prepared above.
    int result = showChannelVoices();
    if (result < 0) return result;
    result = showTargets();
    if (result < 0) return result;

    // The channels that are on after the recommendations decide the estimate; an estimate outside
    // the known indices keeps the current beat resolution.
    bool flags[16] = {};
    for (int ch = 0; ch < 16; ++ch) m_pChannelSelector->IsChannelOn(BYTE(ch), &flags[ch]);
    int ticks = kDefaultBeatResolution;
    if (m_pSmf->EstimateBeatResolution(flags, ticks) < 0) return int(0x80000006);
    const int estimated = BeatResolutionIndex(ticks);
    if (estimated >= 0 && estimated < kBeatResolutionCount) setBeatResolution(estimated);
    ui.lblBeatReso->show();
    ui.btnNoteSelect->show();

    const QString name = QFileInfo(path).fileName();
    if (index == 0 && count == 0) {
        ui.lblNowConv->setText(QString());
        ui.lblNowConv->hide();
        ui.lblConvMovie->hide();
        ui.btnConvert->show();
        ui.btnCancel->hide();
        ui.btnExit->show();
        // [*] marks where the window's modified mark appears when setWindowModified(true) is set.
        setWindowTitle(name + "[*] - " + QString::fromLatin1(kTitle));
    } else {
        ui.btnConvert->hide();
        ui.btnCancel->show();
        ui.btnExit->hide();
        setWindowTitle(QString("%1[*] (%2/%3) - %4").arg(name).arg(index).arg(count).arg(QString::fromLatin1(kTitle)));
    }
    return 0;
}

// Banks are shown from 0 and the program from 1; for example, MSB 0, LSB 112 and program 4 show as
// 0-112-5.
int MainWindow::showChannelVoices() {
    for (int ch = 0; ch < 16; ++ch) {
        BYTE msb = 0, lsb = 0, program = 0;
        if (m_pChannelSelector->GetChannelVoice(BYTE(ch), &msb, &lsb, &program) < 0) return int(0x80000004);
        QString name;
        if (m_pChannelSelector->GetProgramName(msb, lsb, program, &name) < 0) return int(0x80000002);
        const ChannelRow& r = m_Rows[size_t(ch)];
        setFittedText(r.txtProgNo, QString("%1-%2-%3").arg(msb).arg(lsb).arg(int(program) + 1));
        setFittedText(r.txtProgName, name);
        r.txtProgName->setToolTip(name);
    }
    return 0;
}

int MainWindow::showTargets() {
    for (int ch = 0; ch < 16; ++ch) {
        // A channel whose recommendation or answers fail is skipped, and its row keeps what it
        // showed.
        if (m_pChannelSelector->ApplyRecommendation(BYTE(ch)) < 0) continue;
        bool on = false;
        QString name;
        if (m_pChannelSelector->IsChannelOn(BYTE(ch), &on) < 0 ||
            m_pChannelSelector->GetTargetName(BYTE(ch), &name) < 0)
            continue;
        const ChannelRow& r = m_Rows[size_t(ch)];
        // setChecked reaches updateAfterEnabled through toggled only when the state changes; the
        // direct call below also covers an unchanged state.
        r.btnAfter->setChecked(on);
        setFittedText(r.txtAfter, name);
        updateAfterEnabled(ch);
        updateAfterOnOff(ch);
    }
    return 0;
}

// Tries 12-pixel bold, then 12-pixel normal, against the room the label leaves in that same font;
// the room is measured per font because the automatic indent depends on the font's "x". Falls back
// to 10-pixel normal and cuts with an ellipsis whatever still does not fit.
void MainWindow::setFittedText(QLabel* label, const QString& text) {
    QFont font = RowTextFont(10, false);
    for (const QFont& larger : {RowTextFont(12, true), RowTextFont(12, false)}) {
        if (QFontMetrics(larger).horizontalAdvance(text) < LabelTextWidth(label, larger)) {
            font = larger;
            break;
        }
    }
    label->setFont(font);
    label->setText(QFontMetrics(font).elidedText(text, Qt::ElideRight, LabelTextWidth(label, font)));
}

// Backslashes become slashes, so a path matches its stored form. The path goes to the top slot and
// each entry moves down one, text and visibility together, until the slot that held the same path,
// which is overwritten. For example, A,B,C with path B gives B,A,C; without a duplicate, the last
// entry falls off.
void MainWindow::updateRecentFiles(const QString& path) {
    QString pushed = path;
    pushed.replace('\\', '/');
    // A path that does not exist leaves both the list and the current path unchanged.
    if (!QFileInfo::exists(pushed)) return;
    QString text = pushed;
    bool visible = true;
    for (QAction* action : m_RecentFileActions) {
        const QString before = action->text();
        const bool wasVisible = action->isVisible();
        action->setText(text);
        action->setVisible(visible);
        if (before == pushed) break;
        text = before;
        visible = wasVisible;
    }
    m_CurrentSongPath = pushed;
    ui.menuRecentFiles->setEnabled(true);
}

int MainWindow::resetSong() {
    m_pChannelSelector->ResetChannels();
    m_pSmf->Clear();
    return 0;
}

// A request from the system to open a file is honoured only while drops are accepted, the same
// gate as drag and drop.
bool MainWindow::event(QEvent* event) {
    if (event->type() == QEvent::FileOpen && acceptDrops()) {
        event->accept();
        openFile(static_cast<QFileOpenEvent*>(event)->file());
        return event->isAccepted();
    }
    return QMainWindow::event(event);
}

namespace {

// The one local ".mid" file a drag carries, or an empty text.
QString DraggedSong(const QMimeData* data) {
    // Exactly one URL is accepted; several files dragged at once are refused.
    if (!data || data->urls().size() != 1) return QString();
    const QString path = data->urls().front().toLocalFile();
    return MainWindow::isMidiFile(path) ? path : QString();
}

}  // namespace

void MainWindow::dragEnterEvent(QDragEnterEvent* event) {
    if (!DraggedSong(event->mimeData()).isEmpty()) event->acceptProposedAction();
}

void MainWindow::dropEvent(QDropEvent* event) {
    const QString path = DraggedSong(event->mimeData());
    if (path.isEmpty()) return;
    openFile(path);
    event->acceptProposedAction();
}

// ---------------------------------------------------------------------------
// Choosing per channel

void MainWindow::updateAfterEnabled(int ch) {
    // A pressed button on a channel with a message shows that message. An unusable channel has its
    // button released and nothing else changed. Otherwise the selector is told on or off, and the
    // icon, text base and target field follow.
    if (ch < 0 || ch > 15) return;
    bool usable = false;
    QString message;
    m_pChannelSelector->GetChannelMessage(BYTE(ch), &usable, &message);
    const ChannelRow& r = m_Rows[size_t(ch)];
    const bool down = r.btnAfter->isChecked();
    if (down && !message.isEmpty()) m_pPrompter->critical(this, message);
    const bool on = down && usable;
    // setChecked(false) emits toggled when the button was down, which re-enters this method once
    // with the button up.
    if (!usable) {
        r.btnAfter->setChecked(false);
        return;
    }
    if (m_pChannelSelector->SetChannelOn(BYTE(ch), on) < 0) return;
    r.lblIcon->setVisible(on);
    r.lblAfter->setVisible(on);
    r.txtAfter->setEnabled(on);
    r.cboAfter->setEnabled(on);
    r.cboAfter->setVisible(on);
}

// Puts the selector's recommended choice back on the row, the same way showTargets does for every
// row.
void MainWindow::resetAfter(int ch) {
    if (ch < 0 || ch > 15) return;
    if (m_pChannelSelector->ApplyRecommendation(BYTE(ch)) < 0) return;
    bool on = false;
    QString name;
    if (m_pChannelSelector->IsChannelOn(BYTE(ch), &on) < 0 || m_pChannelSelector->GetTargetName(BYTE(ch), &name) < 0)
        return;
    const ChannelRow& r = m_Rows[size_t(ch)];
    r.btnAfter->setChecked(on);
    setFittedText(r.txtAfter, name);
    updateAfterEnabled(ch);
    updateAfterOnOff(ch);
}

// More than one target decides how popup 2 behaves: with several, it lists categories that open
// popup 3; otherwise it lists the targets themselves.
bool MainWindow::hasSeveralTargets(int ch) {
    QStringList names;
    return m_pChannelSelector->GetAllTargetNames(BYTE(ch), &names) >= 0 && names.size() > 1;
}

// The row of an open popup takes the highlight over the row under the mouse; m_PopupCh is -1 while
// no popup is open.
bool MainWindow::isHighlighted(int ch) const {
    return m_PopupCh >= 0 ? ch == m_PopupCh : ch == m_MouseCh;
}

// An unusable channel shows its Dis picture in both button states. A failed icon call clears the
// icon picture. The text base is the shared highlighted one, or the channel's own, with the OffMlt
// variant when alternatives exist; for example, channel 4 then gets TextBase4OffMlt.bmp.
void MainWindow::setRowLook(int ch, bool highlighted) {
    if (ch < 0 || ch > 15) return;
    const ChannelRow& r = m_Rows[size_t(ch)];
    const int number = ch + 1;
    bool alternatives = false, usable = false;
    QString message, icon;
    m_pChannelSelector->HasAlternatives(BYTE(ch), &alternatives);
    m_pChannelSelector->GetChannelMessage(BYTE(ch), &usable, &message);
    const int iconResult = highlighted ? m_pChannelSelector->GetIconOn(BYTE(ch), &icon)
                                       : m_pChannelSelector->GetIconOff(BYTE(ch), &icon);

    const auto picture = [number](const char* state) {
        return QPixmap(QString(":/res/AfterBtn/After%1Btn%2.bmp").arg(number).arg(QLatin1String(state)));
    };
    QIcon button;
    if (usable) {
        button.addPixmap(picture("Off"), QIcon::Normal, QIcon::On);
        button.addPixmap(picture(highlighted ? "Ent" : "On"), QIcon::Normal, QIcon::Off);
    } else {
        button.addPixmap(picture("Dis"), QIcon::Normal, QIcon::On);
        button.addPixmap(picture("Dis"), QIcon::Normal, QIcon::Off);
    }
    r.btnAfter->setIcon(button);

    r.lblIcon->setPixmap(iconResult >= 0 ? QPixmap(icon) : QPixmap());
    if (highlighted)
        r.lblAfter->setPixmap(QPixmap(QStringLiteral(":/res/TextBase/TextBaseOn.bmp")));
    else
        r.lblAfter->setPixmap(QPixmap(
            QString(":/res/TextBase/TextBase%1%2.bmp").arg(number).arg(alternatives ? "OffMlt" : "Off")));
}

void MainWindow::setAfterOn(int ch) { setRowLook(ch, true); }
void MainWindow::setAfterOff(int ch) { setRowLook(ch, false); }

void MainWindow::updateAfterOnOff(int ch) { setRowLook(ch, isHighlighted(ch)); }

// While a popup is open, only the mouse row is remembered and the highlight stays on the popup's
// row. Otherwise the old row is drawn plain and the new one highlighted.
void MainWindow::setMouseCh(int ch) {
    if (m_PopupCh >= 0) {
        m_MouseCh = ch;
        return;
    }
    if (ch == m_MouseCh) return;
    const int old = m_MouseCh;
    m_MouseCh = ch;
    if (old >= 0) setAfterOff(old);
    setAfterOn(ch);
}

// The row is drawn plain only when no popup holds the highlight. m_MouseCh is cleared only if it
// still names this row, so a late leave from an old row does not undo a newer enter.
void MainWindow::clearMouseCh(int ch) {
    if (m_PopupCh < 0) setAfterOff(ch);
    if (m_MouseCh == ch) m_MouseCh = -1;
}

// Opening from no popup moves the highlight from the mouse row unless it is the same row.
// Switching popups moves it from the old popup row. Reopening on the same row changes nothing.
void MainWindow::setPopupCh(int ch) {
    if (m_PopupCh < 0) {
        m_PopupCh = ch;
        if (ch != m_MouseCh) {
            if (m_MouseCh >= 0) setAfterOff(m_MouseCh);
            setAfterOn(ch);
        }
    } else if (m_PopupCh != ch) {
        setAfterOff(m_PopupCh);
        m_PopupCh = ch;
        setAfterOn(ch);
    }
}

void MainWindow::clearPopupCh(int) { afterNameListClosed(); }

void MainWindow::afterNameListClosed() {
    const int popup = m_PopupCh;
    m_PopupCh = -1;
    if (popup < 0) return;
    // The popup held the pointer: the row it was opened from had no leave
    // and still counts as under the mouse, wherever the pointer went; the
    // row the pointer is on now has had no enter.
    if (m_MouseCh == popup && !isUnderPointer(popup)) {
        m_MouseCh = -1;
        // The first row under the pointer becomes the mouse row; with none, m_MouseCh stays -1.
        for (int ch = 0; ch < int(m_Rows.size()) && m_MouseCh < 0; ++ch) {
            if (isUnderPointer(ch)) m_MouseCh = ch;
        }
    }
    // Drawn again in any case: the row shows the target chosen in the popup.
    if (popup != m_MouseCh) setAfterOff(popup);
    if (m_MouseCh >= 0) setAfterOn(m_MouseCh);
}

// Only the three widgets that send entered and leaved count, and only while visible.
bool MainWindow::isUnderPointer(int ch) const {
    if (ch < 0 || ch > 15) return false;
    const ChannelRow& r = m_Rows[size_t(ch)];
    const QPoint pointer = QCursor::pos();
    for (const QWidget* w : std::initializer_list<const QWidget*>{r.btnAfter, r.lblIcon, r.cboAfter}) {
        if (w->isVisible() && w->rect().contains(w->mapFromGlobal(pointer))) return true;
    }
    return false;
}

void MainWindow::closeAllAfterNameList() {
    // Innermost first, so popup 3 closes before the list it was opened from.
    for (AfterNameListWidget* popup : {m_pPopup3, m_pPopup2, m_pPopup1}) {
        if (popup->isVisible()) popup->close();
    }
}

// The window's own screen, or the primary screen while the window has none.
QRect MainWindow::availableArea() const {
    const QScreen* shown = screen() ? screen() : QGuiApplication::primaryScreen();
    return shown->availableGeometry();
}

// Opens under the field, as wide as the field and tall enough for at most 24 rows plus 4 pixels.
// For example, 30 items of 16-pixel rows give 24 × 16 + 4 = 388. It is then shifted sideways into
// the screen's usable area; vertical fit is left to the caller.
QRect MainWindow::popupGeometry(AfterNameListWidget* popup, const QRect& field, int items) const {
    const int rows = std::min(items, kPopupRows);
    QRect geometry(field.left(), field.bottom(), field.width(), popup->sizeHintForRow(0) * rows + 4);
    const QRect area = availableArea();
    if (geometry.left() < area.left()) geometry.moveLeft(area.left());
    if (geometry.right() > area.right()) geometry.moveRight(area.right());
    return geometry;
}

void MainWindow::fitItemFonts(AfterNameListWidget* popup, int listWidth) {
    // The text's room: the list less its frame, the scroll bar of a list of
    // more than 24 rows and the item's text margins.
    QStyle* style = popup->style();
    int width = listWidth - 2 * popup->frameWidth() - 2 * (style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, popup) + 1);
    if (popup->count() > kPopupRows) width -= style->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, popup);
    // Each item gets its own font, so long names shrink while short ones stay bold.
    for (int k = 0; k < popup->count(); ++k) {
        QListWidgetItem* item = popup->item(k);
        item->setFont(FittingFont(item->text(), width));
    }
}

// Focus goes to `focus` rather than always to the popup: popup 3 is shown with popup 2 keeping the
// keyboard.
void MainWindow::showPopup(AfterNameListWidget* popup, const QRect& geometry, QWidget* focus) {
    popup->setGeometry(geometry);
    popup->show();
    focus->setFocus(Qt::OtherFocusReason);
}

namespace {

// Fills a popup with the names; the item of `current` becomes the current
// item, scrolled into view.
void FillPopup(AfterNameListWidget* popup, const QStringList& names, const QString& current) {
    popup->clear();
    popup->addItems(names);
    // Without an exact match, no item is made current.
    const QList<QListWidgetItem*> found = popup->findItems(current, Qt::MatchExactly);
    if (!found.isEmpty()) {
        popup->setCurrentItem(found.front());
        popup->scrollToItem(found.front());
    }
}

}  // namespace

// Closes any open popup, then lists the same-category targets under the field; nothing opens when
// the selector cannot answer.
void MainWindow::showAfterNameList1(int ch) {
    if (ch < 0 || ch > 15) return;
    closeAllAfterNameList();
    QString current;
    QStringList names;
    if (m_pChannelSelector->GetTargetName(BYTE(ch), &current) < 0 ||
        m_pChannelSelector->GetSameCategoryNames(BYTE(ch), &names) < 0)
        return;
    showUnderField(m_pPopup1, ch, names, current, false);
}

void MainWindow::showUnderField(AfterNameListWidget* popup, int ch, const QStringList& names, const QString& current,
                                bool marker) {
    FillPopup(popup, names, current);
    const QRect field = GlobalRect(m_Rows[size_t(ch)].cboAfter);
    fitItemFonts(popup, field.width());
    QRect geometry = popupGeometry(popup, field, names.size());
    // A list that would pass the screen's bottom opens above the field instead, ending at the
    // field's top.
    if (geometry.bottom() > availableArea().bottom()) geometry.moveBottom(field.top());
    // Popups 1 and 2 open from a field, not an item, so they have no opener; the marker is shown
    // only when popup 2 lists categories.
    popup->setOpenerItem(nullptr);
    popup->setShowMarker(marker);
    showPopup(popup, geometry, popup);
    // After the popup is shown, the highlight moves to this row.
    setPopupCh(ch);
}

// type 1 comes from the drum-kit catch-all item, 0 from the normal one. With several targets,
// lists the categories and selects the chosen one; otherwise lists every target with the current
// one selected.
void MainWindow::showAfterNameList2(int ch, int type) {
    if (ch < 0 || ch > 15) return;
    // ch was passed by value, so closing popup 1 here, and any reset of m_PopupCh that follows,
    // does not change the channel shown next.
    closeAllAfterNameList();
    const bool several = hasSeveralTargets(ch);
    QString current;
    QStringList names;
    const int result = several ? m_pChannelSelector->GetCategoryNames(BYTE(ch), &names, type == 1)
                               : m_pChannelSelector->GetAllTargetNames(BYTE(ch), &names);
    if (result < 0) return;
    if ((several ? m_pChannelSelector->GetSelectedCategoryName(BYTE(ch), &current)
                 : m_pChannelSelector->GetTargetName(BYTE(ch), &current)) < 0)
        return;
    showUnderField(m_pPopup2, ch, names, current, several);
}

void MainWindow::showAfterNameList3(int ch) {
    if (ch < 0 || ch > 15) return;
    QListWidgetItem* category = m_pPopup2->currentItem();
    if (!category) return;
    // A second request for the category whose list is already open closes that list instead.
    if (m_pPopup3->isVisible() && m_pPopup3->openerItem() == category) {
        m_pPopup3->close();
        return;
    }
    m_pPopup3->close();
    QString current;
    QStringList names;
    if (m_pChannelSelector->GetTargetName(BYTE(ch), &current) < 0 ||
        m_pChannelSelector->GetCategoryTargetNames(BYTE(ch), category->text(), &names) < 0)
        return;
    FillPopup(m_pPopup3, names, current);
    const QRect field = GlobalRect(m_Rows[size_t(ch)].cboAfter);
    fitItemFonts(m_pPopup3, field.width());
    // Item rectangles are in viewport coordinates, so they are mapped to global coordinates
    // through popup 2's viewport.
    const QRect item(m_pPopup2->viewport()->mapToGlobal(m_pPopup2->visualItemRect(category).topLeft()),
                     m_pPopup2->visualItemRect(category).size());
    // Anchored one pixel below the item, with its left edge at the field's middle and the field's
    // width. For example, a field from x 100, 120 wide, gives left 100 + 59 = 159.
    QRect geometry = popupGeometry(m_pPopup3, QRect(field.left() + (field.width() - 1) / 2, item.bottom() + 1,
                                                    field.width(), 1),
                                   names.size());
    // When too low for the screen, it ends just above the item instead.
    if (geometry.bottom() > availableArea().bottom()) geometry.moveBottom(item.top() - 1);
    m_pPopup3->setOpenerItem(category);
    m_pPopup3->setShowMarker(false);
    // Popup 2 keeps focus while popup 3 shows.
    showPopup(m_pPopup3, geometry, m_pPopup2);
}

void MainWindow::clickAfterNameList1(QListWidgetItem* pItem) {
    if (!m_pPopup1->isVisible() || !pItem) return;
    const QString text = pItem->text();
    // The catch-all items are recognised with or without a "* " prefix; any other text is taken as
    // a target name.
    if (text == kOtherNormal || text == QString("* ") + kOtherNormal)
        showAfterNameList2(m_PopupCh, 0);
    else if (text == kOtherDrum || text == QString("* ") + kOtherDrum)
        showAfterNameList2(m_PopupCh, 1);
    else
        setAfterNameList(m_PopupCh, text);
}

void MainWindow::clickAfterNameList2(QListWidgetItem* pItem) {
    if (!m_pPopup2->isVisible() || !pItem) return;
    // With several targets, a click opens the category's list; otherwise the clicked item is the
    // target itself.
    if (hasSeveralTargets(m_PopupCh))
        showAfterNameList3(m_PopupCh);
    else
        setAfterNameList(m_PopupCh, pItem->text());
}

void MainWindow::openAfterNameList3(QListWidgetItem* pItem) {
    if (!m_pPopup2->isVisible()) return;
    if (!pItem) {
        m_pPopup3->close();
        return;
    }
    if (hasSeveralTargets(m_PopupCh)) showAfterNameList3(m_PopupCh);
}

void MainWindow::clickAfterNameList3(QListWidgetItem* pItem) {
    if (!m_pPopup3->isVisible() || !pItem) return;
    setAfterNameList(m_PopupCh, pItem->text());
}

// The row shows the new name only once the selector accepts it; all popups then close.
void MainWindow::setAfterNameList(int ch, const QString& text) {
    if (ch < 0 || ch > 15) return;
    if (m_pChannelSelector->SetTargetByName(BYTE(ch), text) < 0) return;
    setFittedText(m_Rows[size_t(ch)].txtAfter, text);
    closeAllAfterNameList();
}

// Places the picker at the note button's bottom-left corner, clamped between 0 and the usable
// area's size less the picker's frame. For example, a corner at x 1800, an area 1920 wide and a
// frame 200 wide give x 1720. The picker opens with the current index.
void MainWindow::showBeatResolution() {
    const QPoint corner = ui.btnNoteSelect->mapToGlobal(QPoint(0, ui.btnNoteSelect->height() - 1));
    const QRect area = availableArea();
    const QRect frame = m_pBeatPicker->frameGeometry();
    const int x = std::max(std::min(corner.x(), area.width() - frame.width()), 0);
    const int y = std::max(std::min(corner.y(), area.height() - frame.height()), 0);
    m_pBeatPicker->move(x, y);
    m_pBeatPicker->setIndex(m_BeatResolutionIndex);
    m_pBeatPicker->show();
}

// An index outside 0..count−1 keeps the stored one, but the note picture is drawn again in either
// case.
void MainWindow::setBeatResolution(int index) {
    if (index >= 0 && index < kBeatResolutionCount) m_BeatResolutionIndex = index;
    const QPixmap note = notePicture(m_BeatResolutionIndex);
    QIcon noteIcon;
    noteIcon.addPixmap(note, QIcon::Normal, QIcon::Off);
    noteIcon.addPixmap(note, QIcon::Normal, QIcon::On);
    ui.btnNoteSelect->setIcon(noteIcon);
}

void MainWindow::modelChanged(QAction* pAction) {
    if (pAction) setModel(pAction->text());
}

// A model the selector refuses changes nothing. Otherwise the last algorithm choices are reset,
// and with a song loaded the voices and targets are shown again.
void MainWindow::setModel(const QString& text) {
    if (m_pChannelSelector->SetModel(text) < 0) return;
    m_pChannelSelector->ResetAlgLastSel();
    // Without a song the rows stay empty; only the picture changes.
    if (!m_pSmf->GetTracks().empty()) {
        if (showChannelVoices() < 0 || showTargets() < 0) return;
    }
    QPixmap picture;
    // Replaced only by a non-null picture, and not at all when redrawing the rows failed above.
    if (m_pChannelSelector->GetModelPicture(&picture) >= 0 && !picture.isNull()) ui.lblModel->setPixmap(picture);
}
