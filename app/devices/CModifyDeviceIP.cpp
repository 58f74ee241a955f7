/*
 * Builds the dialog's grid of labels, fields and buttons in code and moves a device's network
 * settings through it. Each showing reads the LAN record into m_lan and writes it to the fields,
 * and a click on Modify lays the field texts over a copy of that record and hands the result to
 * m_send. The record in m_lan is therefore the shared state: what the fields do not cover travels
 * on from it unchanged. The interface list and the sender are replaceable functions, so both ends
 * can be swapped without touching the form. setDevice has to come before the showing that should
 * use it.
 */
#include "CModifyDeviceIP.h"

#include <QNetworkInterface>
#include <QShowEvent>
#include <QSpacerItem>

#include "FixedTextField.h"

namespace {

// The form is the label's parent and owns it; the grid only places it in column 0. The minimum
// size set here lasts until retranslateUi recomputes it from the text.
QLabel* AddLabel(QDialog* form, QGridLayout* grid, int row, const char* objectName)
{
    auto* label = new QLabel(form);
    label->setObjectName(QLatin1String(objectName));
    label->setMinimumSize(90, 20);
    grid->addWidget(label, row, 0);
    return label;
}

// The field starts in column 1 and spans `columns` columns: 5 reaches the right edge of the
// six-column grid, 4 leaves column 5 free for a spacer.
QLineEdit* AddField(QDialog* form, QGridLayout* grid, int row, int columns, const char* objectName)
{
    auto* edit = new QLineEdit(form);
    edit->setObjectName(QLatin1String(objectName));
    grid->addWidget(edit, row, 1, 1, columns);
    return edit;
}

// A button takes two grid columns from `column` on, so neighbours in one row must start at least
// two columns apart, as 1 and 3 do in the last row.
QToolButton* AddButton(QDialog* form, QGridLayout* grid, int row, int column, int width,
                       const char* objectName)
{
    auto* button = new QToolButton(form);
    button->setObjectName(QLatin1String(objectName));
    button->setMinimumSize(width, 25);
    grid->addWidget(button, row, column, 1, 2);
    return button;
}

// Stretches horizontally only. The caller must add the item to a layout, which then owns it.
QSpacerItem* Spacer()
{
    return new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum);
}

// A port text as a decimal number; 0 when it is none.
int32_t PortOf(const QString& text)
{
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    // Empty text, letters or a number too large for an int all give 0, while surrounding blanks
    // are accepted: " 8080 " gives 8080.
    return ok ? value : 0;
}

// The gateway the interface's network most likely has: a.b.c.1 of a.b.c.d
// (missing numbers count as 0).
QString GatewayOf(const QString& address)
{
    const QStringList parts = address.split(QLatin1Char('.'));
    int octets[3] = {0, 0, 0};
    for (int i = 0; i < 3 && i < parts.size(); ++i)
        octets[i] = parts.at(i).toInt();
    return QString::asprintf("%d.%d.%d.1", octets[0], octets[1], octets[2]);
}

}  // namespace

