#pragma once
// The network dialog on the real library with the simulated site: opening
// it, selecting a tab and waiting for its page's record, and saving the
// current page and reading what the device then keeps.

#include <QTabWidget>

#include "CNetworkConfig.h"
#include "PageHarness.h"
#include "RemoteSiteTest.h"
#include "setwerk_records.h"

class NetworkSiteTest : public RemoteSiteTest {
protected:
    QStringList Tabs() const
    {
        QStringList labels;
        for (int i = 0; i < network->tabWidget()->count(); ++i)
            labels.append(network->tabWidget()->tabText(i));
        return labels;
    }
    void Open()
    {
        window->onFunctionSelected(CDeviceConfigWidget::kNetworkFunction);
        network = qobject_cast<CNetworkConfig*>(window->functionDialog(CDeviceConfigWidget::kNetworkFunction));
        ASSERT_NE(nullptr, network);
    }
    // Selects the tab `label` and waits for its page's record.
    CConfigPageBase* Select(const char* label)
    {
        const int index = Tabs().indexOf(QLatin1String(label));
        EXPECT_GE(index, 0) << label;
        if (index < 0)
            return nullptr;
        network->tabWidget()->setCurrentIndex(index);
        CConfigPageBase* page = network->page(label);
        EXPECT_TRUE(page && WaitUntil([&] { return page->isRecordLoaded(); }, 10000)) << label << " " << Toast().toStdString();
        return page;
    }
    // Saves the current page and returns what the device then keeps.
    QByteArray SaveAndKeep(int device, int32_t service)
    {
        ClearToast();
        network->onApply();
        EXPECT_TRUE(WaitUntil([&] { return Toast().endsWith(QStringLiteral("Save Config Success")); }, 15000))
            << Toast().toStdString();
        const uint32_t command = Setwerk_NetServiceCommand(service);
        QByteArray kept;
        WaitUntil([&] {
            kept = KeptBlock(device, command, -1);
            if (kept.isEmpty())
                kept = KeptBlock(device, command, 0);
            return !kept.isEmpty();
        }, 10000);
        return kept;
    }

    CNetworkConfig* network = nullptr;
};
