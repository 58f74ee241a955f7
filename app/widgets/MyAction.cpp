/*
 * Builds the entry's widget once, in the action's constructor, and hands that same widget out when
 * a container asks for it. Ownership moves with it: until then the action deletes it, afterwards
 * the new parent does.
 */
#include "MyAction.h"

#include <QHBoxLayout>
#include <QLabel>

CMyWidget::CMyWidget(QWidget* parent)
    : QWidget(parent)
{
    new QLabel(QStringLiteral("test"), this);
}

CMyAction::CMyAction(const QString& text, QObject* parent)
    : QWidgetAction(parent)
{
    setText(text);
    m_widget = new CMyWidget;
    m_widget->setWindowFlags(Qt::FramelessWindowHint);
    m_widget->setContentsMargins(0, 0, 0, 0);
    auto* layout = new QHBoxLayout(m_widget);
    layout->setSpacing(5);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* colour = new QLabel(m_widget);
    colour->setFixedSize(18, 18);
    colour->setStyleSheet(QStringLiteral("QLabel{background:rgb(10, 87, 255);}"));
    auto* label = new QLabel(text, m_widget);
    label->setFixedSize(80, 15);
    label->setEnabled(false);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    layout->addWidget(colour);
    layout->addWidget(label);
}

CMyAction::~CMyAction()
{
    // Once handed to a menu the widget belongs to it.
    if (!m_handedOut)
        delete m_widget;
}

QWidget* CMyAction::createWidget(QWidget* parent)
{
    // There is one widget per action, so a further call moves it to the newest parent instead of
    // creating another. The QPointer turns null when a parent deletes it.
    m_widget->setParent(parent);
    m_handedOut = true;
    return m_widget;
}
