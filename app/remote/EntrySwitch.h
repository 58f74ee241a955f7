#pragma once
// EntrySwitch: a record of several like entries shown one at a time, picked
// in a combo box. The list has one item per entry the page names (an entry
// it gives no name is an empty slot, never listed); an item's data is its
// entry's index, and the entry shown is always found through that data.
// Switching to another item first stores the form into the entry shown so
// far, so the edits of every entry reach the device with the next save.
// The entry's fields are RecordFields whose offsets count from the entry.

#include <QObject>

#include <functional>

#include "RecordField.h"
#include "RecordView.h"

class QComboBox;
class QWidget;

class EntrySwitch : public QObject {
    Q_OBJECT
public:
    struct Layout {
        int offset;     // of entry 0 in the record
        int entrySize;
        int capacity;   // entries in the record
    };
    // The item text of an entry, or an empty text for an empty slot.
    using ItemText = std::function<QString(const RecordView& entry)>;

    EntrySwitch(QWidget* form, QComboBox* list, Layout layout, RecordFields fields, ItemText itemText);

    // Rebuilds the list from `record` (the page's own) without switching
    // entries meanwhile, makes the first item current and shows its entry
    // (entry 0 when nothing is listed).
    void rebuild(RecordView record);
    // Stores the form into the entry of the current item (entry 0 when nothing is listed).
    void storeShown(RecordView& record) const;
    // Why the entry shown may not be saved (RecordField::refusal); empty when it may.
    QString shownRefusal() const;

    // The entry index the form shows.
    int shownEntry() const { return entryAt(m_position); }

private:
    void onSwitched(int position);
    int entryAt(int position) const;
    void show(int entry);
    void store(int entry, RecordView& record) const;

    QWidget* m_form;
    QComboBox* m_list;
    Layout m_layout;
    RecordFields m_fields;
    ItemText m_itemText;
    RecordView m_record;
    int m_position = 0;
    bool m_rebuilding = false;
};
