/*
 * Lays out the form by hand and maps its inputs to record offsets with a field list. Two hooks
 * cover what the list can't express: prepareForm rebuilds the combo boxes, whose choices depend on
 * the current device, and fillForm shows or hides the DHCP box as the record says. The interface
 * box is for display only and has no field. The policy is kept as an item index, so the order of
 * the items in prepareForm is tied to the record's values.
 */
#include "CNetTCPIPConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "CurrentDevice.h"
#include "FormEdits.h"

namespace {
// The record's bytes.
constexpr int kDhcpOffered = 0;
constexpr int kAddress = 68;
constexpr int kMask = 72;
constexpr int kGateway = 76;
constexpr int kHttpPort = 80;
constexpr int kTcpPort = 84;
constexpr int kPolicy = 108;
constexpr int kHighSpeed = 112;
constexpr int kMac = 113;
// The text fills bytes 113 to 147, right up to kDhcp at 148.
constexpr int kMacWidth = 35;
// The DHCP state itself; kDhcpOffered only decides whether its check box is visible.
constexpr int kDhcp = 148;
constexpr int kDns1 = 280;
constexpr int kDns2 = 284;
}  // namespace

CNetTCPIPConfig::CNetTCPIPConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetTCPIPConfig"));
    setWindowTitle(QStringLiteral("CNetTCPIPConfig"));
    resize(623, 428);
    setConfigBuffer(kType, configRecordSize(kType));

    auto* grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->setContentsMargins(20, 20, 20, 20);
    auto addLabel = [&](const QString& text, int row, int column = 0) {
        grid->addWidget(new QLabel(text, this), row, column);
    };
    // Returns the new box so that the caller can add its own limits. The object name matters,
    // because the fields and the switch refer to the boxes by it.
    auto addEdit = [&](const char* name, int row, int column = 1) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(name));
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        grid->addWidget(edit, row, column);
        return edit;
    };

    addLabel(tr("Interface"), 0);
    auto* interfaces = new QComboBox(this);
    interfaces->setObjectName(QStringLiteral("comboBoxInterface"));
    interfaces->setEnabled(false);
    grid->addWidget(interfaces, 0, 1);
    auto* dhcp = new QCheckBox(tr("Enable DHCP"), this);
    dhcp->setObjectName(QStringLiteral("checkBoxDHCP"));
    grid->addWidget(dhcp, 0, 2, 1, 2);

    const struct { const char* name; const char* text; } addresses[] = {
        {"lineEditIP", QT_TR_NOOP("IP")},
        {"lineEditSubmask", QT_TR_NOOP("Submask")},
        {"lineEditGateway", QT_TR_NOOP("Gateway")},
        {"lineEditPrimaryDNS", QT_TR_NOOP("Primary DNS")},
        {"lineEditSecondaryDNS", QT_TR_NOOP("Secondary DNS")},
    };
    // Row 0 holds the interface and DHCP; the five addresses take rows 1 to 5, so the ports land
    // in row 6.
    int row = 1;
    for (const auto& a : addresses) {
        addLabel(tr(a.text), row);
        setupIpv4Edit(addEdit(a.name, row, 1), Ipv4Check::Octets);
        ++row;
    }

    addLabel(tr("TCP Port"), row);
    QLineEdit* tcpPort = addEdit("lineEditTCPPort", row);
    tcpPort->setFixedWidth(75);
    addLabel(tr("Http Port"), row, 2);
    QLineEdit* httpPort = addEdit("lineEditHttpPort", row, 3);
    httpPort->setMaximumWidth(75);
    // Port 0 is outside the range, so the lowest port the limit admits is 1.
    clampWhileTyping(tcpPort, 1, 65535);
    clampWhileTyping(httpPort, 1, 65535);
    ++row;

    addLabel(tr("MAC Address"), row);
    addEdit("lineEditMAC", row)->setReadOnly(true);
    ++row;
    auto* highSpeed = new QCheckBox(tr("Enable High Speed Download"), this);
    highSpeed->setObjectName(QStringLiteral("checkBoxHighSpeedDownload"));
    grid->addWidget(highSpeed, row++, 0, 1, 2);
    addLabel(tr("Network Transmission Policy"), row);
    auto* policy = new QComboBox(this);
    policy->setObjectName(QStringLiteral("comboBoxPolicy"));
    grid->addWidget(policy, row++, 1);
    // By now row is 10, the first one below the policy, and it takes up the spare height.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(4, 1);

    setFields({
        RecordField::check("checkBoxDHCP", kDhcp),
        RecordField::ipv4("lineEditIP", kAddress),
        RecordField::ipv4("lineEditSubmask", kMask),
        RecordField::ipv4("lineEditGateway", kGateway),
        RecordField::ipv4("lineEditPrimaryDNS", kDns1),
        RecordField::ipv4("lineEditSecondaryDNS", kDns2),
        RecordField::lineNumber("lineEditTCPPort", kTcpPort, NumberParse::Signed),
        RecordField::lineNumber("lineEditHttpPort", kHttpPort, NumberParse::Signed),
        RecordField::text("lineEditMAC", kMac, kMacWidth, TextWrite::Pad, TextCodec::Latin1).shownOnly(),
        RecordField::check("checkBoxHighSpeedDownload", kHighSpeed),
        // A value the device type does not offer keeps its value on a save.
        RecordField::comboIndex("comboBoxPolicy", kPolicy).keepWhenUnset(),
    });
    // A checked box (state 2 in Qt) turns off the address, mask and gateway. The two DNS boxes are
    // not in the list and stay editable.
    bindEnableSwitch(QStringLiteral("checkBoxDHCP"),
                     {QStringLiteral("lineEditIP"), QStringLiteral("lineEditSubmask"), QStringLiteral("lineEditGateway")},
                     EnableRule::TwoDisables, Switched::OnChangeAndFill);
}

void CNetTCPIPConfig::prepareForm(const RecordView& record)
{
    Q_UNUSED(record);
    qDebug() << "updateTCPConfig";
    auto* interfaces = findChild<QComboBox*>(QStringLiteral("comboBoxInterface"));
    // Cleared first, as the form can be filled more than once and the items would otherwise pile
    // up.
    interfaces->clear();
    interfaces->addItem(tr("Wired Interface"));
    interfaces->setEnabled(false);
    auto* policy = findChild<QComboBox*>(QStringLiteral("comboBoxPolicy"));
    policy->clear();
    // An item's index is the value stored at kPolicy: Adaptive 0, QualityPre 1, FluencyPre 2, and
    // TransMission 3 where it is added. Reordering the items would change the meaning of saved
    // records. They are added here because an index can't be selected before its item exists.
    policy->addItems({tr("Adaptive"), tr("QualityPre"), tr("FluencyPre")});
    if (g_currentDevice.deviceType == 2)
        policy->addItem(tr("TransMission"));
}

void CNetTCPIPConfig::fillForm(const RecordView& record)
{
    // Hiding the box does not change its check state.
    findChild<QCheckBox*>(QStringLiteral("checkBoxDHCP"))->setVisible(record.flag(kDhcpOffered));
}
