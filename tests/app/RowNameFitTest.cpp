// The program names of the "Before" column in the real window (offscreen,
// fake core, Brune2): a name that does not fit its framed label ends in "…",
// and no letter is drawn over the frame or cut at the label's edge, at 1x and
// at 1.5x device pixels.
#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QRegion>
#include <string>
#include <vector>

#include "tests/app/MainWindowSongWindow.h"
#include "tests/app/SmfSongBuilder.h"

using namespace smfsong;

namespace {

// The widget drawn as QWidget::grab draws it on a screen of `ratio` device
// pixels to the logical pixel.
QImage GrabAtRatio(QWidget* widget, qreal ratio) {
    QPixmap shot(widget->size() * ratio);
    shot.setDevicePixelRatio(ratio);
    shot.fill(Qt::transparent);
    widget->render(&shot, QPoint(), QRegion(widget->rect()),
                   QWidget::DrawWindowBackground | QWidget::DrawChildren | QWidget::IgnoreMask);
    return shot.toImage().convertToFormat(QImage::Format_ARGB32);
}

// The text of a label as device pixels: where the label drawn with its text
// differs from the label drawn without it.
struct TextInk {
    QImage shot;
    std::vector<QPoint> pixels;
};
TextInk InkOf(QLabel* label, qreal ratio) {
    const QString text = label->text();
    TextInk ink{GrabAtRatio(label, ratio), {}};
    label->setText(QString());
    const QImage frameOnly = GrabAtRatio(label, ratio);
    label->setText(text);
    for (int y = 0; y < ink.shot.height(); ++y) {
        for (int x = 0; x < ink.shot.width(); ++x) {
            if (ink.shot.pixel(x, y) != frameOnly.pixel(x, y)) ink.pixels.push_back({x, y});
        }
    }
    return ink;
}

// A label drawn like `label` but wide enough for any name: its text starts
// where the label's does and nothing of it is cut.
void DressLikeWide(QLabel& wide, const QLabel* label) {
    wide.setFrameShape(label->frameShape());
    wide.setFrameShadow(label->frameShadow());
    wide.setLineWidth(label->lineWidth());
    wide.setMidLineWidth(label->midLineWidth());
    wide.setMargin(label->margin());
    wide.setIndent(label->indent());
    wide.setAlignment(label->alignment());
    wide.setFont(label->font());
    wide.setPalette(label->palette());
    wide.setEnabled(label->isEnabled());
    wide.resize(label->width() + 200, label->height());
    wide.setText(label->text());
}

// The device pixels of the label's text that differ from the same text drawn
// whole: a letter cut, or drawn over the frame or past the label's edge.
std::vector<QPoint> CutInk(QLabel* label, qreal ratio, int* inkPixels) {
    QLabel wide;
    DressLikeWide(wide, label);
    const TextInk whole = InkOf(&wide, ratio);
    const TextInk shown = InkOf(label, ratio);
    *inkPixels = int(whole.pixels.size());
    std::vector<QPoint> cut;
    for (const QPoint& p : whole.pixels) {
        if (!shown.shot.rect().contains(p) || shown.shot.pixel(p) != whole.shot.pixel(p)) cut.push_back(p);
    }
    if (shown.pixels.size() != whole.pixels.size() && cut.empty()) cut.push_back({-1, -1});
    return cut;
}

// Channel 1 and 2 name their programs at once (Acoustic Grand Piano, Tremolo
// Strings on Brune2), each before a note.
QByteArray LongNamesSong() {
    CSmf smf;
    MakeSong(smf, 1, 480);
    AddTrack(smf, {Tempo(0, 500000), Eot(0)});
    CTrk& track = AddTrack(smf, {Eot(1920)});
    InsertAll(track, {Prog(0, 0, 0), Prog(0, 1, 44), Note(480, 0, 60), Note(480, 1, 67), Note(960, 0, 60, 0),
                      Note(960, 1, 67, 0)});
    QByteArray bytes;
    EXPECT_GE(smf.ToByteArray(bytes), 0);
    return bytes;
}

}  // namespace

TEST(RowNameFit, LongProgramNamesAreElidedNotClippedAt1xAnd1Point5x) {
    SongWindow w;
    w.window.openFile(w.writeSong("names.mid", LongNamesSong()));
    ASSERT_FALSE(w.window.currentSongPath().isEmpty());
    // The two names as the song shows them, then a name too long for any of
    // the fonts put on the first row the same way.
    const struct {
        int channel;
        const char* name;
        bool fitted;  // false: set here as the window sets a row's name
    } cases[] = {{0, "Acoustic Grand Piano", true},
                 {1, "Tremolo Strings", true},
                 {0, "Acoustic Grand Piano and Tremolo Strings", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString name = QString::fromLatin1(c.name);
        QLabel* label = w.row(c.channel).txtProgName;
        if (c.fitted) {
            ASSERT_EQ(label->toolTip().toStdString(), c.name);
        } else {
            MainWindow::setFittedText(label, name);
            ASSERT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        }
        const QString shown = label->text();
        if (shown != name) {
            ASSERT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
            EXPECT_TRUE(name.startsWith(shown.chopped(1))) << shown.toStdString();
            EXPECT_GT(shown.size(), 4) << shown.toStdString();
        }
        for (qreal ratio : {1.0, 1.5}) {
            SCOPED_TRACE(ratio);
            int ink = 0;
            const std::vector<QPoint> cut = CutInk(label, ratio, &ink);
            EXPECT_GT(ink, 0);
            EXPECT_TRUE(cut.empty()) << cut.size() << " of " << ink << " pixels differ, first at x " << cut.front().x()
                                     << " of " << label->width() * ratio;
        }
    }
}
