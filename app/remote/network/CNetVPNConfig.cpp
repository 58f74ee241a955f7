#include "CNetVPNConfig.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "NetPageForm.h"

namespace {
// The record's bytes.
constexpr int kServerByName = 0;  // not 0: the server by name and port; 0: by address
constexpr int kEnabled = 4;
constexpr int kServerName = 144;
constexpr int kServerPort = 208;
constexpr int kTextWidth = 64;
}  // namespace

CNetVPNConfig::CNetVPNConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetVPNConfig", "CNetVPNConfig"), 629, 385);
    setConfigBuffer(kType, configRecordSize(kType));
    setRefillOnEveryNotice(true);

    QGridLayout* grid = spacedFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    addLabelledEdit(grid, 1, tr("UserName"), "lineEditUserName")->setMaxLength(kTextWidth);
    QLineEdit* password = addLabelledEdit(grid, 2, tr("Password"), "lineEditPassword");
    password->setMaxLength(kTextWidth);
    password->setEchoMode(QLineEdit::Password);
    addLabelledEdit(grid, 3, tr("ServerName"), "lineEditServerName")->setMaxLength(kTextWidth - 1);  // and its zero
    // "IP" takes the server's place in its row: only one of the two is
    // shown (the record says which), so it lines up with the other fields.
    auto* ipLabel = new QLabel(tr("IP"), this);
    auto* ip = new QLineEdit(this);
    ip->setObjectName(QStringLiteral("lineEditIP"));
    ipLabel->setBuddy(ip);
    grid->addWidget(ipLabel, 3, 0);
    grid->addWidget(ip, 3, 1);
    setLabelledEditVisible(ip, false);
    addLabelledEdit(grid, 4, tr("Address"), "lineEditAddress");
    addLabelledEdit(grid, 5, tr("Port"), "lineEditPort");
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setMaximumWidth(150);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(4, 1);

    // "IP" is kept where it is read (8) and "Address" where it is read (140),
    // so a typed value comes back in the box it was typed into.
    setFields({
        RecordField::check("checkBoxEnable", kEnabled),
        RecordField::text("lineEditUserName", 12, kTextWidth, TextWrite::TermKeepTail),
        RecordField::text("lineEditPassword", 76, kTextWidth, TextWrite::TermKeepTail),
        RecordField::ipv4("lineEditIP", 8),
        RecordField::ipv4("lineEditAddress", 140),
    });
    bindEnableSwitch(QStringLiteral("checkBoxEnable"), {"lineEditUserName", "lineEditPassword", "lineEditIP"},
                     EnableRule::TwoElseOff, Switched::OnChangeAndFill);
}

void CNetVPNConfig::fillForm(const RecordView& record)
{
    const bool byName = record.flag(kServerByName);
    auto* serverName = findChild<QLineEdit*>(QStringLiteral("lineEditServerName"));
    auto* port = findChild<QLineEdit*>(QStringLiteral("lineEditPort"));
    setLabelledEditVisible(serverName, byName);
    setLabelledEditVisible(port, byName);
    setLabelledEditVisible(findChild<QLineEdit*>(QStringLiteral("lineEditIP")), !byName);
    serverName->setText(byName ? record.text(kServerName, kTextWidth) : QString());
    port->setText(byName ? QString::number(record.i32(kServerPort)) : QString());
    port->setEnabled(false);
}

QString CNetVPNConfig::formRefusal() const
{
    return textRefusal(findChild<QLineEdit*>(QStringLiteral("lineEditServerName")), kTextWidth - 1, TextCodec::Local);
}

void CNetVPNConfig::storeForm(RecordView& record)
{
    if (!record.flag(kServerByName))
        return;  // the server by address: its name and port stay as the device sent them
    const QLineEdit* serverName = findChild<QLineEdit*>(QStringLiteral("lineEditServerName"));
    if (!showsAsFilled(serverName))
        record.setText(kServerName, kTextWidth, serverName->text(), TextWrite::TermKeepTail);
    const QLineEdit* port = findChild<QLineEdit*>(QStringLiteral("lineEditPort"));
    if (!showsAsFilled(port))
        record.setI32(kServerPort, port->text().toInt());
}
