/*
 * Lays out a one-record form and maps its widgets to fixed byte positions. The constructor creates
 * the widgets, registers the field table and then ties the inputs to the Enable box. The object
 * names link these three steps, so renaming a widget means changing it in each of them.
 */
#include "CNetDASConfig.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"

namespace {
// The record's bytes.
constexpr int kEnable = 0;
constexpr int kServer = 1;
constexpr int kServerPort = 68;
// The three texts lie end to end: 72 + 64 = 136 and 136 + 64 = 200. A larger kTextWidth would make
// each text run into the next.
constexpr int kUserName = 72;
constexpr int kPassword = 136;
constexpr int kSerial = 200;
constexpr int kTextWidth = 64;
}  // namespace

CNetDASConfig::CNetDASConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetDASConfig"));
    setWindowTitle(QStringLiteral("CNetDASConfig"));
    resize(400, 300);
    setConfigBuffer(kType, configRecordSize(kType));

    QGridLayout* grid = addFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    addLabelledEdit(grid, 1, tr("SerialNO"), "lineEditSerialNO");
    addLabelledEdit(grid, 2, tr("Server Address"), "lineEditServerAddress");
    addLabelledEdit(grid, 3, tr("Server Port"), "lineEditServerPort");
    addLabelledEdit(grid, 4, tr("UserName"), "lineEditUserName");
    addLabelledEdit(grid, 5, tr("Password"), "lineEditPassword")->setEchoMode(QLineEdit::Password);
    grid->setRowStretch(6, 1);

    setFields({
        RecordField::check("checkBoxEnable", kEnable),
        RecordField::text("lineEditServerAddress", kServer, kTextWidth, TextWrite::Pad),
        RecordField::lineNumber("lineEditServerPort", kServerPort, NumberParse::ShownSignedStoredUnsigned),
        RecordField::text("lineEditUserName", kUserName, kTextWidth, TextWrite::Pad),
        // Read one byte a character, written back so: an untouched password survives.
        RecordField::text("lineEditPassword", kPassword, kTextWidth, TextWrite::Pad, TextCodec::Latin1),
        RecordField::text("lineEditSerialNO", kSerial, kTextWidth, TextWrite::Pad),
    });
    // The box itself stays out of the list: switched off along with the inputs, it could not be
    // ticked again.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"),
                     {QStringLiteral("lineEditSerialNO"), QStringLiteral("lineEditServerAddress"),
                      QStringLiteral("lineEditServerPort"), QStringLiteral("lineEditUserName"),
                      QStringLiteral("lineEditPassword")},
                     EnableRule::NonZero, Switched::OnChangeAndFill);
}

// Adds a log line and nothing more; the values on screen come from the field table set in the
// constructor.
void CNetDASConfig::prepareForm(const RecordView& record)
{
    Q_UNUSED(record);
    qDebug() << "Update DAS Config";
}
