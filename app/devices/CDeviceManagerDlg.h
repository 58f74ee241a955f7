#pragma once
// CDeviceManagerDlg: the device manager. The left table shows the devices the
// LAN search found, the right one the devices added to the library (both are
// the bridge's models, not copies). The operator searches again, adds one
// found device or all of them, removes one added device or all of them, adds
// a device by its cloud serial number and edits an added device's name and
// credentials; every action is one call of the bridge.

#include <QGridLayout>
#include <QGroupBox>
#include <QPushButton>
#include <QSize>
#include <QTableView>

#include "CFancyDialog.h"
#include "TesselClient.h"

class CModifyDeviceIP;
class QTimer;

// The form of the dialog (object name "DeviceManagerDlg").
class Ui_DeviceManagerDlg {
public:
    QGridLayout* gridLayout_3 = nullptr;
    QGroupBox* groupBox = nullptr;
    QGridLayout* gridLayout = nullptr;
    QTableView* UsableDevices = nullptr;
    QPushButton* ReSearchBtn = nullptr;
    QPushButton* RefreshBtn = nullptr;
    QPushButton* AddBtn = nullptr;
    QPushButton* AddAllBtn = nullptr;
    QPushButton* RemoveBtn = nullptr;
    QPushButton* RemoveAll = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    QTableView* ExistingDevices = nullptr;
    QPushButton* ModifyIPBtn = nullptr;
    QPushButton* AddManualBtn = nullptr;
    QPushButton* StatusBtn = nullptr;
    QPushButton* ExitBtn = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

class CDeviceManagerDlg : public CFancyDialog, public Ui_DeviceManagerDlg {
    Q_OBJECT
public:
    static constexpr int kSearchTimeMs = 6000;
    // The content window's size on a desktop that holds it whole.
    static constexpr int kFullWidth = 1115;
    static constexpr int kFullHeight = 648;

    explicit CDeviceManagerDlg(QWidget* parent = nullptr);

    // Sizes the group boxes, tables and the content window for a desktop of
    // `desktop` and moves the dialog to (0, 0); the constructor does it for
    // the primary screen.
    void fitToDesktop(const QSize& desktop);

    QWidget* form() const { return m_form; }
    QTimer* searchTimer() const { return m_searchTimer; }
    CModifyDeviceIP* modifyIPDialog() const { return m_modifyIP; }

protected slots:
    void onSearchDevice();
    void onRefresh();
    void onAddManual();
    void onAddDevice();
    void onAddAll();
    void onRemoveDevice();
    void onRemoveAll();
    void onStatus();
    void onExit();
    void onModifyIP();
    void slotOnTimeOut();
    void setBtnEnabled(bool enable, bool announce);

private:
    void setRemovalButtonsEnabled(bool enable);
    // The identifier ("serial_MAC") and the library's record of the selected
    // added device; false, with the toast, when no row is selected.
    bool selectedAddedDevice(QString* identifier, Tessel_DeviceInfo* device);

    QWidget* m_form = nullptr;
    CModifyDeviceIP* m_modifyIP = nullptr;
    QTimer* m_searchTimer = nullptr;
};
