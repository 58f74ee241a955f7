// The remote-configuration window, its function panel and a page of type 35
// on the real library with simulated devices: reads, the answer checks, the
// untouched save that leaves the device's record as it was, the save after a
// failed read that sends nothing, the save results, the binding that follows
// its device through swaps and removals, and hidden pages that fill nothing.

#include <QAbstractButton>
#include <QMetaProperty>
#include <QSignalSpy>
#include <QSlider>
#include <QTabWidget>
#include <QTime>

#include <cstring>

#include "CFancyDialog.h"

#include "CFunctionDialog.h"
#include "CNetworkConfig.h"
#include "FancyMessageBox.h"
#include "PageHarness.h"
#include "RemoteSiteTest.h"
#include "TestPages.h"

namespace {

const QString kNothingRead =
    QStringLiteral("The settings of this page were not read from the device; nothing was saved.");

class ConfigWindowSite : public RemoteSiteTest {
protected:
    // Removes the device of `id` from the library's list, as the device manager does.
    void Remove(int32_t id)
    {
        const QByteArray identifier = Identifier(id).toLatin1();
        ASSERT_EQ(1, Tessel_Client_RemoveDeviceByID(identifier.constData(), 0)) << identifier.constData();
    }
    // The function dialog of `function`, selected through the window.
    CFunctionDialog* Select(int function)
    {
        window->onFunctionSelected(function);
        return qobject_cast<CFunctionDialog*>(window->functionDialog(function));
    }
    static int TabOf(CFunctionDialog* dialog, const char* label)
    {
        for (int i = 0; i < dialog->tabWidget()->count(); ++i)
            if (dialog->tabWidget()->tabText(i) == QLatin1String(label))
                return i;
        return -1;
    }
    // A page of the window's host, shown once and waited for.
    template <typename Page>
    Page* ShownPage(Page* page)
    {
        page->setParent(host.get());
        page->show();
        return page;
    }
};

TEST_F(ConfigWindowSite, EveryShowReadsAndEveryAnswerArrivesOnce)
{
    const int32_t id = BindTo(1);
    host->show();
    auto* page = new TestGeneralPage(host.get());
    for (int i = 0; i < 3; ++i) {
        page->show();
        ASSERT_TRUE(WaitUntil([&] { return page->pendingReads() == 0 && page->isRecordLoaded(); }, 10000));
        page->hide();
    }
    ASSERT_EQ(3, ReadsOfType(35));
    for (const Read& r : reads) {
        if (r.type != 35)
            continue;
        EXPECT_EQ(id, r.device);
        EXPECT_EQ(0, r.channel);
        EXPECT_EQ(8812, r.size);
        EXPECT_EQ(-1, r.flag);
        EXPECT_TRUE(page->ownsRequestBuffer(r.buffer)) << "a buffer of the page's own";
    }
    EXPECT_EQ(3, page->answersApplied);
    EXPECT_EQ(3, page->updateCalls) << "each answer reaches the page once";
    EXPECT_TRUE(page->isRecordLoaded());
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(QStringLiteral("English"), page->languageSeen);
    EXPECT_EQ(QString::fromStdString(sim.device(1).name),
              page->findChild<QLineEdit*>(QStringLiteral("lineEditName"))->text());
    EXPECT_LE(page->pendingReads(), 0);
}

TEST_F(ConfigWindowSite, UntouchedSaveLeavesTheDevicesRecordAsItWas)
{
    BindTo(1);
    host->show();
    auto* page = ShownPage(new TestGeneralPage);
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    const QByteArray answered(page->record().data(), page->record().size());
    ClearToast();
    page->onSaveConfig();
    ASSERT_EQ(1u, saves.size());
    EXPECT_EQ(answered, saves[0].record) << "nothing moved: " << ChangedOffsets(answered, saves[0].record).size();
    ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("System Save Config Success"); }, 10000)) << Toast().toStdString();
    EXPECT_EQ(answered, KeptBlock(1, SETWERK_CMD_GENERAL, -1)) << "the device keeps the record byte for byte";

    // An edit reaches the device at its offset, and the next read answers it.
    page->findChild<QSlider*>(QStringLiteral("sliderStandby"))->setValue(42);
    page->onSaveConfig();
    ASSERT_TRUE(WaitUntil([&] { return KeptBlock(1, SETWERK_CMD_GENERAL, -1) != answered; }, 10000));
    const QByteArray kept = KeptBlock(1, SETWERK_CMD_GENERAL, -1);
    for (int offset : ChangedOffsets(answered, kept))
        EXPECT_TRUE(offset >= 8732 && offset < 8736) << offset;
    page->hide();
    page->findChild<QSlider*>(QStringLiteral("sliderStandby"))->setValue(0);
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    EXPECT_EQ(42, page->findChild<QSlider*>(QStringLiteral("sliderStandby"))->value());
}

