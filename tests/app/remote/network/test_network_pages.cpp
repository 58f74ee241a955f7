// The network dialog's tabs and the TCP/IP page without a device: which tabs
// a capability record gives, what the page shows of a record and which bytes
// a save writes.

#include <gtest/gtest.h>
#include <QApplication>
#include <QHeaderView>
#include <QTableView>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QToolButton>

#include <cstring>

#include "CNetTCPIPConfig.h"
#include "CDeviceConfigWidget.h"
#include "CNetworkConfig.h"
#include "CFancyDialog.h"
#include "FormEdits.h"
#include "FancyMessageBox.h"
#include "PageHarness.h"

namespace {

// The id each binding in this file is made for; the relay test sends it along with its signal too.
constexpr int kDevice = 7;

// A missing child is only recorded as a failure, with its name, and the test goes on. The null
// pointer is still returned, so the name in the log explains a crash that follows.
QLineEdit* Edit(QWidget& page, const char* name)
{
    auto* e = page.findChild<QLineEdit*>(QLatin1String(name));
    EXPECT_NE(nullptr, e) << name;
    return e;
}

// A record as a device sends it: every address a valid one, ports in range.
QByteArray ValidRecord(uint32_t seed)
{
    // The seeded bytes stay in the places not set below, so a save that touches one of them shows
    // up when the records are compared.
    QByteArray r = PatternRecord(516, seed);
    // The number is copied in the byte order of the machine running the test.
    auto put = [&](int offset, int32_t v) { std::memcpy(r.data() + offset, &v, 4); };
    // The octets lie in reading order: 10 at byte 68, 5 at byte 71.
    const uint8_t address[4] = {10, 0, 0, 5};
    std::memcpy(r.data() + 68, address, 4);
    // The HTTP port at 80 and the TCP port at 84 both lie within 1 to 65535, so the clamp leaves
    // them as they are.
    put(80, 8080);
    put(84, 34567);
    // Policy 1 is within the list for both device types used here, three items for type 1 and four
    // for type 2.
    put(108, 1);
    // This flag and the one at 148 are given as plain 0 or 1, the form a save writes, so an
    // untouched save has nothing to normalise.
    r[112] = 1;
    // Copies the 17 characters of the address and the zero byte after them, which ends the text
    // before the pattern bytes that follow.
    std::memcpy(r.data() + 113, "00:12:34:ab:cd:ef\0", 18);
    r[148] = 0;
    return r;
}

// Reads the labels from the widget itself, left to right, so a comparison covers the order of the
// tabs as well as their presence.
QStringList TabLabels(const CNetworkConfig& d)
{
    QStringList labels;
    for (int i = 0; i < d.tabWidget()->count(); ++i)
        labels.append(d.tabWidget()->tabText(i));
    return labels;
}

TEST(TcpIpPage, FillsEveryFieldFromItsOffset)
{
    // Declared before the page, so it is in force when the page is built and ends only after the
    // page is destroyed. The last argument is the device type, which decides the policy items.
    ScopedBinding bound(kDevice, 0, 1);
    CNetTCPIPConfig page;
    EXPECT_TRUE(page.unboundFields().isEmpty()) << page.unboundFields().join(',').toStdString();
    QByteArray r = ValidRecord(3);
    // Each address in the record differs from the others, so two fields reading each other's
    // offset cannot pass.
    const uint8_t mask[4] = {255, 255, 254, 0}, gw[4] = {10, 0, 0, 1}, dns1[4] = {8, 8, 4, 4}, dns2[4] = {1, 0, 0, 1};
    std::memcpy(r.data() + 72, mask, 4);
    std::memcpy(r.data() + 76, gw, 4);
    std::memcpy(r.data() + 280, dns1, 4);
    std::memcpy(r.data() + 284, dns2, 4);
    // Byte 0 says whether the device offers DHCP; with 0 the box would be hidden.
    r[0] = 1;
    page.applyRecord(r.constData(), r.size());
    EXPECT_EQ("10.0.0.5", Edit(page, "lineEditIP")->text());
    EXPECT_EQ("255.255.254.0", Edit(page, "lineEditSubmask")->text());
    EXPECT_EQ("10.0.0.1", Edit(page, "lineEditGateway")->text());
    EXPECT_EQ("8.8.4.4", Edit(page, "lineEditPrimaryDNS")->text());
    EXPECT_EQ("1.0.0.1", Edit(page, "lineEditSecondaryDNS")->text());
    EXPECT_EQ("34567", Edit(page, "lineEditTCPPort")->text());
    EXPECT_EQ("8080", Edit(page, "lineEditHttpPort")->text());
    EXPECT_EQ("00:12:34:ab:cd:ef", Edit(page, "lineEditMAC")->text());
    EXPECT_TRUE(Edit(page, "lineEditMAC")->isReadOnly());
    EXPECT_TRUE(page.findChild<QCheckBox*>("checkBoxHighSpeedDownload")->isChecked());
    auto* iface = page.findChild<QComboBox*>("comboBoxInterface");
    EXPECT_EQ(1, iface->count());
    EXPECT_EQ("Wired Interface", iface->currentText());
    EXPECT_FALSE(iface->isEnabled());
    auto* policy = page.findChild<QComboBox*>("comboBoxPolicy");
    EXPECT_EQ(3, policy->count()) << "device type 1: no TransMission";
    EXPECT_EQ("QualityPre", policy->currentText());
    // The page is never shown here, so isVisible() would be false for any child. isHidden() tells
    // only whether the box itself was hidden.
    EXPECT_FALSE(page.findChild<QCheckBox*>("checkBoxDHCP")->isHidden());
    EXPECT_EQ(Qt::NoContextMenu, Edit(page, "lineEditIP")->contextMenuPolicy());
    // The address reads as it is: no input mask whose blanks would show it as "127.0  .0  .2".
    EXPECT_TRUE(Edit(page, "lineEditIP")->inputMask().isEmpty());
    EXPECT_FALSE(Edit(page, "lineEditIP")->text().isEmpty());
    EXPECT_EQ(Edit(page, "lineEditIP")->text(), Edit(page, "lineEditIP")->displayText());
    EXPECT_EQ(15, Edit(page, "lineEditIP")->maxLength());
}

TEST(TcpIpPage, UntouchedSaveChangesOnlyItsNormalisations)
{
    ScopedBinding bound(kDevice, 0, 2);
    CNetTCPIPConfig page;
    // A device record: the save gives it back byte for byte.
    const QByteArray valid = ValidRecord(11);
    // SaveUntouched fills the page from the record and saves without an edit; changed lists the
    // offsets at which the saved bytes differ from the given ones.
    SaveResult s = SaveUntouched(page, valid);
    // Stops here if nothing was sent, since the checks below would then look at no record.
    ASSERT_TRUE(s.sent);
    EXPECT_EQ(2, s.type);
    EXPECT_EQ(516, s.record.size());
    // value(0) gives 0 for an empty list, where plain indexing would read past its end.
    EXPECT_TRUE(s.changed.isEmpty()) << s.changed.size() << " bytes moved, first at " << s.changed.value(0);

    // Noise: only the flags (0/1), the clamped ports and what no longer parses may move.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        const QByteArray noise = PatternRecord(516, seed);
        // The same page takes all twenty records in turn, so a value left over from an earlier one
        // would show as a moved byte.
        s = SaveUntouched(page, noise);
        ASSERT_TRUE(s.sent);
        for (int offset : s.changed) {
            // Bytes 80 to 87 are the two ports, 112 the download flag and 148 the DHCP flag. No
            // address offset is allowed, because any four bytes make a valid dotted address and
            // must come back unchanged.
            const bool allowed = (offset >= 80 && offset < 88) || offset == 112 || offset == 148;
            EXPECT_TRUE(allowed) << "seed " << seed << " moved byte " << offset;
        }
    }
}