void Ui_CModifyDeviceIP::setupUi(QDialog* form)
{
    form->setObjectName(QStringLiteral("CModifyDeviceIP"));
    form->resize(402, 362);
    gridLayout_2 = new QGridLayout(form);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));
    gridLayout_2->setSpacing(10);
    gridLayout_2->setContentsMargins(20, 40, 20, 20);
    gridLayout = new QGridLayout();
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setSpacing(10);
    // The inner grid is created without a parent and gets its owner here.
    gridLayout_2->addLayout(gridLayout, 0, 0);

    labelIPAddress = AddLabel(form, gridLayout, 0, "labelIPAddress");
    lineEditIPAddress = AddField(form, gridLayout, 0, 5, "lineEditIPAddress");
    labelNetMask = AddLabel(form, gridLayout, 1, "labelNetMask");
    lineEditNetMask = AddField(form, gridLayout, 1, 5, "lineEditNetMask");
    labelDefaultGateWay = AddLabel(form, gridLayout, 2, "labelDefaultGateWay");
    lineEditDefaultGateWay = AddField(form, gridLayout, 2, 5, "lineEditDefaultGateWay");

    // Spacers in columns 0-1 and 4-5 keep the button in columns 2-3 in the middle of the row.
    gridLayout->addItem(Spacer(), 3, 0, 1, 2);
    toolButtonAutoGetAddress = AddButton(form, gridLayout, 3, 2, 100, "toolButtonAutoGetAddress");
    gridLayout->addItem(Spacer(), 3, 4, 1, 2);

    labelHttpPort = AddLabel(form, gridLayout, 4, "labelHttpPort");
    lineEditHttpPort = AddField(form, gridLayout, 4, 4, "lineEditHttpPort");
    labelTcpPort = AddLabel(form, gridLayout, 5, "labelTcpPort");
    lineEditTcpPort = AddField(form, gridLayout, 5, 4, "lineEditTcpPort");
    labelMac = AddLabel(form, gridLayout, 6, "labelMac");
    lineEditMac = AddField(form, gridLayout, 6, 4, "lineEditMac");
    labelName = AddLabel(form, gridLayout, 7, "labelName");
    lineEditName = AddField(form, gridLayout, 7, 4, "lineEditName");
    labelPassword = AddLabel(form, gridLayout, 8, "labelPassword");
    lineEditPassword = AddField(form, gridLayout, 8, 4, "lineEditPassword");
    lineEditPassword->setEchoMode(QLineEdit::Password);
    lineEditPassword->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoAutoUppercase |
                                          Qt::ImhNoPredictiveText);
    // The fields of rows 4 to 8 end at column 4, so an expanding spacer fills column 5 beside each
    // of them.
    for (int row = 4; row <= 8; ++row)
        gridLayout->addItem(Spacer(), row, 5);

    gridLayout->addItem(Spacer(), 9, 0);
    toolButtonModify = AddButton(form, gridLayout, 9, 1, 80, "toolButtonModify");
    toolButtonCancel = AddButton(form, gridLayout, 9, 3, 80, "toolButtonCancel");
    gridLayout->addItem(Spacer(), 9, 5);

    // Has to come last, because retranslateUi uses the labels and buttons through their pointers,
    // which are null until created above.
    retranslateUi(form);
}

void Ui_CModifyDeviceIP::retranslateUi(QDialog* form)
{
    form->setWindowTitle(CModifyDeviceIP::tr("CModifyDeviceIP"));
    labelIPAddress->setText(CModifyDeviceIP::tr("IP Address"));
    labelNetMask->setText(CModifyDeviceIP::tr("NetMask"));
    labelDefaultGateWay->setText(CModifyDeviceIP::tr("DefaultGateWay"));
    toolButtonAutoGetAddress->setText(CModifyDeviceIP::tr("Auto GetAddress"));
    labelHttpPort->setText(CModifyDeviceIP::tr("Http Port"));
    labelTcpPort->setText(CModifyDeviceIP::tr("Tcp Port"));
    labelMac->setText(CModifyDeviceIP::tr("Mac"));
    labelName->setText(CModifyDeviceIP::tr("Name"));
    labelPassword->setText(CModifyDeviceIP::tr("Password"));
    toolButtonModify->setText(CModifyDeviceIP::tr("Modify"));
    toolButtonCancel->setText(CModifyDeviceIP::tr("Cancel"));
    // At least 90 x 20, and never narrower than the label's text.
    for (QLabel* label : {labelIPAddress, labelNetMask, labelDefaultGateWay, labelHttpPort, labelTcpPort,
                          labelMac, labelName, labelPassword})
        label->setMinimumSize(label->sizeHint().expandedTo(QSize(90, 20)));
}

CModifyDeviceIP::CModifyDeviceIP(QWidget* parent)
    : CTitledDialog(parent, MaskedCorners),
      m_interfaces(&CModifyDeviceIP::systemInterfaces),
      m_send([](const ModifyIpRequest& request) { return Tessel_Client_ModifyDeviceIP(request); })
{
    // The form must be built before the connects below, since they take the buttons from m_ui.
    setContentsMargins(0, 0, 0, 0);
    m_ui.setupUi(this);
    // A form whose texts need more room than its designed size gets it.
    resize(size().expandedTo(minimumSizeHint()));
    connect(m_ui.toolButtonAutoGetAddress, &QToolButton::clicked, this, &CModifyDeviceIP::onbtnAutoGetAddress);
    connect(m_ui.toolButtonModify, &QToolButton::clicked, this, &CModifyDeviceIP::onbtnModifyIPAddress);
    connect(m_ui.toolButtonCancel, &QToolButton::clicked, this, &CModifyDeviceIP::onbtnClose);
}

// Only stores the two parts of the lookup key; a dialog that is already visible keeps its texts
// until it is shown again.
void CModifyDeviceIP::setDevice(const QString& serial, const QString& mac)
{
    m_serial = serial;
    m_mac = mac;
}

// The provider is called anew at each click on the auto button and must not be empty, as calling
// an empty std::function throws.
void CModifyDeviceIP::setInterfaceProvider(InterfaceProvider provider)
{
    m_interfaces = std::move(provider);
}