TEST_F(ConfigWindowSite, ASaveAfterAFailedReadSendsNothing)
{
    const int32_t id = BindTo(1);
    host->show();
    auto* page = ShownPage(new TestGeneralPage);
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    // The device goes away; the next show's read fails.
    sim.PowerOff(1);
    ASSERT_TRUE(WaitUntil([&] { return LoginState(id) != LOGIN_STATE_LOGGED_IN; }, 15000));
    ClearToast();
    page->hide();
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return !page->isLoading(); }, 15000));
    EXPECT_TRUE(Toast().startsWith(QStringLiteral("System Get Config "))) << Toast().toStdString();
    EXPECT_NE(QStringLiteral("System Get Config Success"), Toast());
    EXPECT_FALSE(page->isRecordLoaded());
    page->onApply();
    EXPECT_TRUE(saves.empty()) << "nothing read, nothing saved";
    EXPECT_EQ(kNothingRead, Toast()) << "the operator is told: " << Toast().toStdString();
}

// A save that reaches no device, switched off or removed, says "Offline", as
// a read of it does.
TEST_F(ConfigWindowSite, ASaveToADeviceSwitchedOffOrRemovedSaysOffline)
{
    const int32_t id = BindTo(1);
    host->show();
    auto* page = ShownPage(new TestGeneralPage);
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    sim.PowerOff(1);
    // Switched off as the library sees it: no link to the device any more.
    ASSERT_TRUE(WaitUntil([&] {
        Tessel_DeviceInfo info{};
        return Tessel_Client_GetDeviceInfo(id, &info) == 1 && info.LoginHandle < 1;
    }, 15000));
    ClearToast();
    page->onSaveConfig();
    ASSERT_EQ(1u, saves.size());
    EXPECT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("System Save Config Offline"); }, 15000))
        << Toast().toStdString();

    // A save on its way while its device is removed: the library takes it
    // for an ID it no longer knows.
    const int32_t other = BindTo(2);
    page->hide();
    page->show();
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    forwardSaves = false;
    page->onSaveConfig();
    ASSERT_EQ(2u, saves.size());
    ASSERT_EQ(other, saves.back().device);
    Remove(other);
    ASSERT_TRUE(WaitUntil([&] { return window->boundDevice() == 0; }, 15000));
    ClearToast();
    const Save& held = saves.back();
    Tessel_Client_SetDeviceConfig(held.device, held.channel, held.type, held.record.constData(), held.record.size());
    EXPECT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("System Save Config Offline"); }, 15000))
        << Toast().toStdString();
}

