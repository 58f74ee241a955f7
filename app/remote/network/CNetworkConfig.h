#pragma once
// CNetworkConfig: the network function dialog (functions 19 and 20). The
// window hands it the function id before every show. Each show rebuilds the
// tabs from kNetworkPages: the first entry (TCP/IP) always, the others only
// for function 19 and where the bound device's capability record offers
// them. A page is made the first time it is needed and kept for the
// dialog's life; tabs come and go with the device, pages do not.

#include <QPointer>
#include <QVector>

#include "CFunctionDialog.h"

class CConfigPageBase;

class CNetworkConfig : public CFunctionDialog {
    Q_OBJECT
public:
    static constexpr int kAlways = -1;

    // One tab of the dialog: its label (in this dialog's translation
    // context), the capability byte that offers it (kAlways), and how its
    // page is made.
    struct PageEntry {
        const char* label;
        int capability;
        CConfigPageBase* (*create)(QWidget* parent);
    };
    // The dialog's tabs in their order (CNetworkConfig.cpp).
    static const QVector<PageEntry>& pageEntries();

    explicit CNetworkConfig(QWidget* parent = nullptr);

    void setFunctionId(int id) { m_functionId = id; }
    int functionId() const { return m_functionId; }
    // The page of tab entry `label` (untranslated); null until first needed.
    CConfigPageBase* page(const char* label) const;
    // Connects `page` to the relays whose slot or signal it declares (done
    // for every page the dialog makes).
    void connectRelays(QObject* page);

signals:
    // Passed on to the Wi-Fi, PMS and e-mail pages.
    void getSeviceWifiDevices(char* data);
    void updateNetPMSClearPhoneInfoNum(int result);
    void updateNetEmailTestResult(long device, int channel, int result);
    // From those pages to the window.
    void emitSearchWifiDevices(char* data);
    void emitclearPhoneInfoNum(int type, char* buffer, int size);

protected:
    void rebuildTabs() override;

private:
    CConfigPageBase* pageFor(int entry);

    int m_functionId = 19;  // CDeviceConfigWidget::kNetworkFunction
    QVector<QPointer<CConfigPageBase>> m_pages;
};

// Makes a page of class Page (the `create` of a PageEntry).
template <class Page>
CConfigPageBase* makeNetworkPage(QWidget* parent)
{
    return new Page(parent);
}
