#include "CDeviceManagerDlg.h"

#include <QTableView>
#include <QVBoxLayout>

#include "CClient.h"

CDeviceManagerDlg::CDeviceManagerDlg(QWidget* parent)
    : CFancyDialog(parent)
{
    setObjectName(QStringLiteral("CDeviceManagerDlg"));
    m_window->setWindowTitle(tr("Device Manager"));
    m_window->resize(800, 500);
    m_added = new QTableView(m_window);
    m_added->setModel(CClient::instance()->addedDevicesModel());
    auto* layout = new QVBoxLayout(m_window);
    layout->addWidget(m_added);
}
