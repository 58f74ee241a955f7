#pragma once
// CFramelessWidget: an editable rectangle inside another widget. The
// operator moves it by dragging its inside and resizes it by its edges and
// three of its corners (not the top-left one, where the close button sits),
// always within its bounds and never below 20 x 20 pixels. The close button
// hides it. Bounds are in the parent's coordinates: the rectangle's left and
// top edges may reach the left and top bounds, and x + width <= right,
// y + height <= bottom.

#include <QPoint>
#include <QWidget>

class QToolButton;

class CFramelessWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kMinimumSide = 20;
    // Where a drag that starts at the hover position resizes the rectangle.
    enum class Zone { None, Left, Right, Top, Bottom, BottomLeft, BottomRight, TopRight };

    CFramelessWidget(int left, int top, int right, int bottom, QWidget* parent, bool withCloseButton);
    ~CFramelessWidget() override;

    QToolButton* closeButton() const { return m_close; }
    Zone zone() const { return m_zone; }
    // The cursor shape the last hover chose (the arrow after a release).
    Qt::CursorShape hoverShape() const { return m_hoverShape; }

public slots:
    void onClose();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void hover(const QPoint& at);
    void drag(const QPoint& globalNow);

    QToolButton* m_close = nullptr;
    int m_boundLeft, m_boundTop, m_boundRight, m_boundBottom;
    Zone m_zone = Zone::None;
    Qt::CursorShape m_hoverShape = Qt::ArrowCursor;
    bool m_pressed = false;
    QPoint m_pressGlobal;
    QPoint m_pressPos;
    QRect m_pressGeometry{0, 0, 0, 0};  // right and bottom -1 until the first press
};
