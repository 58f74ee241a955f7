#include "CutTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QStyle>
#include <QStyleOptionComboBox>

namespace {

// Widgets that the operator can see: shown, inside their window, with a size.
bool Seen(QWidget* w)
{
    return w->isVisible() && w->width() > 0 && w->height() > 0 && !w->visibleRegion().isEmpty();
}

QString Where(QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

void CheckLabel(QLabel* label, QStringList& cut)
{
    if (label->text().isEmpty() || label->wordWrap() || label->pixmap() || label->movie())
        return;
    if (label->sizeHint().width() > label->width())
        cut << QStringLiteral("%1 \"%2\": %3 px of %4").arg(Where(label), label->text())
                   .arg(label->sizeHint().width()).arg(label->width());
}

void CheckButton(QAbstractButton* button, QStringList& cut)
{
    if (button->text().isEmpty())
        return;
    const QSize need = button->sizeHint();
    if (need.width() > button->width() || button->fontMetrics().height() > button->height())
        cut << QStringLiteral("%1 \"%2\": %3 x %4 px of %5 x %6").arg(Where(button), button->text())
                   .arg(need.width()).arg(need.height()).arg(button->width()).arg(button->height());
}

void CheckCombo(QComboBox* box, QStringList& cut)
{
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
    for (int i = 0; i < box->count(); ++i) {
        const int need = box->fontMetrics().horizontalAdvance(box->itemText(i));
        if (need > field.width())
            cut << QStringLiteral("%1 item \"%2\": %3 px of %4").arg(Where(box), box->itemText(i)).arg(need).arg(field.width());
    }
}

void CheckHeader(QHeaderView* header, QStringList& cut)
{
    if (!header->model() || header->orientation() != Qt::Horizontal)
        return;
    for (int logical = 0; logical < header->count(); ++logical) {
        if (header->isSectionHidden(logical) || header->sectionSize(logical) == 0)
            continue;
        const QString text = header->model()->headerData(logical, Qt::Horizontal).toString();
        if (text.isEmpty())
            continue;
        // The text and the section's own margins, without a sort arrow.
        const int need = header->fontMetrics().horizontalAdvance(text) +
                         2 * header->style()->pixelMetric(QStyle::PM_HeaderMargin, nullptr, header);
        if (need > header->sectionSize(logical))
            cut << QStringLiteral("%1 column \"%2\": %3 px of %4").arg(Where(header->parentWidget()), text)
                       .arg(need).arg(header->sectionSize(logical));
    }
}

void CheckCells(QAbstractItemView* view, QStringList& cut)
{
    QAbstractItemModel* model = view->model();
    if (!model || qobject_cast<QHeaderView*>(view) || qobject_cast<QComboBox*>(view->parentWidget()))
        return;
    const QRect seen = view->viewport()->rect();
    for (int row = 0; row < model->rowCount(view->rootIndex()); ++row)
        for (int column = 0; column < model->columnCount(view->rootIndex()); ++column) {
            const QModelIndex index = model->index(row, column, view->rootIndex());
            const QRect cell = view->visualRect(index);
            const QString text = index.data().toString();
            if (text.isEmpty() || !cell.intersects(seen) || view->indexWidget(index))
                continue;
            // The text the delegate draws beside its icon or check box.
            const int need = view->sizeHintForIndex(index).width();
            if (need > cell.width())
                cut << QStringLiteral("%1 cell \"%2\": %3 px of %4").arg(Where(view), text).arg(need).arg(cell.width());
        }
}

} // namespace

QStringList CutTexts(QWidget* root)
{
    QStringList cut;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    for (QWidget* w : all) {
        if (!Seen(w))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w))
            CheckLabel(label, cut);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            CheckButton(button, cut);
        else if (auto* box = qobject_cast<QComboBox*>(w))
            CheckCombo(box, cut);
        else if (auto* header = qobject_cast<QHeaderView*>(w))
            CheckHeader(header, cut);
        else if (auto* view = qobject_cast<QAbstractItemView*>(w))
            CheckCells(view, cut);
    }
    return cut;
}
