#pragma once
// Form helpers. Sizes that forms give their widgets are kept, except where the widget's own
// text would be cut in this platform's fonts: then the limit grows to fit.

#include <initializer_list>

class QString;
class QToolButton;
class QWidget;

// A tool button of a form with its object name and (translated) text.
QToolButton* formToolButton(QWidget* parent, const char* objectName, const QString& text);

// Raises the maximum (and, for a fixed size, the minimum) width and height of
// each widget to its size hint where the limit is smaller.
void growToFit(std::initializer_list<QWidget*> widgets);