// Two tiles swapped under an open page: each ID now holds the other's device.
// The window keeps to its device under its new ID and window, the page reads
// it there, and its save reaches that device, never the one that took the ID.
TEST_F(ConfigWindowSite, ASwapOfTilesTakesTheWindowAlongWithItsDevice)
{
    Tile first, second;
    const int32_t a = LiveDevice(1, 0, &first);
    const int32_t b = LiveDevice(2, 1, &second);
    host->show();
    window->show();
    window->onBindDeviceChannel(0, a, 0);
    ASSERT_TRUE(WaitForCapabilities());
    auto* page = ShownPage(new TestGeneralPage);
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    auto* name = page->findChild<QLineEdit*>(QStringLiteral("lineEditName"));
    const QString nameOfA = QString::fromStdString(sim.device(1).name);
    ASSERT_EQ(nameOfA, name->text());
    const int readsBefore = ReadsOfType(35);

    client->switchWindow(0, 1);
    ASSERT_TRUE(WaitUntil([&] { return window->boundDevice() == b; }, 10000))
        << "bound to ID " << window->boundDevice() << ", which holds the other device now";
    EXPECT_EQ(1, window->boundWnd()) << "the window that shows the device now";
    EXPECT_EQ(b, g_currentDevice.deviceId);
    ASSERT_TRUE(WaitUntil([&] { return ReadsOfType(35) > readsBefore && page->isRecordLoaded(); }, 10000))
        << "the shown page reads again";
    EXPECT_EQ(b, reads.back().device);
    EXPECT_EQ(nameOfA, name->text());

    page->findChild<QSlider*>(QStringLiteral("sliderStandby"))->setValue(42);
    ClearToast();
    page->onSaveConfig();
    ASSERT_EQ(1u, saves.size());
    EXPECT_EQ(b, saves[0].device);
    ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("System Save Config Success"); }, 10000))
        << Toast().toStdString();
    EXPECT_EQ(saves[0].record, KeptBlock(1, SETWERK_CMD_GENERAL, -1)) << "the device that was read keeps the save";
    EXPECT_TRUE(KeptBlock(2, SETWERK_CMD_GENERAL, -1).isEmpty()) << "the other device was never written";
}

// A removal moves the later devices up a window: the window moves with its
// device. The removal of the device itself closes the window and its
// dialogs, and what was read from it is saved nowhere.
TEST_F(ConfigWindowSite, ARemovalMovesTheWindowWithItsDeviceOrClosesIt)
{
    LoggedInDevice(0);
    const int32_t before = LoggedInDevice(1);
    const int32_t bound = LoggedInDevice(2);
    host->show();
    window->show();
    window->onBindDeviceChannel(2, bound, 0);
    ASSERT_TRUE(WaitForCapabilities());
    CFunctionDialog* general = Select(CDeviceConfigWidget::kGeneralFunction);
    ASSERT_NE(nullptr, general);
    auto* page = qobject_cast<CConfigPageBase*>(general->tabWidget()->widget(0));
    ASSERT_TRUE(page && WaitUntil([&] { return page->isRecordLoaded(); }, 10000));

    Remove(before);
    ASSERT_TRUE(WaitUntil([&] { return window->boundWnd() == 1; }, 15000)) << "window " << window->boundWnd();
    EXPECT_EQ(bound, window->boundDevice()) << "the same ID, the same device";
    EXPECT_TRUE(page->isRecordLoaded());
    EXPECT_TRUE(general->frame()->isVisible());

    Remove(bound);
    ASSERT_TRUE(WaitUntil([&] { return window->boundDevice() == 0; }, 15000));
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(general->frame()->isVisible());
    EXPECT_EQ(0, g_currentDevice.deviceId);
    EXPECT_FALSE(window->panel()->buttonPanel()->isEnabled());

    ClearToast();
    page->onSaveConfig();
    EXPECT_TRUE(saves.empty()) << "nothing goes to an ID that names no device";
    EXPECT_EQ(kNothingRead, Toast()) << Toast().toStdString();
}