// Replaces the library call as the target of Modify. The sender must be callable, for the same
// reason as the interface provider.
void CModifyDeviceIP::setRequestSender(RequestSender sender)
{
    m_send = std::move(sender);
}

// Interfaces that are down are listed too, with their flag; leaving them out is up to
// onbtnAutoGetAddress.
QList<CModifyDeviceIP::LocalInterface> CModifyDeviceIP::systemInterfaces()
{
    QList<LocalInterface> out;
    for (const QNetworkInterface& nic : QNetworkInterface::allInterfaces()) {
        LocalInterface local;
        local.up = nic.flags().testFlag(QNetworkInterface::IsUp);
        local.entries = nic.addressEntries();
        out.append(local);
    }
    return out;
}

void CModifyDeviceIP::showEvent(QShowEvent* event)
{
    // Spontaneous show events come from the window system, for example when a minimized window is
    // restored. Skipping them keeps what the operator has typed so far.
    if (!event->spontaneous()) {
        Tessel_LanDeviceInfo record;
        // The record is looked up by serial and MAC joined with an underscore, so "A1" and "00:11"
        // ask for "A1_00:11". A result of 0 leaves m_lan as it was, and the fields are then filled
        // from that.
        if (Tessel_Client_GetLanDeviceInfo(m_serial + QLatin1Char('_') + m_mac, &record) != 0)
            m_lan = record;
        m_ui.lineEditIPAddress->setText(FixedFieldText(m_lan.Adress));
        m_ui.lineEditNetMask->setText(FixedFieldText(m_lan.SubMask));
        m_ui.lineEditDefaultGateWay->setText(FixedFieldText(m_lan.GateWay));
        m_ui.lineEditHttpPort->setText(QStringLiteral("%1").arg(m_lan.SearchWords[kHttpPortWord]));
        m_ui.lineEditTcpPort->setText(QStringLiteral("%1").arg(m_lan.Port));
        m_ui.lineEditMac->setText(FixedFieldText(m_lan.MAC));
        m_ui.lineEditName->setText(FixedFieldText(m_lan.DevName));
    }
    CTitledDialog::showEvent(event);
}

ModifyIpRequest CModifyDeviceIP::buildRequest() const
{
    ModifyIpRequest request{};
    // The whole record is copied first and the edited values are written over it; the other way
    // round the copy would undo the edits. The MAC text is not read back, so the request carries
    // the MAC of the record.
    request.Lan = m_lan;
    SetFixedFieldText(request.Lan.Adress, m_ui.lineEditIPAddress->text());
    SetFixedFieldText(request.Lan.SubMask, m_ui.lineEditNetMask->text());
    SetFixedFieldText(request.Lan.GateWay, m_ui.lineEditDefaultGateWay->text());
    request.Lan.SearchWords[kHttpPortWord] = PortOf(m_ui.lineEditHttpPort->text());
    request.Lan.Port = PortOf(m_ui.lineEditTcpPort->text());
    SetFixedFieldText(request.Lan.DevName, m_ui.lineEditName->text());
    // The name goes out twice, in the LAN record and in Text1; the password goes only into Text2.
    SetFixedFieldText(request.Text1, m_ui.lineEditName->text());
    SetFixedFieldText(request.Text2, m_ui.lineEditPassword->text());
    return request;
}

void CModifyDeviceIP::onbtnAutoGetAddress()
{
    // Declared outside the loop, so an interface that is up but has no usable IPv4 address writes
    // the values found before it once more.
    QString address, mask, gateway;
    for (const LocalInterface& nic : m_interfaces()) {
        if (!nic.up)
            continue;
        for (const QNetworkAddressEntry& entry : nic.entries) {
            const QHostAddress ip = entry.ip();
            if (!ip.isNull() && ip.protocol() == QAbstractSocket::IPv4Protocol &&
                ip != QHostAddress(QHostAddress::LocalHost)) {
                address = ip.toString();
                mask = entry.netmask().toString();
            }
        }
        gateway = GatewayOf(address);
        m_ui.lineEditIPAddress->setText(address);
        m_ui.lineEditNetMask->setText(mask);
        m_ui.lineEditDefaultGateWay->setText(gateway);
    }
}

// The request is built from the texts at the moment of the click. The dialog stays open
// afterwards, so the operator can edit and send again.
void CModifyDeviceIP::onbtnModifyIPAddress()
{
    // The library does not change device addresses; its answer is not shown.
    m_send(buildRequest());
}

// Sends nothing; it hides the dialog with the result Accepted, and the next showing fills the
// record's fields afresh.
void CModifyDeviceIP::onbtnClose()
{
    accept();
}
