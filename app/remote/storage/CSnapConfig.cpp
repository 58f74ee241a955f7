/*
 * Builds the snapshot page from the shared pre-record and schedule rows, with the record offsets
 * of its own type; filling and storing are left to the base class.
 */
#include "CSnapConfig.h"

#include <QGridLayout>
#include <QLabel>
#include <QToolButton>

#include "FormFit.h"

namespace {
// The record's bytes.
constexpr int kPreRecordAt = 0;
constexpr int kModeAt = 8;
constexpr int kSectionsAt = 12;
// 1188 = 12 + 7 days x 6 sections x 28 bytes.
constexpr int kMasksAt = 1188;
}  // namespace

CSnapConfig::CSnapConfig(QWidget* parent)
    : CScheduleConfigPage({kType, "CSnapConfig", kPreRecordAt, kModeAt, kSectionsAt, kMasksAt}, parent)
{
    resize(588, 473);
    addPreRecordRow(0, QT_TRANSLATE_NOOP("CSnapConfig", "Seconds"));
    const int row = addScheduleRows(1);
    // The snapshot settings row of the form is not in use.
    auto* snap = new QLabel(text(QT_TRANSLATE_NOOP("CSnapConfig", "Snap")), this);
    snap->setObjectName(QStringLiteral("labelSnap"));
    QToolButton* setting =
        formToolButton(this, "toolButtonSnapSetting", text(QT_TRANSLATE_NOOP("CSnapConfig", "SnapSetting")));
    setting->setMaximumSize(69, 20);
    // Started at row 1, addScheduleRows returns 11, the first row below the hidden buttons.
    grid()->addWidget(snap, row, 0);
    grid()->addWidget(setting, row, 1);
    snap->hide();
    setting->hide();

    setFields({preRecordField()});
}
