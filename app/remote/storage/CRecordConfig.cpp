/*
 * Builds the record page around the shared schedule rows: the constructor lays out the widgets and
 * ties them to record offsets through the field table, and the fill hides what the device does not
 * offer before the shared fill runs.
 */
#include "CRecordConfig.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLineEdit>

#include "FormEdits.h"

namespace {
// The record's bytes beside the schedule.
constexpr int kAlarmOffered = 0;
constexpr int kSdOffered = 1;
constexpr int kUsbOffered = 2;
constexpr int kPreRecordAt = 8;
constexpr int kReduce = 12;
constexpr int kRecordLength = 16;
constexpr int kModeAt = 20;
constexpr int kSectionsAt = 24;
// The schedule takes 1200 - 24 = 1176 bytes, 7 days x 6 sections x 28, and the masks take 168
// more, so they end at 1368, just before the flags.
constexpr int kMasksAt = 1200;
constexpr int kUsb = 1369;
constexpr int kSd = 1370;
}  // namespace

CRecordConfig::CRecordConfig(QWidget* parent)
    : CScheduleConfigPage({kType, "CRecordConfig", kPreRecordAt, kModeAt, kSectionsAt, kMasksAt}, parent)
{
    resize(633, 495);
    QGridLayout* form = grid();
    auto* flags = new QHBoxLayout;
    for (const char* name : {QT_TRANSLATE_NOOP("CRecordConfig", "Reduce"), QT_TRANSLATE_NOOP("CRecordConfig", "SD"),
                             QT_TRANSLATE_NOOP("CRecordConfig", "USB")}) {
        auto* box = new QCheckBox(text(name), this);
        // The field table below and fillForm name these boxes by object name ("checkBoxSD"), so
        // renaming a flag means changing all three places.
        box->setObjectName(QStringLiteral("checkBox%1").arg(QLatin1String(name)));
        flags->addWidget(box);
    }
    flags->addStretch(1);
    form->addLayout(flags, 0, 0, 1, 6);
    QLineEdit* length =
        addLabelledEdit(form, 1, text(QT_TRANSLATE_NOOP("CRecordConfig", "RecordLen")), "lineEditRecordLen");
    length->setMaximumWidth(80);
    // Limits typing to 0-120 minutes; the edit owns the validator.
    length->setValidator(new QIntValidator(0, 120, length));
    addUnitLabel(form, length, text(QT_TRANSLATE_NOOP("CRecordConfig", "Minute")));
    addPreRecordRow(2, QT_TRANSLATE_NOOP("CRecordConfig", "Second"));
    addScheduleRows(3);

    setFields({
        RecordField::check("checkBoxReduce", kReduce),
        RecordField::check("checkBoxSD", kSd),
        RecordField::check("checkBoxUSB", kUsb),
        RecordField::lineNumber("lineEditRecordLen", kRecordLength, NumberParse::Signed),
        preRecordField(),
    });
}

void CRecordConfig::fillForm(const RecordView& record)
{
    // What the device does not offer goes out of sight for good; its values
    // are still carried.
    if (!record.flag(kAlarmOffered))
        hideAlarmColumn();
    if (!record.flag(kSdOffered))
        findChild<QCheckBox*>(QStringLiteral("checkBoxSD"))->hide();
    if (!record.flag(kUsbOffered))
        findChild<QCheckBox*>(QStringLiteral("checkBoxUSB"))->hide();
    CScheduleConfigPage::fillForm(record);
}
