/*
 * Builds the form for record type 17, an enable box and a port edit, and binds both to their bytes
 * in the record, from which the base class fills and saves them.
 */
#include "CNetMobileConfig.h"

#include <QGridLayout>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "NetPageForm.h"

namespace {
// The record's bytes.
constexpr int kEnabled = 0;
constexpr int kPort = 72;
}  // namespace

CNetMobileConfig::CNetMobileConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetMobileConfig", "CNetMobileConfig"), 534, 354);
    setConfigBuffer(kType, configRecordSize(kType));
    setFillMessage("updateMobileConfig");

    QGridLayout* grid = addFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    // A stored 0 is still shown, and an emptied box stores 0.
    addPortEdit(grid, "lineEditPort", tr("Port"), 1);
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(2, 1);

    setFields({
        RecordField::check("checkBoxEnable", kEnabled),
        RecordField::lineNumber("lineEditPort", kPort, NumberParse::Signed),
    });
    // The port edit is switched on a fill too, so it agrees with the box even when a new record
    // leaves the box as it was.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"), {QStringLiteral("lineEditPort")}, EnableRule::IsChecked,
                     Switched::OnChangeAndFill);
}
