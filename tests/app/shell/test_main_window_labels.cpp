// The started program's main window under a real X server (1920 x 1080 and
// 1280 x 720, one program each): in this platform's fonts every action-bar
// subtitle shows whole under its icon and above the clock strip, every label
// of the bottom panel holds its text, the live tiles' selectors hold their
// longest item, and the power and minimise buttons stand side by side.

#include <QAction>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QStyleOptionComboBox>
#include <QToolButton>

#include <cstdlib>

#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "FancyActionBar.h"
#include "PaintStyle.h"
#include "StartupTestSupport.h"

namespace {

class MainWindowLabels : public StartupSite {};

// The rectangle of `w` in the main window's coordinates.
QRect InFrame(const QWidget* w, const QWidget* frame)
{
    return QRect(w->mapTo(frame, QPoint(0, 0)), w->size());
}

TEST_F(MainWindowLabels, EveryLabelAndSelectorShowsItsTextWhole)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    RememberLogin(kStartupAdminPassword, true, true);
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

        // The selectors of the shown tiles: each item in the edit field.
        CVideoWnd* grid = frame->videoWnd();
        for (int wnd = 0; wnd < grid->shownNumber(); ++wnd) {
            for (QComboBox* box : grid->tileAt(wnd)->findChildren<QComboBox*>()) {
                if (!box->isVisible())
                    continue;
                ++selectors;
                QStyleOptionComboBox option;
                option.initFrom(box);
                option.editable = box->isEditable();
                const QRect field =
                    box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
                const QFontMetrics bm(box->font());
                for (int i = 0; i < box->count(); ++i)
                    if (bm.horizontalAdvance(box->itemText(i)) > field.width())
                        cut << QStringLiteral("tile %1 item \"%2\" in %3 px").arg(wnd).arg(box->itemText(i)).arg(field.width());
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
                                                                 QStringLiteral("/main_window_labels_") +
                                                                 screenSize + QStringLiteral(".png"));
    });
    EXPECT_EQ(subtitles, 8);
    EXPECT_GE(selectors, 8) << "two selectors in each of the four tiles";
    EXPECT_TRUE(cut.isEmpty()) << screenSize.toStdString() << ": " << cut.join(QStringLiteral("; ")).toStdString();
    EXPECT_TRUE(buttonsApart) << "power, minimise and the action bar stand apart: " << placement.toStdString();
}

}  // namespace
