/*
 * Edits the two points at which daylight saving begins and ends, one row of controls for each,
 * shown either as a date or as a weekday of a month. setDstPoints copies the caller's points into
 * m_start and m_stop and fills the rows from them; getDstPoints reads the rows back into the same
 * copies and writes them out. The copies also refill part of the rows when the operator switches
 * mode. Accepting the dialog moves no values, so the caller has to ask for them.
 */
#include "CDSTSettingDlg.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QRadioButton>
#include <QTimeEdit>
#include <QToolButton>

#include <algorithm>

#include "FormFit.h"
#include "CTitleBar.h"

namespace {

int ComputerYear()
{
    return QDate::currentDate().year();
}

// The year a point's date edit offers besides the computer's: the point's own
// (the device's year), when it is one.
int PointYear(const DstPoint& p)
{
    // QDate knows no year 0, so a zeroed point gets the computer's year, while a point of 2020
    // keeps 2020 whatever the computer's clock says.
    return QDate(p.year, 1, 1).isValid() ? p.year : ComputerYear();
}

}  // namespace

CDSTSettingDlg::CDSTSettingDlg(QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("CDSTSettingDlg"));
    setWindowTitle(tr("DST Setting"));
    resize(577, 281);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->setContentsMargins(20, 40, 20, 20);

    auto* modes = new QHBoxLayout;
    modes->addStretch();
    m_week = new QRadioButton(tr("Week"), this);
    m_week->setObjectName(QStringLiteral("radioButtonWeek"));
    m_week->setMinimumWidth(80);
    m_date = new QRadioButton(tr("Date"), this);
    m_date->setObjectName(QStringLiteral("radioButtonDate"));
    m_date->setMinimumWidth(80);
    modes->addWidget(m_week);
    modes->addWidget(m_date);
    modes->addStretch();
    layout->addLayout(modes);

    m_begin = makeRow(QStringLiteral("Begin"), QStringLiteral("label"), tr("Begin"), layout);
    m_end = makeRow(QStringLiteral("End"), QStringLiteral("label_2"), tr("End"), layout);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto* ok = formToolButton(this, "toolButtonOK", tr("OK"));
    auto* cancel = formToolButton(this, "toolButtonCancel", tr("Cancel"));
    for (QToolButton* b : {ok, cancel}) {
        b->setFixedSize(80, 25);
        buttons->addWidget(b);
    }
    growToFit({ok, cancel});
    layout->addLayout(buttons);
    layout->addStretch();

    connect(ok, &QToolButton::clicked, this, &CDSTSettingDlg::onSaveConfig);
    connect(cancel, &QToolButton::clicked, this, &CDSTSettingDlg::reject);
    // The radio buttons share a parent and exclude each other, so a switch in either direction
    // toggles Week; Date needs no connection of its own.
    connect(m_week, &QRadioButton::toggled, this, &CDSTSettingDlg::onSelectWeek);
    CTitleBar::install(this);
}

CDSTSettingDlg::Row CDSTSettingDlg::makeRow(const QString& suffix, const QString& labelName, const QString& label,
                                             QBoxLayout* into)
{
    // QT_TR_NOOP marks the texts; tr() translates them when a combo is filled. The order counts,
    // because positions are turned into numbers: January at position 0 is month 1.
    static const char* const kMonths[] = {
        QT_TR_NOOP("January"), QT_TR_NOOP("February"), QT_TR_NOOP("March"),     QT_TR_NOOP("April"),
        QT_TR_NOOP("May"),     QT_TR_NOOP("June"),     QT_TR_NOOP("July"),      QT_TR_NOOP("August"),
        QT_TR_NOOP("September"), QT_TR_NOOP("October"), QT_TR_NOOP("November"), QT_TR_NOOP("December")};
    // Position 0 is week 1 and position 4, Last, is week 5. Week 0 has no entry, since it marks a
    // date.
    static const char* const kOrdinals[] = {QT_TR_NOOP("First"), QT_TR_NOOP("Second"), QT_TR_NOOP("Third"),
                                            QT_TR_NOOP("Fourth"), QT_TR_NOOP("Last")};
    // Here the position is the stored number itself, 0 to 6, so the list has to begin with Sunday.
    static const char* const kWeekdays[] = {QT_TR_NOOP("Sunday"),   QT_TR_NOOP("Monday"), QT_TR_NOOP("Tuesday"),
                                            QT_TR_NOOP("Wednesday"), QT_TR_NOOP("Thursday"), QT_TR_NOOP("Friday"),
                                            QT_TR_NOOP("Saturday")};
    auto* line = new QHBoxLayout;
    auto* name = new QLabel(label, this);
    name->setObjectName(labelName);
    name->setFixedWidth(70);
    growToFit({name});
    line->addWidget(name);
    Row row;
    auto combo = [&](const QString& kind, const char* const* texts, int count, int first) {
        auto* c = new QComboBox(this);
        c->setObjectName(QStringLiteral("comboBox") + kind + suffix);
        for (int i = 0; i < count; ++i)
            c->addItem(tr(texts[i]), first + i);
        line->addWidget(c);
        return c;
    };
    row.month = combo(QStringLiteral("Month"), kMonths, 12, 1);
    row.index = combo(QStringLiteral("Index"), kOrdinals, 5, 1);
    row.weekday = combo(QStringLiteral("Week"), kWeekdays, 7, 0);
    row.date = new QDateEdit(this);
    row.date->setObjectName(QStringLiteral("dateEdit") + suffix);
    row.date->setDisplayFormat(QStringLiteral("MM-dd"));
    // The display format hides the year, but it stays part of the value and readRow returns it.
    // setDate widens this range when a point comes from another year.
    const int year = ComputerYear();
    row.date->setDateRange(QDate(year, 1, 1), QDate(year, 12, 31));
    line->addWidget(row.date);
    row.time = new QTimeEdit(this);
    row.time->setObjectName(QStringLiteral("timeEdit") + suffix);
    row.time->setDisplayFormat(QStringLiteral("hh:mm"));
    line->addWidget(row.time);
    line->addStretch();
    into->addLayout(line);
    return row;
}

