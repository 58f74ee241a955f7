/*
 * Moves values between a form's widgets and a device record, and says why a save must be refused.
 * Factories build a field, and modifiers return changed copies of it. fill() finds the widget by
 * name and kind, shows the record's value and notes the shown state on the widget itself;
 * refusal() and store() later compare against that note to pass over untouched widgets. Ask for
 * refusals before storing: store() does not report bad input, it writes a fallback or cut value.
 */
#include "RecordField.h"

#include <algorithm>

#include <QAbstractButton>
#include <QAbstractSlider>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QVariant>

#include "FormEdits.h"

#include <QTextCodec>

RecordField RecordField::comboIndex(const char* widget, int offset, int add, int scale, int width)
{
    RecordField f(Kind::ComboIndex, widget, offset, width);
    f.m_add = add;
    // fill() takes a remainder by the scale, so zero is replaced by 1 to avoid a division by zero.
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
    // The width is fixed at one byte because fill() and store() access this kind through u8() and
    // setU8() directly.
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
    // The change is made on a copy, so modifiers can be chained onto a factory call and the field
    // they start from stays as it was.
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

RecordField RecordField::inRange(int low, int high) const
{
    RecordField f = *this;
    f.m_ranged = true;
    f.m_low = low;
    f.m_high = high;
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
    // Used by ComboIndex only, and only without keepWhenUnset(), which store() tests first. The
    // value is written as given, without scale or add.
    f.m_unsetValue = value;
    return f;
}

int RecordField::readInt(const RecordView& record) const
{
    // A one-byte field is read unsigned, so 0xFF gives 255 and not -1. A field of another width is
    // read as four bytes.
    return m_width == 1 ? int(record.u8(m_offset)) : int(record.i32(m_offset));
}

void RecordField::writeInt(RecordView& record, int value) const
{
    // One byte keeps only the low eight bits: 256 is stored as 0 and -1 as 255.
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
    // These casts check the widget's class at run time. The static_casts in fill(), store() and
    // refusal() rely on it, so a kind added here needs the same class there.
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
    // Returning before noteFilled() leaves the operator's choice in place; true still tells the
    // caller that the widget exists.
    if (m_storeOnly)
        return true;
    switch (m_kind) {
    case Kind::ComboIndex: {
        auto* combo = static_cast<QComboBox*>(w);
        const int value = readInt(record) - m_add;
        // This reverses index * scale + add. With scale 10 and add 5, a record value of 25 gives
        // 20 and index 2, while 27 leaves a remainder and shows no item.
        const int index = value % m_scale == 0 ? value / m_scale : -1;
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        break;
    }
    case Kind::ComboData: {
        auto* combo = static_cast<QComboBox*>(w);
        // findData() gives -1 when no item carries the value, which clears the selection. The
        // record still keeps that value on a save as long as the combo stays untouched.
        combo->setCurrentIndex(combo->findData(readInt(record)));
        break;
    }
    case Kind::OnOff: {
        auto* combo = static_cast<QComboBox*>(w);
        const int index = int(record.u8(m_offset));
        // A byte beyond the list, such as 5 with two items, shows no item instead of a wrong one.
        combo->setCurrentIndex(index < combo->count() ? index : -1);
        break;
    }
    case Kind::Check:
        static_cast<QAbstractButton*>(w)->setChecked(readInt(record) != 0);
        break;
    case Kind::Number:
        // The widget clamps to its own range: with a maximum of 100, a record value of 200 shows
        // as 100. Because the clamped state is what gets noted, an untouched widget leaves the 200
        // in the record.
        if (auto* spin = qobject_cast<QSpinBox*>(w))
            spin->setValue(readInt(record));
        else
            static_cast<QAbstractSlider*>(w)->setValue(readInt(record));
        break;
    case Kind::LineNumber: {
        const int value = readInt(record);
        // Four bytes of 0xFF are read as -1. Unsigned shows them as 4294967295, the other parse
        // modes as -1. One-byte values are never negative and need no cast.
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
    // Noted last, after the widget has clamped, masked or cut the value, so that later comparisons
    // are with what it really shows.
    noteFilled(w);
    return true;
}

bool RecordField::store(const QWidget* form, RecordView& record) const
{
    QWidget* w = widgetIn(form);
    if (!w)
        return false;
    // A store-only field skips the comparison, since it must be written on each save even if its
    // widget looks unchanged. Untouched and shown-only fields count as success, because false
    // means that the widget was not found.
    if (m_shownOnly || (!m_storeOnly && showsAsFilled(w)))
        return true;
    switch (m_kind) {
    case Kind::ComboIndex: {
        const int index = static_cast<QComboBox*>(w)->currentIndex();
        if (index < 0 && m_keepWhenUnset)
            break;
        // With scale 10 and add 5, index 2 is stored as 25, the value fill() turns back into index
        // 2.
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
        // The cast to int keeps the bits: 4294967295 becomes -1 and is written as the four 0xFF
        // bytes that fill() shows as the same number again.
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
        // setText() cuts a text that is too long at a character boundary without reporting it;
        // refusal() is the step that tells the operator.
        record.setText(m_offset, m_width, text, m_policy, m_codec);
        break;
    }
    case Kind::Label:
        break;  // shown only
    case Kind::Ipv4: {
        uint32_t address = 0;  // a text that does not parse (refused before a save): 0.0.0.0
        parseDottedIpv4(static_cast<QLineEdit*>(w)->text(), &address);
        record.setIpv4(m_offset, address);
        break;
    }
    }
    return true;
}

int RecordField::textRoom() const
{
    // A field 32 bytes wide has room for 32 bytes with Pad and for 31 with the terminated
    // policies. This must agree with the room that RecordView::setText() works out.
    return m_policy == TextWrite::Pad ? m_width : m_width - 1;
}

QString RecordField::refusal(const QWidget* form) const
{
    QWidget* w = widgetIn(form);
    // The same conditions as in store(): a field that will not be written cannot block the save,
    // even if the device sent a value outside the range.
    if (!w || m_shownOnly || (!m_storeOnly && showsAsFilled(w)))
        return QString();
    switch (m_kind) {
    case Kind::Text:
        return textRefusal(static_cast<QLineEdit*>(w), textRoom(), m_codec);
    case Kind::Ipv4: {
        // An emptied field (the mask's dots alone) is no address: 0.0.0.0.
        const QString text = static_cast<QLineEdit*>(w)->text();
        // remove() changes its string in place, so it works on a copy and the parse below still
        // gets the text as typed.
        if (QString(text).remove(QLatin1Char('.')).trimmed().isEmpty())
            return QString();
        uint32_t address = 0;
        return parseDottedIpv4(text, &address) ? QString() : notAnAddressMessage(w);
    }
    case Kind::LineNumber: {
        if (!m_ranged)
            return QString();
        // Parsed in 64 bits so that 3000000000 is compared as typed. An int parse would fail and
        // give 0, which could lie inside the range.
        const qlonglong value = static_cast<QLineEdit*>(w)->text().trimmed().toLongLong();  // no number: 0
        return value < m_low || value > m_high ? outOfRangeMessage(w, m_low, m_high) : QString();
    }
    case Kind::Number: {
        if (!m_ranged)
            return QString();
        const int value = qobject_cast<QSpinBox*>(w) ? static_cast<QSpinBox*>(w)->value()
                                                     : static_cast<QAbstractSlider*>(w)->value();
        return value < m_low || value > m_high ? outOfRangeMessage(w, m_low, m_high) : QString();
    }
    default:
        return QString();
    }
}

QString fieldsRefusal(const QWidget* form, const RecordFields& fields)
{
    for (const RecordField& field : fields) {
        // The order of the fields decides which message the operator sees when several are
        // refused.
        const QString why = field.refusal(form);
        if (!why.isEmpty())
            return why;
    }
    return QString();
}

void limitTextEdits(const QWidget* form, const RecordFields& fields)
{
    // A limit is only ever lowered, so a tighter one set by the form stays. setMaxLength() also
    // cuts text that is already in the edit.
    for (const RecordField& field : fields) {
        if (field.kind() != RecordField::Kind::Text || field.isShownOnly())
            continue;
        // A character takes at least one byte, so the room in characters is an upper bound.
        if (auto* edit = qobject_cast<QLineEdit*>(field.widgetIn(form)))
            if (field.textRoom() > 0 && edit->maxLength() > field.textRoom())
                edit->setMaxLength(field.textRoom());
    }
}

namespace {

// Name of the dynamic property that holds the noted state. Kept on the widget, the state goes away
// with it and the fields themselves can stay const.
const char* const kFilledState = "recordFieldFilledState";

// What a form widget shows, as far as a field stores it.
QVariant shownState(const QWidget* w)
{
    // Index, text and data are compared together, so a list rebuilt with another item at the same
    // index counts as a change.
    if (auto* combo = qobject_cast<const QComboBox*>(w))
        return QVariantList{combo->currentIndex(), combo->currentText(), combo->currentData()};
    if (auto* button = qobject_cast<const QAbstractButton*>(w))
        return button->isChecked();
    if (auto* slider = qobject_cast<const QAbstractSlider*>(w))
        return slider->value();
    if (auto* spin = qobject_cast<const QSpinBox*>(w))
        return spin->value();
    // Must come after the QSpinBox test, which is a subclass: spin boxes without an integer value
    // are compared by their text.
    if (auto* spin = qobject_cast<const QAbstractSpinBox*>(w))
        return spin->text();
    if (auto* edit = qobject_cast<const QLineEdit*>(w))
        return edit->text();
    // Other widgets, labels among them, give an invalid state and so never count as showing what
    // was filled.
    return QVariant();
}

// The refusals are the page base's texts, marked with QT_TRANSLATE_NOOP
// where they stand so that lupdate files them under that context.
QString pageText(const char* text)
{
    return QCoreApplication::translate("CConfigPageBase", text);
}

}  // namespace

void noteFilled(QWidget* widget)
{
    if (widget)
        widget->setProperty(kFilledState, shownState(widget));
}

void forgetFilled(QWidget* widget)
{
    if (widget)
        widget->setProperty(kFilledState, QVariant());
}

bool showsAsFilled(const QWidget* widget)
{
    if (!widget)
        return false;
    const QVariant filled = widget->property(kFilledState);
    // The validity test matters for widgets without a note: if shownState() does not know their
    // class either, two invalid values would compare equal and the widget would pass as untouched.
    return filled.isValid() && filled == shownState(widget);
}

namespace {

QString labelText(const QLabel* label)
{
    // "&Port: " becomes "Port". Trimming comes first so that a space after the colon does not hide
    // it.
    QString text = label->text().remove(QLatin1Char('&')).trimmed();
    if (text.endsWith(QLatin1Char(':')))
        text.chop(1);
    return text;
}

// The label left of the cell at `index` of `grid`, in the same row.
const QLabel* labelLeftOf(const QGridLayout* grid, int index)
{
    int row = 0, column = 0, rows = 0, columns = 0;
    grid->getItemPosition(index, &row, &column, &rows, &columns);
    // Walks left from the widget's cell, passing over empty cells and other widgets, so the
    // nearest label wins.
    for (int c = column - 1; c >= 0; --c) {
        QLayoutItem* left = grid->itemAtPosition(row, c);
        if (const auto* label = left ? qobject_cast<const QLabel*>(left->widget()) : nullptr)
            return label;
    }
    return nullptr;
}

// The label left of `widget` in the grid that holds it: in a cell of its
// own, else in a box (not a grid) of a cell.
const QLabel* gridLabelOf(const QWidget* widget)
{
    const QWidget* form = widget->parentWidget();
    if (!form)
        return nullptr;
    // Direct cells of all grids are tried before boxes. The search is recursive, so a grid nested
    // in another is in this list too, and the second pass can leave out grid cells.
    const QList<QGridLayout*> grids = form->findChildren<QGridLayout*>();
    for (const QGridLayout* grid : grids)
        for (int i = 0; i < grid->count(); ++i)
            if (grid->itemAt(i)->widget() == widget)
                return labelLeftOf(grid, i);
    for (const QGridLayout* grid : grids)
        for (int i = 0; i < grid->count(); ++i) {
            // indexOf() looks only at the box's own items, so a widget in a box within a box finds
            // no label here. The const_cast only satisfies its signature.
            QLayout* box = grid->itemAt(i)->layout();
            if (box && !qobject_cast<QGridLayout*>(box) && box->indexOf(const_cast<QWidget*>(widget)) >= 0)
                return labelLeftOf(grid, i);
        }
    return nullptr;
}

}  // namespace

QString fieldTitle(const QWidget* widget)
{
    if (!widget)
        return QString();
    if (const QWidget* form = widget->parentWidget()) {
        // Only labels under the widget's direct parent are searched. A buddy label with no text
        // left after cleaning is passed over, and the next source is tried.
        for (const QLabel* label : form->findChildren<QLabel*>()) {
            if (label->buddy() == widget && !labelText(label).isEmpty())
                return labelText(label);
        }
    }
    if (const QLabel* label = gridLabelOf(widget))
        if (!labelText(label).isEmpty())
            return labelText(label);
    return widget->accessibleName().isEmpty() ? widget->objectName() : widget->accessibleName();
}

QString textTooLongMessage(const QWidget* widget, int room)
{
    return pageText(QT_TRANSLATE_NOOP("CConfigPageBase", "%1 is too long: at most %2 bytes")).arg(fieldTitle(widget)).arg(room);
}

QString notAnAddressMessage(const QWidget* widget)
{
    return pageText(QT_TRANSLATE_NOOP("CConfigPageBase", "%1 is not an IPv4 address")).arg(fieldTitle(widget));
}

QString outOfRangeMessage(const QWidget* widget, int low, int high)
{
    return pageText(QT_TRANSLATE_NOOP("CConfigPageBase", "%1 must be from %2 to %3")).arg(fieldTitle(widget)).arg(low).arg(high);
}

QString textRefusal(const QLineEdit* edit, int room, TextCodec codec)
{
    if (!edit || showsAsFilled(edit))
        return QString();
    // Counts encoded bytes, not characters: four "é" fill a room of 4 in Latin-1, but take 8 bytes
    // in UTF-8 and are refused.
    const QByteArray bytes = deviceTextCodec(codec)->fromUnicode(edit->text());
    return bytes.size() > room ? textTooLongMessage(edit, room) : QString();
}
