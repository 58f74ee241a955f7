#pragma once
// CTimeBar: the 24-hour time bar of the playback window. Per playback row it
// paints coloured segments (recorded spans, alarm marks) under a time axis,
// and carries a cursor the operator drags to a moment of the day; releasing
// it reports that second. The day can be zoomed 1, 2, 4, 12 or 24 times the
// visible width (wheel or setZoom) and scrolled sideways. The bar knows
// nothing of recordings: its owner fills rows with segments and colours.
//
// Geometry: the axis strip is 25 pixels high, rows are 26 high below it,
// and the number column at the left is 18 wide.

#include <QColor>
#include <QFrame>
#include <QList>
#include <QMap>
#include <QScrollArea>

class CTimePlot;
class CTimeBar;

struct TimeSegment {
    int start = 0;  // seconds of the day, 0-86400
    int end = 0;
};

// One record type of one row: its colour (invalid until set) and segments.
struct TimeBarTrack {
    int type = 0;
    QColor color;
    QList<TimeSegment> segments;
};

// The tracks of one row by record type; drawn in ascending type order.
struct TimeBarRow {
    QMap<int, TimeBarTrack> tracks;
};

// The transparent surface over the bar's rows that holds the cursor.
class CTimeCanvas : public QFrame {
    Q_OBJECT
public:
    explicit CTimeCanvas(CTimeBar* bar);

    double cursorX() const { return m_cursorX; }
    double cursorTimeExact() const { return m_cursorTime; }
    int cursorTop() const { return m_cursorTop; }
    double dayStartX() const { return m_dayStartX; }
    double dayEndX() const { return m_dayEndX; }

signals:
    void posTimepre();
    void posTheTime(int second);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    friend class CTimeBar;
    CTimeBar* bar() const;
    void moveCursorTo(int x);

    double m_cursorX = 0;
    double m_cursorTime = 0;
    double m_dayStartX = 0;
    double m_dayEndX = 0;
    int m_cursorTop = 25;
};

// The row numbers at the bar's left edge.
class CTimeWidget : public QWidget {
    Q_OBJECT
public:
    explicit CTimeWidget(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
};

class CTimeBar : public QScrollArea {
    Q_OBJECT
public:
    static constexpr int kAxisHeight = 25;
    static constexpr int kRowHeight = 26;
    static constexpr int kNumberWidth = 18;
    static constexpr int kMaxZoom = 4;
    // The last second a seek may ask for: the cursor may stand at 24:00, but
    // the day has no second 86400 to play from.
    static constexpr int kLastSeekSecond = 86399;

    explicit CTimeBar(QWidget* parent = nullptr);
    ~CTimeBar() override;

    // Does nothing for a negative row; creates row and track when missing.
    void setTrackColor(int row, int type, const QColor& color);
    void addSegment(int row, int type, int start, int end);
    // Empties every track; rows, tracks and colours stay.
    void clearSegments();
    // Moves the cursor to second t of a running playback, unless the
    // operator holds the cursor.
    void setPlayTime(int t);
    // The cursor's second, truncated, at most kLastSeekSecond.
    int cursorTime() const;

    int zoom() const { return m_zoom; }
    int itemCount() const { return m_rowCount; }
    int contentHeight() const { return m_contentHeight; }
    bool isDragging() const { return m_dragging; }
    static int zoomFactor(int level);
    // The viewport column the bar paints second t at.
    int timeX(double t) const;
    // The segments of a row's track (empty when missing).
    QList<TimeSegment> segments(int row, int type) const;
    QColor trackColor(int row, int type) const;

    CTimePlot* plot() const { return m_plot; }
    CTimeCanvas* canvas() const { return m_canvas; }
    CTimeWidget* numberColumn() const { return m_numbers; }

public slots:
    void setItemCount(int count);
    void setZoom(int level);
    void onPosTimePre();
    void onPosTheTime(int t);

signals:
    void posTheTime(int second);
    void zoomChanged(int level);
    void posPlayTheTime(int second);

protected:
    void paintEvent(QPaintEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The track of a row, created with its row when missing.
    TimeBarTrack& track(int row, int type);
    // Axis, canvas and number column for the zoom level and row count.
    void applyContentSize();
    void wheelZoom(QWheelEvent* event);

    CTimePlot* m_plot = nullptr;
    CTimeCanvas* m_canvas = nullptr;
    CTimeWidget* m_numbers = nullptr;
    QMap<int, TimeBarRow*> m_rows;
    int m_zoom = 0;
    bool m_resizedOnce = false;
    int m_firstRowTop = kAxisHeight;
    int m_rowCount = 1;
    int m_contentHeight = kRowHeight + kAxisHeight;
    bool m_dragging = false;
};
