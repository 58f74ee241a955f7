/*
 * Paints QToolButtons through the current style in place of their own paint event. eventFilter
 * catches the paint event, has initButtonOption describe the button from its public getters, and
 * draws the result. Neither uses a member, so the one object from instance() can be the event
 * filter of many buttons.
 */
#include "CToolButtonPainter.h"

#include <QAction>
#include <QEvent>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>

CToolButtonPainter* CToolButtonPainter::instance()
{
    static CToolButtonPainter* painter = new CToolButtonPainter;  // lives as long as the process
    return painter;
}

void CToolButtonPainter::initButtonOption(const QToolButton* button, QStyleOptionToolButton* option)
{
    // initFrom comes first because it resets state; the lines below only add bits to it.
    option->initFrom(button);
    option->iconSize = button->iconSize();
    option->text = button->text();
    option->icon = button->icon();
    option->arrowType = button->arrowType();
    if (button->isDown())
        option->state |= QStyle::State_Sunken | QStyle::State_AutoRaise;
    if (button->isChecked())
        option->state |= QStyle::State_On | QStyle::State_Selected;
    if (button->autoRaise())
        option->state |= QStyle::State_AutoRaise;
    if (!button->isChecked() && !button->isDown())
        option->state |= QStyle::State_Raised;

    option->subControls = QStyle::SC_ToolButton;
    option->activeSubControls = QStyle::SC_None;
    option->features = QStyleOptionToolButton::None;
    if (button->popupMode() == QToolButton::MenuButtonPopup) {
        option->subControls |= QStyle::SC_ToolButtonMenu;
        option->features |= QStyleOptionToolButton::MenuButtonPopup;
    }
    if (!button->isDown()) {
        option->state |= QStyle::State_Sunken;
        option->activeSubControls |= QStyle::SC_ToolButton;
    }
    if (button->arrowType() != Qt::NoArrow)
        option->features |= QStyleOptionToolButton::Arrow;
    if (button->popupMode() == QToolButton::DelayedPopup)
        option->features |= QStyleOptionToolButton::PopupDelay;

    option->toolButtonStyle = button->toolButtonStyle();
    // These steps build on each other: the style's own choice replaces ToolButtonFollowStyle
    // first, and only then can a default action of low priority drop the text beside the icon.
    if (option->toolButtonStyle == Qt::ToolButtonFollowStyle)
        option->toolButtonStyle =
            Qt::ToolButtonStyle(button->style()->styleHint(QStyle::SH_ToolButtonStyle, option, button));
    if (option->toolButtonStyle == Qt::ToolButtonTextBesideIcon && button->defaultAction() &&
        button->defaultAction()->priority() < QAction::NormalPriority)
        option->toolButtonStyle = Qt::ToolButtonIconOnly;
    // With no icon and no arrow, a button that has text is drawn as text only, even when text
    // under the icon was asked for.
    if (option->icon.isNull() && option->arrowType == Qt::NoArrow) {
        if (!option->text.isEmpty())
            option->toolButtonStyle = Qt::ToolButtonTextOnly;
        else if (option->toolButtonStyle != Qt::ToolButtonTextOnly)
            option->toolButtonStyle = Qt::ToolButtonIconOnly;
    }
    option->rect = button->rect();
    option->font = button->font();
}

bool CToolButtonPainter::eventFilter(QObject* object, QEvent* event)
{
    auto* button = qobject_cast<QToolButton*>(object);
    // Other objects and events take the normal path. For a paint event, the true returned below
    // keeps the button's own paintEvent from running, a subclass's included.
    if (!button || event->type() != QEvent::Paint)
        return QObject::eventFilter(object, event);
    QStylePainter painter(button);
    QStyleOptionToolButton option;
    initButtonOption(button, &option);
    painter.drawComplexControl(QStyle::CC_ToolButton, option);
    return true;
}
