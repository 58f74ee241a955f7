#pragma once
// CDeviceUpgrade: the firmware upgrade dialog. It lists the library's
// devices, one row per live window, and asks for an upgrade of the chosen
// one with a firmware file.

#include "CFancyDialog.h"

class QLineEdit;
class QTableWidget;

class CDeviceUpgrade : public CFancyDialog {
    Q_OBJECT
public:
    static constexpr int kStateColumn = 2;

    explicit CDeviceUpgrade(QWidget* parent = nullptr);

    // Refills the device table and selects the device of window `wnd`.
    void loadDevices(int wnd);
    QTableWidget* deviceTable() const { return m_devices; }
    QLineEdit* firmwareEdit() const { return m_file; }

signals:
    // The operator started an upgrade of the device of window `wnd`.
    void sig_StartUpgrade(int wnd, QString file);

public slots:
    // The upgrade state of the device in `row` (a percentage, or negative on failure).
    void onUpdateDeviceStateForUpgradeDlg(int row, int state);
    void onStart();

private:
    QTableWidget* m_devices = nullptr;
    QLineEdit* m_file = nullptr;
};
