#pragma once
// RecordField: one field of a page's record bound to a widget of the page's
// form by object name. The field knows its offset, width and kind; the page
// base fills every field from the record when the record arrives and stores
// every field into it before a save, so a page declares its fields and adds
// only its special steps.

#include <QString>
#include <QVector>

#include "RecordView.h"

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
                     // a text that is not four octets stores 0.0.0.0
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
    bool store(const QWidget* form, RecordView& record) const;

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
};

using RecordFields = QVector<RecordField>;
