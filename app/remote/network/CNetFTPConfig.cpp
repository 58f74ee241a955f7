/*
 * Lays out the upload settings and maps them to one record. The constructor builds the grid,
 * registers the field table and ties the inputs to the Enable box, all by object name. Besides the
 * usual texts it has two numeric inputs with limits on typing: the port and the file length.
 */
#include "CNetFTPConfig.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"

namespace {
// The record's bytes.
constexpr int kEnable = 0;
constexpr int kServer = 4;
constexpr int kServerPort = 72;
constexpr int kUserName = 76;
constexpr int kPassword = 140;
constexpr int kTextWidth = 64;
constexpr int kAnonymous = 204;
constexpr int kRemotePath = 208;
// The path takes bytes 208-467, right up to kMaxFileLen at 468, so a wider path would overwrite
// the file length.
constexpr int kRemotePathWidth = 260;
constexpr int kMaxFileLen = 468;
}  // namespace

CNetFTPConfig::CNetFTPConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetFTPConfig"));
    setWindowTitle(QStringLiteral("CNetFTPConfig"));
    resize(454, 376);
    setConfigBuffer(kType, configRecordSize(kType));

    QGridLayout* grid = addFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    addLabelledEdit(grid, 1, tr("Server Address"), "lineEditServerAddress");
    // The port's field entry below carries no range, so the limit on what can be typed is set here
    // on the input itself.
    clampPortWhileTyping(addLabelledEdit(grid, 2, tr("Server Port"), "lineEditServerPort"));
    addRowCheck(grid, 3, tr("Anonymous"), "checkBoxAnonymous");
    addLabelledEdit(grid, 4, tr("UserName"), "lineEditUserName");
    addLabelledEdit(grid, 5, tr("Password"), "lineEditPassword")->setEchoMode(QLineEdit::Password);
    QLineEdit* maxFile = addLabelledEdit(grid, 6, tr("Max File Len"), "lineEditMaxFileLen");
    maxFile->setFixedWidth(80);
    // Five characters cap the entry at 99999, which fits easily in a 32-bit number.
    maxFile->setMaxLength(5);
    // The unit is a label beside the input and not part of its text, so the input holds nothing
    // but the number that is stored.
    addUnitLabel(grid, maxFile, tr("MB"));
    addLabelledEdit(grid, 7, tr("Remote Path"), "lineEditRemotePath");
    grid->setRowStretch(8, 1);

    setFields({
        RecordField::check("checkBoxEnable", kEnable),
        RecordField::text("lineEditServerAddress", kServer, kTextWidth, TextWrite::Pad),
        RecordField::lineNumber("lineEditServerPort", kServerPort, NumberParse::ShownSignedStoredUnsigned),
        RecordField::check("checkBoxAnonymous", kAnonymous),
        RecordField::text("lineEditUserName", kUserName, kTextWidth, TextWrite::Pad),
        // Read one byte a character, written back so: an untouched password survives.
        RecordField::text("lineEditPassword", kPassword, kTextWidth, TextWrite::Pad, TextCodec::Latin1),
        RecordField::lineNumber("lineEditMaxFileLen", kMaxFileLen, NumberParse::ShownSignedStoredUnsigned),
        RecordField::text("lineEditRemotePath", kRemotePath, kRemotePathWidth, TextWrite::Pad),
    });
    // The Anonymous box does not switch the account inputs: user name and password follow the
    // Enable box alone.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"),
                     {QStringLiteral("lineEditServerAddress"), QStringLiteral("lineEditServerPort"),
                      QStringLiteral("checkBoxAnonymous"), QStringLiteral("lineEditUserName"),
                      QStringLiteral("lineEditPassword"), QStringLiteral("lineEditMaxFileLen"),
                      QStringLiteral("lineEditRemotePath")},
                     EnableRule::NonZero, Switched::OnChangeAndFill);
}

// Logs the update; the record is left to the field table, hence the unused parameter.
void CNetFTPConfig::prepareForm(const RecordView& record)
{
    Q_UNUSED(record);
    qDebug() << "Update FTP Config";
}
