#pragma once
// Line edits that many configuration forms share: the IPv4 address edit
// (dotted decimal, up to four groups of up to three digits) and a number edit
// whose text is held inside a range while the operator types.

#include <QValidator>

#include <cstdint>

class QCheckBox;
class QGridLayout;
class QLineEdit;
class QWidget;

// Four dot-separated decimal octets of 0 to 255, nothing else, as the
// 32-bit value of the address (first octet highest). False (out untouched)
// for any other text: a missing group, a fifth group, a shortened form.
bool parseDottedIpv4(const QString& text, uint32_t* address);
QString formatDottedIpv4(uint32_t address);

// Accepts four dotted octets of 0 to 255 (blanks of an input mask ignored);
// a text still missing digits is intermediate. `lastOctetMax` narrows the
// last octet (254: no broadcast address). With `shapeOnly` it holds the text
// to the address's shape alone (digits, at most four groups of at most three)
// and takes every such text, as an input mask "000.000.000.000" would.
class Ipv4Validator : public QValidator {
    Q_OBJECT
public:
    explicit Ipv4Validator(QObject* parent = nullptr, unsigned lastOctetMax = 255, bool shapeOnly = false)
        : QValidator(parent), m_lastOctetMax(lastOctetMax), m_shapeOnly(shapeOnly)
    {
    }
    State validate(QString& input, int& pos) const override;

private:
    unsigned m_lastOctetMax;
    bool m_shapeOnly;
};

enum class Ipv4Check { MaskOnly, Octets };
// Makes `edit` an IPv4 entry field: at most 15 characters of the address's
// shape, no context menu, and with Ipv4Check::Octets the octet validator
// (with MaskOnly, a validator the edit already has stays). No input mask:
// its blanks would show "127.0.0.2" as "127.0  .0  .2".
void setupIpv4Edit(QLineEdit* edit, Ipv4Check check);

// Keeps the decimal number in `edit` within low..high on every text change:
// a smaller value (or a text that is no number, or none) becomes `low`, a
// larger one `high`. Also puts a QIntValidator of that range on it.
void clampWhileTyping(QLineEdit* edit, int low, int high);
// The clamp itself, for a slot that runs it.
void clampNumberText(QLineEdit* edit, int low, int high);
// The port clamp of the service pages: 0 (an empty text, a text that is no
// number) becomes 1, a value above 65535 becomes 65535, a negative value is
// left as it stands. Also puts a QIntValidator of 1..65535 on it.
void clampPortWhileTyping(QLineEdit* edit);

// The grid of a page's form: spacing 10, margins 20.
QGridLayout* addFormGrid(QWidget* form);
// A row of a form grid: the label `text` in column 0 and a line edit named
// `name` (no context menu) in column 1; returns the edit.
QLineEdit* addLabelledEdit(QGridLayout* grid, int row, const QString& text, const char* name);
// Shows or hides a line edit together with the label of its row (its buddy).
void setLabelledEditVisible(QLineEdit* edit, bool visible);
// Moves `edit` of a form row into a box with the unit label `unit` after it.
void addUnitLabel(QGridLayout* grid, QLineEdit* edit, const QString& unit);
// A check box named `name` across the row.
QCheckBox* addRowCheck(QGridLayout* grid, int row, const QString& text, const char* name);
