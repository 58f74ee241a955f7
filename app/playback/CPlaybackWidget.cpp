/*
 * Narrows the base video tile for playback: the title bar is hidden, button checks and hover
 * events end here, and only messages other than position and speed are passed on to the base.
 */
#include "CPlaybackWidget.h"

namespace {
constexpr int kPassiveSurface = 2;
}

CPlaybackWidget::CPlaybackWidget(QWidget* grid, int index) : CVideoWidget(grid, index, 0, kPassiveSurface)
{
    setTitleBarVisible(false);
}

void CPlaybackWidget::setActiveQuiet(bool on) { CVideoWidget::setActive(on, false); }

void CPlaybackWidget::slot_setBtnCheck(Btn_Type_EX, bool) {}

void CPlaybackWidget::slot_resetWnd() { CVideoWidget::slot_resetWnd(); }

void CPlaybackWidget::slot_wndMesInfo(WndMessage_type kind, int value, QString text)
{
    if (kind == WND_MSG_PLAY_POSITION || kind == WND_MSG_PLAY_SPEED)
        return;
    CVideoWidget::slot_wndMesInfo(kind, value, text);
}

void CPlaybackWidget::enterEvent(QEvent*) {}
void CPlaybackWidget::leaveEvent(QEvent*) {}