// A page on a hidden tab fills nothing from other pages' answers: a page that
// refills on every notice and a schedule page keep what their form holds
// while the page of another tab reads.
TEST_F(ConfigWindowSite, AHiddenPageIsNotFilledByOtherPagesAnswers)
{
    const struct {
        int function;
        const char* tab;
        const char* other;
        const char* widget;
        QVariant value;
    } cases[] = {
        {CDeviceConfigWidget::kNetworkFunction, "Phone", "TCP/IP", "lineEditSendTimes", QStringLiteral("7")},
        {CDeviceConfigWidget::kDiskFunction, "Record", "Snap", "timeEditBegin1", QTime(3, 17)},
    };
    const int32_t id = LoggedInDevice(1);
    deviceTypes[id] = 2;  // the disk dialog's tabs are those of type 2
    host->show();
    window->show();
    window->onBindDeviceChannel(0, id, 0);
    ASSERT_TRUE(WaitForCapabilities());
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tab);
        CFunctionDialog* dialog = Select(c.function);
        ASSERT_NE(nullptr, dialog);
        ASSERT_GE(TabOf(dialog, c.tab), 0);
        ASSERT_GE(TabOf(dialog, c.other), 0);
        dialog->tabWidget()->setCurrentIndex(TabOf(dialog, c.tab));
        CConfigPageBase* page = dialog->currentPage();
        ASSERT_TRUE(page && WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
        QWidget* widget = page->findChild<QWidget*>(QLatin1String(c.widget));
        ASSERT_NE(nullptr, widget);
        const QMetaProperty shown = widget->metaObject()->userProperty();
        ASSERT_TRUE(shown.write(widget, c.value));

        dialog->tabWidget()->setCurrentIndex(TabOf(dialog, c.other));
        CConfigPageBase* other = dialog->currentPage();
        ASSERT_TRUE(other && WaitUntil([&] { return other->isRecordLoaded() && other->pendingReads() == 0; }, 10000));
        EXPECT_EQ(c.value, shown.read(widget)) << "the hidden page was filled again";
        dialog->onCancel();
    }
}

TEST_F(ConfigWindowSite, AnswersForAnotherBindingOrOfTheWrongSizeAreNotTaken)
{
    forwardReads = false;  // the test answers in the library's place
    const int32_t id = BindTo(1);
    host->show();
    auto* page = ShownPage(new TestGeneralPage);
    ASSERT_EQ(1, ReadsOfType(35));
    char* buffer = reads.back().buffer;
    QByteArray record = PatternRecord(8812, 9);
    std::memcpy(buffer, record.constData(), 8812);
    QSignalSpy updates(window, &CDeviceConfigWidget::updateConfig);
    window->onDeviceConfigUpdate(id, 1, 35, buffer, 8812, 1);  // another channel
    EXPECT_EQ(0, updates.count());
    EXPECT_TRUE(page->isLoading());
    EXPECT_EQ(0, page->pendingReads()) << "answered, though not for the binding";
    page->hide();
    page->show();
    ASSERT_EQ(2, ReadsOfType(35));
    buffer = reads.back().buffer;
    std::memcpy(buffer, record.constData(), 8812);
    window->onDeviceConfigUpdate(id, 0, 35, record.constData(), 8812, 1);  // not the page's buffer
    EXPECT_EQ(1, updates.count());
    EXPECT_EQ(0, page->answersApplied);
    EXPECT_TRUE(page->isLoading());
    ClearToast();
    window->onDeviceConfigUpdate(id, 0, 35, buffer, 8800, 1);  // the wrong size
    EXPECT_EQ(1, updates.count());
    EXPECT_EQ(QStringLiteral("System Get Config Invalid Param"), Toast());
    EXPECT_FALSE(page->isLoading());
    EXPECT_FALSE(page->isRecordLoaded());
    page->onSaveConfig();
    EXPECT_TRUE(saves.empty());
    // Types outside the size table pass whatever their size; a failure passes without data.
    QSignalSpy failures(window, &CDeviceConfigWidget::notifyUpdateConfigResult);
    window->onDeviceConfigUpdate(id, 0, 61, record.constData(), 5, 1);
    window->onDeviceConfigUpdate(id, 0, 6, record.constData(), 3, 1);
    EXPECT_EQ(3, updates.count());
    window->onDeviceConfigUpdate(id, 0, 35, nullptr, 0, -3);
    ASSERT_EQ(1, failures.count());
    EXPECT_EQ(QVariantList({35, -3}), failures.at(0));
}

