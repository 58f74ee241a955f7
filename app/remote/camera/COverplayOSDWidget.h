#pragma once
// The overlay page's editors on the channel's picture: COverplayOSDWidget, a
// title label the operator drags within the picture (the channel title, or
// the date-and-time title), and CRegionalCoverageWidget, a white region-mask
// box to move, resize and close. Coordinates are the page's (the parent's).

#include <QPoint>
#include <QRect>
#include <QWidget>

#include "CFramelessWidget.h"

class QLabel;

enum OsdLabelKind { kChannelTitleLabel = 0, kTimeTitleLabel = 1 };
// A title label is 8 pixels wide per byte of its text (local 8-bit code) and 24 high.
constexpr int kPixelsPerTitleByte = 8, kTitleLabelHeight = 24;

class COverplayOSDWidget : public QWidget {
    Q_OBJECT
public:
    COverplayOSDWidget(QWidget* parent, int kind);

    int kind() const { return m_kind; }
    QLabel* label() const { return m_label; }
    QString text() const { return m_text; }
    // The drag bounds for a picture at (previewX, previewY) of that size, for
    // the label's size as it stands; the text. Records the geometry; the
    // label is not moved.
    void setOsd(int previewX, int previewY, int previewWidth, int previewHeight, const QString& text);
    // The top-left corner as last recorded (after setOsd and after every drag).
    QPoint position() const { return m_position; }
    bool isDragging() const { return m_dragging; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void record();

    int m_kind;
    QLabel* m_label;
    QString m_text;
    bool m_dragging = false;
    QPoint m_position{0, 0};
    QPoint m_pressGlobal;
    QRect m_geometry{QPoint(0, 0), QPoint(-1, -1)};
    int m_minX = 0, m_minY = 0, m_maxX = 0, m_maxY = 0;
};

class CRegionalCoverageWidget : public CFramelessWidget {
    Q_OBJECT
public:
    // Movable within left, top, right, bottom (the picture's corners); first
    // placed at the bounds' top-left corner.
    CRegionalCoverageWidget(int left, int top, int right, int bottom, QWidget* parent);
};

// Fills `w`'s background with opaque white.
void fillWhite(QWidget* w);
