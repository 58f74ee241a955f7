/*
 * Shows one entry of a repeating record in a form and writes the form back into it. Rebuilding
 * lists the named entries and shows the first; a later switch stores the form into the entry being
 * left, then fills it from the new one. Filling, storing and the refusal check all run over the
 * same field list.
 */
#include "EntrySwitch.h"

#include <QComboBox>

EntrySwitch::EntrySwitch(QWidget* form, QComboBox* list, Layout layout, RecordFields fields, ItemText itemText)
    : QObject(form), m_form(form), m_list(list), m_layout(layout), m_fields(std::move(fields)),
      m_itemText(std::move(itemText))
{
    limitTextEdits(m_form, m_fields);
    connect(m_list, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &EntrySwitch::onSwitched);
}

int EntrySwitch::entryAt(int position) const
{
    // No item there (an empty list): entry 0.
    const QVariant data = m_list->itemData(position);
    return data.isValid() ? data.toInt() : 0;
}

void EntrySwitch::rebuild(RecordView record)
{
    m_record = record;
    // clear, addItem and setCurrentIndex can emit currentIndexChanged; without the flag onSwitched
    // could store the old form into the new record.
    m_rebuilding = true;
    m_list->clear();
    for (int i = 0; i < m_layout.capacity; ++i) {
        const QString text = m_itemText(record.entry(m_layout.offset, m_layout.entrySize, i, m_layout.capacity));
        // With entry 1 empty, positions 0 and 1 carry entries 0 and 2.
        if (!text.isEmpty())
            m_list->addItem(text, i);
    }
    m_list->setCurrentIndex(m_list->count() > 0 ? 0 : -1);
    m_rebuilding = false;
    m_position = 0;
    show(entryAt(0));
}

void EntrySwitch::onSwitched(int position)
{
    if (m_rebuilding || position < 0)
        return;
    // The combo box has already moved on, so only m_position still tells which entry the form
    // holds.
    if (position != m_position)
        store(entryAt(m_position), m_record);
    show(entryAt(position));
    m_position = position;
}

void EntrySwitch::show(int entry)
{
    const RecordView view = m_record.entry(m_layout.offset, m_layout.entrySize, entry, m_layout.capacity);
    if (view.isNull())
        return;
    for (const RecordField& field : m_fields)
        field.fill(m_form, view);
}

void EntrySwitch::store(int entry, RecordView& record) const
{
    RecordView view = record.entry(m_layout.offset, m_layout.entrySize, entry, m_layout.capacity);
    if (view.isNull())
        return;
    for (const RecordField& field : m_fields)
        field.store(m_form, view);
}

QString EntrySwitch::shownRefusal() const
{
    return fieldsRefusal(m_form, m_fields);
}

void EntrySwitch::storeShown(RecordView& record) const
{
    store(entryAt(m_list->currentIndex()), record);
}