TEST(TcpIpPage, PortsAreClampedWhileTyping)
{
    ScopedBinding bound(kDevice, 0, 1);
    CNetTCPIPConfig page;
    QByteArray r = ValidRecord(5);
    // What is shown and what is saved are given apart: 70000 shows as "65535", yet bytes 84 to 87
    // still hold 70000 after a save without an edit.
    const struct { int32_t stored; const char* shown; int32_t saved; } table[] = {
        // Shown clamped; an untouched save keeps the device's port.
        {0, "1", 0}, {70000, "65535", 70000}, {-3, "1", -3}, {1, "1", 1}, {65535, "65535", 65535}, {554, "554", 554},
    };
    for (const auto& row : table) {
        // Only the TCP port changes from row to row; the rest of the record stays valid.
        std::memcpy(r.data() + 84, &row.stored, 4);
        const SaveResult s = SaveUntouched(page, r);
        EXPECT_EQ(row.shown, Edit(page, "lineEditTCPPort")->text()) << row.stored;
        int32_t saved = 0;
        std::memcpy(&saved, s.record.constData() + 84, 4);
        EXPECT_EQ(row.saved, saved) << row.stored;
    }
    QLineEdit* port = Edit(page, "lineEditTCPPort");
    port->setFocus();
    // With the whole text selected, one Backspace empties the field, and the lower bound must fill
    // in "1" at once.
    port->selectAll();
    QTest::keyClick(port, Qt::Key_Backspace);
    EXPECT_EQ("1", port->text()) << "an emptied port field";
    // Text set by code emits textChanged but not textEdited, so this checks that the clamp does
    // not depend on key presses.
    port->setText(QString());
    EXPECT_EQ("1", port->text());
    // The upper bound, tried on the other port field: 99999 becomes 65535 as soon as it is set.
    Edit(page, "lineEditHttpPort")->setText(QStringLiteral("99999"));
    EXPECT_EQ("65535", Edit(page, "lineEditHttpPort")->text());
}

