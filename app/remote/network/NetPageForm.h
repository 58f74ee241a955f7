#pragma once
// The pieces the network forms share: the form's name, title and size, the
// grid it is laid out in, its "Enable" box and its port boxes.

#include <QString>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QWidget;

// Object name (when the form has none) and window title `className`, size w x h.
void setupNetForm(QWidget* form, const char* className, int width, int height);
// The form's grid: spacing 10, margins 20.
QGridLayout* netFormGrid(QWidget* form);
// The "Enable" check box ("checkBoxEnable") across the first row.
QCheckBox* addEnableBox(QGridLayout* grid, const QString& text);
// A label and a port line edit on `row`; typed input is 1-65535.
QLineEdit* addPortEdit(QGridLayout* grid, const char* name, const QString& label, int row);