void CDSTSettingDlg::showWeekMode(bool week)
{
    for (Row* row : {&m_begin, &m_end}) {
        row->date->setVisible(!week);
        row->month->setVisible(week);
        row->index->setVisible(week);
        row->weekday->setVisible(week);
    }
}

void CDSTSettingDlg::setWeekday(Row& row, const DstPoint& point)
{
    // A point loaded as a date holds a day of the month here: day 25 becomes 6, Saturday, when the
    // operator switches to Week. Unclamped, it would leave the combo without a selection.
    row.weekday->setCurrentIndex(std::clamp(point.day, 0, 6));
}

void CDSTSettingDlg::setDate(Row& row, const DstPoint& point, int fallbackMonth)
{
    // The device's year may differ from the computer's: both can be chosen.
    const int year = PointYear(point);
    // The range comes before the date, because the edit holds its value within the range. A point
    // of 2020 on a computer in 2025 gives January 2020 to December 2025.
    row.date->setDateRange(QDate(std::min(year, ComputerYear()), 1, 1), QDate(std::max(year, ComputerYear()), 12, 31));
    // For a weekday point, `day` is 0 on Sunday, which is no day of a month; taking 1 keeps the
    // date valid. The second Sunday of March thus puts 03-01 into the edit.
    const QDate date(point.year, point.month, point.day == 0 ? 1 : point.day);
    row.date->setDate(date.isValid() ? date : QDate(ComputerYear(), fallbackMonth, 1));
}

void CDSTSettingDlg::setDstPoints(const DstPoint* start, const DstPoint* end)
{
    if (!start || !end)
        return;
    m_start = *start;
    m_stop = *end;
    // The start point alone decides the mode, and both rows follow it.
    const bool week = m_start.week != 0;
    {
        // Without the blocker the toggle would run onSelectWeek in the middle of loading.
        // showWeekMode is called directly below, which also covers a button that was already in
        // the right state.
        const QSignalBlocker blockWeek(m_week);
        m_week->setChecked(week);
        m_date->setChecked(!week);
    }
    showWeekMode(week);
    // Months count from 1, combo positions from 0. Month 0 gives -1, which clears the selection,
    // and readRow turns that back into 0.
    m_begin.month->setCurrentIndex(m_start.month - 1);
    m_end.month->setCurrentIndex(m_stop.month - 1);
    if (week) {
        m_begin.index->setCurrentIndex(m_start.week - 1);
        m_end.index->setCurrentIndex(m_stop.week - 1);
        setWeekday(m_begin, m_start);
        setWeekday(m_end, m_stop);
    }
    // The date edits are filled in week mode too, as readRow takes the year from them in both
    // modes.
    setDate(m_begin, m_start, 5);
    setDate(m_end, m_stop, 10);
    m_begin.time->setTime(QTime(m_start.hour, m_start.minute, 0));
    m_end.time->setTime(QTime(m_stop.hour, m_stop.minute, 0));
}

// Weekdays and dates are refilled from the copies, so edits made to them before the switch are
// dropped; months, ordinals and times keep what they show.
void CDSTSettingDlg::onSelectWeek(bool week)
{
    showWeekMode(week);
    if (week) {
        setWeekday(m_begin, m_start);
        setWeekday(m_end, m_stop);
    }
    setDate(m_begin, m_start, 5);
    setDate(m_end, m_stop, 10);
}

// Week 0 tells a reader of the point that `day` is a day of the month. In week mode March, Last,
// Sunday sits at positions 2, 4 and 0 and becomes month 3, week 5, day 0.
void CDSTSettingDlg::readRow(const Row& row, DstPoint* point) const
{
    const bool week = m_week->isChecked();
    const QDate date = row.date->date();
    point->year = date.year();
    point->month = week ? row.month->currentIndex() + 1 : date.month();
    point->week = week ? row.index->currentIndex() + 1 : 0;
    point->day = week ? row.weekday->currentIndex() : date.day();
    point->hour = row.time->time().hour();
    point->minute = row.time->time().minute();
}

// The copies are refreshed even when a pointer is null, so a later mode switch starts from the
// values read here.
void CDSTSettingDlg::getDstPoints(DstPoint* start, DstPoint* end)
{
    readRow(m_begin, &m_start);
    readRow(m_end, &m_stop);
    if (start && end) {
        *start = m_start;
        *end = m_stop;
    }
}

void CDSTSettingDlg::onSaveConfig()
{
    accept();
}