TEST(TcpIpPage, DhcpDisablesTheAddressFields)
{
    ScopedBinding bound(kDevice, 0, 1);
    CNetTCPIPConfig page;
    QByteArray r = ValidRecord(8);
    r[0] = 0;     // DHCP not offered: the box is hidden
    r[148] = 1;   // but on
    // Filling the form from byte 148 is enough to check the box and disable the fields; no click
    // is needed.
    SaveResult s = SaveUntouched(page, r);
    auto* dhcp = page.findChild<QCheckBox*>("checkBoxDHCP");
    EXPECT_TRUE(dhcp->isHidden());
    EXPECT_TRUE(dhcp->isChecked());
    for (const char* name : {"lineEditIP", "lineEditSubmask", "lineEditGateway"})
        EXPECT_FALSE(Edit(page, name)->isEnabled()) << name;
    // DHCP governs the address, mask and gateway only; the DNS servers and ports stay open to
    // edits.
    for (const char* name : {"lineEditPrimaryDNS", "lineEditSecondaryDNS", "lineEditTCPPort", "lineEditHttpPort"})
        EXPECT_TRUE(Edit(page, name)->isEnabled()) << name;
    EXPECT_EQ(1, s.record[148]);
    // A hidden box can still be switched by code, and its change must enable the three fields
    // again.
    dhcp->setChecked(false);
    for (const char* name : {"lineEditIP", "lineEditSubmask", "lineEditGateway"})
        EXPECT_TRUE(Edit(page, name)->isEnabled()) << name;
    // SaveAgainst saves the form as it now stands. SaveUntouched would fill it from the record
    // first and so check the box again.
    s = SaveAgainst(page, r);
    EXPECT_EQ(0, s.record[148]);
}

