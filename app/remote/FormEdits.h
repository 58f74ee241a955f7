#pragma once
// Line edits that many configuration forms share: the IPv4 address edit
// (dotted decimal under the input mask "000.000.000.000") and a number edit
// whose text is held inside a range while the operator types.

#include <QValidator>

#include <cstdint>

class QLineEdit;

// Four dot-separated decimal octets of 0 to 255, nothing else, as the
// 32-bit value of the address (first octet highest). False (out untouched)
// for any other text: a missing group, a fifth group, a shortened form.
bool parseDottedIpv4(const QString& text, uint32_t* address);
QString formatDottedIpv4(uint32_t address);

// Accepts four dotted octets of 0 to 255 (blanks of an input mask ignored);
// a text still missing digits is intermediate.
class Ipv4Validator : public QValidator {
    Q_OBJECT
public:
    explicit Ipv4Validator(QObject* parent = nullptr) : QValidator(parent) {}
    State validate(QString& input, int& pos) const override;
};

enum class Ipv4Check { MaskOnly, Octets };
// Makes `edit` an IPv4 entry field: input mask "000.000.000.000", at most 15
// characters, no context menu, and with Ipv4Check::Octets the octet validator.
void setupIpv4Edit(QLineEdit* edit, Ipv4Check check);

// Keeps the decimal number in `edit` within low..high on every text change:
// a smaller value (or a text that is no number, or none) becomes `low`, a
// larger one `high`. Also puts a QIntValidator of that range on it.
void clampWhileTyping(QLineEdit* edit, int low, int high);
// The clamp itself, for a slot that runs it.
void clampNumberText(QLineEdit* edit, int low, int high);
