/*
 * Builds the form for record type 27: an enable box and, below it, one row for each entry of
 * kServers. The same loop creates the edit with its tip, lists it for the enable switch and binds
 * it to its offset, so a further server value needs only a new table row. Filling and saving are
 * left to the base class, which works from the bound fields.
 */
#include "CNetLumivarConfig.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "NetPageForm.h"

namespace {
// An address is 64 bytes of text, a port a number. The main address starts at 1, right after the
// enable byte, and the extra address covers 72 to 135, right up to its port at 136.
const struct { const char* name; const char* text; const char* tip; int offset; bool address; } kServers[] = {
    {"lineEditMainAddress", QT_TRANSLATE_NOOP("CNetLumivarConfig", "MainAddress"),
     QT_TRANSLATE_NOOP("CNetLumivarConfig", "AddressTips"), 1, true},
    {"lineEditMainPort", QT_TRANSLATE_NOOP("CNetLumivarConfig", "MainPort"),
     QT_TRANSLATE_NOOP("CNetLumivarConfig", "PortTips"), 68, false},
    {"lineEditExtraAddress", QT_TRANSLATE_NOOP("CNetLumivarConfig", "ExtraAddress"),
     QT_TRANSLATE_NOOP("CNetLumivarConfig", "AddressTips"), 72, true},
    {"lineEditExtraPort", QT_TRANSLATE_NOOP("CNetLumivarConfig", "ExtraPort"),
     QT_TRANSLATE_NOOP("CNetLumivarConfig", "PortTips"), 136, false},
};
}  // namespace

CNetLumivarConfig::CNetLumivarConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetLumivarConfig", "CNetLumivarConfig"), 610, 340);
    setConfigBuffer(kType, configRecordSize(kType));
    setRefillOnEveryNotice(true);

    QGridLayout* grid = spacedFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    RecordFields fields{RecordField::check("checkBoxEnable", 0)};
    QStringList inputs;
    int row = 1;
    for (const auto& s : kServers) {
        QLineEdit* edit = addLabelledEdit(grid, row, tr(s.text), s.name);
        edit->setMaximumWidth(150);
        // The tip shares the grid row of its edit, so the row number moves on only here, after
        // both have used it.
        grid->addWidget(new QLabel(tr(s.tip), this), row++, 2);
        inputs.append(QLatin1String(s.name));
        if (s.address)
            edit->setMaxLength(64);
        // The address goes into the record as text, not as a packed IPv4 number.
        fields.append(s.address ? RecordField::text(s.name, s.offset, 64, TextWrite::TermKeepTail)
                                : RecordField::lineNumber(s.name, s.offset, NumberParse::Signed));
    }
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(3, 1);
    setFields(fields);
    // Filling leaves the inputs as they are: only a change of the box switches them.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"), inputs, EnableRule::TwoElseOff);
}
