/*
 * Lays out tiles that its caller hands over, and decides which of them show. The caller changes
 * the tile list, sets the robin flag and the shown count, and calls updateLayout last, since the
 * layout is built from those three. Placing and showing are separate steps: place fills a new grid
 * from a fixed table or a general rule, then applyVisibility goes by list position. changeShowMode
 * touches visibility alone, so the cells survive a maximise and a restore needs no new layout.
 */
#include "CVideoWindow.h"

#include <QDebug>
#include <QGridLayout>

#include <cmath>

#include "CVideoWidget.h"

namespace {

constexpr int kGridWindows = 36;  // windows 0-35; 36-39 are the tour's

// One tile's cell: row, column and span.
struct Cell {
    int tile, row, column, rows = 1, columns = 1;
};

// The fixed arrangements; empty for counts laid out by the general rule.
QVector<Cell> FixedArrangement(int n)
{
    QVector<Cell> cells;
    // Puts a run of consecutive tiles side by side: row(1, 3, 0, 2) gives tiles 1, 2 and 3 the
    // columns 2, 3 and 4 of row 0.
    auto row = [&cells](int firstTile, int lastTile, int r, int firstColumn) {
        for (int t = firstTile; t <= lastTile; ++t)
            cells.append({t, r, firstColumn + t - firstTile});
    };
    switch (n) {
    case 5:
        row(1, 4, 0, 0);
        cells.append({0, 1, 0, 1, 4});
        break;
    case 6:
        cells.append({0, 0, 0, 2, 2});
        cells.append({1, 0, 2});
        cells.append({2, 1, 2});
        row(3, 5, 2, 0);
        break;
    case 8:
        cells.append({0, 0, 0, 3, 3});
        for (int t = 1; t <= 3; ++t)
            cells.append({t, t - 1, 3});
        row(4, 7, 3, 0);
        break;
    case 13:
        cells.append({0, 1, 1, 2, 2});
        row(1, 4, 0, 0);
        cells.append({5, 1, 0});
        cells.append({6, 1, 3});
        cells.append({7, 2, 0});
        cells.append({8, 2, 3});
        row(9, 12, 3, 0);
        break;
    case 20:
        cells.append({0, 0, 0, 3, 3});
        cells.append({1, 0, 3, 3, 3});
        row(2, 7, 3, 0);
        row(8, 13, 4, 0);
        row(14, 19, 5, 0);
        break;
    case 22:
        cells.append({0, 0, 0, 2, 2});
        row(1, 3, 0, 2);
        row(4, 6, 1, 2);
        row(7, 11, 2, 0);
        row(12, 16, 3, 0);
        row(17, 21, 4, 0);
        break;
    // The tour layouts give cells to tiles from 36 on only; the others keep no cell and are hidden
    // by applyVisibility when the robin flag is set.
    case 37:
        cells.append({36, 0, 0});
        break;
    case 40:
        cells.append({36, 0, 0});
        cells.append({37, 0, 1});
        cells.append({38, 1, 0});
        cells.append({39, 1, 1});
        break;
    default:
        break;
    }
    return cells;
}

}  // namespace

CVideoWindow::CVideoWindow(QWidget* parent) : QFrame(parent) {}

CVideoWidget* CVideoWindow::tileAt(int index) const
{
    if (index < 0)
        index += m_tiles.size();
    // On an empty list -1 stays -1 and gives null, by which CVideoWnd recognises a page without
    // tiles.
    return index >= 0 && index < m_tiles.size() ? m_tiles.at(index) : nullptr;
}

void CVideoWindow::addTile(CVideoWidget* tile)
{
    if (tile && !m_tiles.contains(tile))
        m_tiles.append(tile);
}

// Neither hides nor deletes the tile, and does not lower the shown count, so that must be set
// again before the next layout.
void CVideoWindow::removeTile(CVideoWidget* tile) { m_tiles.removeAll(tile); }

int CVideoWindow::takeFromBack(int count, CVideoWidget** last)
{
    int taken = 0;
    // Works backwards, so *last ends as the removed tile with the lowest position: taking 7 of 16
    // leaves the one from position 9. With nothing to take, *last is not written.
    while (taken < count && !m_tiles.isEmpty()) {
        CVideoWidget* tile = m_tiles.takeLast();
        tile->hide();
        if (last)
            *last = tile;
        ++taken;
    }
    return taken;
}

