/*
 * Builds a form with an enable box and a number box, then tells the base class which record
 * offsets they stand for and that the box switches the number. The one override just writes a
 * debug line, so filling and storing need no code here.
 */
#include "CNetZorvCloudConfig.h"

#include <QCheckBox>
#include <QDebug>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"

namespace {
// The record's bytes.
constexpr int kEnable = 0;
constexpr int kMtu = 4;
}  // namespace

CNetZorvCloudConfig::CNetZorvCloudConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CZorvCloudConfig"));
    setWindowTitle(QStringLiteral("CZorvCloudConfig"));
    resize(454, 358);
    setConfigBuffer(kType, configRecordSize(kType));

    QGridLayout* grid = addFormGrid(this);
    addRowCheck(grid, 0, tr("Enable"), "checkBoxEnable");
    QLineEdit* mtu = addLabelledEdit(grid, 1, tr("MTU"), "lineEditMTU");
    // Values above 1400 cannot be typed; a shorter entry on its way may stand.
    mtu->setValidator(new QIntValidator(100, 1400, mtu));
    addUnitLabel(grid, mtu, tr("Bytes"));
    grid->setRowStretch(2, 1);

    // The names are the object names given to the rows above and are used again in the switch
    // below, so change them together.
    setFields({
        RecordField::check("checkBoxEnable", kEnable),
        RecordField::lineNumber("lineEditMTU", kMtu, NumberParse::ShownSignedStoredUnsigned),
    });
    bindEnableSwitch(QStringLiteral("checkBoxEnable"), {QStringLiteral("lineEditMTU")}, EnableRule::NonZero,
                     Switched::OnChangeAndFill);
}

void CNetZorvCloudConfig::prepareForm(const RecordView& record)
{
    Q_UNUSED(record);
    qDebug() << "Update Zorv Cloud Config";
}
