/*
 * Builds the form for the PPPoE record: an enable box, the account's user name and password, and
 * the link address. The base class fills and saves them through the bound fields. The enabled
 * state of the edits is set in two places: the constructor's connections act when the box changes,
 * and fillForm sets it from the record on each fill.
 */
#include "CNetPPOEConfig.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"

namespace {
// The record's bytes.
constexpr int kEnable = 0;
constexpr int kUserName = 76;
constexpr int kPassword = 140;
// Both texts have this width: the user name covers 76 to 139 and the password follows directly at
// 140, up to 203.
constexpr int kTextWidth = 64;
constexpr int kLinkAddress = 208;
}  // namespace

CNetPPOEConfig::CNetPPOEConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetPPOEConfig"));
    setWindowTitle(QStringLiteral("CNetPPOEConfig"));
    resize(475, 361);
    setConfigBuffer(kType, configRecordSize(kType));

    QGridLayout* grid = addFormGrid(this);
    QCheckBox* enable = addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    addLabelledEdit(grid, 1, tr("UserName"), "lineEditUserName");
    addLabelledEdit(grid, 2, tr("Password"), "lineEditPassword")->setEchoMode(QLineEdit::Password);
    QLineEdit* ip = addLabelledEdit(grid, 3, tr("IP"), "lineEditIP");
    setupIpv4Edit(ip, Ipv4Check::MaskOnly);
    grid->setRowStretch(4, 1);

    setFields({
        RecordField::check("checkBoxEnable", kEnable),
        RecordField::text("lineEditUserName", kUserName, kTextWidth, TextWrite::Pad),
        // Read one byte a character, written back so: an untouched password survives.
        RecordField::text("lineEditPassword", kPassword, kTextWidth, TextWrite::Pad, TextCodec::Latin1),
        RecordField::ipv4("lineEditIP", kLinkAddress),
    });
    // The account follows the box; the link address is the device's to set.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"),
                     {QStringLiteral("lineEditUserName"), QStringLiteral("lineEditPassword")}, EnableRule::NonZero);
    // The edit is also the context object of the connection, so Qt drops the connection when the
    // edit is destroyed and the captured pointer is not used after that.
    connect(enable, &QCheckBox::stateChanged, ip, [ip] { ip->setEnabled(false); });
}

void CNetPPOEConfig::prepareForm(const RecordView& record)
{
    Q_UNUSED(record);
    qDebug() << "Update PPOE Config";
}

// The switch bound in the constructor acts only on a change of the box, and QCheckBox sends
// stateChanged only when its state really changes. A record with the same enable value as the one
// before would therefore leave the edits untouched, so their state is set here directly.
void CNetPPOEConfig::fillForm(const RecordView& record)
{
    const bool on = record.flag(kEnable);
    for (const char* name : {"lineEditUserName", "lineEditPassword", "lineEditIP"})
        findChild<QLineEdit*>(QLatin1String(name))->setEnabled(on);
}
