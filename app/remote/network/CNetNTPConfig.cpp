/*
 * Builds the form for record type 14 and binds its inputs to the record by object name. The
 * constructor first creates the widgets, then gives the base class the table of fields for filling
 * and saving, and last ties the inputs to the enable box. The page keeps no state of its own: what
 * the operator edits lives in the widgets until the base class stores it. The time zone is kept as
 * a position in kTimeZones, so that list is part of the record format and not just display text.
 */
#include "CNetNTPConfig.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "NetPageForm.h"

namespace {
// The record's bytes.
constexpr int kEnabled = 0;
constexpr int kServer = 4;
// The server text covers bytes 4 to 71 and ends right before the port at 72.
constexpr int kServerWidth = 68;
constexpr int kPort = 72;
constexpr int kInterval = 208;
constexpr int kTimeZone = 212;
// Index = stored value: east from GMT, then west.
const char* const kTimeZones[] = {
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+00:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+01:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+02:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+03:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+03:30"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+04:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+04:30"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+05:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+05:30"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+05:45"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+06:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+06:30"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+07:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+08:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+09:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+09:30"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+10:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+11:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+12:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT+13:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-01:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-02:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-03:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-03:30"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-04:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-05:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-06:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-07:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-08:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-09:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-10:00"), QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-11:00"),
    QT_TRANSLATE_NOOP("CNetNTPConfig", "GMT-12:00"),
};
}  // namespace

CNetNTPConfig::CNetNTPConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setupNetForm(this, QT_TRANSLATE_NOOP("CNetNTPConfig", "CNetNTPConfig"), 607, 426);
    setConfigBuffer(kType, configRecordSize(kType));
    setFillMessage("updateNTPConfig");

    QGridLayout* grid = addFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    grid->addWidget(new QLabel(tr("Address"), this), 1, 0);
    auto* address = new QLineEdit(this);
    address->setObjectName(QStringLiteral("lineEditAddress"));
    // The edit takes a dotted IPv4 address, but the record holds it as text, which is why it is
    // bound below with a text field and not with an ipv4 one.
    setupIpv4Edit(address, Ipv4Check::Octets);
    grid->addWidget(address, 1, 1);
    addPortEdit(grid, "lineEditPort", tr("Port"), 2);
    grid->addWidget(new QLabel(tr("Time Zone"), this), 3, 0);
    auto* zones = new QComboBox(this);
    zones->setObjectName(QStringLiteral("comboBoxTimeZone"));
    // Items are added in table order because the index is what gets stored: GMT+08:00 is 13,
    // GMT+13:00 is 19 and GMT-01:00 follows as 20. Sorting the box or inserting a zone in the
    // middle would make stored values select another zone. Translating the labels does no harm,
    // since the text is not stored.
    for (const char* zone : kTimeZones)
        zones->addItem(tr(zone));
    grid->addWidget(zones, 3, 1);
    grid->addWidget(new QLabel(tr("Update Interval"), this), 4, 0);
    auto* interval = new QLineEdit(this);
    interval->setObjectName(QStringLiteral("lineEditUpdateInterval"));
    grid->addWidget(interval, 4, 1);
    // The unit is only a label beside the edit; the number is bound to the record without any
    // conversion on this page.
    grid->addWidget(new QLabel(tr("Min"), this), 4, 2);
    grid->setRowStretch(5, 1);
    // Column 3 lies to the right of the unit label and holds nothing, so it takes the spare width
    // and the inputs keep together on the left.
    grid->setColumnStretch(3, 1);

    // A zone outside the list selects nothing and stays in the record. The
    // server is read as Latin-1 and goes back byte for byte.
    setFields({
        RecordField::check("checkBoxEnable", kEnabled),
        RecordField::lineNumber("lineEditPort", kPort, NumberParse::Signed),
        RecordField::comboIndex("comboBoxTimeZone", kTimeZone),
        RecordField::lineNumber("lineEditUpdateInterval", kInterval, NumberParse::Signed),
        // An empty address box holds only the mask's dots: no server, not "...".
        RecordField::text("lineEditAddress", kServer, kServerWidth, TextWrite::TermKeepTail, TextCodec::Latin1),
    });
    // These names must match the object names set above, as must those in setFields. A renamed
    // widget has to be renamed in both places.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"),
                     {QStringLiteral("lineEditAddress"), QStringLiteral("lineEditPort"), QStringLiteral("comboBoxTimeZone"),
                      QStringLiteral("lineEditUpdateInterval")},
                     EnableRule::TwoOrZero, Switched::OnChangeAndFill);
}
