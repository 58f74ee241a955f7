/*
 * Ties only the switch to the record through the field list; the port boxes are filled by fillForm
 * from the same kPorts table that created them, so names and offsets can't drift apart.
 */
#include "CNetUPNPConfig.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "NetPageForm.h"

namespace {
// The record's bytes.
constexpr int kEnabled = 0;
constexpr int kPortsValid = 1;
// Three integers, four bytes apart; the order here is also the order of the rows.
const struct { const char* name; const char* text; int offset; } kPorts[] = {
    {"lineEditHttpPort", QT_TRANSLATE_NOOP("CNetUPNPConfig", "Http Port"), 4},
    {"lineEditTcpPort", QT_TRANSLATE_NOOP("CNetUPNPConfig", "Tcp Port"), 8},
    {"lineEditMobilePort", QT_TRANSLATE_NOOP("CNetUPNPConfig", "Mobile Port"), 12},
};
}  // namespace

CNetUPNPConfig::CNetUPNPConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetUPNPConfig", "CNetUPNPConfig"), 477, 413);
    setConfigBuffer(kType, configRecordSize(kType));
    setFillMessage("updateUPNPConfig");

    QGridLayout* grid = addFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    int row = 1;
    for (const auto& p : kPorts)
        addPortEdit(grid, p.name, tr(p.text), row++);
    auto* tip = new QLabel(tr("UPNP Tip"), this);
    tip->setObjectName(QStringLiteral("labelUPNPTip"));
    // The ports use rows 1 to 3, so the tip gets row 4 and the stretch row 5.
    grid->addWidget(tip, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    // Only the switch is saved: the ports go back as the device sent them.
    setFields({RecordField::check("checkBoxEnable", kEnabled)});
}

void CNetUPNPConfig::fillForm(const RecordView& record)
{
    // Both flags have to be set. With UPnP on but kPortsValid 0, all three boxes show 0, whatever
    // numbers the record holds.
    const bool shown = record.flag(kEnabled) && record.flag(kPortsValid);
    for (const auto& p : kPorts)
        findChild<QLineEdit*>(QLatin1String(p.name))
            ->setText(shown ? QString::number(record.i32(p.offset)) : QStringLiteral("0"));
}
