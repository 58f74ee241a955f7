#include "CDeviceConfigWidget.h"

#include <QDialog>
#include <QLabel>
#include <QVBoxLayout>

CDeviceConfigWidget::CDeviceConfigWidget(QWidget* parent)
    : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("CDeviceConfigWidget"));
    m_title = new QLabel(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_title, 0, Qt::AlignTop);
}

void CDeviceConfigWidget::onBindDeviceChannel(int wnd, long device, int channel)
{
    m_wnd = wnd;
    m_device = int32_t(device);
    m_channel = channel;
    m_title->setText(tr("Device %1, channel %2").arg(m_device).arg(channel + 1));
}

void CDeviceConfigWidget::onFunctionSelected(int function)
{
    if (function != kModifyIpFunction)
        return;
    if (!m_functionDialog) {
        m_functionDialog = new QDialog(this);
        m_functionDialog->setObjectName(QStringLiteral("ModifyDeviceIP"));
        m_functionDialog->setWindowTitle(tr("Modify IP"));
    }
    m_functionDialog->show();
}
