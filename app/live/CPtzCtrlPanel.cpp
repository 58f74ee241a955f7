#include "CPtzCtrlPanel.h"

#include <QLabel>
#include <QVBoxLayout>

CPtzCtrlPanel::CPtzCtrlPanel(QWidget* parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("CPtzCtrlPanel"));
    setFixedSize(220, 300);
    m_title = new QLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title, 0, Qt::AlignTop);
}

void CPtzCtrlPanel::showForWnd(int wnd, int32_t device)
{
    m_wnd = wnd;
    m_device = device;
    m_title->setText(tr("PTZ: window %1").arg(wnd + 1));
    show();
    raise();
}
