#pragma once
// CDeviceUpgrade: the firmware upgrade dialog. One row per added device (the
// row is the device's place in the device list, which is also its live
// window), with its login state, a progress bar and the upgrade state the
// device reports. "startupgrade" queues the checked, logged-in devices of the
// device family that takes firmware and asks for them one after the other
// (sig_StartUpgrade); the next starts when the current one reports its end.
// The queue holds the devices themselves (their IDs): the dialog is not
// modal, and a device removed meanwhile moves the later ones up the list, so
// each is asked for at its place in the list at the moment it starts.

#include <QList>

#include <cstdint>

#include "CFancyDialog.h"

class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpacerItem;
class QTableWidget;
class QToolButton;
class QVBoxLayout;
class QCheckBox;
class QProgressBar;

class Ui_CDeviceUpgrade {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QLabel* m_upFileDir = nullptr;
    QLineEdit* m_lUpFileDir = nullptr;
    QToolButton* m_upFileDirBtn = nullptr;
    QTableWidget* tableWidget = nullptr;
    QHBoxLayout* horizontalLayout_5 = nullptr;
    QToolButton* m_StartUpBtn = nullptr;
    QToolButton* m_exitBtn = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

class CDeviceUpgrade : public CFancyDialog, public Ui_CDeviceUpgrade {
    Q_OBJECT
public:
    enum Column { kChannelColumn, kAddressColumn, kStatusColumn, kProgressColumn, kStateColumn, kChooseColumn };
    static constexpr int kColumns = 6;
    static constexpr int kMinRows = 10;
    // The library carries a firmware path of at most this many bytes (local 8-bit).
    static constexpr int kMaxPathBytes = 515;

    explicit CDeviceUpgrade(QWidget* parent = nullptr);

    // Rebuilds every row from the library's device list; the row of
    // `selectedWnd` is checked.
    void loadDevices(int selectedWnd);
    // Greys the rows of devices that take no firmware and locks their boxes.
    void lockUnsupportedRows(int count);

    QWidget* form() const { return m_form; }
    int deviceCount() const { return m_deviceCount; }
    // The IDs of the devices of the current run, in row order.
    QList<int32_t> upgradeQueue() const { return m_queue; }
    int queueIndex() const { return m_queueIndex; }
    QCheckBox* chooseBox(int row) const;
    QProgressBar* progressBar(int row) const;
    QString cellText(int row, int column) const;

signals:
    // `row`: the device's place in the library's device list now.
    void sig_StartUpgrade(int row, QString file);

protected slots:
    void onClose();
    void onSelectDirExe();
    void onStartUpBtn();
    void onCBoxTypeChange(int);
    void onDeviceUpgrade(long device, int total, int sent, char*, char*, long);

public slots:
    void onUpdateDeviceStateForUpgradeDlg(int row, int state);

private:
    void setPlainLook(int row);
    void setCellText(int row, int column, const QString& text);
    void finishCurrent();
    void startCurrent(const QString& file);
    void showFailed(int row);
    int tableRowOf(int32_t device) const;
    bool pathFits(const QString& path) const;

    QWidget* m_form = nullptr;
    int m_deviceCount = 0;
    QList<int32_t> m_queue;
    int m_queueIndex = 0;
    int m_queueSize = 0;
};