TEST(TcpIpPage, AddressesThatDoNotParseRefuseTheSave)
{
    ScopedBinding bound(kDevice, 0, 1);
    CNetTCPIPConfig page;
    QByteArray r = ValidRecord(9);
    // A known gateway, which the test never edits, so that it can be compared after the last save.
    const uint8_t gw[4] = {10, 0, 0, 1};
    std::memcpy(r.data() + 76, gw, 4);
    page.applyRecord(r.constData(), r.size());

    QLineEdit* ip = Edit(page, "lineEditIP");
    // Emptied first, since the keys typed next would otherwise be added to the address already
    // shown.
    ip->clear();
    ip->setFocus();
    // A partial address may stand in the field while it is being typed; it is the save that
    // refuses it.
    QTest::keyClicks(ip, QStringLiteral("192.168.1"));  // three of the four groups
    EXPECT_EQ("192.168.1", ip->text());
    // An empty field, unlike a malformed one, does not refuse the save. It is stored as four zero
    // bytes, as the last checks show.
    Edit(page, "lineEditSubmask")->setText(QString());  // emptied
    Edit(page, "lineEditPrimaryDNS")->setText(QStringLiteral("300.1.1.1"));
    // Puts a known text into the shared message box, so the text read next must come from the
    // refused save.
    showFancyMessage(QStringLiteral("-"));
    EXPECT_FALSE(SaveAgainst(page, r).sent) << "an address that does not parse is never sent";
    // Both the IP and the primary DNS are wrong at this point; the message names the IP.
    EXPECT_EQ(QStringLiteral("IP is not an IPv4 address"), FancyMessageBox::instance()->text());
    // Each field that does not parse refuses the save until it does.
    ip->clear();
    QTest::keyClicks(ip, QStringLiteral("10.0.0.5"));
    EXPECT_EQ("10.0.0.5", ip->text());
    EXPECT_FALSE(SaveAgainst(page, r).sent);
    EXPECT_EQ(QStringLiteral("Primary DNS is not an IPv4 address"), FancyMessageBox::instance()->text());
    Edit(page, "lineEditPrimaryDNS")->setText(QStringLiteral("10.0.0.1"));
    // Typing a full address stores its octets in reading order; the fields left alone stay as read.
    const SaveResult typed = SaveAgainst(page, r);
    ASSERT_TRUE(typed.sent);
    // The length is given because the literal holds zero bytes, at which a plain C string would
    // end.
    EXPECT_EQ(QByteArray("\x0A\x00\x00\x05", 4), typed.record.mid(68, 4));
    EXPECT_EQ(QByteArray(4, 0), typed.record.mid(72, 4)) << "an emptied mask is no address";
    EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(gw), 4), typed.record.mid(76, 4));
}

TEST(TcpIpPage, PolicyItemsFollowTheDeviceType)
{
    QByteArray r = ValidRecord(4);
    // Policy 3 is the fourth item, "TransMission", which only device type 2 has in this test.
    const int32_t transmission = 3;
    std::memcpy(r.data() + 108, &transmission, 4);
    {
        // The inner scope destroys this page and its binding before the binding for device type 1
        // is made.
        ScopedBinding bound(kDevice, 0, 2);
        CNetTCPIPConfig page;
        page.applyRecord(r.constData(), r.size());
        auto* policy = page.findChild<QComboBox*>("comboBoxPolicy");
        EXPECT_EQ(4, policy->count());
        EXPECT_EQ("TransMission", policy->currentText());
    }
    ScopedBinding bound(kDevice, 0, 1);
    CNetTCPIPConfig page;
    const SaveResult s = SaveUntouched(page, r);
    auto* policy = page.findChild<QComboBox*>("comboBoxPolicy");
    EXPECT_EQ(3, policy->count());
    // With three items the indexes run from 0 to 2, so the stored 3 selects nothing. A save that
    // simply wrote the current index would put -1 into the record.
    EXPECT_EQ(-1, policy->currentIndex());
    int32_t saved = 0;
    std::memcpy(&saved, s.record.constData() + 108, 4);
    EXPECT_EQ(3, saved) << "a value this device type does not offer is kept, not -1";
}

