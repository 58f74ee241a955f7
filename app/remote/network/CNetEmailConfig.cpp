#include "CNetEmailConfig.h"

#include <algorithm>

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "CDeviceConfigWidget.h"
#include "ConfigRecordSizes.h"
#include "CurrentDevice.h"
#include "FormEdits.h"

namespace {
// The record's bytes.
constexpr int kEnable = 0;
constexpr int kServer = 4;
constexpr int kPort = 72;
constexpr int kUserName = 76;
constexpr int kPassword = 140;
constexpr int kSafeConnection = 208;
constexpr int kSender = 209;
constexpr int kRecipient = 273;
constexpr int kRecipientRead = 593 - kRecipient;  // read up to the subject
constexpr int kRecipientWritten = 32;
constexpr int kSubject = 593;
constexpr int kTextWidth = 64;
}  // namespace

CNetEmailConfig::CNetEmailConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetEmailConfig"));
    setWindowTitle(QStringLiteral("CNetEmailConfig"));
    resize(707, 449);
    setConfigBuffer(kType, configRecordSize(kType));

    QGridLayout* grid = addFormGrid(this);
    auto* top = new QHBoxLayout;
    auto* enable = new QCheckBox(tr("Enable"), this);
    enable->setObjectName(QStringLiteral("checkBoxEnable"));
    m_test = new QPushButton(tr("Test"), this);
    m_test->setObjectName(QStringLiteral("pushButtonTest"));
    m_status = new QLabel(tr("Status"), this);
    m_status->setObjectName(QStringLiteral("labelStatus"));
    m_status->setText(QString());
    top->addWidget(enable);
    top->addWidget(m_test);
    top->addWidget(m_status, 1);
    grid->addLayout(top, 0, 0, 1, 2);
    addLabelledEdit(grid, 1, tr("SMTP Server"), "lineEditSMTPServer");
    addLabelledEdit(grid, 2, tr("Port"), "lineEditPort");
    addRowCheck(grid, 3, tr("This Server Need Safe Connection"), "checkBoxSafeConnection");
    addLabelledEdit(grid, 4, tr("UserName"), "lineEditUserName");
    addLabelledEdit(grid, 5, tr("Password"), "lineEditPassword")->setEchoMode(QLineEdit::Password);
    addLabelledEdit(grid, 6, tr("Sendor"), "lineEditSendor");
    // The recipient keeps its terminating zero: its read runs on to the subject.
    addLabelledEdit(grid, 7, tr("Recipient"), "lineEditRecipient")->setMaxLength(kRecipientWritten - 1);
    addLabelledEdit(grid, 8, tr("Subject"), "lineEditSubject");
    grid->setRowStretch(9, 1);

    // The recipient (fillForm, storeForm) is read up to the subject but written into 32 bytes.
    setFields({
        RecordField::check("checkBoxEnable", kEnable),
        RecordField::text("lineEditSMTPServer", kServer, kTextWidth, TextWrite::Pad),
        RecordField::lineNumber("lineEditPort", kPort, NumberParse::ShownSignedStoredUnsigned).inRange(0, 65535),
        RecordField::text("lineEditSendor", kSender, kTextWidth, TextWrite::Pad),
        RecordField::text("lineEditSubject", kSubject, kTextWidth, TextWrite::Pad),
        // Read one byte a character, written back so: an untouched account survives.
        RecordField::text("lineEditUserName", kUserName, kTextWidth, TextWrite::Pad, TextCodec::Latin1),
        RecordField::text("lineEditPassword", kPassword, kTextWidth, TextWrite::Pad, TextCodec::Latin1),
        RecordField::check("checkBoxSafeConnection", kSafeConnection),
    });
    bindEnableSwitch(QStringLiteral("checkBoxEnable"),
                     {QStringLiteral("lineEditSMTPServer"), QStringLiteral("lineEditPort"),
                      QStringLiteral("checkBoxSafeConnection"), QStringLiteral("lineEditUserName"),
                      QStringLiteral("lineEditPassword"), QStringLiteral("lineEditSendor"),
                      QStringLiteral("lineEditRecipient"), QStringLiteral("lineEditSubject"),
                      QStringLiteral("pushButtonTest")},
                     EnableRule::NonZero, Switched::OnChangeAndFill);
    connect(m_test, &QPushButton::clicked, this, &CNetEmailConfig::onbtnTest);
}

void CNetEmailConfig::prepareForm(const RecordView& record)
{
    Q_UNUSED(record);
    m_device = g_currentDevice.deviceId;
    m_channel = g_currentDevice.boundChannel;
    qDebug() << "Update Email Config";
}

void CNetEmailConfig::fillForm(const RecordView& record)
{
    const QString recipient = record.text(kRecipient, kRecipientRead);
    // A longer recipient of the device shows whole; an edited one must fit its field.
    auto* edit = findChild<QLineEdit*>(QStringLiteral("lineEditRecipient"));
    edit->setMaxLength(std::max(kRecipientWritten - 1, int(recipient.size())));
    edit->setText(recipient == QLatin1String("none") ? QString() : recipient);
}

QString CNetEmailConfig::formRefusal() const
{
    return textRefusal(findChild<QLineEdit*>(QStringLiteral("lineEditRecipient")), kRecipientWritten - 1,
                       TextCodec::Local);
}

void CNetEmailConfig::storeForm(RecordView& record)
{
    // Only the first 32 bytes are the recipient's, the last of them its
    // terminating zero; what follows keeps the device's bytes.
    const QLineEdit* recipient = findChild<QLineEdit*>(QStringLiteral("lineEditRecipient"));
    if (!showsAsFilled(recipient))
        record.setText(kRecipient, kRecipientWritten, recipient->text(), TextWrite::TermZeroFill);
}

void CNetEmailConfig::onbtnTest()
{
    if (!isRecordLoaded())
        return;  // no record of the bound device to test with
    if (!storeIntoRecord())
        return;
    RecordView r = record();
    m_test->setEnabled(false);
    m_status->setText(tr("Checking..."));
    // The device's type-5 settings stay as they are: the test is a record of its own.
    CDeviceConfigWidget::libraryCalls().setDeviceConfig(int32_t(m_device), m_channel, kTestType, r.data(), r.size());
}

void CNetEmailConfig::onUpdateNetEmailTestResult(long device, int channel, int result)
{
    Q_UNUSED(channel);
    m_test->setEnabled(true);
    if (device != m_device)
        m_status->setText(tr("Checking Failed!"));
    else
        m_status->setText(result == 1 ? tr("Test Success!") : tr("Connect Server Failed!"));
}
