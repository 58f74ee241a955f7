/*
 * Measures each listed column against its contents, then applies the larger of that and the
 * designed width, once during the call and again on three model signals.
 */
#include "FitColumns.h"

#include <QAbstractItemModel>
#include <QTableView>

#include <algorithm>

void keepColumnsFitted(QTableView* table, std::vector<int> designedWidths)
{
    auto fit = [table, designedWidths] {
        for (int column = 0; column < int(designedWidths.size()); ++column) {
            table->resizeColumnToContents(column);
            table->setColumnWidth(column, std::max(designedWidths[column], table->columnWidth(column)));
        }
    };
    fit();
    // The model must already be set: one given to the table later is not connected. The table as
    // context ends the connections with it.
    QAbstractItemModel* model = table->model();
    QObject::connect(model, &QAbstractItemModel::rowsInserted, table, fit);
    QObject::connect(model, &QAbstractItemModel::dataChanged, table, fit);
    QObject::connect(model, &QAbstractItemModel::modelReset, table, fit);
}
