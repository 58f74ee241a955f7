/*
 * Edits five server entries through one set of inputs: the type list picks the entry, and an
 * EntrySwitch maps the inputs to that entry's bytes. The constructor first creates the widgets,
 * then hands the list, the entry layout, the fields and a naming function to the switch, and last
 * binds the enable check box to the inputs.
 */
#include "CNetARSPConfig.h"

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
// Five entries of 344 bytes; an entry's bytes.
constexpr EntrySwitch::Layout kEntries{0, 344, 5};
// The name follows the enable byte at 0 and fills bytes 1 to 64. It is read to label the entry and
// is not among the stored fields.
constexpr int kTypeName = 1;
constexpr int kNameWidth = 64;
}  // namespace

CNetARSPConfig::CNetARSPConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetARSPConfig", "CNetARSPConfig"), 645, 450);
    setConfigBuffer(kType, configRecordSize(kType));
    setFillMessage("updateARSPConfig");

    QGridLayout* grid = spacedFormGrid(this);
    QComboBox* list = addEntryServerRows(grid, "CNetARSPConfig", QT_TR_NOOP("DDNS Type"), "comboBoxDDNSType");
    addLabelledEdit(grid, 3, tr("Update Interval"), "lineEditUpdateInterval");
    addLabelledEdit(grid, 4, tr("UserName"), "lineEditUserName");
    addLabelledEdit(grid, 5, tr("Password"), "lineEditPassword")->setEchoMode(QLineEdit::Password);
    // Neither filled nor stored: bytes 72-135 of an entry stay as the device sent them.
    setLabelledEditVisible(addLabelledEdit(grid, 6, tr("Domain"), "lineEditDomain"), false);
    auto* tip = new QLabel(tr("Tip"), this);
    tip->setObjectName(QStringLiteral("labelTip"));
    tip->hide();
    grid->addWidget(tip, 7, 0, 1, 2);
    // Reaches the edits that exist at this point, the hidden one included, so it has to follow the
    // last addLabelledEdit.
    for (QLineEdit* edit : findChildren<QLineEdit*>())
        edit->setMaximumWidth(150);
    grid->setRowStretch(8, 1);
    grid->setColumnStretch(3, 1);

    // Texts are kept one byte a character, so an untouched save moves no byte.
    const auto text = [](const char* name, int offset) {
        return RecordField::text(name, offset, 64, TextWrite::TermKeepTail, TextCodec::Latin1);
    };
    // Field offsets count from the start of an entry, not of the record: the port of entry 2 is at
    // 2 * 344 + 204 = 892. The address fills bytes 136 to 199, the user name 208 to 271 and the
    // password 272 to 335.
    setEntrySwitch(new EntrySwitch(this, list, kEntries,
                                   {RecordField::check("checkBoxEnable", 0),
                                    text("lineEditServerAddress", 136),
                                    RecordField::lineNumber("lineEditServerPort", 204, NumberParse::Signed),
                                    RecordField::lineNumber("lineEditUpdateInterval", 68, NumberParse::Signed),
                                    text("lineEditUserName", 208), text("lineEditPassword", 272)},
                                   [](const RecordView& entry) {
                                       // This changes just the label the list shows; the name in
                                       // the entry keeps its bytes.
                                       const QString name = entry.text(kTypeName, kNameWidth);
                                       if (name == QLatin1String("None"))
                                           return QString();  // an empty slot
                                       return name == QLatin1String("NanRui") ? QStringLiteral("IPServer") : name;
                                   }));
    // The type list is left out, so another entry can still be picked while the current one is
    // switched off.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"),
                     {"lineEditServerAddress", "lineEditServerPort", "lineEditUpdateInterval", "lineEditUserName",
                      "lineEditPassword"},
                     EnableRule::TwoOrZero, Switched::OnChangeAndFill);
}
