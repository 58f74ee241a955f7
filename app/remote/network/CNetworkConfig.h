#pragma once
// CNetworkConfig: the network function dialog (functions 19 and 20). The
// window hands it the function id before every show: 19 offers every network
// page the capability record allows, 20 the TCP/IP page alone. Its pages are
// not written yet: the frame opens with no tab.

#include "CFunctionDialog.h"

class CNetworkConfig : public CFunctionDialog {
    Q_OBJECT
public:
    explicit CNetworkConfig(QWidget* parent = nullptr);

    void setFunctionId(int id) { m_functionId = id; }
    int functionId() const { return m_functionId; }

signals:
    // Passed on to the Wi-Fi, PMS and e-mail pages.
    void getSeviceWifiDevices(char* data);
    void updateNetPMSClearPhoneInfoNum(int result);
    void updateNetEmailTestResult(long device, int channel, int result);
    // From those pages to the window.
    void emitSearchWifiDevices(char* data);
    void emitclearPhoneInfoNum(int type, char* buffer, int size);

private:
    int m_functionId = 19;
};
