/*
 * Sets up a plot that shows nothing but a fixed one-day axis at its top, with clock labels.
 */
#include "CTimePlot.h"

#include <QColor>

QwtText TimeScaleDraw::label(double v) const
{
    return QwtText(m_base.addSecs(int(v)).toString(QStringLiteral("hh:mm")));
}

CTimePlot::CTimePlot(QWidget* parent) : QwtPlot(parent)
{
    // Off during setup to avoid a redraw per setting; once on again, later changes such as the
    // zoom's tick limit redraw by themselves.
    setAutoReplot(false);
    setCanvasBackground(QColor(50, 50, 50, 255));
    enableAxis(QwtPlot::xTop, true);
    enableAxis(QwtPlot::xBottom, false);
    enableAxis(QwtPlot::yLeft, false);
    setAxisMaxMajor(QwtPlot::xTop, kMaxMajorTicks);
    setAxisMaxMinor(QwtPlot::xTop, 2);
    setAxisScaleDraw(QwtPlot::xTop, new TimeScaleDraw(QTime(0, 0, 0, 0)));
    setAxisScale(QwtPlot::xTop, 0, kDaySeconds);
    setAutoReplot(true);
    setStyleSheet(QStringLiteral("color:white"));
}
