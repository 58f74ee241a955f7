#pragma once
// CVideoWnd: a video grid. It owns its tiles, arranges them on a page shown
// in a stacked widget, keeps the active tile, and is the one way the windows
// reach a tile: by its handle key (the native window of its video frame) or
// by its window number (its position in the assigned list). Mode 0 makes
// live tiles (the main window's grid: windows 0-35 and the tour's 36-39),
// mode 2 playback tiles. The tiles' actions leave as the grid's signals with
// the tile's handle.

#include <QFrame>
#include <QList>
#include <QMap>
#include <QPoint>
#include <QString>

#include "VideoTypes.h"

class CVideoWidget;
class CVideoWindow;
class QStackedWidget;
class QVBoxLayout;

class CVideoWnd : public QFrame {
    Q_OBJECT
public:
    static constexpr int kLiveMode = 0;
    static constexpr int kPlaybackMode = 2;
    static constexpr int kMostWindows = 64;

    explicit CVideoWnd(QWidget* parent = nullptr);

    void initWnds(int mode, int maximum, int tileArgument, bool paging);
    // The handle of a window number, making the next tile when the number is
    // the next to make; null outside 0..maximum-1 or for a later number.
    void* getWndHandleAt(int index);
    void* getWndHandle(int index) const;
    int getWndIndex(void* handle) const;
    int getActiveWndIndex() const;
    void setWndBtnState(void* handle, Btn_Type_EX type, int state);
    void setWndStatusText(int index, const QString& text);
    void setWndAlarm(int index, bool on);
    void repaintWnd(void* handle);
    void maximizeWnd(void* handle);
    void setKeepProportion(bool on);
    // The grid has no tool bar; the flag is kept for the main window's call.
    void setToolBarEnabled(bool on) { m_toolBarEnabled = on; }

    void* activeHandle() const { return m_active; }
    int createdCount() const { return m_created; }
    int assignedCount() const { return m_assigned.size(); }
    int shownNumber() const { return m_shownNumber; }
    CVideoWindow* currentPage() const;
    // The tile of a handle or a window number; null when none.
    CVideoWidget* tileOf(void* handle) const { return m_tiles.value(handle, nullptr); }
    CVideoWidget* tileAt(int index) const;

signals:
    void sig_activeWnd(void* handle);
    void wndBtnClicked(void* handle, Btn_Type_EX button);
    void sig_changeShowMode(void* handle, int wndCount, int oneWnd);
    void sig_ChangeStream(void* handle, int streamType);
    void sig_ClickedStreamSettings(void* handle);
    void sig_ClickedAlarmSettings(void* handle);
    void sig_ClickedPtzSetting(void* handle);
    void sig_ClickedColorStting(void* handle);
    void sig_OnRightMouseBtnMenuSelect(void* handle);
    void sig_OnRightMouseClick(void* handle);
    void sig_switchWindow(int sourceWnd, int targetWnd);
    void sig_setDisplayRegion(int wnd, QPoint start, QPoint end, bool enable);
    void emitSetDisplayLevel(int wnd);
    void sig_updateDbkClickedResult(bool roundRobin, int state);
    void sig_OnDbWndClick(void* handle);
    void sig_SliderMoved(void* handle, int value);
    void wndClosed(void* handle);

public slots:
    void SetShowWndNum(int nNum, bool bRobin = false, int nPageIndex = -1, bool bManual = false);
    void SetActiveWnd(void* hWnd, bool bSend = false);
    void SetActiveWnd(int index);
    int getStreamType(void* hWnd) const;
    int setStreamType(void* hWnd, int strean, bool isRoundRobin);
    void onRealResolutionChanged(int wnd, int width, int height);
    void onCloseVideo(int wnd);

    void slot_setActiveWnd(void* hWnd);
    void slot_dbWndClick(void* hWnd);
    void slot_OnWndBtnClicked(void* hWnd, Btn_Type_EX btnType);
    void slot_OnRightMouseClick(void* hWnd);
    void slot_OnChangeStream(void* hWnd, int type);
    void slot_OnChangeProtortion(void* hWnd, int choice);
    void slot_OnClicedStreamSettings(void* hWnd);
    void slot_OnClicedAlarmSettings(void* hWnd);
    void slot_OnClickedPtzSetting(void* hWnd);
    void slot_OnClickedColorSetting(void* hWnd);
    void slot_SliderMoved(int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    CVideoWindow* createPage();
    CVideoWidget* createTile();
    bool placedIndex(int index) const;

    int m_created = 0;
    void* m_active = nullptr;
    int m_shownNumber = 0;
    int m_mode = kLiveMode;
    int m_pagesInStack = 0;
    int m_currentPage = -1;
    int m_maximum = 0;
    int m_tileArgument = 5;
    bool m_paging = false;
    bool m_keepProportion = false;
    bool m_toolBarEnabled = false;
    QList<CVideoWindow*> m_pages;
    QMap<void*, CVideoWidget*> m_tiles;
    QList<CVideoWidget*> m_assigned;
    QList<CVideoWidget*> m_pool;
    QVBoxLayout* m_layout = nullptr;
    QStackedWidget* m_stack = nullptr;
};
