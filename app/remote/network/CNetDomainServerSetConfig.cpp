/*
 * Builds a single-record form from a widget grid, a field table and an enable rule, with no
 * overrides of its own. The table and the rule refer to widgets by the object names given in the
 * grid, so the three must agree.
 */
#include "CNetDomainServerSetConfig.h"

#include <QGridLayout>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "NetPageForm.h"

CNetDomainServerSetConfig::CNetDomainServerSetConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetDomainServerSetConfig", "CNetDomainServerSetConfig"), 690, 434);
    setConfigBuffer(kType, configRecordSize(kType));
    setRefillOnEveryNotice(true);

    QGridLayout* grid = spacedFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    addLabelledEdit(grid, 1, tr("Server Name"), "lineEditServerName")->setMaximumWidth(150);
    addLabelledEdit(grid, 2, tr("Server Port"), "lineEditServerPort")->setMaximumWidth(150);
    // The record has no heartbeat: the box is the operator's alone.
    addLabelledEdit(grid, 3, tr("Heart"), "lineEditHeart")->setMaximumWidth(150);
    addLabelledEdit(grid, 4, tr("UserName"), "lineEditUserName")->setMaximumWidth(150);
    // Kept in a variable because setMaximumWidth returns nothing, so the echo mode cannot be
    // chained after it.
    QLineEdit* password = addLabelledEdit(grid, 5, tr("Password"), "lineEditPassword");
    password->setMaximumWidth(150);
    password->setEchoMode(QLineEdit::Password);
    // The empty row 6 and column 2 take the spare space, which keeps the 150-wide inputs at the
    // top left.
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(2, 1);

    // The offsets leave no room to widen a text: the name fills 8-71 with the port at 72, and the
    // user name fills 76-139 with the password at 140.
    setFields({
        RecordField::check("checkBoxEnable", 0),
        RecordField::text("lineEditServerName", 8, 64, TextWrite::TermKeepTail),
        RecordField::lineNumber("lineEditServerPort", 72, NumberParse::Signed),
        RecordField::text("lineEditUserName", 76, 64, TextWrite::TermKeepTail),
        RecordField::text("lineEditPassword", 140, 64, TextWrite::TermKeepTail),
    });
    // Filling leaves the inputs as they are: only a change of the box switches them.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"),
                     {"lineEditServerName", "lineEditServerPort", "lineEditUserName", "lineEditPassword"},
                     EnableRule::TwoElseOff);
}
