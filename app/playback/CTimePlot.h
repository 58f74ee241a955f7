#pragma once
// CTimePlot: the time axis of the playback time bar, 0 to 86400 seconds of
// the day on the top axis, labelled "hh:mm" by TimeScaleDraw. It converts
// between seconds and pixel columns for the bar and its cursor.

#include <QTime>

#include <qwt_plot.h>
#include <qwt_scale_draw.h>

class TimeScaleDraw : public QwtScaleDraw {
public:
    explicit TimeScaleDraw(const QTime& base) : m_base(base) {}
    // The label of v seconds after the base, "hh:mm" (86400 reads "00:00").
    QwtText label(double v) const override;

private:
    QTime m_base;
};

class CTimePlot : public QwtPlot {
    Q_OBJECT
public:
    static constexpr int kDaySeconds = 86400;
    static constexpr int kMaxMajorTicks = 12;

    explicit CTimePlot(QWidget* parent = nullptr);

    // The pixel column of second t and the second of pixel column p on the axis.
    double pixelOf(double t) const { return transform(QwtPlot::xTop, t); }
    double timeAt(double p) const { return invTransform(QwtPlot::xTop, int(p)); }
};
