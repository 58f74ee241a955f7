// The general dialog on the real library with simulated devices: the system
// page's edits reach the device and come back at the next opening, the
// device's clock runs on from what a save set (and an untouched save does not
// set it back), a read again keeps the operator's unsaved change, and a
// restore of the encode group (also after a failed read) gives the device's
// factory encode record back.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTimeEdit>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cstring>

#include "CDSTSettingDlg.h"
#include "CGeneralConfig.h"
#include "CResumeDefaultConfig.h"
#include "CSystemConfig.h"
#include "FancyMessageBox.h"
#include "PageHarness.h"
#include "RemoteSiteTest.h"
#include "TestPages.h"

namespace {

int32_t IntAt(const QByteArray& r, int at)
{
    int32_t v = 0;
    if (at >= 0 && at + 4 <= r.size())
        std::memcpy(&v, r.constData() + at, 4);
    return v;
}

QString Toast()
{
    return FancyMessageBox::instance()->text();
}

class GeneralSite : public RemoteSiteTest {
protected:
    // Opens the general dialog through the window's button, bound to simulated device `index`.
    CGeneralConfig* OpenGeneral()
    {
        window->panel()->buttonPanel()->button(CDeviceConfigWidget::kGeneralFunction)->click();
        return qobject_cast<CGeneralConfig*>(window->functionDialog(CDeviceConfigWidget::kGeneralFunction));
    }
    void Bind(int index)
    {
        host->show();
        window->show();
        id = BindTo(index);
        // The general dialog needs the binding only (device type, buttons), not the capability record.
        WaitForCapabilities();
    }
    int32_t id = 0;
};

TEST_F(GeneralSite, SystemSettingsReachTheDeviceAndComeBackAtTheNextOpening)
{
    Bind(1);
    CGeneralConfig* dialog = OpenGeneral();
    ASSERT_NE(nullptr, dialog);
    ASSERT_EQ(2, dialog->tabWidget()->count()) << "a camera of device type " << g_currentDevice.deviceType;
    CSystemConfig* page = dialog->systemPage();
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    const QByteArray answered(page->record().data(), page->record().size());
    EXPECT_EQ(QStringLiteral("[UTC+01:00]"), Child<QComboBox>(page, "comboBoxTimeZone")->currentText());
    EXPECT_FALSE(Child<QCheckBox>(page, "checkBoxDST")->isChecked());
    EXPECT_EQ(4, Child<QComboBox>(page, "comboBoxLanguage")->count());

    Child<QComboBox>(page, "comboBoxTimeZone")->setCurrentText(QStringLiteral("[UTC+05:45]"));
    Child<QCheckBox>(page, "checkBoxDST")->setChecked(true);
    Child<QComboBox>(page, "comboBoxLanguage")->setCurrentText(QStringLiteral("German"));
    Child<QComboBox>(page, "comboBoxVideoStandard")->setCurrentText(QStringLiteral("NTSC"));
    Child<QDateEdit>(page, "dateEditDate")->setDate(QDate(2030, 6, 1));
    Child<QTimeEdit>(page, "timeEditTime")->setTime(QTime(12, 0, 0));
    QTimer::singleShot(0, [] {
        auto* dst = qobject_cast<CDSTSettingDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(nullptr, dst);
        // The device's own rule: last Sunday of March 02:00 to last Sunday of October 03:00.
        EXPECT_TRUE(dst->findChild<QAbstractButton*>(QStringLiteral("radioButtonWeek"))->isChecked());
        for (const char* row : {"Begin", "End"}) {
            EXPECT_EQ(QStringLiteral("Last"),
                      dst->findChild<QComboBox*>(QStringLiteral("comboBoxIndex") + row)->currentText()) << row;
            EXPECT_EQ(QStringLiteral("Sunday"),
                      dst->findChild<QComboBox*>(QStringLiteral("comboBoxWeek") + row)->currentText()) << row;
        }
        EXPECT_EQ(QTime(2, 0), dst->findChild<QTimeEdit*>(QStringLiteral("timeEditBegin"))->time());
        EXPECT_EQ(QTime(3, 0), dst->findChild<QTimeEdit*>(QStringLiteral("timeEditEnd"))->time());
        dst->findChild<QComboBox*>(QStringLiteral("comboBoxMonthBegin"))->setCurrentIndex(3);  // April
        dst->findChild<QAbstractButton*>(QStringLiteral("toolButtonOK"))->click();
    });
    Child<QAbstractButton>(page, "toolButtonDSTSetting")->click();
    QElapsedTimer sinceSave;
    sinceSave.start();
    dialog->okButton()->click();
    EXPECT_EQ(0, dialog->tabWidget()->count()) << "OK closes the dialog";
    ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("System Save Config Success"); }, 10000))
        << Toast().toStdString();
    const QByteArray kept = KeptBlock(1, SETWERK_CMD_GENERAL, -1);
    ASSERT_EQ(answered.size(), kept.size());
    EXPECT_EQ(-345, IntAt(kept, 220));
    EXPECT_EQ(1, IntAt(kept, 8756));
    EXPECT_EQ(4, IntAt(kept, 8768)) << "the start of daylight saving: April";
    EXPECT_EQ(answered.mid(0, 220), kept.mid(0, 220)) << "the device's name and what the page does not show";

    // Opened again: the device answers the new settings, its clock running on from the saved time.
    dialog = OpenGeneral();
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    EXPECT_EQ(QStringLiteral("[UTC+05:45]"), Child<QComboBox>(page, "comboBoxTimeZone")->currentText());
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxDST")->isChecked());
    EXPECT_TRUE(Child<QWidget>(page, "toolButtonDSTSetting")->isEnabled());
    EXPECT_EQ(QStringLiteral("German"), Child<QComboBox>(page, "comboBoxLanguage")->currentText());
    EXPECT_EQ(QStringLiteral("NTSC"), Child<QComboBox>(page, "comboBoxVideoStandard")->currentText());
    EXPECT_EQ(QDate(2030, 6, 1), Child<QDateEdit>(page, "dateEditDate")->date());
    const QDateTime saved(QDate(2030, 6, 1), QTime(12, 0, 0), Qt::UTC);
    const qint64 ran = saved.secsTo(ClockOf(QByteArray(page->record().data(), page->record().size())));
    EXPECT_GE(ran, 0);
    EXPECT_LE(ran, sinceSave.elapsed() / 1000 + 2);
    EXPECT_EQ(QString::fromStdString(sim.device(1).name),
              QString::fromLatin1(page->record().data() + 2)) << "the name is untouched";
    dialog->onCancel();

    // The device's clock moves on by itself.
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(WaitUntil([&] { return waited.elapsed() >= 2100; }, 10000));
    const qint64 later = saved.secsTo(ClockOf(ReadNow(35)));
    EXPECT_GE(later, ran + 2);
    EXPECT_LE(later, sinceSave.elapsed() / 1000 + 2);
}

