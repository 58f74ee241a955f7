#pragma once
// CVideoWidget: the base of every tile of a video grid. A frame with a title
// bar (alarm animation, channel title, an info label and whatever buttons a
// subclass adds) above a video surface. The native window of the surface's
// video frame is the tile's handle key: the grid files the tile under it and
// the windows register it with the library as a play window. The tile draws
// only its active border; it turns grid messages into status text and the
// alarm animation, and relays what happens on its surface to the grid as
// signals carrying its handle.

#include <QFrame>
#include <QPoint>
#include <QString>

#include "VideoTypes.h"

class QHBoxLayout;
class QLabel;
class QMovie;
class QSubWidget;
class QVBoxLayout;

class CVideoWidget : public QFrame {
    Q_OBJECT
public:
    // `grid` is the parent and the receiver of the grid connections; `spare`
    // is not used here; surfaceFlags 0 gives an interactive surface, any other
    // value a passive one.
    CVideoWidget(QWidget* grid, int index, int spare, int surfaceFlags);

    virtual void setActive(bool active, bool show);
    virtual void setVideoAcceptDrops(bool accept);
    virtual void installVideoEventFilter(QObject* filter);
    virtual int getStreamType();
    virtual void setStreamType(int type, bool lock);
    virtual void setInfoText(const QString& text);

    // The handle key: the native window of the surface's video frame.
    void* wndHandle() const { return m_handle; }
    int index() const { return m_index; }
    bool isActive() const { return m_active; }
    QSubWidget* surface() const { return m_surface; }
    QWidget* titleBar() const { return m_titleBar; }
    QLabel* titleLabel() const { return m_titleLabel; }
    QLabel* infoLabel() const { return m_infoLabel; }
    QLabel* alarmLabel() const { return m_alarmLabel; }
    QMovie* alarmMovie() const { return m_alarmMovie; }

    void setTitleBarVisible(bool visible);
    void repaintVideo();
    void setKeepProportion(bool keep);
    void setAspectRatio(double ratio);
    void setSourceAspectRatio(double ratio);
    void setAutoAspect(bool on);

signals:
    void sig_activWnd(void* handle);
    void sig_OnMouseRightBtnClick(void* handle);
    void sig_OnRightMouseBtnMenuSelect(void* handle);
    void sig_OnBtnClick(void* handle, Btn_Type_EX button);
    void sig_dbWndclick(void* handle);
    void sig_setBtnCheck(Btn_Type_EX button, bool on);
    void sig_resetWnd();
    void sig_wndMesInfo(WndMessage_type kind, int value, QString text);
    void sig_ChangeProtortion(void* handle, int choice);
    void sig_switchWindow(int sourceIndex, int targetIndex);
    void sig_setDisplayRegion(int index, QPoint start, QPoint end, bool enable);
    void emitSetDisplayLevel(int wnd);
    void sig_updateDbkClickedResult(bool roundRobin, int state);
    void sig_setWidgetFullScreen(bool on);

public slots:
    virtual void slot_setBtnCheck(Btn_Type_EX button, bool on);
    virtual void slot_resetWnd();
    virtual void slot_wndMesInfo(WndMessage_type kind, int value, QString text);

    void slot_onMousePress(QSubWidget* surface);
    void slot_OnMouseRightClick();
    void slot_RightMouseBtnMenuSelect();
    void slot_dbVideoWidget();
    void slot_OnChangeProtortion(int choice);

protected:
    void paintEvent(QPaintEvent* event) override;
    QHBoxLayout* titleBarLayout() const { return m_titleBarLayout; }

private:
    QVBoxLayout* m_outerLayout = nullptr;
    QHBoxLayout* m_titleBarLayout = nullptr;
    QVBoxLayout* m_innerLayout = nullptr;
    QWidget* m_titleBar = nullptr;
    QLabel* m_infoLabel = nullptr;
    QSubWidget* m_surface = nullptr;
    QLabel* m_alarmLabel = nullptr;
    QMovie* m_alarmMovie = nullptr;
    QLabel* m_titleLabel = nullptr;
    int m_index = 0;
    bool m_active = false;
    void* m_handle = nullptr;
};
