/*
 * Lets the user mark cells of a grid drawn over a picture and packs the result into one 32-bit
 * mask per row. Two states are kept apart: m_region, the dialog's copy of the masks, and the
 * grid's m_cells, which the mouse handlers and "Select All" edit. setRegion fills only m_region,
 * and showEvent unpacks it into the grid, so the region has to be set before the dialog is shown.
 * OK packs the cells back into m_region, from where copyRegion hands them out; Cancel leaves
 * m_region alone.
 */
#include "CAreaSelect.h"

#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QToolButton>

#include <algorithm>
#include <cstring>

#include "FormFit.h"

namespace {
// The same colour is written out again in the style sheet of labelSelectColor, the legend beside
// "Select"; change both together.
const QColor kSelected(143, 197, 254);
} // namespace

// ---- CMotionDetectArea ----------------------------------------------------------------

CMotionDetectArea::CMotionDetectArea(QWidget* parent, int width, int height) : QWidget(parent)
{
    // The size has to be set before setGridSize runs, because that divides the current height()
    // and width() into cells.
    resize(width, height);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // A bare QWidget ignores mouse events, so presses on this child travel on to the area's own
    // handlers with the position mapped to the area.
    auto* plain = new QWidget(this);
    plain->setFixedSize(width, height);
    layout->addWidget(plain);
    setGridSize(12, 16);
    m_rect = QRect(0, 0, width, height);
}

bool CMotionDetectArea::setGridSize(int rows, int columns)
{
    if (rows < 1 || rows > kMaxCells || columns < 1 || columns > kMaxCells)
        return false;
    m_rows = rows;
    m_columns = columns;
    m_gridHeight = height();
    m_gridWidth = width();
    // Integer division drops the remainder: a 470 x 270 area with 12 rows and 16 columns gets
    // cells 29 wide and 22 high. cellRect gives the leftover to the last row and column.
    m_cellHeight = m_gridHeight / rows;
    m_cellWidth = m_gridWidth / columns;
    return true;
}

void CMotionDetectArea::setCell(int row, int column, int value)
{
    // The limit is the array's size, not the current grid: a cell past m_rows or m_columns is
    // stored but not drawn.
    if (row >= 0 && row < kMaxCells && column >= 0 && column < kMaxCells)
        m_cells[row][column] = value;
}

int CMotionDetectArea::cell(int row, int column) const
{
    return row >= 0 && row < kMaxCells && column >= 0 && column < kMaxCells ? m_cells[row][column] : 0;
}

void CMotionDetectArea::setPicture(const QString& path)
{
    m_path = path;
    // A failed load leaves a null pixmap, and paintEvent then draws the cells without a picture.
    m_picture.load(path);
    update();
}

QRect CMotionDetectArea::cellRect(int row, int column) const
{
    const int x = column * m_cellWidth, y = row * m_cellHeight;
    // The last column takes what is left of the width. With 16 columns on 470 pixels it starts at
    // 15 * 29 = 435 and is 35 wide, the others 29, so the grid reaches the edge.
    const int w = column == m_columns - 1 ? m_gridWidth - x : m_cellWidth;
    const int h = row == m_rows - 1 ? m_gridHeight - y : m_cellHeight;
    return QRect(x, y, w, h);
}

bool CMotionDetectArea::cellAt(const QPoint& point, int* row, int* column) const
{
    // A point on the line between two cells belongs to the upper or left one.
    auto find = [](int v, int extent, int count, int* out) {
        const int step = extent / count;
        for (int i = 0; i < count; ++i) {
            // Both bounds are inclusive and the first match wins. With a step of 29, x = 29 gives
            // column 0 and x = 30 column 1; the last cell reaches to the full extent, as it does
            // in cellRect.
            const int upper = i == count - 1 ? extent : step * (i + 1);
            if (step * i <= v && v <= upper) {
                *out = i;
                return true;
            }
        }
        return false;
    };
    return find(point.y(), m_rect.height(), m_rows, row) && find(point.x(), m_rect.width(), m_columns, column);
}

void CMotionDetectArea::mousePressEvent(QMouseEvent* event)
{
    m_last = event->pos();
    m_pressRow = m_pressColumn = -1;
    // The toggled cell becomes the anchor of a possible drag. Nothing is repainted here; the
    // change shows when the drag or the release repaints. Since cellAt may set the row before it
    // fails on the column, a miss resets both.
    if (cellAt(event->pos(), &m_pressRow, &m_pressColumn))
        setCell(m_pressRow, m_pressColumn, cell(m_pressRow, m_pressColumn) ? 0 : 1);
    else
        m_pressRow = m_pressColumn = -1;
}

void CMotionDetectArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint at = event->pos();
    // Moves are skipped until the pointer is more than one cell away from the last handled point,
    // horizontally or vertically, which limits how often the rectangle is rewritten and repainted.
    if (std::abs(at.x() - m_last.x()) <= m_cellWidth && std::abs(at.y() - m_last.y()) <= m_cellHeight)
        return;
    m_last = at;
    // A press outside the grid left m_pressRow at -1, so such a drag has no anchor and changes
    // nothing.
    if (!cellAt(at, &m_dragRow, &m_dragColumn) || m_pressRow < 0)
        return;
    // Both indexes must grow. From (2, 3) to (4, 5) marks nine cells; from (2, 3) to (2, 6) stays
    // in one row and therefore clears four, the pressed one included.
    const bool mark = m_dragRow > m_pressRow && m_dragColumn > m_pressColumn;
    for (int i = std::min(m_pressRow, m_dragRow); i <= std::max(m_pressRow, m_dragRow); ++i)
        for (int j = std::min(m_pressColumn, m_dragColumn); j <= std::max(m_pressColumn, m_dragColumn); ++j)
            setCell(i, j, mark ? 1 : 0);
    repaint();
}

