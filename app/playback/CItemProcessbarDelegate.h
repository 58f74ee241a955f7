#pragma once
// CItemProcessbarDelegate: paints a record list row's "Record Length" cell
// with the row's AVI conversion state, read from the item's Qt::UserRole:
// 0 or absent none, 1-999 progress in thousandths, 1000 and above finished,
// -1 failed, -2 waiting. Progress draws a green bar under the text and
// appends the percentage; failed and waiting fill the bar area yellow and
// show a red label in place of the text.

#include <QAbstractItemDelegate>

class CItemProcessbarDelegate : public QAbstractItemDelegate {
    Q_OBJECT
public:
    explicit CItemProcessbarDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // The text drawn for a cell whose display text is `text` in `state`:
    // the text, with "(n%)" appended once the progress passes ten thousandths.
    static QString progressText(const QString& text, int state);
    // The width of the green bar in a bar area `barWidth` wide (0 for no bar).
    static int barWidth(int barWidth, int state);
    // "Failed" (-1) or "Waiting" (-2), translated; empty for other states.
    static QString stateLabel(int state);
};
