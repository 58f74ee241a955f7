#pragma once
// CDeviceManagerDlg: the device manager. It lists the devices added to the
// library (the bridge's added-devices model).

#include "CFancyDialog.h"

class QTableView;

class CDeviceManagerDlg : public CFancyDialog {
    Q_OBJECT
public:
    explicit CDeviceManagerDlg(QWidget* parent = nullptr);

    QTableView* addedDevicesView() const { return m_added; }

private:
    QTableView* m_added = nullptr;
};