TEST_F(ConfigWindowSite, SaveResults)
{
    const int32_t id = BindTo(1);
    host->show();
    // -100: the question names the device; "Yes" restarts the device of the result.
    QSignalSpy notified(window, &CDeviceConfigWidget::notifySaveConfigResult);
    ClearToast();
    answer = 0;
    window->onDeviceConfigSaved(id, 0, 35, -100);
    ASSERT_EQ(1, questions.size());
    EXPECT_TRUE(questions[0].startsWith(QStringLiteral("Save ConfigSuccess,Take effect affter reboot device,Whether to restart immediately?")))
        << questions[0].toStdString();
    Tessel_DeviceInfo info{};
    ASSERT_EQ(1, Tessel_Client_GetDeviceInfo(id, &info));
    EXPECT_TRUE(questions[0].endsWith(QLatin1Char('\n') + QString::fromLatin1(info.DevName))) << questions[0].toStdString();
    EXPECT_EQ(std::vector<int32_t>({id}), reboots);
    answer = 1;
    window->onDeviceConfigSaved(id, 0, 35, -100);
    EXPECT_EQ(1u, reboots.size());
    EXPECT_EQ(0, notified.count());
    EXPECT_EQ(QStringLiteral("-"), Toast()) << "no toast for the question";
    // Type 36 answered -4: the netinfo message only.
    window->onDeviceConfigSaved(id, 0, 36, -4);
    EXPECT_EQ(QStringLiteral("The netinfo has changed! Please add the device again!"), Toast());
    EXPECT_EQ(0, notified.count());
    window->onDeviceConfigSaved(id, 0, 38, -40);
    EXPECT_EQ(QStringLiteral("The channel's name is too long!"), Toast());
    QSignalSpy users(window, &CDeviceConfigWidget::updateUserManagerResult);
    window->onDeviceConfigSaved(id, 0, 53, 7);
    ASSERT_EQ(1, users.count());
    EXPECT_EQ(7, users.at(0).at(3).toInt());

    // Type 2 answered -4 is the TCP/IP page's success, taken only for the save it sent.
    forwardSaves = false;  // the device's network stays as it is
    auto* tcp = ShownPage(new BarePage(2, 516));
    ASSERT_TRUE(WaitUntil([&] { return tcp->isRecordLoaded(); }, 10000));
    ClearToast();
    window->onDeviceConfigSaved(id, 0, 2, -4);
    EXPECT_EQ(QStringLiteral("-"), Toast()) << "the page sent no save";
    tcp->onSaveConfig();
    ASSERT_EQ(1u, saves.size());
    window->onDeviceConfigSaved(id + 1, 0, 2, -4);
    EXPECT_EQ(QStringLiteral("-"), Toast()) << "a result of another device";
    window->onDeviceConfigSaved(id, 0, 2, -4);
    EXPECT_EQ(QStringLiteral("TCP/IP Save Config Success"), Toast());
}

TEST_F(ConfigWindowSite, BindingReadsTheCapabilitiesOfTheDevice)
{
    host->show();
    window->show();
    const int32_t recorder = BindTo(0);
    ASSERT_TRUE(WaitForCapabilities());
    EXPECT_EQ(1, ReadsOfType(0)) << "the first show and the bind ask once together";
    EXPECT_EQ(recorder, g_currentDevice.deviceId);
    EXPECT_EQ(2, g_currentDevice.deviceChannelCount);
    EXPECT_EQ(1, g_currentDevice.digitChannelCount);
    Tessel_DeviceInfo info{};
    ASSERT_EQ(1, Tessel_Client_GetDeviceInfo(recorder, &info));
    EXPECT_EQ(info.DevType, g_currentDevice.deviceType);
    EXPECT_EQ(info.Reserved1, g_currentDevice.alarmInputCount);
    EXPECT_TRUE(currentDeviceOffers(kCapAlarmInput));
    EXPECT_TRUE(currentDeviceOffers(kCapAlarmOutput));
    EXPECT_TRUE(window->panel()->buttonPanel()->isEnabled());
    EXPECT_EQ(g_currentDevice.deviceType == 2,
              window->panel()->buttonPanel()->button(CDeviceConfigPanel::kEncodeButton)->isEnabled());
    window->onBindDeviceChannel(0, recorder, 0);
    EXPECT_EQ(1, ReadsOfType(0)) << "the same binding reads nothing again";
    window->onBindDeviceChannel(0, recorder, 1);
    EXPECT_EQ(2, ReadsOfType(0));
    EXPECT_EQ(1, g_currentDevice.boundChannel);
    ASSERT_TRUE(WaitForCapabilities());

    // Another device: its own record and capabilities.
    const int32_t cam = BindTo(2, 0, 2);
    ASSERT_TRUE(WaitForCapabilities());
    EXPECT_EQ(cam, g_currentDevice.deviceId);
    EXPECT_TRUE(currentDeviceOffers(kCapMotionDetect));

    // A device of another family: the buttons stay off, the capabilities are still read.
    otherFamily = true;
    window->onBindDeviceChannel(3, cam, 1);
    EXPECT_FALSE(window->panel()->buttonPanel()->isEnabled());
    EXPECT_EQ(4, ReadsOfType(0));
    window->onBindDeviceChannel(4, 0, 0);
    EXPECT_FALSE(window->panel()->buttonPanel()->isEnabled());
}