// Every show reads the system page again. An untouched form shows what the
// device holds now; a form the operator changed keeps the change through the
// read (and says so), and OK saves it; Cancel drops the change.
TEST_F(GeneralSite, AReadAgainKeepsTheOperatorsChangeUntilSavedOrCancelled)
{
    Bind(1);
    CGeneralConfig* dialog = OpenGeneral();
    CSystemConfig* page = dialog->systemPage();
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    auto* format = Child<QComboBox>(page, "comboBoxDateFormat");
    ASSERT_GE(format->count(), 2);
    // The operator picks the next entry with the keyboard.
    auto pickAnother = [](QComboBox* combo) {
        QTest::keyClick(combo, combo->currentIndex() + 1 < combo->count() ? Qt::Key_Down : Qt::Key_Up);
    };
    // The resume-default tab is looked at, then the system page again.
    auto lookAwayAndBack = [&] {
        const int asked = ReadsOfType(35);
        dialog->tabWidget()->setCurrentIndex(1);
        ASSERT_TRUE(WaitUntil([&] { return dialog->resumeDefaultPage()->isRecordLoaded(); }, 10000));
        dialog->tabWidget()->setCurrentIndex(0);
        ASSERT_TRUE(WaitUntil([&] { return ReadsOfType(35) > asked && page->isRecordLoaded(); }, 10000));
    };

    // The device's date format changes behind the untouched form: the read shows it.
    const int changedOnDevice = (format->currentIndex() + 1) % format->count();
    {
        BarePage elsewhere(35, 8812, host.get());
        elsewhere.show();
        ASSERT_TRUE(WaitUntil([&] { return elsewhere.isRecordLoaded(); }, 10000));
        elsewhere.record().setI32(8744, changedOnDevice);
        elsewhere.onSaveConfig();
        ASSERT_TRUE(WaitUntil([&] { return IntAt(KeptBlock(1, SETWERK_CMD_GENERAL, -1), 8744) == changedOnDevice; }, 10000));
    }
    ClearToast();
    lookAwayAndBack();
    EXPECT_EQ(changedOnDevice, format->currentIndex()) << "an untouched form shows the record read again";
    EXPECT_EQ(QStringLiteral("-"), Toast()) << Toast().toStdString();

    // The operator's change stays through the read, and OK saves it.
    pickAnother(format);
    const int chosen = format->currentIndex();
    ASSERT_NE(changedOnDevice, chosen);
    ClearToast();
    lookAwayAndBack();
    EXPECT_EQ(chosen, format->currentIndex()) << "the read overwrote the operator's change";
    EXPECT_EQ(QStringLiteral("The changes on this page are not saved yet; they are kept (Cancel discards them)."), Toast())
        << Toast().toStdString();
    dialog->onOK();
    ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral("System Save Config Success"); }, 10000))
        << Toast().toStdString();
    EXPECT_EQ(chosen, IntAt(KeptBlock(1, SETWERK_CMD_GENERAL, -1), 8744));

    // Cancelled: the next opening shows the device's value.
    dialog = OpenGeneral();
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    pickAnother(format);
    ASSERT_NE(chosen, format->currentIndex());
    dialog->onCancel();
    const int asked = ReadsOfType(35);
    dialog = OpenGeneral();
    ASSERT_TRUE(WaitUntil([&] { return ReadsOfType(35) > asked && page->isRecordLoaded(); }, 10000));
    EXPECT_EQ(chosen, format->currentIndex()) << "the cancelled change came back";
    dialog->onCancel();
}

