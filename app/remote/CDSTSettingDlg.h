#pragma once
// CDSTSettingDlg: the start and end of daylight saving, each either a date
// (month and day) or the n-th weekday of a month, with a time of day. The
// dialog edits copies of the two points and hands them back when asked; the
// system page runs it modally and takes the points only when it was accepted.

#include <QDialog>

#include <cstdint>

class QComboBox;
class QDateEdit;
class QRadioButton;
class QTimeEdit;
class QToolButton;

// One point of daylight saving as the general settings record holds it: six
// 32-bit integers.
struct DstPoint {
    int32_t year = 0;
    int32_t month = 0;   // 1-12
    int32_t week = 0;    // 0: a date; 1-5: first, second, third, fourth, last weekday
    int32_t day = 0;     // a date: the day of the month; else the weekday, 0 Sunday .. 6 Saturday
    int32_t hour = 0;
    int32_t minute = 0;
};
static_assert(sizeof(DstPoint) == 24, "six integers");

class CDSTSettingDlg : public QDialog {
    Q_OBJECT
public:
    explicit CDSTSettingDlg(QWidget* parent = nullptr);

    // Loads copies of both points; nothing happens when either is null.
    void setDstPoints(const DstPoint* start, const DstPoint* end);
    // Reads the controls into the copies and, when both are given, writes both out.
    void getDstPoints(DstPoint* start, DstPoint* end);

public slots:
    void onSaveConfig();
    void onSelectWeek(bool week);

private:
    struct Row {
        QComboBox* month = nullptr;
        QComboBox* index = nullptr;
        QComboBox* weekday = nullptr;
        QDateEdit* date = nullptr;
        QTimeEdit* time = nullptr;
    };
    Row makeRow(const QString& suffix, const QString& labelName, const QString& label, class QBoxLayout* into);
    void showWeekMode(bool week);
    void setWeekday(Row& row, const DstPoint& point);
    // The date edit from the point; `fallbackMonth` 1 of the computer's year when the point is no date.
    void setDate(Row& row, const DstPoint& point, int fallbackMonth);
    void readRow(const Row& row, DstPoint* point) const;

    Row m_begin;
    Row m_end;
    QRadioButton* m_week = nullptr;
    QRadioButton* m_date = nullptr;
    DstPoint m_start;
    DstPoint m_stop;
};
