// The live tile: its controls and where each one's signal goes, the stream
// selector's start and lock, button checks from the grid, and the process-wide
// button painter's style states.

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QPaintEvent>
#include <QSignalSpy>
#include <QStyleOptionToolButton>
#include <QToolButton>

#include "CMonitorWidget.h"
#include "CToolButtonPainter.h"
#include "CutTexts.h"
#include "GuiSettings.h"
#include "QSubWidget.h"
#include "TileTestSupport.h"

namespace {

// Each test puts one tile in a GridProbe of the same size, works its buttons, selectors, setters
// or signals, and reads the outcome from the probe's call list, from signal spies or from the tile
// itself. The probe keeps calls in order, each with a name, a handle and a value, so a test can
// check the sequence as well as the content. Clearing the list between steps makes each count
// belong to one step. The painter test borrows a tile only for a real button that has an icon.
struct LiveTile {
    explicit LiveTile(int wnd)
    {
        grid.resize(480, 320);
        tile = new CMonitorWidget(&grid, wnd, 5, 0);
        tile->resize(480, 320);
        // Shown last: a Qt child that exists when its parent is shown appears with it, while one
        // added later would need its own show().
        grid.show();
    }
    GridProbe grid;
    CMonitorWidget* tile = nullptr;
};

TEST(LiveTile, StreamSelectorStartsByWindowAndConstructionSendsNothing)
{
    // The sweep crosses both edges of the rule: windows 0 to 3 and 36 to 39 start on index 0,
    // windows 4 to 35 on index 1. So 3 and 36 expect "MainStream", 4 and 35 "SubStream".
    for (int wnd = 0; wnd < 40; ++wnd) {
        SCOPED_TRACE(wnd);
        // A new tile and probe for each number, so a call found below can only come from this
        // construction.
        LiveTile t(wnd);
        const bool main = wnd < 4 || wnd > 35;
        EXPECT_EQ(main ? 0 : 1, t.tile->getStreamType());
        EXPECT_EQ(main ? QStringLiteral("MainStream") : QStringLiteral("SubStream"),
                  t.tile->streamSelector()->currentText());
        EXPECT_EQ(QStringLiteral("Auto"), t.tile->proportionSelector()->currentText());
        EXPECT_TRUE(t.grid.calls.isEmpty());
    }
    LiveTile t(0);
    EXPECT_FALSE(t.tile->titleBar()->isHidden());
    // Three streams and four proportions make 2 and 3 the last valid indexes, which the signal
    // test below selects.
    EXPECT_EQ(3, t.tile->streamSelector()->count());
    EXPECT_EQ(4, t.tile->proportionSelector()->count());
    EXPECT_TRUE(t.tile->recordButton()->isCheckable());
    EXPECT_TRUE(t.tile->audioButton()->isCheckable());
    EXPECT_FALSE(t.tile->recordButton()->icon().isNull());
}

// The title bar's lists in the program's style sheet: each item whole in
// the width its list takes ("CloseStream" the longest).
TEST(LiveTile, SelectorsShowEveryItemWholeInTheProgramsStyleSheet)
{
    QFile style(skinPath() + QStringLiteral("/style.ss"));
    // Stopping here leaves the application's style untouched, since it is set only once the file
    // is open.
    ASSERT_TRUE(style.open(QIODevice::ReadOnly)) << qPrintable(style.fileName());
    // The style sheet belongs to the whole application and would reach later tests. Nothing
    // between here and the reset can return early, so the reset is reached before the result is
    // judged.
    qApp->setStyleSheet(QString::fromUtf8(style.readAll()));
    QStringList cut;
    {
        // The inner scope destroys the tile while the style is still set; the list of cut texts
        // lives outside it for the check at the end.
        LiveTile t(0);
        // Lets pending style and layout work finish, so the widths measured are the final ones.
        QApplication::processEvents();
        cut = CutTexts(t.tile->titleBar());
    }
    qApp->setStyleSheet(QString());
    EXPECT_TRUE(cut.isEmpty()) << qPrintable(cut.join(QStringLiteral("\n")));
}

TEST(LiveTile, EachControlSendsItsSignalWithTheHandle)
{
    // Window 6 starts on index 1, so choosing index 2 further down is a real change; a combo box
    // reports no index change for the entry it already shows.
    LiveTile t(6);
    CMonitorWidget* tile = t.tile;
    // The handle is the tile's identity in every message checked here.
    void* handle = tile->wndHandle();
    QSignalSpy ptz(tile, &CMonitorWidget::sig_PtzSetting);
    QSignalSpy color(tile, &CMonitorWidget::sig_ColorSetting);
    QSignalSpy streamSetting(tile, &CMonitorWidget::sig_StreamSetting);
    QSignalSpy proportion(tile, &CVideoWidget::sig_ChangeProtortion);

    // PTZ, colour and stream setting do not activate the tile.
    tile->ptzButton()->click();
    tile->colorButton()->click();
    tile->streamSettingButton()->click();
    EXPECT_TRUE(t.grid.calls.isEmpty());
    ASSERT_EQ(1, ptz.count());
    EXPECT_EQ(handle, ptz.at(0).at(0).value<void*>());
    ASSERT_EQ(1, color.count());
    EXPECT_EQ(handle, color.at(0).at(0).value<void*>());
    ASSERT_EQ(1, streamSetting.count());
    EXPECT_EQ(handle, streamSetting.at(0).at(0).value<void*>());

    // Record and audio activate it first.
    tile->recordButton()->click();
    tile->audioButton()->click();
    // Two clicks give four entries: active, button (record), active, button (audio). Checking by
    // position proves that the activation comes before its button.
    ASSERT_EQ(4, t.grid.calls.size());
    EXPECT_EQ(QStringLiteral("active"), t.grid.calls[0].what);
    EXPECT_EQ(QStringLiteral("button"), t.grid.calls[1].what);
    EXPECT_EQ(BTN_RECORD, t.grid.calls[1].value);
    EXPECT_EQ(QStringLiteral("active"), t.grid.calls[2].what);
    EXPECT_EQ(BTN_AUDIO, t.grid.calls[3].value);
    for (const GridCall& c : t.grid.calls)
        EXPECT_EQ(handle, c.handle);
    // The tile leaves the buttons as the operator left them; the main window sets them.
    EXPECT_TRUE(tile->recordButton()->isChecked());

    t.grid.clear();
    tile->streamSelector()->setCurrentIndex(2);
    // Moving from index 1 to 2 gives one activation and then the stream with its new index, in
    // that order.
    ASSERT_EQ(2, t.grid.calls.size());
    EXPECT_EQ(QStringLiteral("active"), t.grid.calls[0].what);
    EXPECT_EQ(QStringLiteral("stream"), t.grid.calls[1].what);
    EXPECT_EQ(2, t.grid.calls[1].value);
    EXPECT_EQ(2, tile->getStreamType());

    t.grid.clear();
    tile->proportionSelector()->setCurrentIndex(3);
    // The proportion itself leaves through the tile's own signal, so the probe is asked only for
    // the activation.
    ASSERT_EQ(1, t.grid.of(QStringLiteral("active")).size());
    ASSERT_EQ(1, proportion.count());
    EXPECT_EQ(handle, proportion.at(0).at(0).value<void*>());
    EXPECT_EQ(3, proportion.at(0).at(1).toInt());

    // The slots no control reaches still say which button.
    t.grid.clear();
    tile->slot_onStopClick();
    tile->slot_onCaptureClick();
    // Filtering by name keeps activations out of the count, whether or not these slots send them.
    ASSERT_EQ(2, t.grid.of(QStringLiteral("button")).size());
    EXPECT_EQ(BTN_STOP, t.grid.of(QStringLiteral("button"))[0].value);
    EXPECT_EQ(BTN_CAPTURE, t.grid.of(QStringLiteral("button"))[1].value);
}

TEST(LiveTile, LockedStreamTypeDisablesTheControlsThatWouldChangeIt)
{
    // Window 36 is the lowest of the upper range that starts on the main stream.
    LiveTile t(36);
    CMonitorWidget* tile = t.tile;
    tile->setStreamType(1, false);  // off main, so the locked call below changes it
    // Drops what the step off main has sent, so the single "stream" entry counted below is the
    // locked call's own.
    t.grid.clear();

    tile->setStreamType(0, true);
    EXPECT_EQ(0, tile->getStreamType());
    EXPECT_EQ(QStringLiteral("MainStream"), tile->streamSelector()->currentText());
    // The casts give the braced list one element type; with different widget pointer types it
    // could not be deduced.
    for (QWidget* w : {static_cast<QWidget*>(tile->streamSelector()), static_cast<QWidget*>(tile->audioButton()),
                       static_cast<QWidget*>(tile->ptzButton()), static_cast<QWidget*>(tile->colorButton()),
                       static_cast<QWidget*>(tile->streamSettingButton())})
        EXPECT_FALSE(w->isEnabled());
    EXPECT_TRUE(tile->recordButton()->isEnabled());
    EXPECT_TRUE(tile->proportionSelector()->isEnabled());
    // A set type travels on like an operator's choice.
    ASSERT_EQ(1, t.grid.of(QStringLiteral("stream")).size());
    EXPECT_EQ(0, t.grid.of(QStringLiteral("stream"))[0].value);

    t.grid.clear();
    // One call does both jobs: the type goes from 0 to 1, which is sent, and false lifts the lock.
    tile->setStreamType(1, false);
    for (QWidget* w : {static_cast<QWidget*>(tile->streamSelector()), static_cast<QWidget*>(tile->audioButton()),
                       static_cast<QWidget*>(tile->ptzButton()), static_cast<QWidget*>(tile->colorButton()),
                       static_cast<QWidget*>(tile->streamSettingButton())})
        EXPECT_TRUE(w->isEnabled());
    ASSERT_EQ(1, t.grid.of(QStringLiteral("stream")).size());
    EXPECT_EQ(1, t.grid.of(QStringLiteral("stream"))[0].value);

    // Setting the type it already has sends nothing; a type that does not exist changes nothing.
    t.grid.clear();
    tile->setStreamType(1, false);
    // Valid types are 0 to 2, so 3 and -1 lie just outside. The lock flag of a rejected call is
    // ignored too: this one asks for a lock, yet the selector stays enabled.
    tile->setStreamType(3, true);
    tile->setStreamType(-1, false);
    EXPECT_TRUE(t.grid.calls.isEmpty());
    EXPECT_EQ(1, tile->getStreamType());
    EXPECT_TRUE(tile->streamSelector()->isEnabled());
}

TEST(LiveTile, GridChecksTheRecordAndAudioButtonsOnly)
{
    LiveTile t(2);
    CMonitorWidget* tile = t.tile;
    // The signal is emitted from outside, as a grid would do. Capture has no button to check here,
    // so neither of the two may move.
    emit tile->sig_setBtnCheck(BTN_CAPTURE, true);
    EXPECT_FALSE(tile->audioButton()->isChecked());
    EXPECT_FALSE(tile->recordButton()->isChecked());
    // Each step names one button and then reads both, which would expose a swapped mapping.
    emit tile->sig_setBtnCheck(BTN_AUDIO, true);
    EXPECT_TRUE(tile->audioButton()->isChecked());
    EXPECT_FALSE(tile->recordButton()->isChecked());
    emit tile->sig_setBtnCheck(BTN_RECORD, true);
    EXPECT_TRUE(tile->recordButton()->isChecked());
    emit tile->sig_setBtnCheck(BTN_AUDIO, false);
    EXPECT_FALSE(tile->audioButton()->isChecked());

    // Record is still checked from above, so with audio checked again and a text set, the reset
    // has three things to undo.
    emit tile->sig_setBtnCheck(BTN_AUDIO, true);
    tile->setInfoText(QStringLiteral("info"));
    emit tile->sig_resetWnd();
    EXPECT_FALSE(tile->audioButton()->isChecked());
    EXPECT_FALSE(tile->recordButton()->isChecked());
    EXPECT_TRUE(tile->infoLabel()->text().isEmpty());
}

TEST(LiveTile, ActivationShowsTheBorder)
{
    LiveTile t(1);
    t.tile->setActive(true, true);
    EXPECT_TRUE(t.tile->isActive());
    // The tile must pass its state on to the surface inside it, so both are asked.
    EXPECT_TRUE(t.tile->surface()->isActive());
}

TEST(ToolButtonPainter, PaintsTheButtonWithItsOwnStateRules)
{
    LiveTile t(0);
    QToolButton* ptz = t.tile->ptzButton();
    EXPECT_EQ(CToolButtonPainter::instance(), CToolButtonPainter::instance());

    QStyleOptionToolButton rest;
    // At rest the option carries Raised and Sunken together; a style that takes Sunken alone for
    // "pressed" would misread it.
    CToolButtonPainter::initButtonOption(ptz, &rest);
    EXPECT_TRUE(rest.state & QStyle::State_Raised);
    EXPECT_TRUE(rest.state & QStyle::State_Sunken);
    EXPECT_FALSE(rest.state & QStyle::State_On);
    EXPECT_EQ(QStyle::SC_ToolButton, rest.activeSubControls);
    EXPECT_EQ(QStyle::SC_ToolButton, rest.subControls);
    EXPECT_EQ(QStyleOptionToolButton::PopupDelay, rest.features);  // the default delayed popup
    EXPECT_FALSE(rest.icon.isNull());
    EXPECT_EQ(Qt::ToolButtonIconOnly, rest.toolButtonStyle);

    // setDown() gives the pressed look without a mouse event or a click. Compared with rest,
    // Raised goes, AutoRaise comes and no sub-control is active.
    ptz->setDown(true);
    QStyleOptionToolButton pressed;
    CToolButtonPainter::initButtonOption(ptz, &pressed);
    EXPECT_TRUE(pressed.state & QStyle::State_Sunken);
    EXPECT_TRUE(pressed.state & QStyle::State_AutoRaise);
    EXPECT_FALSE(pressed.state & QStyle::State_Raised);
    EXPECT_EQ(QStyle::SC_None, pressed.activeSubControls);
    // Released again so that the grab at the end paints the resting button.
    ptz->setDown(false);

    QToolButton text;
    text.setText(QStringLiteral("T"));
    // Must come before setChecked(), which a button that is not checkable ignores.
    text.setCheckable(true);
    text.setChecked(true);
    text.setPopupMode(QToolButton::MenuButtonPopup);
    QStyleOptionToolButton checked;
    CToolButtonPainter::initButtonOption(&text, &checked);
    EXPECT_TRUE(checked.state & QStyle::State_On);
    EXPECT_TRUE(checked.state & QStyle::State_Selected);
    EXPECT_FALSE(checked.state & QStyle::State_Raised);
    EXPECT_TRUE(checked.subControls & QStyle::SC_ToolButtonMenu);
    EXPECT_TRUE(checked.features & QStyleOptionToolButton::MenuButtonPopup);
    // This button has a text and no icon, hence text only; the PTZ button above has an icon and
    // gets icon only.
    EXPECT_EQ(Qt::ToolButtonTextOnly, checked.toolButtonStyle);

    // Paint events of tool buttons are taken over; anything else passes.
    QPaintEvent paint(ptz->rect());
    // True from an event filter ends the event's delivery, so the button's own painting does not
    // run after the painter's.
    EXPECT_TRUE(CToolButtonPainter::instance()->eventFilter(ptz, &paint));
    QEvent other(QEvent::Enter);
    EXPECT_FALSE(CToolButtonPainter::instance()->eventFilter(ptz, &other));
    QWidget plain;
    // The same paint event passes for a plain widget: both the event type and the widget's class
    // decide.
    EXPECT_FALSE(CToolButtonPainter::instance()->eventFilter(&plain, &paint));
    // The painted button is not blank.
    const QImage shot = ptz->grab().toImage();
    // One pixel that differs from the top-left corner is enough, and both loops stop at it.
    bool drawn = false;
    for (int y = 0; y < shot.height() && !drawn; ++y)
        for (int x = 1; x < shot.width() && !drawn; ++x)
            drawn = shot.pixel(x, y) != shot.pixel(0, 0);
    EXPECT_TRUE(drawn);
}

}  // namespace