TEST_F(GeneralSite, AnUntouchedSaveDoesNotSetTheDevicesClockBack)
{
    Bind(2);
    CGeneralConfig* dialog = OpenGeneral();
    CSystemConfig* page = dialog->systemPage();
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    const QDateTime read = ClockOf(QByteArray(page->record().data(), page->record().size()));
    ASSERT_TRUE(read.isValid());
    QElapsedTimer waited;
    waited.start();
    ASSERT_TRUE(WaitUntil([&] { return waited.elapsed() >= 2100; }, 10000));
    Child<QComboBox>(page, "comboBoxDateFormat")->setCurrentIndex(1);
    dialog->applyButton()->click();
    ASSERT_TRUE(WaitUntil([&] { return !KeptBlock(2, SETWERK_CMD_GENERAL, -1).isEmpty(); }, 10000));
    const QByteArray kept = KeptBlock(2, SETWERK_CMD_GENERAL, -1);
    EXPECT_EQ(1, IntAt(kept, 8744));
    EXPECT_GE(read.secsTo(ClockOf(kept)), 2) << "sent as read plus the time since the read";
    EXPECT_LE(read.secsTo(ClockOf(kept)), waited.elapsed() / 1000 + 2);
    EXPECT_GE(read.secsTo(ClockOf(ReadNow(35))), 2);
}

// The restore is the operator's ticks, not the read: it goes also when the
// page's read failed, and nothing of an earlier read goes with it.
TEST_F(GeneralSite, ResumeDefaultOfTheEncodeGroupRestoresTheFactoryEncodeRecord)
{
    Bind(1);
    const QByteArray factory = ReadNow(37);
    ASSERT_EQ(int(sizeof(ENCODE_CONFIG_INFO)), factory.size());
    const int bitRate = ENC_CHANNEL_ENTRY + 20;
    const struct {
        const char* name;
        bool readFails;
        QByteArray sent;
    } cases[] = {
        {"read", false, QByteArray("\x01\x01\x01\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00", 13)},
        {"read failed", true, QByteArray("\x00\x00\x00\x00\x01\x00\x00\x00\x00\x00\x00\x00\x00", 13)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The operator's encode settings: another main-stream bit rate on channel 0.
        auto* encode = new BarePage(37, factory.size(), host.get());
        encode->show();
        ASSERT_TRUE(WaitUntil([&] { return encode->isRecordLoaded(); }, 10000));
        encode->record().setI32(bitRate, encode->record().i32(bitRate) + 512);
        encode->onSaveConfig();
        ASSERT_TRUE(WaitUntil([&] { return ReadNow(37) != factory; }, 10000));
        EXPECT_EQ(IntAt(factory, bitRate) + 512, IntAt(ReadNow(37), bitRate));
        delete encode;

        CGeneralConfig* dialog = OpenGeneral();
        forwardReads = !c.readFails;
        dialog->tabWidget()->setCurrentIndex(1);
        CResumeDefaultConfig* page = dialog->resumeDefaultPage();
        ASSERT_EQ(page, dialog->currentPage());
        if (c.readFails) {
            // The read times out, as the library answers it.
            ASSERT_EQ(36, reads.back().type);
            ClearToast();
            window->onDeviceConfigUpdate(id, 0, 36, reads.back().buffer, reads.back().size, -4);
            forwardReads = true;
            EXPECT_EQ(QStringLiteral(" Get Config Timeout"), Toast()) << Toast().toStdString();
            ASSERT_FALSE(page->isLoading());
            ASSERT_FALSE(page->isRecordLoaded());
        } else {
            ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
            EXPECT_FALSE(Child<QCheckBox>(page, "checkBoxEncodeConfig")->isHidden())
                << "the device offers restoring its encoding";
        }
        Child<QCheckBox>(page, "checkBoxEncodeConfig")->setChecked(true);
        const size_t savesBefore = saves.size();
        ClearToast();
        dialog->applyButton()->click();
        ASSERT_EQ(savesBefore + 1, saves.size());
        EXPECT_EQ(36, saves.back().type);
        EXPECT_EQ(c.sent, saves.back().record);
        ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral(" Save Config Success"); }, 10000))
            << Toast().toStdString();
        // What the stream page would read now: the factory record.
        EXPECT_EQ(factory, ReadNow(37));
        Child<QCheckBox>(page, "checkBoxEncodeConfig")->setChecked(false);
        dialog->onCancel();
    }
}

}  // namespace
