#pragma once
// A fixed size for a widget that shows a text: the given size, widened (and
// heightened) where the text needs more room in this platform's fonts.

#include <QWidget>

#include <algorithm>

inline void setFixedSizeToFit(QWidget* widget, int width, int height)
{
    const QSize hint = widget->sizeHint();
    widget->setFixedSize(std::max(width, hint.width()), std::max(height, std::min(hint.height(), height + 4)));
}
