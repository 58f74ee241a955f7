#pragma once
// CPlaybackWidget: the tile of the playback grid. It shows one decoded
// recording in a passive surface (no drops, no drag preview, no wheel zoom)
// and has no title bar or controls of its own; the playback window starts,
// pauses, speeds up, slows down and stops it.

#include "CVideoWidget.h"

class CPlaybackWidget : public CVideoWidget {
    Q_OBJECT
public:
    CPlaybackWidget(QWidget* grid, int index);

    // The base's setActive without the show flag.
    virtual void setActiveQuiet(bool on);

public slots:
    // The tile has no buttons: nothing to check.
    void slot_setBtnCheck(Btn_Type_EX button, bool on) override;
    void slot_resetWnd() override;
    // Position and speed messages have no control to show them and stop
    // here; every other kind is the base tile's.
    void slot_wndMesInfo(WndMessage_type kind, int value, QString text) override;

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
};