TEST_F(ConfigWindowSite, FunctionsOpenTheirDialogOnce)
{
    BindTo(1);
    host->show();
    window->show();
    ASSERT_TRUE(WaitForCapabilities());
    window->panel()->buttonPanel()->button(CDeviceConfigWidget::kNetworkFunction)->click();
    auto* network = qobject_cast<CNetworkConfig*>(window->functionDialog(CDeviceConfigWidget::kNetworkFunction));
    ASSERT_NE(nullptr, network);
    EXPECT_TRUE(network->frame()->isVisible());
    EXPECT_EQ(19, network->functionId());
    network->onCancel();
    window->onFunctionSelected(CDeviceConfigWidget::kModifyIpFunction);
    EXPECT_EQ(network, window->functionDialog(CDeviceConfigWidget::kModifyIpFunction)) << "made once";
    EXPECT_EQ(20, network->functionId());
    EXPECT_EQ(QSize(0, 0), network->size());
    window->onFunctionSelected(CDeviceConfigWidget::kDiskFunction);
    EXPECT_NE(nullptr, window->functionDialog(CDeviceConfigWidget::kDiskFunction));
    window->onFunctionSelected(CDeviceConfigWidget::kUserFunction);
    EXPECT_NE(nullptr, window->functionDialog(CDeviceConfigWidget::kUserFunction));
    window->onFunctionSelected(CDeviceConfigWidget::kDropOutFunction);
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(window, CDeviceConfigWidget::current());
    EXPECT_FALSE(window->isWindow()) << "a plain child of the main window";
    EXPECT_EQ(QColor(0x2D, 0x3F, 0x5B), window->palette().color(QPalette::Window));
    EXPECT_EQ(QSize(560, 100), window->size());
}

// Each function dialog's frame draws a title meant for the operator in its
// title bar, never the name of the class behind it.
TEST_F(ConfigWindowSite, EveryFunctionDialogIsTitledForTheOperator)
{
    BindTo(0);
    host->show();
    window->show();
    ASSERT_TRUE(WaitForCapabilities());
    const struct {
        int function;
        const char* title;
    } dialogs[] = {
        {CDeviceConfigWidget::kGeneralFunction, "General Config"},
        {CDeviceConfigWidget::kNetworkFunction, "NetWork Config"},
        {CDeviceConfigWidget::kEncodeFunction, "Encode Config"},
        {CDeviceConfigWidget::kAlarmFunction, "Alarm Config"},
        {CDeviceConfigWidget::kDiskFunction, "Disk Config"},
        {CDeviceConfigWidget::kSystemFunction, "System Config"},
        {CDeviceConfigWidget::kUserFunction, "User Config"},
    };
    for (const auto& d : dialogs) {
        SCOPED_TRACE(d.title);
        window->onFunctionSelected(d.function);
        auto* dialog = qobject_cast<CFunctionDialog*>(window->functionDialog(d.function));
        ASSERT_NE(nullptr, dialog);
        EXPECT_EQ(QLatin1String(d.title), dialog->frame()->windowTitle());
        EXPECT_NE(QLatin1String(dialog->metaObject()->className()), dialog->frame()->windowTitle());
        dialog->frame()->hide();
        dialog->hide();
    }
}

}  // namespace
