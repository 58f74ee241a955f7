/*
 * Draws a cell in layers from one integer state: the selection background first, then either the
 * yellow label or the green bar with the text over it. The static helpers turn the state into
 * text, width and label without a painter, and paint combines them. A negative state that is
 * neither failed nor waiting is drawn as plain text.
 */
#include "CItemProcessbarDelegate.h"

#include <QPainter>

namespace {
constexpr int kFailed = -1;
constexpr int kWaiting = -2;
constexpr int kDone = 1000;
constexpr int kLabelPointSize = 10;
}  // namespace

CItemProcessbarDelegate::CItemProcessbarDelegate(QObject* parent) : QAbstractItemDelegate(parent) {}

QString CItemProcessbarDelegate::progressText(const QString& text, int state)
{
    // 11 is the first state with a percentage, (1%), as the division by 10 drops the remainder;
    // 999 gives 99%.
    if (state / 1000.0 > 0.01)
        return text + QStringLiteral("(%1%)").arg(qMin(state, kDone) / 10);
    return text;
}

int CItemProcessbarDelegate::barWidth(int barWidth, int state)
{
    if (state <= 0)
        return 0;
    // The product is taken in 64 bits so that it cannot overflow: 95 wide at state 333 gives 31635
    // / 1000 = 31.
    return int(qint64(barWidth) * qMin(state, kDone) / kDone);
}

QString CItemProcessbarDelegate::stateLabel(int state)
{
    if (state == kFailed)
        return tr("Failed");
    if (state == kWaiting)
        return tr("Waiting");
    return QString();
}

void CItemProcessbarDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                    const QModelIndex& index) const
{
    const QRect r = option.rect;
    const int w = r.width();
    const int h = r.height();
    const int state = index.data(Qt::UserRole).toInt();
    const QRect bar(r.x() + 2, r.y() + 2, w - 5, h - 5);

    if (option.state & QStyle::State_Selected)
        painter->fillRect(r, option.palette.brush(QPalette::Highlight));

    const QString label = stateLabel(state);
    if (!label.isEmpty()) {
        // The view goes on using this painter for other cells, so pen and font are restored.
        painter->save();
        painter->fillRect(bar, Qt::yellow);
        QFont font;
        font.setPointSize(kLabelPointSize);
        painter->setFont(font);
        painter->setPen(Qt::red);
        painter->drawText(r, Qt::AlignCenter, label);
        painter->restore();
        return;  // the label stands in for the text while the state lasts
    }

    painter->save();
    if (state > 0)
        painter->fillRect(QRect(bar.topLeft(), QSize(barWidth(w - 5, state), h - 5)), Qt::green);
    painter->setPen(Qt::black);
    painter->setFont(option.font);
    painter->drawText(r, Qt::AlignCenter, progressText(index.data(Qt::DisplayRole).toString(), state));
    painter->restore();
}

QSize CItemProcessbarDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const
{
    return option.rect.size();
}
