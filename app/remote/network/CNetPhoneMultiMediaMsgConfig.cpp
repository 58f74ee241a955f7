/*
 * The constructor lays out the switch, the phone numbers and the server boxes, and collects two
 * lists on the way: the fields that tie inputs to record bytes, and the input names that the
 * switch governs. Loading and saving then follow the field list, with no hook overridden here.
 */
#include "CNetPhoneMultiMediaMsgConfig.h"

#include <QGridLayout>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "NetPageForm.h"

namespace {
// The record's bytes (the phone numbers: phoneNumberFields).
constexpr int kEnabled = 0;
// The entries adjoin: the gateway domain fills bytes 49 to 91 and its port starts at 92; the MMSC
// domain fills 96 to 135 and its port starts at 136. A wider domain would run into its port.
const struct { const char* name; const char* text; int offset; int width; } kServers[] = {
    {"lineEditGateWayDomain", QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "GateWayDomain"), 49, 43},
    {"lineEditGateWayPort", QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "GateWayPort"), 92, 0},
    {"lineEditMmscDomain", QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "MmscDomain"), 96, 40},
    {"lineEditMmscPort", QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "MmscPort"), 136, 0},
};
}  // namespace

CNetPhoneMultiMediaMsgConfig::CNetPhoneMultiMediaMsgConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetPhoneMultiMediaMsgConfig", "CNetPhoneMultiMediaMsgConfig"), 527, 416);
    setConfigBuffer(kType, configRecordSize(kType));
    setRefillOnEveryNotice(true);

    QGridLayout* grid = addFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    QStringList inputs = addPhoneNumberRows(grid, "CNetPhoneMultiMediaMsgConfig", 1);
    RecordFields fields{RecordField::check("checkBoxEnable", kEnabled)};
    fields += phoneNumberFields();
    int row = 4;
    // Fills rows 4 to 7, which leaves row 8 for the stretch.
    for (const auto& s : kServers) {
        addLabelledEdit(grid, row++, tr(s.text), s.name)->setMaximumWidth(150);
        inputs.append(QLatin1String(s.name));
        // A domain: text with its zero byte; a port (width 0): a signed number.
        fields.append(s.width ? RecordField::text(s.name, s.offset, s.width, TextWrite::TermKeepTail)
                              : RecordField::lineNumber(s.name, s.offset, NumberParse::Signed));
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);
    setFields(fields);
    bindEnableSwitch(QStringLiteral("checkBoxEnable"), inputs, EnableRule::TwoElseOff, Switched::OnChangeAndFill);
}
