#include "CutTexts.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QCalendarWidget>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QScreen>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTableView>
#include <QTextDocument>
#include <QToolButton>

#include <algorithm>

namespace {

// Widgets that the operator can see: shown, inside their window, with a size.
bool Seen(QWidget* w)
{
    return w->isVisible() && w->width() > 0 && w->height() > 0 && !w->visibleRegion().isEmpty();
}

// Widgets inside a scroll area's viewport: they may lie past any edge, to be
// scrolled to.
bool Scrolled(QWidget* w)
{
    for (QWidget* p = w->parentWidget(); p && !p->isWindow(); p = p->parentWidget())
        if (auto* area = qobject_cast<QAbstractScrollArea*>(p->parentWidget()))
            if (area->viewport() == p)
                return true;
    return false;
}

QString Where(QWidget* w)
{
    return w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className()) : w->objectName();
}

void CheckLabel(QLabel* label, QStringList& cut)
{
    if (label->text().isEmpty() || label->wordWrap() || label->pixmap() || label->movie())
        return;
    // Plain text line by line; rich text as the label lays it out.
    int need = label->sizeHint().width();
    const int room = label->contentsRect().width() - 2 * label->margin();
    if (!Qt::mightBeRichText(label->text()) || label->textFormat() == Qt::PlainText) {
        need = 0;
        for (const QString& line : label->text().split(QLatin1Char('\n')))
            need = std::max(need, label->fontMetrics().horizontalAdvance(line));
    } else {
        need -= label->width() - room;
    }
    if (need > room)
        cut << QStringLiteral("%1 \"%2\": %3 px of %4").arg(Where(label), label->text()).arg(need).arg(room);
}

void CheckButton(QAbstractButton* button, QStringList& cut)
{
    if (button->text().isEmpty())
        return;
    QSize need = button->sizeHint();
    if (auto* tool = qobject_cast<QToolButton*>(button)) {
        // A tool button draws its text over its whole face: the text (and an
        // icon beside it) within a small margin.
        const bool iconBeside = !tool->icon().isNull() && tool->toolButtonStyle() == Qt::ToolButtonTextBesideIcon;
        need = QSize(tool->fontMetrics().horizontalAdvance(tool->text()) + 4 + (iconBeside ? tool->iconSize().width() : 0),
                     tool->fontMetrics().height());
    }
    if (need.width() > button->width() || button->fontMetrics().height() > button->height())
        cut << QStringLiteral("%1 \"%2\": %3 x %4 px of %5 x %6").arg(Where(button), button->text())
                   .arg(need.width()).arg(need.height()).arg(button->width()).arg(button->height());
}

void CheckCombo(QComboBox* box, QStringList& cut)
{
    // Each item as the combo box sizes itself for it (the text's inked width
    // in the style's frame, padding and arrow), against the width it has.
    QStyleOptionComboBox option;
    option.initFrom(box);
    option.editable = box->isEditable();
    option.frame = box->hasFrame();
    for (int i = 0; i < box->count(); ++i) {
        const QSize text(box->fontMetrics().boundingRect(box->itemText(i)).width(), box->fontMetrics().height());
        option.currentText = box->itemText(i);
        const int need = box->style()->sizeFromContents(QStyle::CT_ComboBox, &option, text, box).width();
        if (need > box->width())
            cut << QStringLiteral("%1 item \"%2\": %3 px of %4").arg(Where(box), box->itemText(i)).arg(need).arg(box->width());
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

// A calendar's day table: its day-name row and six weeks stand whole in it.
void CheckCalendarRows(QTableView* view, QStringList& cut)
{
    for (int row = 0; row < view->model()->rowCount(); ++row)
        if (view->rowViewportPosition(row) + view->rowHeight(row) > view->viewport()->height())
            cut << QStringLiteral("%1 row %2: ends at %3 px of %4").arg(Where(view->parentWidget())).arg(row)
                       .arg(view->rowViewportPosition(row) + view->rowHeight(row)).arg(view->viewport()->height());
}

void CheckCells(QAbstractItemView* view, QStringList& cut)
{
    QAbstractItemModel* model = view->model();
    // A calendar's day cells are its own business (two digits in a cell the
    // calendar sizes itself); combo box lists open on demand.
    if (!model || qobject_cast<QHeaderView*>(view) || qobject_cast<QComboBox*>(view->parentWidget()) ||
        qobject_cast<QCalendarWidget*>(view->parentWidget()))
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

QStringList CutTexts(QWidget* root, const std::function<bool(QWidget*)>& skip)
{
    QStringList cut;
    QList<QWidget*> all = root->findChildren<QWidget*>();
    all.prepend(root);
    auto skipped = [&](QWidget* w) {
        for (; skip && w && w != root->parentWidget(); w = w->parentWidget())
            if (skip(w))
                return true;
        return false;
    };
    for (QWidget* w : all) {
        if (!Seen(w) || skipped(w))
            continue;
        // Whatever lies past the screen's edge is cut too.
        if (QScreen* screen = w->screen()) {
            const QRect onScreen(w->mapToGlobal(QPoint(0, 0)), w->size());
            if (!screen->geometry().contains(onScreen) && (w == root || qobject_cast<QCalendarWidget*>(w)))
                cut << QStringLiteral("%1 reaches past the screen's edge: %2,%3 %4 x %5").arg(Where(w))
                           .arg(onScreen.x()).arg(onScreen.y()).arg(onScreen.width()).arg(onScreen.height());
        }
        if (auto* label = qobject_cast<QLabel*>(w))
            CheckLabel(label, cut);
        else if (auto* button = qobject_cast<QAbstractButton*>(w))
            CheckButton(button, cut);
        else if (auto* box = qobject_cast<QComboBox*>(w))
            CheckCombo(box, cut);
        else if (auto* header = qobject_cast<QHeaderView*>(w))
            CheckHeader(header, cut);
        else if (auto* table = qobject_cast<QTableView*>(w); table && table->model() &&
                 qobject_cast<QCalendarWidget*>(table->parentWidget()))
            CheckCalendarRows(table, cut);
        else if (auto* view = qobject_cast<QAbstractItemView*>(w))
            CheckCells(view, cut);
    }
    return cut;
}

QStringList PastWindowEdge(QWidget* root, const std::function<bool(QWidget*)>& skip)
{
    QStringList past;
    for (QWidget* w : root->findChildren<QWidget*>()) {
        bool skipped = false;
        for (QWidget* p = w; skip && p && p != root; p = p->parentWidget())
            skipped = skipped || skip(p);
        if (!Seen(w) || skipped || w->isWindow() || Scrolled(w))
            continue;
        const QRect inWindow(w->mapTo(w->window(), QPoint(0, 0)), w->size());
        if (!w->window()->rect().contains(inWindow))
            past << QStringLiteral("%1 reaches past its window's edge: %2,%3 %4 x %5 in %6 x %7").arg(Where(w))
                        .arg(inWindow.x()).arg(inWindow.y()).arg(inWindow.width()).arg(inWindow.height())
                        .arg(w->window()->width()).arg(w->window()->height());
    }
    return past;
}