TEST(Ipv4Text, ParsesOnlyFourOctets)
{
    const struct { const char* text; bool ok; uint32_t value; } table[] = {
        {"10.0.0.5", true, 0x0A000005}, {"255.255.255.255", true, 0xFFFFFFFF}, {"0.0.0.0", true, 0},
        {"10.0.0.", false, 0}, {"10.0.5", false, 0}, {"127.1", false, 0}, {"", false, 0}, {"...", false, 0},
        {"256.0.0.1", false, 0}, {"1.2.3.4.5", false, 0}, {"a.b.c.d", false, 0}, {"1.2.3.-4", false, 0},
    };
    for (const auto& row : table) {
        uint32_t v = 0;
        EXPECT_EQ(row.ok, parseDottedIpv4(QString::fromLatin1(row.text), &v)) << row.text;
        // The value is compared only for a text that parses; nothing is asked of the output after
        // a refusal.
        if (row.ok)
            EXPECT_EQ(row.value, v) << row.text;
    }
    Ipv4Validator validator;
    // validate() takes the text and the cursor position by reference, so both need variables here.
    int pos = 0;
    // Groups padded with blanks to three characters, as an input mask would deliver them, still
    // count as a full address.
    QString s = QStringLiteral("10 .0  .0  .5  ");
    EXPECT_EQ(QValidator::Acceptable, validator.validate(s, pos));
    // Empty groups can still be filled in, so the text is Intermediate and typing may go on.
    s = QStringLiteral("10 .0  .   .   ");
    EXPECT_EQ(QValidator::Intermediate, validator.validate(s, pos));
    // No further typing turns 300 into an octet, so this is Invalid and not Intermediate.
    s = QStringLiteral("300.0  .0  .5  ");
    EXPECT_EQ(QValidator::Invalid, validator.validate(s, pos));

    // The shape alone, as the fields without the octet check take it.
    const Ipv4Validator shape(nullptr, 255, true);
    // "300.1" passes here although 300 is no octet and two groups are missing, and so does an
    // empty text. Four digits in a row, a fifth group and a letter are still Invalid.
    const struct { const char* text; QValidator::State state; } shapes[] = {
        {"127.0.0.2", QValidator::Acceptable}, {"300.1", QValidator::Acceptable}, {"", QValidator::Acceptable},
        {"1234", QValidator::Invalid}, {"1.2.3.4.5", QValidator::Invalid}, {"1.a", QValidator::Invalid},
    };
    for (const auto& row : shapes) {
        QString text = QString::fromLatin1(row.text);
        EXPECT_EQ(row.state, shape.validate(text, pos)) << row.text;
    }
}

// Runs the dialog against a capability record owned by the fixture. The global device points at
// the caps array, so a test can change its bytes between two calls of Open without setting the
// pointer again.
class NetworkDialog : public ::testing::Test {
protected:
    void SetUp() override { g_currentDevice.capabilities = caps; }
    // The array goes away with the fixture, so the global pointer must not outlast the test.
    void TearDown() override { g_currentDevice.capabilities = nullptr; }
    // The function id is set before the dialog is shown, because it decides together with the
    // capabilities which tabs there are.
    void Open(int function)
    {
        dialog.setFunctionId(function);
        dialog.show();
    }
    // Members are built in this order and destroyed in reverse, so the binding is there before the
    // dialog and outlives it.
    ScopedBinding bound{kDevice, 0, 2};
    // All zero at the start of each test: no optional page is offered until a test sets its byte.
    uint8_t caps[kCapabilityRecordBytes] = {};
    CNetworkConfig dialog;
};

// With every page offered, the Wi-Fi page's list of networks shows five
// rows at least under its ten fields: the frame grows to its pages.
TEST_F(NetworkDialog, TheWifiListShowsFiveRowsInTheFrame)
{
    // Sets each capability byte to 1, so the frame has to make room for the largest of the pages.
    std::memset(caps, 1, sizeof caps);
    Open(CDeviceConfigWidget::kNetworkFunction);
    QTabWidget* tabs = dialog.tabWidget();
    QTableView* list = nullptr;
    for (int i = 0; i < tabs->count(); ++i)
        if (auto* found = tabs->widget(i)->findChild<QTableView*>(QStringLiteral("tableViewWifi"))) {
            // A tab's page gets its real size once it is the current one, so the switch comes
            // before any height is read.
            tabs->setCurrentIndex(i);
            list = found;
        }
    ASSERT_NE(nullptr, list) << "no Wi-Fi page";
    // Lets the pending layout and resize events run; the heights measured below depend on them.
    QApplication::processEvents();
    const int rowHeight = list->verticalHeader()->defaultSectionSize();
    // The viewport is measured, not the list, since the header and frame take part of the list's
    // height. With rows of 30 pixels it would have to be 150 pixels high.
    EXPECT_GE(list->viewport()->height(), 5 * rowHeight) << "the list shows " << list->viewport()->height() / rowHeight
                                                          << " rows";
    QWidget* page = tabs->currentWidget();
    // The list must not get its five rows by pressing the page as a whole below its minimum.
    EXPECT_GE(page->height(), page->minimumSizeHint().height()) << "the page is squeezed below what it needs; frame "
                                                                << dialog.frame()->height() << ", list " << list->height();
    dialog.onCancel();
}

