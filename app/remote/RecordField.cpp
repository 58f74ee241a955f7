#include "RecordField.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>

#include "FormEdits.h"

RecordField RecordField::comboIndex(const char* widget, int offset, int add, int scale, int width)
{
    RecordField f(Kind::ComboIndex, widget, offset, width);
    f.m_add = add;
    f.m_scale = scale == 0 ? 1 : scale;
    return f;
}

RecordField RecordField::comboData(const char* widget, int offset, int width)
{
    return RecordField(Kind::ComboData, widget, offset, width);
}

RecordField RecordField::check(const char* widget, int offset, int width)
{
    return RecordField(Kind::Check, widget, offset, width);
}

RecordField RecordField::onOff(const char* widget, int offset)
{
    return RecordField(Kind::OnOff, widget, offset, 1);
}

RecordField RecordField::number(const char* widget, int offset, int width)
{
    return RecordField(Kind::Number, widget, offset, width);
}

RecordField RecordField::lineNumber(const char* widget, int offset, NumberParse parse, int width)
{
    RecordField f(Kind::LineNumber, widget, offset, width);
    f.m_parse = parse;
    return f;
}

RecordField RecordField::label(const char* widget, int offset, int width, TextCodec codec)
{
    RecordField f(Kind::Label, widget, offset, width);
    f.m_codec = codec;
    return f;
}

RecordField RecordField::text(const char* widget, int offset, int width, TextWrite policy, TextCodec codec)
{
    RecordField f(Kind::Text, widget, offset, width);
    f.m_policy = policy;
    f.m_codec = codec;
    return f;
}

RecordField RecordField::ipv4(const char* widget, int offset)
{
    return RecordField(Kind::Ipv4, widget, offset, 4);
}

RecordField RecordField::shownOnly() const
{
    RecordField f = *this;
    f.m_shownOnly = true;
    return f;
}

RecordField RecordField::storeOnly() const
{
    RecordField f(*this);
    f.m_storeOnly = true;
    return f;
}

RecordField RecordField::keepWhenUnset() const
{
    RecordField f = *this;
    f.m_keepWhenUnset = true;
    return f;
}

RecordField RecordField::unsetStores(int value) const
{
    RecordField f = *this;
    f.m_unsetValue = value;
    return f;
}

int RecordField::readInt(const RecordView& record) const
{
    return m_width == 1 ? int(record.u8(m_offset)) : int(record.i32(m_offset));
}

void RecordField::writeInt(RecordView& record, int value) const
{
    if (m_width == 1)
        record.setU8(m_offset, uint8_t(value));
    else
        record.setI32(m_offset, value);
}

QWidget* RecordField::widgetIn(const QWidget* form) const
{
    QWidget* w = form ? form->findChild<QWidget*>(m_widget) : nullptr;
    if (!w)
        return nullptr;
    switch (m_kind) {
    case Kind::ComboIndex:
    case Kind::ComboData:
    case Kind::OnOff:
        return qobject_cast<QComboBox*>(w);
    case Kind::Check:
        return qobject_cast<QAbstractButton*>(w);
    case Kind::Number:
        return qobject_cast<QSpinBox*>(w) || qobject_cast<QAbstractSlider*>(w) ? w : nullptr;
    case Kind::LineNumber:
    case Kind::Text:
    case Kind::Ipv4:
        return qobject_cast<QLineEdit*>(w);
    case Kind::Label:
        return qobject_cast<QLabel*>(w);
    }
    return nullptr;
}

