/*
 * The constructor does all the work: it builds the form and ties each input to its place in the
 * record by object name. No hook of the base class is overridden, so loading and saving rest on
 * the field list alone.
 */
#include "CNetPhoneConfig.h"

#include <QGridLayout>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "NetPageForm.h"

namespace {
// The record's bytes (the phone numbers: phoneNumberFields).
constexpr int kEnabled = 0;
constexpr int kSendTimes = 52;
}  // namespace

CNetPhoneConfig::CNetPhoneConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetPhoneConfig", "CNetPhoneConfig"), 600, 342);
    setConfigBuffer(kType, configRecordSize(kType));
    setRefillOnEveryNotice(true);

    QGridLayout* grid = spacedFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    QStringList inputs = addPhoneNumberRows(grid, "CNetPhoneConfig", 1);
    for (const QString& name : inputs)
        findChild<QLineEdit*>(name)->setMaxLength(16);
    // Row 4 is free only because the phone numbers take rows 1 to 3.
    addLabelledEdit(grid, 4, tr("SendTimes"), "lineEditSendTimes")->setMaximumWidth(150);
    // The count joins the phone boxes, so the switch governs all four inputs.
    inputs.append(QStringLiteral("lineEditSendTimes"));
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(2, 1);

    RecordFields fields{RecordField::check("checkBoxEnable", kEnabled)};
    fields += phoneNumberFields();
    fields.append(RecordField::lineNumber("lineEditSendTimes", kSendTimes, NumberParse::Signed));
    setFields(fields);
    bindEnableSwitch(QStringLiteral("checkBoxEnable"), inputs, EnableRule::TwoElseOff, Switched::OnChangeAndFill);
}
