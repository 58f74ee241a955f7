// The started program's main window under a real X server (1920 x 1080 and
// 1280 x 720, one program each), in English and in Chinese: in this
// platform's fonts every action-bar subtitle shows whole under its icon and
// above the clock strip, every label of the bottom panel holds its text, the
// live tiles' selectors paint each item whole in the grid's layouts of 4, 9
// and 16 windows (measured on the box as drawn with the skin's style sheet),
// and the power and minimise buttons stand side by side.

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QPainter>
#include <QScreen>
#include <QSettings>
#include <QSignalBlocker>
#include <QToolButton>

#include <cstdlib>

#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "FancyActionBar.h"
#include "PaintStyle.h"
#include "StartupTestSupport.h"

namespace {

class MainWindowLabels : public StartupSite, public ::testing::WithParamInterface<const char*> {};

// The rectangle of `w` in the main window's coordinates.
QRect InFrame(const QWidget* w, const QWidget* frame)
{
    return QRect(w->mapTo(frame, QPoint(0, 0)), w->size());
}

// The width of the columns of `image` that differ from `ground` in some pixel
// (from the first such column to the last), 0 when none.
int InkWidth(const QImage& image, const QImage& ground)
{
    int first = -1, last = -1;
    for (int x = 0; x < image.width(); ++x)
        for (int y = 0; y < image.height(); ++y)
            if (image.pixel(x, y) != ground.pixel(x, y)) {
                if (first < 0)
                    first = x;
                last = x;
                break;
            }
    return first < 0 ? 0 : last - first + 1;
}

// The width of `text` as drawn whole in `font`: its ink, not its advance.
int WholeTextWidth(const QFont& font, const QString& text)
{
    const QFontMetrics fm(font);
    QImage ground(fm.horizontalAdvance(text) + 2 * fm.height(), 2 * fm.height(), QImage::Format_RGB32);
    ground.fill(Qt::black);
    QImage image = ground;
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(fm.height(), fm.height() + fm.ascent() / 2, text);
    painter.end();
    return InkWidth(image, ground);
}

// The width of item `i`'s text as `box` paints it with its style sheet: the
// box grabbed showing the item, against the box with that item empty.
int PaintedItemWidth(QComboBox* box, int i)
{
    const QSignalBlocker quiet(box);
    const int current = box->currentIndex();
    const QString text = box->itemText(i);
    box->setCurrentIndex(i);
    const QImage shown = box->grab().toImage();
    box->setItemText(i, QString());
    const QImage empty = box->grab().toImage();
    box->setItemText(i, text);
    box->setCurrentIndex(current);
    return InkWidth(shown, empty);
}

TEST_P(MainWindowLabels, EveryLabelAndSelectorShowsItsTextWhole)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    RememberLogin(kStartupAdminPassword, true, true);
    const QString language = QString::fromLatin1(GetParam());
    QSettings(home.file(QStringLiteral("Config.ini")), QSettings::IniFormat)
        .setValue(QStringLiteral("GUI/language"), language);
    QString proportionAuto;
    QStringList cut;
    int subtitles = 0, selectors = 0;
    bool buttonsApart = false;
    QString placement;
    QString screenSize;
    Run(0, [&](CMainFrame* frame) {
        WaitUntil([] { return false; }, 500);   // laid out on the screen
        const QRect screen = QGuiApplication::primaryScreen()->geometry();
        screenSize = QStringLiteral("%1x%2").arg(screen.width()).arg(screen.height());
        const QRect strip = InFrame(frame->form().frame, frame);

        // The action bar: subtitle width against the button, its line under
        // the icon inside the button and above the clock strip.
        QFont bold = frame->actionBar()->font();
        bold.setPointSizeF(PaintStyle::titleFontSize());
        bold.setWeight(QFont::Bold);
        const QFontMetrics fm(bold);
        for (FancyToolButton* button : frame->actionBar()->findChildren<FancyToolButton*>()) {
            const QString subtitle = button->defaultAction()->property("subtitle").toString();
            ++subtitles;
            if (fm.horizontalAdvance(subtitle) > button->width() - 6)
                cut << QStringLiteral("subtitle \"%1\" in %2 px").arg(subtitle).arg(button->width());
            const int lh = fm.height();
            const int centreY = button->rect().adjusted(0, 0, 0, -(lh + 4)).center().y();
            const QRect line(0, centreY + 31 + 4, button->width(), lh);
            const QRect inFrame = line.translated(button->mapTo(frame, QPoint(0, 0)));
            if (line.bottom() > button->height() || inFrame.bottom() >= strip.top())
                cut << QStringLiteral("subtitle \"%1\" below its button or on the clock strip").arg(subtitle);
        }

        // The labels of the bottom panel.
        for (QLabel* label : frame->form().ActionBar->findChildren<QLabel*>()) {
            if (!label->isVisible() || label->text().isEmpty())
                continue;
            const QFontMetrics lm(label->font());
            const QRect room = label->contentsRect();
            if (lm.horizontalAdvance(label->text()) > room.width() || lm.height() > room.height())
                cut << QStringLiteral("label %1 \"%2\" in %3x%4")
                           .arg(label->objectName(), label->text())
                           .arg(room.width())
                           .arg(room.height());
        }

        // The selectors of the shown tiles, in each layout of the grid: each
        // item in the edit field.
        CVideoWnd* grid = frame->videoWnd();
        for (int layout : {9, 16, 4}) {
            grid->SetShowWndNum(layout);
            WaitUntil([] { return false; }, 500);   // laid out anew
            for (int wnd = 0; wnd < grid->shownNumber(); ++wnd) {
                for (QComboBox* box : grid->tileAt(wnd)->findChildren<QComboBox*>()) {
                    if (!box->isVisible())
                        continue;
                    ++selectors;
                    if (box->toolTip() == QCoreApplication::translate("CMonitorWidget", "Window Proportion"))
                        proportionAuto = box->itemText(0);
                    for (int i = 0; i < box->count(); ++i) {
                        const int whole = WholeTextWidth(box->font(), box->itemText(i));
                        const int painted = PaintedItemWidth(box, i);
                        if (painted < whole - 1)
                            cut << QStringLiteral("%1 windows, tile %2 item \"%3\": %4 of its %5 px in a box %6 px wide")
                                       .arg(layout)
                                       .arg(wnd)
                                       .arg(box->itemText(i))
                                       .arg(painted)
                                       .arg(whole)
                                       .arg(box->width());
                    }
                }
            }
        }

        const QRect power = InFrame(frame->powerButton(), frame);
        const QRect minimise = InFrame(frame->minimizeButton(), frame);
        const QRect bar = InFrame(frame->actionBar(), frame);
        placement = QStringLiteral("power %1,%2 %3x%4; minimise %5,%6; bar %7,%8 %9x%10")
                        .arg(power.x()).arg(power.y()).arg(power.width()).arg(power.height())
                        .arg(minimise.x()).arg(minimise.y())
                        .arg(bar.x()).arg(bar.y()).arg(bar.width()).arg(bar.height());
        buttonsApart = !power.intersects(minimise) && !bar.intersects(minimise) && !bar.intersects(power) &&
                       frame->rect().contains(power);
        if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR"))
            QGuiApplication::primaryScreen()->grabWindow(0).save(QString::fromLocal8Bit(dir) +
                                                                 QStringLiteral("/main_window_labels_") + language +
                                                                 QLatin1Char('_') + screenSize + QStringLiteral(".png"));
    });
    EXPECT_EQ(subtitles, 8);
    EXPECT_GE(selectors, 8) << "two selectors in each of the four tiles";
    // The tiles speak the program's language (the catalogue is loaded).
    EXPECT_EQ(language == QLatin1String("zh_CN") ? QString::fromUtf8("自动") : QStringLiteral("Auto"), proportionAuto);
    EXPECT_TRUE(cut.isEmpty()) << screenSize.toStdString() << ": " << cut.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(buttonsApart) << "power, minimise and the action bar stand apart: " << placement.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Languages, MainWindowLabels, ::testing::Values("en_us", "zh_CN"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

}  // namespace
