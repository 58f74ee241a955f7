#pragma once
// Pages and the remote-configuration window on the real library with the
// in-process device simulator: the four-device site keeps what is written
// to it in a folder of its own, the window is made on a stand-in main window,
// and the window's library calls are noted (and passed on) on their way.

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <cstring>
#include <memory>
#include <vector>

#include "BridgeSiteSupport.h"
#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "ConfigRecordSizes.h"
#include "FancyMessageBox.h"
#include "QuestionRunner.h"
#include "TestPages.h"
#include "setwerk_records.h"

class RemoteSiteTest : public BridgeSiteTest {
protected:
    struct Read {
        int32_t device;
        int channel, type;
        char* buffer;
        int size, flag;
    };
    struct Save {
        int32_t device;
        int channel, type;
        QByteArray record;
    };

    void SetUp() override
    {
        ASSERT_TRUE(state.isValid());
        BridgeSiteTest::SetUp();
        CDeviceConfigWidget::LibraryCalls calls;
        calls.getDeviceConfig = [this](int32_t d, int c, int t, char* b, int s, int f) {
            reads.push_back({d, c, t, b, s, f});
            return forwardReads ? Tessel_Client_GetDeviceConfig(d, c, t, b, s, f) : 1;
        };
        calls.setDeviceConfig = [this](int32_t d, int c, int t, const char* b, int s) {
            saves.push_back({d, c, t, QByteArray(b, s)});
            return forwardSaves ? Tessel_Client_SetDeviceConfig(d, c, t, b, s) : 1;
        };
        calls.rebootDevice = [this](int32_t d) {
            reboots.push_back(d);
            return 1;
        };
        calls.getDeviceInfo = [this](int32_t d, Tessel_DeviceInfo* out) {
            const int found = Tessel_Client_GetDeviceInfo(d, out);
            if (otherFamily)
                out->DevFac = 1;
            if (deviceTypes.contains(d))
                out->DevType = deviceTypes.value(d);
            return found;
        };
        previousCalls = CDeviceConfigWidget::setLibraryCalls(calls);
        previousRunner = setQuestionRunner([this](const Question& q) {
            questions.append(q.text);
            return answer;
        });
        host = std::make_unique<QWidget>();
        host->resize(1024, 768);
        window = new CDeviceConfigWidget(host.get());
    }
    void TearDown() override
    {
        // The library ends first: nothing writes into a page's buffers after that.
        BridgeSiteTest::TearDown();
        host.reset();
        CDeviceConfigWidget::setLibraryCalls(previousCalls);
        setQuestionRunner(previousRunner);
    }
    std::string stateFolder() override { return state.path().toStdString(); }

    // Binds the window to simulated device `index` (logged in first) on
    // `channel` and window `wnd`, as the main window does; the device ID.
    int32_t BindTo(int index, int channel = 0, int wnd = 0)
    {
        const int32_t id = LoggedInDevice(index);
        window->onBindDeviceChannel(wnd, id, channel);
        return id;
    }
    // Shows the stand-in main window as the program's frameless 900 x 600
    // window, binds it to device `index` and waits until it is on screen.
    bool ShowHostBoundTo(int index)
    {
        host->setWindowFlags(Qt::FramelessWindowHint);
        host->setGeometry(0, 0, 900, 600);
        host->show();
        BindTo(index);
        return QTest::qWaitForWindowExposed(host.get());
    }
    // Waits until the capability record of the bound device was applied.
    bool WaitForCapabilities()
    {
        return WaitUntil([this] { return window->panel()->isRecordLoaded(); }, 10000);
    }
    // The program-wide toast's text; ClearToast sets it to "-".
    static QString Toast() { return FancyMessageBox::instance()->text(); }
    static void ClearToast() { showFancyMessage(QStringLiteral("-")); }
    int ReadsOfType(int type) const
    {
        int n = 0;
        for (const Read& r : reads)
            n += r.type == type;
        return n;
    }
    // The record of `type` that the bound device answers now, read by a page of its own.
    QByteArray ReadNow(int type)
    {
        auto* page = new BarePage(type, configRecordSize(type), host.get());
        page->show();
        EXPECT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000)) << type;
        const QByteArray bytes(page->record().data(), page->record().size());
        delete page;
        return bytes;
    }
    // The device's clock in a general record (type 35), as a wall time.
    static QDateTime ClockOf(const QByteArray& general)
    {
        auto at = [&](int offset) {
            int32_t v = 0;
            if (offset + 4 <= general.size())
                std::memcpy(&v, general.constData() + offset, 4);
            return int(v);
        };
        return QDateTime(QDate(at(GEN_CLOCK_DATE), at(GEN_CLOCK_DATE + 4), at(GEN_CLOCK_DATE + 8)),
                         QTime(at(GEN_CLOCK_TIME), at(GEN_CLOCK_TIME + 4), at(GEN_CLOCK_TIME + 8)), Qt::UTC);
    }
    // The block device `index` keeps for a command and channel since a write; empty without one.
    QByteArray KeptBlock(int index, uint32_t command, int channel)
    {
        QFile file(QDir(state.path()).filePath(
            QString::fromStdString(sim.device(index).serial) +
            QStringLiteral("/%1_%2.bin").arg(command, 8, 16, QLatin1Char('0')).arg(channel)));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir state;
    std::unique_ptr<QWidget> host;
    CDeviceConfigWidget* window = nullptr;
    std::vector<Read> reads;
    std::vector<Save> saves;
    std::vector<int32_t> reboots;
    QStringList questions;
    int answer = 0;
    bool forwardReads = true;
    bool forwardSaves = true;
    bool otherFamily = false;
    // The type a device's record reports, by device ID (a device added by its
    // address has type 0; one added from a search answer has the device's own).
    QMap<int32_t, int> deviceTypes;

private:
    CDeviceConfigWidget::LibraryCalls previousCalls;
    QuestionRunner previousRunner;
};
