#pragma once
// RecordField: one field of a page's record bound to a widget of the page's
// form by object name. The field knows its offset, width and kind; the page
// base fills every field from the record when the record arrives and stores
// every field into it before a save, so a page declares its fields and adds
// only its special steps.

#include <QString>
#include <QVector>

#include "RecordView.h"

class QLineEdit;
class QWidget;

// How a line edit's text becomes a number when it is stored.
enum class NumberParse {
    Unsigned,  // QString::toUInt: 0 when the text is no number; a negative text stores 0
    Signed,    // QString::toInt: stored as typed; 0 when the text is no number
    // Shown as a signed number (a negative stored value shows as such), stored
    // as Unsigned (that negative text stores 0).
    ShownSignedStoredUnsigned,
};

class RecordField {
public:
    enum class Kind {
        ComboIndex,  // QComboBox current index <-> integer: record = index * scale + add
        ComboData,   // QComboBox item data <-> integer: the item whose data is the value
        Check,       // QCheckBox (QAbstractButton) checked <-> 1 / 0
        OnOff,       // "OFF"/"ON" QComboBox <-> byte: index shown, a save writes index != 0
        Number,      // QSpinBox, QSlider (QAbstractSlider) value <-> integer
        LineNumber,  // QLineEdit decimal text <-> integer
        Text,        // QLineEdit text <-> fixed text field
        Label,       // QLabel shows a fixed text field as plain text; never stored
        Ipv4,        // QLineEdit dotted decimal text <-> IPv4 address (first octet lowest);
                     // an edited text that is not four octets refuses the save
                     // (an emptied one stores 0.0.0.0)
    };

    // Integers are 4 bytes signed unless `width` is 1 (an unsigned byte).
    static RecordField comboIndex(const char* widget, int offset, int add = 0, int scale = 1, int width = 4);
    static RecordField comboData(const char* widget, int offset, int width = 4);
    static RecordField check(const char* widget, int offset, int width = 1);
    static RecordField onOff(const char* widget, int offset);
    static RecordField number(const char* widget, int offset, int width = 4);
    static RecordField lineNumber(const char* widget, int offset, NumberParse parse, int width = 4);
    static RecordField text(const char* widget, int offset, int width, TextWrite policy,
                            TextCodec codec = TextCodec::Local);
    static RecordField label(const char* widget, int offset, int width, TextCodec codec = TextCodec::Local);
    static RecordField ipv4(const char* widget, int offset);

    // The field as shown only: filled from the record, never stored (a
    // read-only line edit, say).
    RecordField shownOnly() const;
    // A combo field whose combo box has no current item keeps the record's
    // value on a save (instead of storing -1).
    RecordField keepWhenUnset() const;
    // A combo field whose combo box has no current item stores `value`.
    RecordField unsetStores(int value) const;

    // The field as stored only: written by a save, never filled from the
    // record, so its widget keeps the operator's choice across reads (a
    // request the page sends, not a setting it reads back).
    RecordField storeOnly() const;
    // A number field whose edited value must lie in low..high (a text that
    // is no number counts as the 0 it stores): a save with another value is
    // refused with a message that names the field and the range.
    RecordField inRange(int low, int high) const;

    QString widgetName() const { return m_widget; }
    int offset() const { return m_offset; }
    int width() const { return m_width; }
    Kind kind() const { return m_kind; }
    bool isShownOnly() const { return m_shownOnly; }
    bool isStoreOnly() const { return m_storeOnly; }

    // The widget of the field in `form` (by object name); null when the form has none of a fitting kind.
    QWidget* widgetIn(const QWidget* form) const;
    // Shows the record's value in the field's widget (nothing for a
    // store-only field); false without a widget.
    bool fill(const QWidget* form, const RecordView& record) const;
    // Writes the widget's value into the record; false without a widget.
    // A widget that still shows what the last filling left (showsAsFilled)
    // writes nothing: the record keeps the bytes that were read, also a
    // value that no list entry or range of the widget offers.
    bool store(const QWidget* form, RecordView& record) const;
    // Why the widget's value may not be saved (a text longer than its field,
    // an address that does not parse, a number outside its range); empty
    // when it may, and for a widget the operator has not changed.
    QString refusal(const QWidget* form) const;
    // The bytes a text field holds: its width, less the terminating zero
    // where the field keeps one.
    int textRoom() const;

private:
    RecordField(Kind kind, const char* widget, int offset, int width)
        : m_kind(kind), m_widget(QString::fromLatin1(widget)), m_offset(offset), m_width(width)
    {
    }
    int readInt(const RecordView& record) const;
    void writeInt(RecordView& record, int value) const;

    Kind m_kind;
    QString m_widget;
    int m_offset;
    int m_width;
    int m_add = 0;
    int m_scale = 1;
    NumberParse m_parse = NumberParse::Signed;
    TextWrite m_policy = TextWrite::Pad;
    TextCodec m_codec = TextCodec::Local;
    bool m_shownOnly = false;
    bool m_keepWhenUnset = false;
    int m_unsetValue = -1;
    bool m_storeOnly = false;
    bool m_ranged = false;
    int m_low = 0;
    int m_high = 0;
};

using RecordFields = QVector<RecordField>;

// The first refusal of `fields` in `form` (RecordField::refusal); empty when none refuses.
QString fieldsRefusal(const QWidget* form, const RecordFields& fields);
// Limits the line edit of every text field to the field's room in characters
// (its bytes in the field's codec are held to the room at the save).
void limitTextEdits(const QWidget* form, const RecordFields& fields);

// The untouched rule: a filling notes what each widget shows; a widget that
// still shows that is untouched, and a save leaves its field as read.
// Notes what `widget` shows now as its filled state.
void noteFilled(QWidget* widget);
// Makes `widget` count as changed until the next noteFilled (it shows what
// is to be written, not what was read).
void forgetFilled(QWidget* widget);
// True when `widget` shows what the last noteFilled noted (false before any).
bool showsAsFilled(const QWidget* widget);
// The name of a form's field in messages: the text of the label whose buddy
// it is, else of the label left of it in a grid of its form, else its
// accessible name, else its object name.
QString fieldTitle(const QWidget* widget);
// The messages of a refused save.
QString textTooLongMessage(const QWidget* widget, int room);
QString notAnAddressMessage(const QWidget* widget);
QString outOfRangeMessage(const QWidget* widget, int low, int high);
// Why the text of `edit` may not be written into a field of `room` bytes in
// `codec` (an unchanged text always may); empty when it may.
QString textRefusal(const QLineEdit* edit, int room, TextCodec codec);
