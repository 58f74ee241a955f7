#pragma once
// The motion region editor driven with the mouse, as the operator draws in it.

#include <QApplication>
#include <QMouseEvent>
#include <QPoint>

#include "CAreaSelect.h"

namespace motion_region {

// Presses on cell `from` (column, row) of the region grid and drags to cell `to`.
inline void Drag(CMotionDetectArea* grid, QPoint from, QPoint to)
{
    auto centre = [grid](QPoint cell) { return grid->cellRect(cell.y(), cell.x()).center(); };
    QMouseEvent press(QEvent::MouseButtonPress, centre(from), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &press);
    QMouseEvent move(QEvent::MouseMove, centre(to), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &move);
    QMouseEvent release(QEvent::MouseButtonRelease, centre(to), Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grid, &release);
}

// Clears the grid with a drag up and left, then marks whole rows
// `first`..`last` with a drag down and right (the editor's OK is left to the caller).
inline void MarkRows(CAreaSelect* editor, int first, int last)
{
    CMotionDetectArea* grid = editor->grid();
    const int rows = grid->rows(), columns = grid->columns();
    Drag(grid, {columns - 1, rows - 1}, {0, 0});
    Drag(grid, {0, first}, {columns - 1, last});
}

}  // namespace motion_region