void CMotionDetectArea::mouseReleaseEvent(QMouseEvent*)
{
    repaint();
}

void CMotionDetectArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_picture.isNull())
        painter.drawPixmap(m_rect, m_picture);
    drawCells(painter);
}

void CMotionDetectArea::drawCells(QPainter& painter) const
{
    painter.setPen(QPen(Qt::white, 3));
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_columns; ++j) {
            const QRect r = cellRect(i, j);
            if (cell(i, j))
                painter.fillRect(r, kSelected);
            // The outline comes after the fill, which would otherwise cover it.
            painter.drawRect(r);
        }
}

// ---- CAreaSelect ----------------------------------------------------------------------

CAreaSelect::CAreaSelect(QWidget* parent) : CTitledDialog(parent, MaskedCorners)
{
    setObjectName(QStringLiteral("CAreaSelect"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("Area Selection Setting"));
    resize(472, 382);

    auto* picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("labelSelectArea"));
    picture->setGeometry(0, 50, 470, 270);
    picture->setMinimumSize(470, 270);
    auto* buttons = new QWidget(this);
    buttons->setObjectName(QStringLiteral("widget"));
    buttons->setGeometry(0, 330, 471, 33);
    auto* grid = new QGridLayout(buttons);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 0);
    QToolButton* selectAll = formToolButton(buttons, "toolButtonSelectAll", tr("Select All"));
    selectAll->setMinimumSize(70, 25);
    selectAll->setMaximumWidth(70);
    QToolButton* ok = formToolButton(buttons, "toolButtonOK", tr("OK"));
    ok->setMinimumSize(91, 31);
    QToolButton* cancel = formToolButton(buttons, "toolButtonCancel", tr("Cancel"));
    cancel->setMinimumSize(91, 31);
    auto* select = new QLabel(tr("Select"), buttons);
    select->setObjectName(QStringLiteral("labelSelect"));
    select->setMinimumSize(50, 20);
    auto* colour = new QLabel(buttons);
    colour->setObjectName(QStringLiteral("labelSelectColor"));
    colour->setMinimumSize(30, 20);
    colour->setStyleSheet(QStringLiteral("QLabel{background-color:rgb(143,197,254);}"));
    int column = 1;
    for (QWidget* w : {static_cast<QWidget*>(selectAll), static_cast<QWidget*>(ok), static_cast<QWidget*>(cancel),
                       static_cast<QWidget*>(select), static_cast<QWidget*>(colour)})
        grid->addWidget(w, 0, column++);
    grid->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 6);
    // A text cut in this platform's fonts gets the room it needs.
    growToFit({selectAll, select});

    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
    // The label serves only as a placeholder: the grid takes over its rectangle and the label is
    // hidden.
    m_place = picture->geometry();
    m_grid = new CMotionDetectArea(this, m_place.width(), m_place.height());
    m_grid->setObjectName(QStringLiteral("motionDetectArea"));
    m_grid->move(m_place.topLeft());
    picture->hide();
    connect(ok, &QToolButton::clicked, this, &CAreaSelect::onbtnOK);
    connect(cancel, &QToolButton::clicked, this, &CAreaSelect::onbtnCancel);
    connect(selectAll, &QToolButton::clicked, this, &CAreaSelect::onSelectAll);
}

void CAreaSelect::setRegion(int rows, int columns, const uint8_t* bits)
{
    // What the region holds: 32 rows of 32 columns; a negative count is none.
    m_rows = std::clamp(int(int16_t(rows)), 0, kRegionRows);
    // The cast comes first, so 65535 turns into -1 and is clamped to 0, while 40 becomes 32. Later
    // loops rely on this limit when they index m_region and shift by the column.
    m_columns = std::clamp(int(int16_t(columns)), 0, 32);
    // Clearing first keeps rows of an earlier, taller region from surviving behind a shorter one;
    // with null bits the region stays empty.
    std::memset(m_region, 0, sizeof m_region);
    if (bits)
        std::memcpy(m_region, bits, size_t(m_rows) * 4);
}

void CAreaSelect::copyRegion(uint8_t* destination) const
{
    if (destination)
        std::memcpy(destination, m_region, sizeof m_region);
}

void CAreaSelect::setPicture(const QString& path)
{
    m_grid->setPicture(path);
}

void CAreaSelect::showEvent(QShowEvent* event)
{
    // A grid outside 1..36 leaves the grid as it was, cells included.
    if (m_grid->setGridSize(uint16_t(m_rows), uint16_t(m_columns)))
        for (int i = 0; i < m_rows; ++i)
            for (int j = 0; j < m_columns; ++j)
                m_grid->setCell(i, j, (m_region[i] >> j) & 1u);
    m_grid->update();
    CTitledDialog::showEvent(event);
}

void CAreaSelect::onSelectAll()
{
    // Marks just the region's rows and columns, and only in the grid; m_region follows on OK.
    for (int i = 0; i < m_rows; ++i)
        for (int j = 0; j < m_columns; ++j)
            m_grid->setCell(i, j, 1);
    m_grid->update();
}

void CAreaSelect::onbtnOK()
{
    for (int i = 0; i < m_rows; ++i) {
        // Each mask is built from zero, so bits at or above m_columns end up 0. Cells 0 and 3
        // marked give 1 + 8 = 9. Rows from m_rows on are not touched and keep the zeros of
        // setRegion.
        uint32_t mask = 0;
        for (int j = 0; j < m_columns; ++j)
            if (m_grid->cell(i, j))
                mask |= 1u << j;
        m_region[i] = mask;
    }
    accept();
}

void CAreaSelect::onbtnCancel()
{
    close();
}
