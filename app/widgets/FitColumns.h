#pragma once
// Columns that show their texts whole: a table's columns keep their
// designed widths and grow where the header or a cell needs more in this
// platform's fonts and style sheet, now and whenever the model changes (the
// table scrolls sideways when they no longer fit).

#include <vector>

class QTableView;

void keepColumnsFitted(QTableView* table, std::vector<int> designedWidths);
