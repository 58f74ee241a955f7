#pragma once
// CScheduleConfigPage: what the record schedule page (CRecordConfig) and the
// snapshot schedule page (CSnapConfig) share: the mode ("Auto", "Manual",
// "Close"), the pre-record time and a weekly schedule of 6 time sections a
// day (sections 5 and 6 are carried, never shown), each marked General,
// Detect and/or Alarm. A page names where its record keeps these
// (ScheduleLayout) and adds its own fields around them.
//
// The six rows are the working copy of the day shown; the other days live
// in the record. A change of the day list writes the rows into the day
// shown (into all seven with "All days") before it shows the next, and a
// save does the same. A section ending at 24:00 shows as 23:59, and an end
// shown as 23:59 is always stored as 24:00 (hour 24, minute 0), so a day
// keeps its last minute. The mode goes into the record when a mode button
// is clicked. The page refills from its record on every answer the window
// passes on, whatever its type.

#include <QVector>

#include "CConfigPageBase.h"
#include "WeeklySchedule.h"

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QRadioButton;
class QTimeEdit;

// Where a schedule record keeps its shared fields (byte offsets).
struct ScheduleLayout {
    int type;
    const char* context;  // the page's translation context (its class name)
    int preRecord;        // int32, seconds
    int mode;             // int32: 0 off, 1 manual, 2 automatic
    int sections;         // a WeeklySchedule
    int masks;            // 7 days x 6 int32 kind masks
};

class CScheduleConfigPage : public CConfigPageBase, public WeeklySchedule {
    Q_OBJECT
public:
    // Bits of a kind mask.
    static constexpr int kGeneral = 1;
    static constexpr int kAlarm = 2;
    static constexpr int kDetect = 4;
    // Modes.
    static constexpr int kModeOff = 0;
    static constexpr int kModeManual = 1;
    static constexpr int kModeAuto = 2;

    // The day-list entry whose values the rows show (0 Sunday ... 6 Saturday, 7 all days).
    int shownEntry() const { return m_shown; }
    // Today's weekday on the computer's clock, Sunday 0.
    static int today();

public slots:
    void onUpdateConfig(int type, long device, int channel) override;
    void onWeekChanged(int index);
    void onModeChanged();

protected:
    CScheduleConfigPage(const ScheduleLayout& layout, QWidget* parent);

    // A text in the page's own translation context.
    QString text(const char* source) const;
    QGridLayout* grid() const { return m_grid; }
    // Adds the pre-record row at `row` with the unit `unit` (untranslated).
    void addPreRecordRow(int row, const char* unit);
    // Adds the mode, week and schedule rows from `row` on, and the hidden
    // Apply, OK and Cancel; the next free row.
    int addScheduleRows(int row);
    // The pre-record field, for the page's field table.
    RecordField preRecordField() const;
    // Hides the "Alarm" heading and the Alarm boxes of the shown rows; they
    // still carry their values.
    void hideAlarmColumn();

    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;

private:
    // Shows the sections of `day` in the rows; `asRead`: the rows are that
    // day's own (not a day copied to all days), and a store leaves what the
    // operator did not change as read.
    void showDay(const RecordView& record, int day, bool asRead = true);
    void storeDay(RecordView& record, int day);
    void setRowsEnabled(bool on);
    int sectionAt(int day, int section) const;
    int maskAt(int day, int section) const;

    ScheduleLayout m_layout;
    QGridLayout* m_grid = nullptr;
    QComboBox* m_week = nullptr;
    QLabel* m_alarmHeading = nullptr;
    QRadioButton* m_auto = nullptr;
    QRadioButton* m_manual = nullptr;
    QRadioButton* m_close = nullptr;
    QVector<QLabel*> m_rowLabels;
    QVector<QTimeEdit*> m_begins;
    QVector<QTimeEdit*> m_ends;
    QVector<QCheckBox*> m_kinds;  // General, Detect, Alarm of row 0, then of row 1, ...
    int m_shown = 0;
    bool m_weekConnected = false;
};
