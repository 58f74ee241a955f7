#pragma once
// What the PTZ panel's preset and tour pages build alike: their read-only
// tables of whole-row selection and their centred cells.

#include <QHeaderView>
#include <QScrollBar>
#include <QStyle>
#include <QStandardItem>
#include <QStandardItemModel>
#include <QTableView>

// A table of the model, of the fixed size, with rows of 20 pixels under a
// header of 20, no row header, not editable, one whole row selected at a time.
inline QTableView* PtzRowTable(QStandardItemModel* model, int width, int height, QWidget* parent)
{
    auto* table = new QTableView(parent);
    table->setModel(model);
    table->setFixedSize(width, height);
    table->horizontalHeader()->setFixedHeight(20);
    table->verticalHeader()->setDefaultSectionSize(20);
    table->verticalHeader()->hide();
    table->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table->setSelectionMode(QAbstractItemView::SingleSelection);
    table->setSelectionBehavior(QAbstractItemView::SelectRows);
    return table;
}

// Widens the table where its columns and a vertical scroll bar need more
// than its width, so that no header is cut in this platform's fonts.
inline void PtzWidenToColumns(QTableView* table)
{
    const int need = table->horizontalHeader()->length() + 2 * table->frameWidth() +
                     table->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    if (need > table->width())
        table->setFixedWidth(need);
}

inline QStandardItem* PtzCentredCell(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    item->setEditable(false);
    return item;
}