void CVideoWindow::resetTilesFullScreen(bool on)
{
    for (CVideoWidget* tile : m_tiles)
        emit tile->sig_setWidgetFullScreen(on);
}

void CVideoWindow::SetShowWndNum(int nNum)
{
    // Clamped to the tiles present, because place indexes the list directly. Setting the count
    // also ends a maximised state.
    m_shownCount = qBound(0, nNum, m_tiles.size());
    m_showState = m_shownCount == 1 ? kSingle : kArranged;
}

void CVideoWindow::setIsRobin(bool bRobin) { m_robin = bRobin; }
void CVideoWindow::setIsRobin() { setIsRobin(false); }

void CVideoWindow::updateLayout() { buildLayout(true); }

void CVideoWindow::buildLayout(bool owned)
{
    const bool wasVisible = isVisible();
    if (wasVisible)
        hide();
    // A widget takes a new layout only once the old one is gone; deleting a layout leaves its
    // widgets alive.
    delete m_grid;
    m_grid = new QGridLayout;
    if (owned)
        setLayout(m_grid);
    m_grid->setContentsMargins(1, 1, 1, 1);
    m_grid->setSpacing(0);
    place(m_shownCount);
    applyVisibility(m_shownCount);
    if (wasVisible)
        show();
}

void CVideoWindow::place(int n)
{
    const QVector<Cell> fixed = FixedArrangement(n);
    if (!fixed.isEmpty()) {
        for (const Cell& c : fixed)
            if (CVideoWidget* tile = tileAt(c.tile))
                m_grid->addWidget(tile, c.row, c.column, c.rows, c.columns);
        return;
    }
    if (n <= 0)
        return;
    // The whole part of the square root gives the columns, and rows grow as needed: 7 tiles take 2
    // columns and 4 rows, 36 take 6 by 6.
    const int columns = int(std::floor(std::sqrt(double(n))));
    for (int j = 0; j < n; ++j)
        m_grid->addWidget(m_tiles.at(j), j / columns, j % columns);
}

void CVideoWindow::applyVisibility(int n)
{
    if (m_robin) {
        // In the tour a count up to 36 leaves visibility as it was. Above that the normal windows
        // are hidden; 37 then shows just tile 36, while 40 shows all tiles from 36 on.
        if (n <= kGridWindows)
            return;
        for (int i = 0; i < kGridWindows && i < m_tiles.size(); ++i)
            m_tiles.at(i)->hide();
        for (int i = kGridWindows; i < m_tiles.size(); ++i) {
            m_tiles.at(i)->setVisible(n != kGridWindows + 1 || i == kGridWindows);
            qDebug("CVideoWidget::updatePages index:%d, HWND:%d ", i, 0);
        }
        return;
    }
    // Without the flag, a count above 36 places tiles but shows none, which lets
    // CVideoWnd::initWnds prepare 40 hidden tiles.
    if (n > kGridWindows)
        return;
    for (int i = 0; i < m_tiles.size(); ++i)
        m_tiles.at(i)->setVisible(i < n);
}

void CVideoWindow::changeShowMode(void* hWnd, int mode)
{
    // A toggle is resolved against the current state; in the single state it ends here without
    // effect.
    if (mode == kModeToggle) {
        if (m_showState == kArranged)
            mode = kModeMaximise;
        else if (m_showState == kMaximised)
            mode = kModeRestore;
        else
            return;
    }
    if (mode != kModeMaximise && mode != kModeRestore)
        return;
    hide();
    if (mode == kModeMaximise) {
        // A handle that matches no tile would hide them all, so the caller must pass one from this
        // page.
        for (CVideoWidget* tile : m_tiles)
            tile->setVisible(tile->wndHandle() == hWnd);
        m_showState = kMaximised;
    } else {
        const int shown = qMax(1, m_shownCount);
        for (int i = 0; i < shown && i < m_tiles.size(); ++i)
            m_tiles.at(i)->show();
        m_showState = kArranged;
    }
    show();
}

void CVideoWindow::changeShowMode(void* hWnd) { changeShowMode(hWnd, kModeToggle); }
