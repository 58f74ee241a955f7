#pragma once
// The motion region editor. CMotionDetectArea is the grid over a snapshot of
// the channel's picture: a click toggles a cell, a drag down and to the right
// marks the rectangle it spans, any other drag clears it. CAreaSelect ("Area
// Selection Setting") is the small frameless dialog around it, with its own
// copy of the region (grid size and 32 row masks, row i bit j = cell (i, j)):
// the motion page hands the record's region in (setRegion), OK writes the
// grid back into the copy, and the page takes the copy when it saves.

#include <QPixmap>
#include <QRect>

#include <cstdint>

#include "CTitledDialog.h"

class CMotionDetectArea : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMaxCells = 36;

    CMotionDetectArea(QWidget* parent, int width, int height);

    // Refuses (false, nothing changes) unless both lie in 1..36.
    bool setGridSize(int rows, int columns);
    int rows() const { return m_rows; }
    int columns() const { return m_columns; }
    // One cell; indexes outside 0..35 are ignored on writing and read as 0.
    void setCell(int row, int column, int value);
    int cell(int row, int column) const;
    // Loads the picture the grid is drawn over.
    void setPicture(const QString& path);
    QString picturePath() const { return m_path; }
    const QPixmap& picture() const { return m_picture; }
    // The cell rectangle of (row, column) as drawn.
    QRect cellRect(int row, int column) const;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void drawCells(QPainter& painter) const;
    // The cell under `point` of the rectangle recorded at construction; false outside the grid.
    bool cellAt(const QPoint& point, int* row, int* column) const;

    QString m_path;
    QPixmap m_picture;
    int m_columns = 16, m_rows = 12;
    int m_cells[kMaxCells][kMaxCells] = {};
    int m_cellWidth = 0, m_cellHeight = 0, m_gridWidth = 0, m_gridHeight = 0;
    QRect m_rect;
    int m_pressRow = -1, m_pressColumn = -1;
    int m_dragRow = -1, m_dragColumn = -1;
    QPoint m_last;
};

class QLabel;

class CAreaSelect : public CTitledDialog {
    Q_OBJECT
public:
    static constexpr int kRegionRows = 32;  // row masks of the region, 32 bits each
    static constexpr int kRegionBytes = kRegionRows * 4;

    explicit CAreaSelect(QWidget* parent = nullptr);

    // Takes the region: rows and columns (as 16-bit signed values, kept to
    // 0..32, what the region holds) and the first rows x 4 bytes of `bits`
    // (128 bytes or null); the rest of the copy is cleared.
    void setRegion(int rows, int columns, const uint8_t* bits);
    // Copies the 128 bytes of the region copy to `destination` (nothing when null).
    void copyRegion(uint8_t* destination) const;
    void setPicture(const QString& path);
    CMotionDetectArea* grid() const { return m_grid; }
    int regionRows() const { return m_rows; }
    int regionColumns() const { return m_columns; }
    uint32_t rowMask(int row) const { return row >= 0 && row < kRegionRows ? m_region[row] : 0; }

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onSelectAll();

protected:
    void showEvent(QShowEvent* event) override;

private:
    int m_rows = 0, m_columns = 0;
    uint32_t m_region[kRegionRows] = {};
    QRect m_place;
    CMotionDetectArea* m_grid = nullptr;
};
