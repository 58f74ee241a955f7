/*
 * Builds the alarm-centre form and describes where its values lie, leaving the transfer to
 * helpers. The constructor lays out the widgets, then hands an EntrySwitch the type list, the
 * entry layout and a table that ties widget names to byte offsets. The table finds widgets by
 * object name, so a name there must match the one given when the row was made.
 */
#include "CNetAlarmCenterConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "EntrySwitch.h"
#include "FormEdits.h"
#include "NetPageForm.h"

namespace {
// Five entries of 276 bytes; an entry's bytes.
constexpr EntrySwitch::Layout kEntries{0, 276, 5};
// Offsets count from the start of an entry, not of the record: the third entry begins at 2 * 276 =
// 552, so its port, at 136, is record byte 688.
constexpr int kProtocolName = 1;
constexpr int kNameWidth = 64;
}  // namespace

CNetAlarmCenterConfig::CNetAlarmCenterConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetAlarmCenterConfig", "CNetAlarmCenterConfig"), 538, 356);
    setConfigBuffer(kType, configRecordSize(kType));
    setFillMessage("updateAlarmCenterConfig");

    QGridLayout* grid = spacedFormGrid(this);
    QComboBox* list = addEntryServerRows(grid, "CNetAlarmCenterConfig", QT_TR_NOOP("Type"), "comboBoxType");
    addRowCheck(grid, 3, tr("Alarm Report"), "checkBoxAlarmReport");
    addRowCheck(grid, 4, tr("Log Report"), "checkBoxLogReport");
    grid->setRowStretch(5, 1);
    grid->setColumnStretch(3, 1);

    // The address is dotted text, kept one byte a character.
    setEntrySwitch(new EntrySwitch(this, list, kEntries,
                                   {RecordField::check("checkBoxEnable", 0),
                                    RecordField::text("lineEditServerAddress", 68, 64, TextWrite::TermKeepTail,
                                                      TextCodec::Latin1),
                                    RecordField::lineNumber("lineEditServerPort", 136, NumberParse::Signed),
                                    RecordField::check("checkBoxAlarmReport", 272),
                                    RecordField::check("checkBoxLogReport", 273)},
                                   [](const RecordView& entry) {
                                       // "NONE" exactly marks an empty slot.
                                       const QString name = entry.text(kProtocolName, kNameWidth);
                                       // The comparison is case-sensitive, so "none" would still
                                       // count as a name.
                                       return name == QLatin1String("NONE") ? QString() : name;
                                   }));
    // The type list is not among the switched widgets, so another type can still be chosen while
    // this one is off.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"),
                     {"lineEditServerAddress", "lineEditServerPort", "checkBoxAlarmReport", "checkBoxLogReport"},
                     EnableRule::NonZero, Switched::OnChangeAndFill);
}