TEST_F(NetworkDialog, TabsFollowFunctionAndCapabilities)
{
    std::memset(caps, 1, sizeof caps);
    // Each capability is on, so it is the function alone that limits the dialog to one tab.
    Open(CDeviceConfigWidget::kModifyIpFunction);
    EXPECT_EQ(QStringList{"TCP/IP"}, TabLabels(dialog)) << "function 20: TCP/IP alone";
    EXPECT_EQ("NetWork Config", dialog.frame()->windowTitle());
    EXPECT_TRUE(dialog.frame()->isVisible());
    dialog.onCancel();
    // Cancelling takes the tabs out again, so the next Open starts from an empty tab widget.
    EXPECT_EQ(0, dialog.tabWidget()->count());

    std::memset(caps, 0, sizeof caps);
    Open(CDeviceConfigWidget::kNetworkFunction);
    EXPECT_EQ(QStringList{"TCP/IP"}, TabLabels(dialog)) << "no capability offered";
    EXPECT_EQ(0, dialog.tabWidget()->currentIndex());
    // The pointer is kept to see after the second opening that the dialog reuses its page.
    CConfigPageBase* tcp = dialog.page("TCP/IP");
    ASSERT_NE(nullptr, tcp);
    EXPECT_EQ(tcp, dialog.tabWidget()->widget(0));
    dialog.onCancel();
    Open(CDeviceConfigWidget::kNetworkFunction);
    EXPECT_EQ(tcp, dialog.page("TCP/IP")) << "made once, kept";
    dialog.onCancel();

    // Every entry after the first is offered by its capability byte, in table order.
    const auto& entries = CNetworkConfig::pageEntries();
    // An assertion, since the first entry is read right after it.
    ASSERT_GE(entries.size(), 1);
    EXPECT_EQ(CNetworkConfig::kAlways, entries[0].capability);
    for (int i = 1; i < entries.size(); ++i) {
        // Cleared in each round, so exactly one optional page is offered at a time.
        std::memset(caps, 0, sizeof caps);
        caps[entries[i].capability] = 1;
        Open(CDeviceConfigWidget::kNetworkFunction);
        // The inner parentheses keep the macro from splitting its argument at the comma between
        // the braces.
        EXPECT_EQ((QStringList{"TCP/IP", entries[i].label}), TabLabels(dialog));
        dialog.onCancel();
    }
}

TEST_F(NetworkDialog, ServiceTabsKeepTheirOrderAndPagesOutliveTheirTabs)
{
    caps[kCapDas] = caps[kCapRtsp] = 1;
    Open(CDeviceConfigWidget::kNetworkFunction);
    EXPECT_EQ((QStringList{"TCP/IP", "DAS", "RTSP"}), TabLabels(dialog));
    EXPECT_EQ(0, dialog.tabWidget()->currentIndex());
    dialog.onCancel();
    // DAS and RTSP stay on from the first opening. The five new tabs must land between them, so
    // the order comes from the table and not from when a byte was set.
    for (int byte : {kCapCloud, kCapEmail, kCapFtp, kCapDdns, kCapPppoe})
        caps[byte] = 1;
    Open(CDeviceConfigWidget::kNetworkFunction);
    EXPECT_EQ((QStringList{"TCP/IP", "DAS", "Cloud", "Email", "FTP", "DDNS", "PPPOE", "RTSP"}), TabLabels(dialog));
    CConfigPageBase* ftp = dialog.page("FTP");
    ASSERT_NE(nullptr, ftp);
    dialog.onCancel();

    // A device without FTP: no tab, the page lives on and comes back with a device that offers it.
    caps[kCapFtp] = 0;
    Open(CDeviceConfigWidget::kNetworkFunction);
    EXPECT_FALSE(TabLabels(dialog).contains("FTP"));
    // page() still finds the page although no tab shows it.
    EXPECT_EQ(ftp, dialog.page("FTP"));
    dialog.onCancel();
    caps[kCapFtp] = 1;
    Open(CDeviceConfigWidget::kNetworkFunction);
    // Index 4 follows from TCP/IP, DAS, Cloud and Email at 0 to 3; the returning page takes its
    // old place and is not added at the end.
    EXPECT_EQ(4, TabLabels(dialog).indexOf("FTP"));
    EXPECT_EQ(ftp, dialog.tabWidget()->widget(4));
    dialog.onCancel();
}

