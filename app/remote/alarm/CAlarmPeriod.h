#pragma once
// CAlarmPeriod: the weekly schedule editor of the detection and alarm-input
// pages. A page hands it the 1176-byte schedule of its record
// (setAlarmPeriod), shows it without modality, and takes the working copy
// (alarmPeriod()) when the editor emits getAlarmPeriod() on OK.
//
// The schedule is a WeeklySchedule. The editor shows and writes the
// enables, hours and minutes of sections 1-4; sections 5-6 and the seconds
// leave it exactly as they came in.

#include <QByteArray>
#include <QRect>
#include <QVector>

#include "CTitledDialog.h"
#include "RecordView.h"
#include "WeeklySchedule.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QToolButton;

class CAlarmPeriod : public CTitledDialog, public WeeklySchedule {
    Q_OBJECT
public:
    explicit CAlarmPeriod(QWidget* parent = nullptr);

    // Hands a schedule in: working and restore copies; a null view gives zeros.
    // The editor then shows today's weekday.
    void setAlarmPeriod(const RecordView& schedule);
    // The working schedule, kScheduleBytes.
    const QByteArray& alarmPeriod() const { return m_working; }
    // The time line's rectangle in dialog coordinates (set on every show).
    QRect timeLine() const { return m_timeLine; }

signals:
    void getAlarmPeriod();

public slots:
    void onbtnOK();
    void onbtnCancel();
    void onWeekChanged(int index);
    void onTimeChanged(const QString& text);
    void onTimeStateChanged(int state);

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Field `field` (0..6) of section `section` of day `day` in `schedule`.
    static int fieldOffset(int day, int section, int field);
    int shownDay() const;
    // Writes the shown sections 1-4 into `day` (times too unless `enablesOnly`).
    void storeDay(int day, bool enablesOnly);
    void storeShown(bool enablesOnly);

    QComboBox* m_week = nullptr;
    QVector<QLineEdit*> m_edits;   // section s, edit k at s * 4 + k
    QVector<QCheckBox*> m_boxes;   // sections 1-4
    QWidget* m_timeLineWidget = nullptr;
    QByteArray m_working;
    QByteArray m_restore;
    bool m_filling = false;
    bool m_connected = false;
    QRect m_timeLine;
};
