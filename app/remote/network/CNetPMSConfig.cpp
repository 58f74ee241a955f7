/*
 * Builds the form for record type 22 and handles the separate request that resets the subscriber
 * count. The enable box, server, port and box identifier go through the bound fields, while
 * fillForm and storeForm add what those do not cover: the count, its visibility and the writing
 * back of the identifier. A clear runs in two steps: onbtnClear sends a write of type 23 and notes
 * it as sent, and onUpdateNetPMSClearPhoneInfoNum later matches the answer to that note before it
 * sets the count to 0 in the record and on screen.
 */
#include "CNetPMSConfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "FormFit.h"
#include "NetPageForm.h"

namespace {
// The record's bytes.
constexpr int kSubscribersShown = 0;
constexpr int kEnable = 4;
constexpr int kServer = 5;
// The server text covers 5 to 71, up to the port at 72. The identifier likewise starts at 76 and
// its 152 bytes end where the subscriber count begins, at 228.
constexpr int kServerWidth = 67;
constexpr int kPort = 72;
constexpr int kBoxId = 76;
constexpr int kBoxIdWidth = 152;
constexpr int kSubscribers = 228;
}  // namespace

CNetPMSConfig::CNetPMSConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetPMSConfig", "CNetPMSConfig"), 526, 334);
    setConfigBuffer(kType, configRecordSize(kType));
    setRefillOnEveryNotice(true);

    auto* grid = spacedFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    addLabelledEdit(grid, 1, tr("Server Address"), "lineEditServerAddress")->setMaximumWidth(150);
    addPortEdit(grid, "lineEditServerPort", tr("Server Port"), 2)->setMaximumWidth(150);
    auto* boxId = new QLabel(tr("BoxID"), this);
    boxId->setObjectName(QStringLiteral("labelBoxID"));
    // The text comes from the device. By default a QLabel guesses whether a text is rich text, so
    // an identifier that looks like markup would be shown formatted, not as it is stored.
    boxId->setTextFormat(Qt::PlainText);
    grid->addWidget(boxId, 3, 0, 1, 2);
    auto* subscribers = new QLabel(tr("MaxSub"), this);
    subscribers->setObjectName(QStringLiteral("labelMaxSub"));
    grid->addWidget(subscribers, 4, 0);
    QToolButton* clear = formToolButton(this, "toolButtonClear", tr("Clear"));
    grid->addWidget(clear, 4, 1, Qt::AlignLeft);
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);

    // Texts go back one byte a character, as read (an untouched text
    // survives byte for byte; a character beyond Latin-1 becomes "?").
    setFields({
        RecordField::check("checkBoxEnable", kEnable),
        RecordField::text("lineEditServerAddress", kServer, kServerWidth, TextWrite::TermKeepTail, TextCodec::Latin1),
        RecordField::lineNumber("lineEditServerPort", kPort, NumberParse::Signed),
        RecordField::label("labelBoxID", kBoxId, kBoxIdWidth, TextCodec::Latin1),
    });
    // The box only enables or disables the Clear button; whether the button is visible is decided
    // by fillForm.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"), {"lineEditServerAddress", "lineEditServerPort", "toolButtonClear"},
                     EnableRule::TwoElseOff, Switched::OnChangeAndFill);
    connect(clear, &QToolButton::clicked, this, &CNetPMSConfig::onbtnClear);
}

// Replaces the whole label text, title included, so a fill and a successful clear show the count
// in the same form, such as "MaxSub 3".
void CNetPMSConfig::showSubscribers(int32_t count)
{
    findChild<QLabel*>(QStringLiteral("labelMaxSub"))->setText(QStringLiteral("%1 %2").arg(tr("MaxSub")).arg(count));
}

void CNetPMSConfig::fillForm(const RecordView& record)
{
    showSubscribers(record.i32(kSubscribers));
    // When this flag is zero, both the count and its Clear button are hidden, whatever the state
    // of the enable box.
    const bool shown = record.flag(kSubscribersShown);
    findChild<QLabel*>(QStringLiteral("labelMaxSub"))->setVisible(shown);
    findChild<QToolButton*>(QStringLiteral("toolButtonClear"))->setVisible(shown);
}

void CNetPMSConfig::storeForm(RecordView& record)
{
    // Uses the same width and coding as the label's field in the constructor, so the characters
    // shown turn back into the bytes they were read from.
    record.setText(kBoxId, kBoxIdWidth, findChild<QLabel*>(QStringLiteral("labelBoxID"))->text(),
                   TextWrite::TermKeepTail, TextCodec::Latin1);
}

void CNetPMSConfig::onbtnClear()
{
    // The buffer is a member, not a local variable, so the pointer stays valid after this slot
    // returns, for as long as the page exists.
    emit emitclearPhoneInfoNum(kClearType, reinterpret_cast<char*>(&m_clearValue), int(sizeof m_clearValue));
    noteWriteSent(kClearType);
}

void CNetPMSConfig::onUpdateNetPMSClearPhoneInfoNum(int result)
{
    // Only the answer to a clear this page sent, for the device shown now,
    // changes the count.
    long device = 0;
    int channel = 0;
    // takeWriteAnswer must stay first: it runs whatever the result is, and it fills in the device
    // and channel that isCurrentBinding then checks. A result of 0 or below leaves the count as it
    // was.
    if (!takeWriteAnswer(kClearType, &device, &channel) || result <= 0 || !isCurrentBinding(device, channel) ||
        !isRecordLoaded())
        return;
    // The record is changed along with the label, so that a later fill from it does not bring the
    // old count back.
    record().setI32(kSubscribers, 0);
    showSubscribers(0);
}
