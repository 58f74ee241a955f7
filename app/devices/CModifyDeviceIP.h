#pragma once
// CModifyDeviceIP: shows the network settings with which the LAN search last
// found a device (address, mask, gateway, ports, MAC address, name), lets the
// operator edit them, fills address, mask and gateway from the PC's own
// network interface on request and sends the change to the library.

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QList>
#include <QNetworkAddressEntry>
#include <QToolButton>

#include <functional>

#include "CTitledDialog.h"
#include "TesselClient.h"

// The form of the dialog (object name "CModifyDeviceIP").
class Ui_CModifyDeviceIP {
public:
    QGridLayout* gridLayout_2 = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* labelIPAddress = nullptr;
    QLineEdit* lineEditIPAddress = nullptr;
    QLabel* labelNetMask = nullptr;
    QLineEdit* lineEditNetMask = nullptr;
    QLabel* labelDefaultGateWay = nullptr;
    QLineEdit* lineEditDefaultGateWay = nullptr;
    QToolButton* toolButtonAutoGetAddress = nullptr;
    QLabel* labelHttpPort = nullptr;
    QLineEdit* lineEditHttpPort = nullptr;
    QLabel* labelTcpPort = nullptr;
    QLineEdit* lineEditTcpPort = nullptr;
    QLabel* labelMac = nullptr;
    QLineEdit* lineEditMac = nullptr;
    QLabel* labelName = nullptr;
    QLineEdit* lineEditName = nullptr;
    QLabel* labelPassword = nullptr;
    QLineEdit* lineEditPassword = nullptr;
    QToolButton* toolButtonModify = nullptr;
    QToolButton* toolButtonCancel = nullptr;

    void setupUi(QDialog* form);
    void retranslateUi(QDialog* form);
};

class CModifyDeviceIP : public CTitledDialog {
    Q_OBJECT
public:
    // One network interface of the PC as "Auto GetAddress" sees it.
    struct LocalInterface {
        bool up = false;
        QList<QNetworkAddressEntry> entries;
    };
    using InterfaceProvider = std::function<QList<LocalInterface>()>;
    using RequestSender = std::function<int(const ModifyIpRequest&)>;

    // The word of the LAN record in which the search keeps the HTTP port.
    static constexpr int kHttpPortWord = 5;

    explicit CModifyDeviceIP(QWidget* parent = nullptr);

    // The device whose LAN record the next showing reads.
    void setDevice(const QString& serial, const QString& mac);
    // The PC's interfaces in the order the system lists them (by default
    // QNetworkInterface::allInterfaces()).
    void setInterfaceProvider(InterfaceProvider provider);
    // Where a request goes (by default Tessel_Client_ModifyDeviceIP).
    void setRequestSender(RequestSender sender);

    // The request the fields make now, from the last LAN record read.
    ModifyIpRequest buildRequest() const;
    const Tessel_LanDeviceInfo& lanRecord() const { return m_lan; }
    const Ui_CModifyDeviceIP& form() const { return m_ui; }

    static QList<LocalInterface> systemInterfaces();

protected slots:
    void onbtnAutoGetAddress();
    void onbtnModifyIPAddress();
    void onbtnClose();

protected:
    void showEvent(QShowEvent* event) override;

private:
    Ui_CModifyDeviceIP m_ui;
    Tessel_LanDeviceInfo m_lan;
    QString m_serial;
    QString m_mac;
    InterfaceProvider m_interfaces;
    RequestSender m_send;
};
