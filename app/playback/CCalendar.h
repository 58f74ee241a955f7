#pragma once
// CCalendar: the month calendar of the playback window. Days of the shown
// month on which the local recording index holds recordings have a green
// background; a change of the selected day is reported as clicked(QDate).
// It has its own navigation row: "<" month-button ">" and "<" year ">".
// Names of months and days are always English.

#include <QDate>
#include <QFrame>
#include <QTextCharFormat>
#include <QToolButton>

class QAction;
class QCalendarWidget;
class QDateTimeEdit;
class QMenu;

// An arrow of the calendar's navigation row: kind 3 reads "<", others ">".
class CArrowButton : public QToolButton {
    Q_OBJECT
public:
    static constexpr int kBack = 3;
    static constexpr int kForward = 2;

    explicit CArrowButton(int kind, QWidget* parent = nullptr);
    int kind() const { return m_kind; }

private:
    int m_kind;
};

class CCalendar : public QFrame {
    Q_OBJECT
public:
    // The background of a day with recordings.
    static const QColor kRecordDayColor;

    // The size the playback window gives the calendar.
    static constexpr int kWidth = 170;
    static constexpr int kHeight = 150;

    explicit CCalendar(QWidget* parent = nullptr);

    // kWidth x kHeight, grown where this platform's fonts need more room
    // for seven day columns and the navigation row.
    QSize fittedSize() const;

    QDate selectedDate() const;

    QToolButton* monthButton() const { return m_monthButton; }
    QMenu* monthMenu() const { return m_monthMenu; }
    QDateTimeEdit* yearField() const { return m_yearField; }
    QCalendarWidget* calendar() const { return m_calendar; }
    CArrowButton* monthBack() const { return m_monthBack; }
    CArrowButton* monthForward() const { return m_monthForward; }
    CArrowButton* yearBack() const { return m_yearBack; }
    CArrowButton* yearForward() const { return m_yearForward; }

signals:
    void clicked(const QDate& date);

public slots:
    // Marks the days of the year field's month that have recordings.
    void updateRecord();
    void onSelectedMonth(QAction* action);
    void onMonthMinus();
    void onMonthPlus();
    void onSelectedYear(const QDate& date);
    void onYearMinus();
    void onYearPlus();
    void onCurrentPageChanged(int year, int month);
    void onCurrentChanged();

private:
    QString shortMonthName(int month) const;

    QToolButton* m_monthButton = nullptr;
    QMenu* m_monthMenu = nullptr;
    QDateTimeEdit* m_yearField = nullptr;
    QCalendarWidget* m_calendar = nullptr;
    CArrowButton* m_monthBack = nullptr;
    CArrowButton* m_monthForward = nullptr;
    CArrowButton* m_yearBack = nullptr;
    CArrowButton* m_yearForward = nullptr;
};
