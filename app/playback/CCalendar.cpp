/*
 * Wraps a QCalendarWidget with its own navigation row and keeps the shown page, the month button's
 * text and the year field's date in step. The year field is the reference, because updateRecord
 * reads the month to mark from it. A menu choice or a typed year changes the field, whose
 * dateChanged turns the page; an arrow turns the page, whose currentPageChanged sets the field.
 * These two signals call each other, and the loop ends because neither fires for a value already
 * set. A newly selected day goes out through clicked.
 */
#include "CCalendar.h"

#include <QAction>
#include <QBrush>
#include <QCalendarWidget>
#include <QDateTimeEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

#include "CClient.h"

const QColor CCalendar::kRecordDayColor(0xff14c896);

CArrowButton::CArrowButton(int kind, QWidget* parent) : QToolButton(parent), m_kind(kind)
{
    setText(kind == kBack ? QStringLiteral("<") : QStringLiteral(">"));
}

CCalendar::CCalendar(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("CCalendar"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(3, 3, 3, 3);
    layout->setSpacing(3);

    m_calendar = new QCalendarWidget(this);
    m_calendar->setGridVisible(true);
    m_calendar->setNavigationBarVisible(false);
    m_calendar->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    m_calendar->setHorizontalHeaderFormat(QCalendarWidget::SingleLetterDayNames);
    m_calendar->setLocale(QLocale(QStringLiteral("en_us")));
    // The new locale starts weeks on another day; setting the selection
    // again moves its highlight to the cell that now holds the day.
    m_calendar->setSelectedDate(m_calendar->selectedDate());

    const QDate today = QDate::currentDate();
    m_monthButton = new QToolButton(this);
    m_monthButton->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_monthButton->setText(shortMonthName(today.month()));
    m_monthMenu = new QMenu(m_monthButton);
    // The month number travels in the action's data, so onSelectedMonth need not parse the name.
    for (int month = 1; month <= 12; ++month)
        m_monthMenu->addAction(shortMonthName(month))->setData(month);
    m_monthButton->setMenu(m_monthMenu);
    m_monthButton->setPopupMode(QToolButton::InstantPopup);

    m_yearField = new QDateTimeEdit(this);
    m_yearField->setDisplayFormat(QStringLiteral("yyyy"));
    m_yearField->setAlignment(Qt::AlignCenter);
    m_yearField->setButtonSymbols(QAbstractSpinBox::NoButtons);
    // The field takes the calendar's own range, so a typed year is one the page can turn to.
    m_yearField->setDateRange(m_calendar->minimumDate(), m_calendar->maximumDate());
    m_yearField->setDate(today);

    m_monthBack = new CArrowButton(CArrowButton::kBack, this);
    m_monthForward = new CArrowButton(CArrowButton::kForward, this);
    m_yearBack = new CArrowButton(CArrowButton::kBack, this);
    m_yearForward = new CArrowButton(CArrowButton::kForward, this);
    for (QToolButton* b : {m_monthBack, m_monthForward, m_yearBack, m_yearForward})
        b->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    auto* navigation = new QHBoxLayout;
    navigation->addStretch();
    navigation->addWidget(m_monthBack);
    navigation->addWidget(m_monthButton);
    navigation->addWidget(m_monthForward);
    navigation->addStretch();
    navigation->addWidget(m_yearBack);
    navigation->addWidget(m_yearField);
    navigation->addWidget(m_yearForward);
    navigation->addStretch();
    layout->addLayout(navigation);
    layout->addWidget(m_calendar);

    setStyleSheet(QStringLiteral(
        "CCalendar{background:rgb(192,192,192);}QToolButton{border:0px;background:transparent;}"
        "QToolButton::menu-indicator{image: url();}QDateTimeEdit{border:0px;background:transparent;}"));

    // Connected last, so the dates set above run no slot and the constructor asks nothing of
    // CClient. The owner makes the first marking by calling updateRecord.
    connect(m_monthMenu, &QMenu::triggered, this, &CCalendar::onSelectedMonth);
    connect(m_yearField, &QDateTimeEdit::dateChanged, this, &CCalendar::onSelectedYear);
    connect(m_monthBack, &QToolButton::clicked, this, &CCalendar::onMonthMinus);
    connect(m_monthForward, &QToolButton::clicked, this, &CCalendar::onMonthPlus);
    connect(m_yearBack, &QToolButton::clicked, this, &CCalendar::onYearMinus);
    connect(m_yearForward, &QToolButton::clicked, this, &CCalendar::onYearPlus);
    connect(m_calendar, &QCalendarWidget::currentPageChanged, this, &CCalendar::onCurrentPageChanged);
    connect(m_calendar, &QCalendarWidget::selectionChanged, this, &CCalendar::onCurrentChanged);
}

QString CCalendar::shortMonthName(int month) const
{
    return m_calendar->locale().standaloneMonthName(month, QLocale::ShortFormat);
}

QSize CCalendar::fittedSize() const
{
    QSize size = QSize(kWidth, kHeight).expandedTo(minimumSizeHint());
    // The day table's rows do not shrink below their header's least section,
    // which follows the font: room for the day names and six weeks of them.
    if (auto* days = m_calendar->findChild<QTableView*>()) {
        const QMargins margins = layout()->contentsMargins();
        const int rows = 7 * days->verticalHeader()->minimumSectionSize() + 2 * days->frameWidth();
        // Item 0 is the navigation row, since the constructor adds it to the layout first.
        const int navigation = layout()->itemAt(0)->sizeHint().height();
        // With a least section of 21, a frame of 1 and a navigation row of 20, the rows take 7 *
        // 21 + 2 = 149 and the height becomes 3 + 20 + 3 + 149 + 3 = 178 instead of 150.
        size.setHeight(std::max(size.height(), margins.top() + navigation + layout()->spacing() + rows + margins.bottom()));
    }
    return size;
}

QDate CCalendar::selectedDate() const { return m_calendar->selectedDate(); }

void CCalendar::updateRecord()
{
    const QDate shown = m_yearField->date();
    const QDate first(shown.year(), shown.month(), 1);
    if (!first.isValid())
        return;
    CClient* client = CClient::instance();
    QTextCharFormat marked;
    marked.setBackground(QBrush(kRecordDayColor, Qt::SolidPattern));
    for (int day = 1; day <= first.daysInMonth(); ++day) {
        const QDate d(first.year(), first.month(), day);
        // Days without recordings get an empty format, which takes away a mark left by an earlier
        // call.
        m_calendar->setDateTextFormat(d, client->countRecordByDate(d) != 0 ? marked : QTextCharFormat());
    }
}

void CCalendar::onSelectedMonth(QAction* action)
{
    m_monthButton->setText(action->text());
    // Day 1 exists in each month; keeping the day could turn 31 January into an invalid 31
    // February, which setDate ignores. The new date turns the page through onSelectedYear.
    m_yearField->setDate(QDate(m_yearField->date().year(), action->data().toInt(), 1));
}

void CCalendar::onMonthMinus()
{
    // The page change reaches onCurrentPageChanged before this call returns, so updateRecord
    // already finds the new month in the year field: from January 2024 it marks December 2023.
    m_calendar->showPreviousMonth();
    updateRecord();
}

void CCalendar::onMonthPlus()
{
    m_calendar->showNextMonth();
    updateRecord();
}

// Runs for a change of month as well as of year, since the field holds a whole date.
void CCalendar::onSelectedYear(const QDate& date)
{
    m_calendar->setCurrentPage(date.year(), date.month());
    updateRecord();
}

void CCalendar::onYearMinus()
{
    m_calendar->showPreviousYear();
    updateRecord();
}

void CCalendar::onYearPlus()
{
    m_calendar->showNextYear();
    updateRecord();
}

void CCalendar::onCurrentPageChanged(int year, int month)
{
    m_monthButton->setText(shortMonthName(month));
    m_yearField->setDate(QDate(year, month, 1));
}

// Clicking the selected day again emits nothing, and turning pages leaves the selection alone.
void CCalendar::onCurrentChanged() { emit clicked(m_calendar->selectedDate()); }
