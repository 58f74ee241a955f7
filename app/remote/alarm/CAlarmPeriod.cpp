/*
 * Edits a weekly schedule on a private copy and draws it as bars on a time line. setAlarmPeriod
 * loads m_working and m_restore, shows today and, the first time, connects the edits. From then on
 * each change goes straight into m_working, which paintEvent reads, so the bars follow the typing.
 * OK keeps the working copy and emits getAlarmPeriod, while Cancel puts m_restore back. m_filling
 * marks the times when the code itself changes the controls, so that loading a day is not taken
 * for user input.
 */
#include "CAlarmPeriod.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDebug>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QRegExpValidator>
#include <QScreen>
#include <QToolButton>

namespace {
// Positions of the int32 values within a section. Positions 3 and 6, the seconds, are left out, so
// this editor carries them as they came.
enum Field { kEnable = 0, kStartHour = 1, kStartMinute = 2, kEndHour = 4, kEndMinute = 5 };
// Edit k of a section and the schedule field it shows.
constexpr int kEditField[4] = {kStartHour, kStartMinute, kEndHour, kEndMinute};
} // namespace

// Both copies start as full-size zeroed schedules, so painting works before setAlarmPeriod is
// called.
CAlarmPeriod::CAlarmPeriod(QWidget* parent)
    : CTitledDialog(parent, MaskedCorners),
      m_working(kScheduleBytes, '\0'),
      m_restore(kScheduleBytes, '\0')
{
    setObjectName(QStringLiteral("PeriodSettingDlg"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setWindowTitle(tr("CAlarmPeriod"));
    resize(600, 447);

    auto* labelWeek = new QLabel(tr("Week"), this);
    labelWeek->setObjectName(QStringLiteral("labelWeek"));
    labelWeek->setGeometry(40, 80, 61, 21);
    m_week = new QComboBox(this);
    m_week->setObjectName(QStringLiteral("comboBoxWeek"));
    m_week->setGeometry(120, 80, 161, 22);

    auto* ok = new QToolButton(this);
    ok->setObjectName(QStringLiteral("toolButtonOK"));
    ok->setText(tr("OK"));
    ok->setGeometry(190, 390, 81, 31);
    auto* cancel = new QToolButton(this);
    cancel->setObjectName(QStringLiteral("toolButtonCancel"));
    cancel->setText(tr("Cancel"));
    cancel->setGeometry(330, 390, 81, 31);

    auto* sections = new QWidget(this);
    sections->setObjectName(QStringLiteral("widget"));
    sections->setGeometry(40, 120, 521, 71);
    auto gridOn = [](QWidget* holder, const char* name) {
        auto* g = new QGridLayout(holder);
        g->setObjectName(QString::fromLatin1(name));
        g->setSpacing(6);
        g->setContentsMargins(0, 0, 0, 0);
        return g;
    };
    QGridLayout* grid = gridOn(sections, "gridLayout");
    // The label triples and row layouts of each section, as the form names them.
    static const int kFirstLabel[kSections] = {2, 5, 8, 11, 17, 14};
    static const char* const kRowLayout[kSections] = {"horizontalLayout",   "horizontalLayout_2",
                                                       "horizontalLayout_3", "horizontalLayout_4",
                                                       "horizontalLayout_6", "horizontalLayout_5"};
    static const char* const kEditName[4] = {"lineEditBeginHour%1", "lineEditBeginMinter%1", "lineEditEndHour%1",
                                             "lineEditEndMinter%1"};
    // Up to two digits, no sign: a schedule has no negative hours or minutes.
    const QRegExp hour(QStringLiteral("^(24|[0-9]?\\d?)$"));
    // Both patterns accept any one or two digits and also an empty text; the real limits are
    // applied by onTimeChanged, which turns 99 into 24 for an hour and 59 for a minute.
    const QRegExp minute(QStringLiteral("^(60|[0-9]?\\d?)$"));
    // All six sections are built, but only the first four enter m_boxes and m_edits. Edit k of
    // section s is therefore at s * 4 + k: the end hour of the third section is at 2 * 4 + 2 = 10.
    for (int s = 0; s < kSections; ++s) {
        const bool shown = s < kShownSections;
        auto* box = new QCheckBox(sections);
        box->setObjectName(QStringLiteral("checkBoxTime%1").arg(s + 1));
        auto* row = new QHBoxLayout;
        row->setObjectName(QString::fromLatin1(kRowLayout[s]));
        row->setSpacing(6);
        QVector<QWidget*> rowWidgets{box};
        for (int k = 0; k < 4; ++k) {
            auto* edit = new QLineEdit(sections);
            edit->setObjectName(QString::fromLatin1(kEditName[k]).arg(s + 1));
            edit->setMaxLength(2);
            if (shown) {
                edit->setValidator(new QRegExpValidator(k % 2 == 0 ? hour : minute, edit));
                m_edits.append(edit);
            }
            row->addWidget(edit);
            rowWidgets.append(edit);
            if (k < 3) {
                auto* label = new QLabel(k == 1 ? QStringLiteral("--") : QStringLiteral(":"), sections);
                label->setObjectName(QStringLiteral("label_%1").arg(kFirstLabel[s] + k));
                row->addWidget(label);
                rowWidgets.append(label);
            }
        }
        // Two sections share a grid row: s = 3 puts its box at row 1, column 2 and its edits at
        // column 3.
        grid->addWidget(box, s / 2, (s % 2) * 2);
        grid->addLayout(row, s / 2, (s % 2) * 2 + 1);
        if (shown)
            m_boxes.append(box);
        else
            for (QWidget* w : rowWidgets)
                w->hide();
    }

    // This widget draws nothing itself; its geometry marks where paintEvent draws the time line on
    // the dialog.
    m_timeLineWidget = new QWidget(this);
    m_timeLineWidget->setObjectName(QStringLiteral("widgetTimeLine"));
    m_timeLineWidget->setGeometry(120, 200, 441, 171);
    m_timeLineWidget->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto* days = new QWidget(this);
    days->setObjectName(QStringLiteral("widget1"));
    days->setGeometry(40, 200, 56, 171);
    QGridLayout* dayGrid = gridOn(days, "gridLayout_2");
    const QStringList dayNames{tr("Sunday"),   tr("Monday"), tr("Tuesday"), tr("Wednesday"),
                               tr("Thursday"), tr("Friday"), tr("Saturday")};
    static const char* const kDayLabel[kDays] = {"labelSunday",   "labelMonday", "labelTuesday", "labelWednesday",
                                                 "labelThursday", "labelFriday", "labelSaturday"};
    for (int d = 0; d < kDays; ++d) {
        auto* label = new QLabel(dayNames[d], days);
        label->setObjectName(QString::fromLatin1(kDayLabel[d]));
        dayGrid->addWidget(label, d, 0);
    }
    // A day name wider than the form's column gets the room it needs.
    const int dayWidth = days->sizeHint().width();
    if (dayWidth > days->width()) {
        days->resize(dayWidth, days->height());
        // For names 80 pixels wide, right() is 40 + 80 - 1 = 119, so the time line moves by 119 +
        // 4 - 120 = 3 and the dialog widens by the same amount.
        const int shift = days->geometry().right() + 4 - m_timeLineWidget->x();
        if (shift > 0) {
            m_timeLineWidget->move(m_timeLineWidget->x() + shift, m_timeLineWidget->y());
            resize(width() + shift, height());
        }
    }

    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    move((desktop.width() - width()) / 2, (desktop.height() - height()) / 2);
    // The items go in before the signal is connected, so the first one becoming current does not
    // start a fill. Each item's index equals its day number, and "All days" lands at 7, which is
    // kAllDays.
    for (int i = 0; i < kDays; ++i)
        m_week->addItem(dayNames[i], i);
    m_week->addItem(tr("All days"), kAllDays);
    connect(ok, &QToolButton::clicked, this, &CAlarmPeriod::onbtnOK);
    connect(cancel, &QToolButton::clicked, this, &CAlarmPeriod::onbtnCancel);
    connect(m_week, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CAlarmPeriod::onWeekChanged);
}

// Day 1, section 2, end hour: 168 + 2 * 28 + 4 * 4 = 240. The last value of the schedule is at
// 1172 of 1176 bytes.
int CAlarmPeriod::fieldOffset(int day, int section, int field)
{
    return day * kDayBytes + section * kSectionBytes + field * 4;
}

// A view shorter than a full schedule, a null one included, loads an empty schedule instead of a
// partial one. The bytes are copied, so the caller's record does not change while the user edits.
void CAlarmPeriod::setAlarmPeriod(const RecordView& schedule)
{
    if (schedule.size() >= kScheduleBytes)
        m_working = QByteArray(schedule.data(), kScheduleBytes);
    else
        m_working = QByteArray(kScheduleBytes, '\0');
    m_restore = m_working;
    // Qt counts Monday as 1 and Sunday as 7; the remainder turns Sunday into 0 and leaves
    // Wednesday at 3.
    const int today = QDate::currentDate().dayOfWeek() % 7;  // Sunday 0
    if (m_week->count() > 0) {
        // Going through -1 makes selecting today a real change even if today was already selected,
        // so the controls are loaded from the new schedule.
        m_filling = true;
        m_week->setCurrentIndex(-1);
        m_filling = false;
        m_week->setCurrentIndex(today);
        onWeekChanged(today);
    }
    // Connected once, since a second connection would run each slot twice per change, and after
    // the first fill, so that loading does not reach the slots.
    if (!m_connected) {
        m_connected = true;
        for (QLineEdit* e : m_edits)
            connect(e, &QLineEdit::textChanged, this, &CAlarmPeriod::onTimeChanged);
        for (QCheckBox* b : m_boxes)
            connect(b, &QCheckBox::stateChanged, this, &CAlarmPeriod::onTimeStateChanged);
    }
}

int CAlarmPeriod::shownDay() const
{
    const int index = m_week->currentIndex();
    return index >= 0 && index < kDays ? index : 0;
}

void CAlarmPeriod::onWeekChanged(int index)
{
    if (index < 0)
        return;
    // setChecked and setText emit signals one at a time. Without this flag the first changed edit
    // would make onTimeChanged store all sixteen edits, most still holding the previous day's
    // numbers, into the newly chosen day.
    m_filling = true;
    // "All days" shows Sunday's numbers as the common starting point.
    const int day = index < kDays ? index : 0;
    const RecordView view(m_working.data(), m_working.size());
    for (int s = 0; s < kShownSections; ++s) {
        m_boxes[s]->setChecked(view.i32(fieldOffset(day, s, kEnable)) != 0);
        for (int k = 0; k < 4; ++k)
            m_edits[s * 4 + k]->setText(QString::number(view.i32(fieldOffset(day, s, kEditField[k]))));
        if (index < kDays)
            qDebug() << "Week:" << index << "Time Section:" << s << "Enable:" << view.i32(fieldOffset(day, s, kEnable))
                     << "StartHour:" << view.i32(fieldOffset(day, s, kStartHour))
                     << "StartMinter:" << view.i32(fieldOffset(day, s, kStartMinute))
                     << "EndHour:" << view.i32(fieldOffset(day, s, kEndHour))
                     << "EndMinter" << view.i32(fieldOffset(day, s, kEndMinute));
    }
    update();
    m_filling = false;
}

// Writes the four shown sections of one day from the controls. With enablesOnly the times stay, so
// ticking a box under "All days" changes that section on every day without replacing the days'
// differing times.
void CAlarmPeriod::storeDay(int day, bool enablesOnly)
{
    // The non-const data() detaches the array from m_restore, which shares its bytes after
    // loading; writes through the view therefore do not reach the copy kept for Cancel.
    RecordView view(m_working.data(), m_working.size());
    for (int s = 0; s < kShownSections; ++s) {
        view.setI32(fieldOffset(day, s, kEnable), m_boxes[s]->isChecked() ? 1 : 0);
        if (enablesOnly)
            continue;
        for (int k = 0; k < 4; ++k)
            view.setI32(fieldOffset(day, s, kEditField[k]), m_edits[s * 4 + k]->text().toInt());
    }
}

void CAlarmPeriod::storeShown(bool enablesOnly)
{
    if (m_week->currentIndex() == kAllDays) {
        for (int d = 0; d < kDays; ++d)
            storeDay(d, enablesOnly);
    } else {
        storeDay(shownDay(), enablesOnly);
    }
}

// Checks all edits, not just the changed one, because an hour can force its minute. setText here
// calls this slot again, and the nesting ends because each correction leaves a value that needs
// none. Typing 30 as an hour with minute 15 becomes 24, the nested call sets the minute to 0, and
// the result is stored as 24:00.
void CAlarmPeriod::onTimeChanged(const QString&)
{
    if (m_filling)
        return;
    for (int i = 0; i < m_edits.size(); ++i) {
        QLineEdit* edit = m_edits[i];
        if (edit->text().isEmpty())
            edit->setText(QStringLiteral("0"));
        const int value = edit->text().toInt();
        // Edits 0 and 2 of each section are hours and 1 and 3 minutes, so i + 1 is the minute of
        // hour i and stays inside the list.
        const bool isHour = (i % 4) % 2 == 0;
        if (value < 0) {
            edit->setText(QStringLiteral("0"));
        } else if (isHour && value > 24) {
            edit->setText(QStringLiteral("24"));
            m_edits[i + 1]->setText(QStringLiteral("0"));
        } else if (!isHour && value > 59) {
            edit->setText(QStringLiteral("59"));
        } else if (isHour && value == 24 && m_edits[i + 1]->text() != QLatin1String("0")) {
            // Also catches a minute typed while its hour is 24: the end of the day has no later
            // minutes.
            m_edits[i + 1]->setText(QStringLiteral("0"));
        }
    }
    storeShown(false);
    update();
}

void CAlarmPeriod::onTimeStateChanged(int)
{
    if (m_filling)
        return;
    storeShown(true);
    update();
}

void CAlarmPeriod::onbtnOK()
{
    if (m_week->currentIndex() == kAllDays) {
        // Editing under "All days" already writes all days, but the user may press OK without a
        // change; copying Sunday to the other six makes them match what is shown. This happens
        // before the signal, so a receiver finds the finished schedule.
        RecordView view(m_working.data(), m_working.size());
        for (int d = 1; d < kDays; ++d)
            for (int s = 0; s < kShownSections; ++s)
                for (int f : {int(kEnable), int(kStartHour), int(kStartMinute), int(kEndHour), int(kEndMinute)})
                    view.setI32(fieldOffset(d, s, f), view.i32(fieldOffset(0, s, f)));
    }
    accept();
    emit getAlarmPeriod();
}

void CAlarmPeriod::onbtnCancel()
{
    // Goes back to the schedule setAlarmPeriod last loaded, undoing edits of all days and not just
    // the one shown.
    m_working = m_restore;
    close();
}

void CAlarmPeriod::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    m_timeLine = m_timeLineWidget->geometry();
}

void CAlarmPeriod::paintEvent(QPaintEvent*)
{
    FramelessPanel::paintTitleFrame(this);
    // Covers a paint that comes before the first show event.
    if (m_timeLine.isEmpty())
        m_timeLine = m_timeLineWidget->geometry();
    const int L = m_timeLine.left(), T = m_timeLine.top(), W = m_timeLine.width(), H = m_timeLine.height();
    const int R = L + W, B = T + H;
    // Integer division leaves a remainder: a height of 171 gives rows of 24, and rowLine puts the
    // last line at B, so Saturday's row is 27 high.
    const int h = H / 7, c = W / 12;
    auto rowLine = [&](int k) { return k >= kDays ? B : T + k * h; };
    QPainter p(this);
    p.setPen(Qt::white);
    for (int y = T; y <= B; ++y)
        p.drawLine(L, y, R, y);
    p.setPen(QColor(0, 128, 0));
    const RecordView view(m_working.data(), m_working.size());
    for (int d = 0; d < kDays; ++d)
        for (int s = 0; s < kShownSections; ++s) {
            if (view.i32(fieldOffset(d, s, kEnable)) == 0)
                continue;
            // Times become minutes of the day and are scaled to the width. With L = 120 and W =
            // 441, 8:30 is 510 minutes and starts at 120 + 441 * 510 / 1440 = 276; 24:00 falls
            // exactly on R.
            const qint64 start = view.i32(fieldOffset(d, s, kStartHour)) * 60 + view.i32(fieldOffset(d, s, kStartMinute));
            const qint64 end = view.i32(fieldOffset(d, s, kEndHour)) * 60 + view.i32(fieldOffset(d, s, kEndMinute));
            const int xs = int(L + W * start / 1440), xe = int(L + W * end / 1440);
            // A section that ends before it starts has no bar; equal times still give a line one
            // pixel wide.
            if (xs > xe)
                continue;
            for (int y = rowLine(d) + 1; y < rowLine(d + 1); ++y)
                p.drawLine(xs, y, qMin(xe, R), y);
        }
    // The frame, row lines and ticks come last so that the white ground and the green bars do not
    // cover them.
    p.setPen(Qt::black);
    for (int k = 0; k <= kDays; ++k)
        p.drawLine(L, rowLine(k), R, rowLine(k));
    p.drawLine(L, T, L, B);
    p.drawLine(R, T, R, B);
    // Eleven short ticks per row divide the day into twelve parts of two hours.
    for (int d = 0; d < kDays; ++d)
        for (int k = 1; k <= 11; ++k)
            p.drawLine(L + k * c, rowLine(d), L + k * c, rowLine(d) + 7);
}