bool RecordField::fill(const QWidget* form, const RecordView& record) const
{
    QWidget* w = widgetIn(form);
    if (!w)
        return false;
    if (m_storeOnly)
        return true;
    switch (m_kind) {
    case Kind::ComboIndex: {
        auto* combo = static_cast<QComboBox*>(w);
        const int value = readInt(record) - m_add;
        const int index = value % m_scale == 0 ? value / m_scale : -1;
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        break;
    }
    case Kind::ComboData: {
        auto* combo = static_cast<QComboBox*>(w);
        combo->setCurrentIndex(combo->findData(readInt(record)));
        break;
    }
    case Kind::OnOff: {
        auto* combo = static_cast<QComboBox*>(w);
        const int index = int(record.u8(m_offset));
        combo->setCurrentIndex(index < combo->count() ? index : -1);
        break;
    }
    case Kind::Check:
        static_cast<QAbstractButton*>(w)->setChecked(readInt(record) != 0);
        break;
    case Kind::Number:
        if (auto* spin = qobject_cast<QSpinBox*>(w))
            spin->setValue(readInt(record));
        else
            static_cast<QAbstractSlider*>(w)->setValue(readInt(record));
        break;
    case Kind::LineNumber: {
        const int value = readInt(record);
        static_cast<QLineEdit*>(w)->setText(m_parse == NumberParse::Unsigned && m_width == 4
                                                ? QString::number(uint32_t(value))
                                                : QString::number(value));
        break;
    }
    case Kind::Text:
        static_cast<QLineEdit*>(w)->setText(record.text(m_offset, m_width, m_codec));
        break;
    case Kind::Label: {
        auto* label = static_cast<QLabel*>(w);
        label->setTextFormat(Qt::PlainText);  // a device text is never rich text
        label->setText(record.text(m_offset, m_width, m_codec));
        break;
    }
    case Kind::Ipv4:
        static_cast<QLineEdit*>(w)->setText(formatDottedIpv4(record.ipv4(m_offset)));
        break;
    }
    return true;
}

bool RecordField::store(const QWidget* form, RecordView& record) const
{
    QWidget* w = widgetIn(form);
    if (!w)
        return false;
    if (m_shownOnly)
        return true;
    switch (m_kind) {
    case Kind::ComboIndex: {
        const int index = static_cast<QComboBox*>(w)->currentIndex();
        if (index < 0 && m_keepWhenUnset)
            break;
        writeInt(record, index < 0 ? m_unsetValue : index * m_scale + m_add);
        break;
    }
    case Kind::ComboData: {
        auto* combo = static_cast<QComboBox*>(w);
        if (combo->currentIndex() >= 0)  // no item chosen: the record keeps its value
            writeInt(record, combo->currentData().toInt());
        break;
    }
    case Kind::OnOff:
        record.setU8(m_offset, static_cast<QComboBox*>(w)->currentIndex() != 0 ? 1 : 0);
        break;
    case Kind::Check:
        writeInt(record, static_cast<QAbstractButton*>(w)->isChecked() ? 1 : 0);
        break;
    case Kind::Number:
        if (auto* spin = qobject_cast<QSpinBox*>(w))
            writeInt(record, spin->value());
        else
            writeInt(record, static_cast<QAbstractSlider*>(w)->value());
        break;
    case Kind::LineNumber: {
        const QString text = static_cast<QLineEdit*>(w)->text();
        if (m_parse == NumberParse::Unsigned || m_parse == NumberParse::ShownSignedStoredUnsigned)
            writeInt(record, int(text.toUInt()));  // "-5" and "abc" are no unsigned number: 0
        else
            writeInt(record, text.toInt());
        break;
    }
    case Kind::Text: {
        auto* edit = static_cast<QLineEdit*>(w);
        QString text = edit->text();
        // An input mask's separators alone ("..." of an empty address) are no text.
        if (!edit->inputMask().isEmpty() && std::none_of(text.begin(), text.end(), [](QChar c) { return c.isLetterOrNumber(); }))
            text.clear();
        record.setText(m_offset, m_width, text, m_policy, m_codec);
        break;
    }
    case Kind::Label:
        break;  // shown only
    case Kind::Ipv4: {
        uint32_t address = 0;  // a text that does not parse: 0.0.0.0
        parseDottedIpv4(static_cast<QLineEdit*>(w)->text(), &address);
        record.setIpv4(m_offset, address);
        break;
    }
    }
    return true;
}
