#include "CDeviceUpgrade.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "FancyMessageBox.h"
#include "FixedTextField.h"
#include "TesselClient.h"

CDeviceUpgrade::CDeviceUpgrade(QWidget* parent)
    : CFancyDialog(parent)
{
    setObjectName(QStringLiteral("CDeviceUpgrade"));
    m_window->setWindowTitle(tr("Device Upgrade"));
    m_window->resize(600, 400);
    m_devices = new QTableWidget(0, 3, m_window);
    m_devices->setHorizontalHeaderLabels({tr("Name"), tr("Address"), tr("State")});
    m_devices->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_devices->setSelectionMode(QAbstractItemView::SingleSelection);
    m_devices->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_devices->horizontalHeader()->setStretchLastSection(true);
    m_file = new QLineEdit(m_window);
    m_file->setPlaceholderText(tr("Firmware file"));
    auto* start = new QPushButton(tr("Upgrade"), m_window);
    start->setObjectName(QStringLiteral("startBtn"));
    auto* row = new QHBoxLayout;
    row->addWidget(m_file);
    row->addWidget(start);
    auto* layout = new QVBoxLayout(m_window);
    layout->addWidget(m_devices);
    layout->addLayout(row);
    connect(start, &QPushButton::clicked, this, &CDeviceUpgrade::onStart);
}

void CDeviceUpgrade::loadDevices(int wnd)
{
    Tessel_DeviceInfo devices[36];
    int count = 0;
    Tessel_Client_GetDeviceList(1, devices, &count);
    m_devices->setRowCount(0);
    for (int i = 0; i < count; ++i) {
        m_devices->insertRow(i);
        m_devices->setItem(i, 0, new QTableWidgetItem(FixedFieldText(devices[i].DevName)));
        m_devices->setItem(i, 1, new QTableWidgetItem(FixedFieldText(devices[i].Adress)));
        m_devices->setItem(i, kStateColumn, new QTableWidgetItem());
    }
    if (wnd >= 0 && wnd < count)
        m_devices->selectRow(wnd);
}

void CDeviceUpgrade::onUpdateDeviceStateForUpgradeDlg(int row, int state)
{
    if (row < 0 || row >= m_devices->rowCount())
        return;
    m_devices->item(row, kStateColumn)->setText(state < 0 ? tr("Failed") : QStringLiteral("%1%").arg(state));
}

void CDeviceUpgrade::onStart()
{
    const int row = m_devices->currentRow();
    const QString file = m_file->text().trimmed();
    if (row < 0 || file.isEmpty()) {
        showFancyMessage(tr("Please choose a device and a firmware file!"));
        return;
    }
    emit sig_StartUpgrade(row, file);
}