TEST_F(NetworkDialog, CancelSendsNothingAndReturns)
{
    Open(CDeviceConfigWidget::kNetworkFunction);
    // Both spies start after the dialog is open, so they count only what the click on Cancel
    // causes.
    QSignalSpy back(&dialog, &CFunctionDialog::returnToMainPanel);
    QSignalSpy saved(dialog.page("TCP/IP"), &CConfigPageBase::saveConfig);
    // Goes through the button, where the other tests call onCancel() directly, so its connection
    // is covered as well.
    dialog.cancelButton()->click();
    EXPECT_EQ(1, back.count());
    EXPECT_EQ(0, saved.count());
    EXPECT_FALSE(dialog.frame()->isVisible());
    EXPECT_EQ(0, dialog.tabWidget()->count());
}

TEST_F(NetworkDialog, FrameIsMaskedAndCentred)
{
    Open(CDeviceConfigWidget::kNetworkFunction);
    CWindow* frame = dialog.frame();
    EXPECT_EQ(QSize(700, 500), frame->size());
    // The corner pixel is cut away by the mask, while a point six pixels in on both axes belongs
    // to the window.
    EXPECT_FALSE(frame->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(frame->mask().contains(QPoint(6, 6)));
    frame->resize(820, 640);
    // The last pixel of an 820 x 640 frame is (819, 639), and six pixels in from it is (813, 633).
    // A mask kept from 700 x 500 would not reach that second point, so this shows that the mask
    // follows a resize.
    EXPECT_FALSE(frame->mask().contains(QPoint(819, 639)));
    EXPECT_TRUE(frame->mask().contains(QPoint(813, 633)));
    frame->resize(300, 200);
    EXPECT_EQ(QSize(700, 500), frame->size()) << "no smaller than 700 x 500";
    for (QToolButton* b : {dialog.applyButton(), dialog.okButton(), dialog.cancelButton()}) {
        EXPECT_EQ("CommonToolButton", b->objectName());
        // The button must be at least as wide as its text in its own font, or the label would be
        // cut.
        EXPECT_GE(b->width(), b->fontMetrics().horizontalAdvance(b->text()));
    }
}

// A page that takes part in the e-mail and Wi-Fi relays.
class RelayPage : public CConfigPageBase {
    Q_OBJECT
public:
    // Holds the results in the order they arrive, so a doubled connection would show as a second
    // entry.
    QList<int> results;
public slots:
    void onUpdateNetEmailTestResult(long, int, int result) { results.append(result); }
signals:
    // Has the same name as the dialog's own signal, which must repeat it.
    void emitSearchWifiDevices(char* data);
};

TEST_F(NetworkDialog, PagesJoinTheRelaysTheyDeclare)
{
    RelayPage page;
    CNetTCPIPConfig plain;
    dialog.connectRelays(&page);
    dialog.connectRelays(&plain);  // declares none: nothing to connect, no warning
    // This relay runs from the dialog to the page; the slot keeps only the last argument, -3.
    emit dialog.updateNetEmailTestResult(kDevice, 0, -3);
    EXPECT_EQ(QList<int>{-3}, page.results);
    // The other relay runs from the page to the dialog, so here the spy listens on the dialog.
    QSignalSpy search(&dialog, &CNetworkConfig::emitSearchWifiDevices);
    // Only the arrival of the signal is checked; what the buffer holds plays no part.
    char record[4] = {};
    emit page.emitSearchWifiDevices(record);
    ASSERT_EQ(1, search.count());
}

}  // namespace

#include "test_network_pages.moc"
