/*
 * Makes tiles on demand and hands them out under window numbers. A tile starts in the pool and
 * moves to the assigned list when a page needs it; its position there is its window number, so
 * numbers can shift while the handle remains the lookup key. The created count equals assigned
 * plus pooled tiles, and getWndHandleAt and SetShowWndNum depend on that sum. initWnds must run
 * first, because the maximum starts at 0 and no tile can be assigned until it is raised. Commands
 * go down to pages and tiles, and the relay slots send tile events out as the grid's signals.
 */
#include "CVideoWnd.h"

#include <QContextMenuEvent>
#include <QDebug>
#include <QKeyEvent>
#include <QStackedWidget>
#include <QVBoxLayout>

#include "CMonitorWidget.h"
#include "CPlaybackWidget.h"
#include "CVideoWindow.h"

CVideoWnd::CVideoWnd(QWidget* parent) : QFrame(parent)
{
    RegisterVideoTypes();
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->setAlignment(Qt::AlignTop);
    m_stack = new QStackedWidget(this);
    m_layout->addWidget(m_stack);
    setObjectName(QStringLiteral("CVideoWnd"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    connect(this, &CVideoWnd::sig_OnDbWndClick, this, &CVideoWnd::slot_dbWndClick);
}

// ---- Pages and tiles ---------------------------------------------------------------

CVideoWindow* CVideoWnd::createPage()
{
    // A new page is not yet in the stack; the first m_pagesInStack entries of m_pages are the ones
    // the stack holds.
    auto* page = new CVideoWindow(this);
    page->hide();
    m_pages.append(page);
    return page;
}

CVideoWindow* CVideoWnd::currentPage() const
{
    return m_currentPage >= 0 && m_currentPage < m_pagesInStack ? m_pages.value(m_currentPage, nullptr) : nullptr;
}

CVideoWidget* CVideoWnd::createTile()
{
    CVideoWidget* tile = nullptr;
    if (m_mode == kPlaybackMode) {
        tile = new CPlaybackWidget(this, m_created);
    } else {
        auto* live = new CMonitorWidget(this, m_created, m_tileArgument, 0);
        connect(live, &CMonitorWidget::sig_StreamSetting, this, &CVideoWnd::slot_OnClicedStreamSettings);
        connect(live, &CMonitorWidget::sig_AlarmSetting, this, &CVideoWnd::slot_OnClicedAlarmSettings);
        connect(live, &CMonitorWidget::sig_PtzSetting, this, &CVideoWnd::slot_OnClickedPtzSetting);
        connect(live, &CMonitorWidget::sig_ColorSetting, this, &CVideoWnd::slot_OnClickedColorSetting);
        tile = live;
    }
    connect(tile, &CVideoWidget::sig_ChangeProtortion, this, &CVideoWnd::slot_OnChangeProtortion);
    tile->hide();
    // The grid's setKeepProportion reaches only existing tiles, so a new one takes over the
    // current setting here.
    tile->setKeepProportion(m_keepProportion);
    // The handle is read once as the key; a tile whose native window changed later could no longer
    // be found by it.
    m_tiles.insert(tile->wndHandle(), tile);
    m_pool.append(tile);
    // Raised last, because the constructors above take the old value as the tile's creation
    // number, starting at 0.
    ++m_created;
    return tile;
}

void CVideoWnd::initWnds(int mode, int maximum, int tileArgument, bool paging)
{
    m_mode = mode;
    m_maximum = maximum;
    m_tileArgument = tileArgument;
    // Playback mode ignores the argument and keeps the flag's earlier value, which is false at
    // first.
    if (mode == kLiveMode)
        m_paging = paging;
    if (m_pagesInStack == 0) {
        CVideoWindow* page = m_pages.isEmpty() ? createPage() : m_pages.first();
        m_stack->addWidget(page);
        m_pagesInStack = 1;
    }
    if (m_currentPage != 0) {
        m_stack->setCurrentWidget(m_pages.first());
        m_pages.first()->show();
        m_currentPage = 0;
    }
    // On a new grid with a maximum of 40 or more, this makes and assigns 40 tiles that stay
    // hidden. With a lower maximum the call returns before making any, and tiles come later
    // through getWndHandleAt or another SetShowWndNum.
    SetShowWndNum(40, false, -1, false);
    if (!m_tiles.isEmpty())
        SetActiveWnd(m_tiles.firstKey(), true);
}

void* CVideoWnd::getWndHandleAt(int index)
{
    if (index < 0 || index >= m_maximum)
        return nullptr;
    if (index < m_assigned.size())
        return m_assigned.at(index)->wndHandle();
    // Numbers run on from the assigned tiles into the pool. With 4 assigned and 2 pooled, index 5
    // is the second pooled tile, index 6 equals m_created and makes a new one, and index 7 gives
    // null.
    if (index != m_created && index - m_assigned.size() >= m_pool.size())
        return nullptr;
    const int poolIndex = index - m_assigned.size();
    if (poolIndex >= m_pool.size())
        createTile();
    return m_pool.at(poolIndex)->wndHandle();
}

bool CVideoWnd::placedIndex(int index) const { return index >= 0 && index < m_created && index < m_assigned.size(); }

CVideoWidget* CVideoWnd::tileAt(int index) const { return placedIndex(index) ? m_assigned.at(index) : nullptr; }

void* CVideoWnd::getWndHandle(int index) const
{
    // Makes nothing, unlike getWndHandleAt: a pooled tile has no window number yet, so its index
    // gives null.
    CVideoWidget* tile = tileAt(index);
    return tile ? tile->wndHandle() : nullptr;
}

int CVideoWnd::getWndIndex(void* handle) const
{
    CVideoWidget* tile = tileOf(handle);
    // A known tile that waits in the pool also gives -1.
    return tile ? m_assigned.indexOf(tile) : -1;
}

int CVideoWnd::getActiveWndIndex() const { return m_active ? getWndIndex(m_active) : -1; }

// ---- Layout ----------------------------------------------------------------------------

void CVideoWnd::SetShowWndNum(int nNum, bool bRobin, int nPageIndex, bool bManual)
{
    const int p = nPageIndex < 0 ? 0 : nPageIndex;
    if (nNum > kMostWindows || nNum < 0)
        return;
    CVideoWindow* page = nullptr;
    if (p < m_pagesInStack) {
        page = m_pages.at(p);
    } else {
        // With paging, a page index past the stack adds a page only on a manual call. One page is
        // added whatever the index: with one page in the stack, index 5 yields the second page.
        if (m_paging && !bManual)
            return;
        page = m_pagesInStack < m_pages.size() ? m_pages.at(m_pagesInStack) : createPage();
        m_stack->addWidget(page);
        ++m_pagesInStack;
        if (m_currentPage < 0) {
            m_currentPage = 0;
            m_stack->setCurrentWidget(page);
            page->show();
        }
        if (m_pagesInStack > 1) {
            hide();
            show();
        }
    }

    const int d = nNum - page->tileCount();
    if (d > 0) {
        // The maximum counts the tiles of all pages together. A request that would pass it adds no
        // tile and leaves the page's count and layout alone.
        if (m_assigned.size() + d > m_maximum)
            return;
        // New tiles go right behind the page's last one, so that each page's tiles stay together
        // in m_assigned. If page 0 grows from 4 to 6, the windows of page 1 that began at 4 begin
        // at 6 afterwards.
        int at = m_assigned.size();
        if (CVideoWidget* last = page->tileAt(-1)) {
            const int position = m_assigned.indexOf(last);
            if (position < 0)
                return;
            at = position + 1;
        }
        // The pool holds created minus assigned tiles, so this loop leaves at least d in it. With
        // 4 assigned, 1 pooled and d = 5 it makes 4 more.
        while (m_created < m_assigned.size() + d)
            createTile();
        for (int i = 0; i < d && !m_pool.isEmpty(); ++i) {
            CVideoWidget* tile = m_pool.takeFirst();
            m_assigned.insert(at++, tile);
            page->addTile(tile);
        }
    } else if (d < 0 && m_paging) {
        // Shrinking gives tiles back only with paging; without it the surplus tiles stay assigned
        // and keep their window numbers.
        CVideoWidget* last = nullptr;
        if (page->takeFromBack(-d, &last) != -d)
            return;
        // The last tile taken is the lowest of the run, and each takeAt moves the next one into
        // its place. Going from 16 to 9 on the first page takes position 9 seven times.
        const int from = m_assigned.indexOf(last);
        for (int i = 0; i < -d && from >= 0 && from < m_assigned.size(); ++i) {
            CVideoWidget* tile = m_assigned.takeAt(from);
            m_pool.append(tile);
            // The tile has already left m_assigned, so getWndIndex gives -1 for it by now; a
            // receiver must go by the handle.
            emit wndClosed(tile->wndHandle());
        }
    }

    m_shownNumber = nNum;
    // The flag and the count must be set before updateLayout, which reads both.
    page->setIsRobin(bRobin);
    page->SetShowWndNum(nNum);
    page->updateLayout();
    page->resetTilesFullScreen(false);
}

// ---- Activation, maximising ------------------------------------------------------------

void CVideoWnd::slot_setActiveWnd(void* hWnd)
{
    if (hWnd == m_active)
        return;
    CVideoWidget* tile = tileOf(hWnd);
    CVideoWidget* previous = tileOf(m_active);
    if (!tile)
        return;
    // Stored before the signal, so a receiver that asks for the active handle gets the new one.
    // The same holds in SetActiveWnd.
    m_active = hWnd;
    tile->setActive(true, true);
    if (previous)
        previous->setActive(false, false);
    emit sig_activeWnd(hWnd);
}

void CVideoWnd::SetActiveWnd(void* hWnd, bool bSend)
{
    // Differs from slot_setActiveWnd in passing false as the tile's second argument and in staying
    // silent unless bSend is set. A repeated or unknown handle changes nothing in either.
    CVideoWidget* tile = tileOf(hWnd);
    if (hWnd == m_active || !tile)
        return;
    CVideoWidget* previous = tileOf(m_active);
    tile->setActive(true, false);
    m_active = hWnd;
    if (bSend)
        emit sig_activeWnd(hWnd);
    if (previous)
        previous->setActive(false, false);
}

void CVideoWnd::SetActiveWnd(int index)
{
    if (index >= 0 && index < m_assigned.size())
        SetActiveWnd(m_assigned.at(index)->wndHandle(), false);
}

void CVideoWnd::slot_dbWndClick(void* hWnd)
{
    CVideoWindow* page = currentPage();
    if (!page)
        return;
    // During the tour a double click changes no tile; the true flag tells receivers so.
    if (page->isRobin()) {
        emit sig_updateDbkClickedResult(true, -1);
        return;
    }
    // The page resolves the toggle first, so showState below is already the new state. With a
    // single tile nothing changes and the last argument goes out as 0.
    page->changeShowMode(hWnd, CVideoWindow::kModeToggle);
    emit sig_changeShowMode(hWnd, m_shownNumber, page->showState() == CVideoWindow::kMaximised ? 1 : 0);
    emit sig_updateDbkClickedResult(false, -1);
}

void CVideoWnd::maximizeWnd(void* handle)
{
    CVideoWindow* page = currentPage();
    CVideoWidget* tile = tileOf(handle);
    if (!page || page->isRobin() || !tile || !m_assigned.contains(tile))
        return;
    // A hidden tile is left alone, so while one tile is maximised a request for another has no
    // effect.
    if (tile->isVisible()) {
        page->changeShowMode(handle, CVideoWindow::kModeMaximise);
        // Maximised like a double click: the main window gives it the main stream.
        emit sig_changeShowMode(handle, m_shownNumber, 1);
        // QSubWidget::slot_updateDbkClickedResult takes state 2 as "set", where the -1 of a double
        // click flips its flag.
        emit sig_updateDbkClickedResult(false, CVideoWindow::kMaximised);
    }
}

// ---- Per-tile operations ---------------------------------------------------------------

void CVideoWnd::setWndBtnState(void* handle, Btn_Type_EX type, int state)
{
    CVideoWidget* tile = tileOf(handle);
    if (tile && (type == BTN_RECORD || type == BTN_AUDIO))
        emit tile->sig_setBtnCheck(type, state != 0);
}

void CVideoWnd::setWndStatusText(int index, const QString& text)
{
    if (CVideoWidget* tile = tileAt(index))
        emit tile->sig_wndMesInfo(WND_MSG_STATUS_TEXT, 0, text);
}

void CVideoWnd::setWndAlarm(int index, bool on)
{
    if (CVideoWidget* tile = tileAt(index))
        emit tile->sig_wndMesInfo(WND_MSG_ALARM, on ? 1 : 0, QString());
}

void CVideoWnd::repaintWnd(void* handle)
{
    if (CVideoWidget* tile = tileOf(handle))
        tile->repaintVideo();
}

void CVideoWnd::setKeepProportion(bool on)
{
    if (on == m_keepProportion)
        return;
    for (CVideoWidget* tile : m_tiles)
        tile->setKeepProportion(on);
    m_keepProportion = on;
}

int CVideoWnd::getStreamType(void* hWnd) const
{
    CVideoWidget* tile = tileOf(hWnd);
    return tile ? tile->getStreamType() : -1;
}

int CVideoWnd::setStreamType(void* hWnd, int strean, bool isRoundRobin)
{
    if (CVideoWidget* tile = tileOf(hWnd))
        tile->setStreamType(strean, isRoundRobin);
    // The result is 0 for an unknown handle too.
    return 0;
}

void CVideoWnd::onRealResolutionChanged(int wnd, int width, int height)
{
    CVideoWidget* tile = tileAt(wnd);
    // A height of 0 would divide by zero. The casts keep the fraction: 1920 by 1080 gives about
    // 1.78, not 1.
    if (tile && height != 0)
        tile->setSourceAspectRatio(double(width) / double(height));
}

void CVideoWnd::onCloseVideo(int wnd)
{
    if (CVideoWidget* tile = tileAt(wnd))
        tile->repaintVideo();
}

// ---- Relays --------------------------------------------------------------------------------

void CVideoWnd::slot_OnWndBtnClicked(void* hWnd, Btn_Type_EX btnType) { emit wndBtnClicked(hWnd, btnType); }
void CVideoWnd::slot_OnRightMouseClick(void* hWnd) { emit sig_OnRightMouseClick(hWnd); }
void CVideoWnd::slot_OnChangeStream(void* hWnd, int type) { emit sig_ChangeStream(hWnd, type); }
void CVideoWnd::slot_OnClicedStreamSettings(void* hWnd) { emit sig_ClickedStreamSettings(hWnd); }
void CVideoWnd::slot_OnClicedAlarmSettings(void* hWnd) { emit sig_ClickedAlarmSettings(hWnd); }
void CVideoWnd::slot_OnClickedPtzSetting(void* hWnd) { emit sig_ClickedPtzSetting(hWnd); }
void CVideoWnd::slot_OnClickedColorSetting(void* hWnd) { emit sig_ClickedColorStting(hWnd); }
// The slider value comes without a handle, so it is sent for the active tile; the handle is null
// while none is active.
void CVideoWnd::slot_SliderMoved(int value) { emit sig_SliderMoved(m_active, value); }

void CVideoWnd::slot_OnChangeProtortion(void* hWnd, int choice)
{
    CVideoWidget* tile = tileOf(hWnd);
    if (!tile)
        return;
    // Auto is switched off before a fixed ratio is set, since with auto on the next source ratio
    // would overwrite it. In QSubWidget a ratio of 0 makes the frame fill the tile, and ratios act
    // only while proportions are kept.
    switch (choice) {
    case 0:
        tile->setAutoAspect(false);
        tile->setAspectRatio(0.0);
        break;
    case 1:
        tile->setAutoAspect(true);
        break;
    case 2:
        tile->setAutoAspect(false);
        tile->setAspectRatio(4.0 / 3.0);
        break;
    case 3:
        tile->setAutoAspect(false);
        tile->setAspectRatio(16.0 / 9.0);
        break;
    default:
        break;
    }
}

void CVideoWnd::keyPressEvent(QKeyEvent* event)
{
    qDebug() << "key press";
    // Accepting stops the event from going on to the parent widget; the release and context menu
    // handlers do the same.
    event->accept();
}

void CVideoWnd::keyReleaseEvent(QKeyEvent* event)
{
    qDebug() << "key release";
    event->accept();
}

void CVideoWnd::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }
