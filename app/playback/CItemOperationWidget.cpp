#include "CItemOperationWidget.h"

#include <QHBoxLayout>

CItemOperationWidget::CItemOperationWidget(QWidget* parent)
    : QWidget(parent), m_layout(new QHBoxLayout(this))
{
    setObjectName(QStringLiteral("ItemOperationWidget"));
    m_layout->setSpacing(0);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->addStretch();  // the buttons stand side by side from the left
}

void CItemOperationWidget::addButton(QWidget* button)
{
    if (!button)
        return;
    m_layout->insertWidget(m_layout->count() - 1, button);  // reparents the button to this container
}
