/*
 * Sets up a switch and a port box and ties both to the record through the field list; the
 * prepareForm hook only logs and changes nothing in the form.
 */
#include "CNetRTSPConfig.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"

namespace {
// The record's bytes.
constexpr int kEnable = 0;
constexpr int kPort = 72;
}  // namespace

CNetRTSPConfig::CNetRTSPConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CNetRTSPConfig"));
    setWindowTitle(QStringLiteral("CNetRTSPConfig"));
    resize(434, 329);
    setConfigBuffer(kType, configRecordSize(kType));

    QGridLayout* grid = addFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    clampPortWhileTyping(addLabelledEdit(grid, 1, tr("Port"), "lineEditPort"));
    grid->setRowStretch(2, 1);

    setFields({
        RecordField::check("checkBoxEnable", kEnable),
        RecordField::lineNumber("lineEditPort", kPort, NumberParse::ShownSignedStoredUnsigned),
    });
    // The switch is applied after a fill too: a fill that leaves the check box in the same state
    // emits no change signal, so the port box could keep a wrong state.
    bindEnableSwitch(QStringLiteral("checkBoxEnable"), {QStringLiteral("lineEditPort")}, EnableRule::NonZero,
                     Switched::OnChangeAndFill);
}

void CNetRTSPConfig::prepareForm(const RecordView& record)
{
    Q_UNUSED(record);
    qDebug() << "Update RTSP Config";
}
