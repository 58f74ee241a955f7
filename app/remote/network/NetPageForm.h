#pragma once
// The pieces the network forms share beyond FormEdits: the form's name,
// title and size, the spaced grid, the port boxes and the phone numbers.

#include <QString>
#include <QStringList>

#include "RecordField.h"

class QComboBox;
class QGridLayout;
class QLineEdit;
class QWidget;

// Object name (when the form has none) and window title `className`, size w x h.
// The title is translated in the context `className`; callers write it as
// QT_TRANSLATE_NOOP("CNetXConfig", "CNetXConfig") so that lupdate sees it.
void setupNetForm(QWidget* form, const char* className, int width, int height);
// A grid of vertical spacing 15 with left and top margins 40.
QGridLayout* spacedFormGrid(QWidget* form);
// A label and a port line edit on `row`; typed input is 1-65535.
QLineEdit* addPortEdit(QGridLayout* grid, const char* name, const QString& label, int row);

// The three phone numbers of the phone and MMS records: 16-byte texts at 1,
// 17 and 33, written in the local codec with a terminating zero.
// Rows "PhoneNum1"-"PhoneNum3" from `row`, labels in the form's translation
// context; the names of their edits.
QStringList addPhoneNumberRows(QGridLayout* grid, const char* context, int row);
RecordFields phoneNumberFields();

// The entry pages (alarm centre, registration server): the head row, a list
// named `listName` labelled `label` with the "Enable" box to its right, and
// below it the "Server Address" (IPv4 entry) and "Server Port" (1-65535)
// rows, translated in `context`. Returns the list.
QComboBox* addEntryServerRows(QGridLayout* grid, const char* context, const char* label, const char* listName);
