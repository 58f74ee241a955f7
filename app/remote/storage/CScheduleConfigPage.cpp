/*
 * Moves a weekly schedule between a config record and one set of rows that shows a single day at a
 * time. A fill picks today, or "All days" when the seven days are byte for byte equal, and loads
 * the rows; a change of the day list writes the rows back to the entry shown before and loads the
 * next; a save writes the entry on show. m_shown ties these together: it names the entry the rows
 * belong to, so it must change only after the old rows are stored. The mode goes its own way,
 * straight into the record on a click.
 */
#include "CScheduleConfigPage.h"

#include <algorithm>

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QTimeEdit>
#include <QToolButton>

#include "ConfigRecordSizes.h"
#include "FormEdits.h"
#include "FormFit.h"

namespace {

// The texts the schedule page translate in the context of the page that shows them,
// listed per context for lupdate (the runtime lookup takes the context
// from the page, which lupdate cannot follow).
[[maybe_unused]] const char* const kScheduleTextsInPageContexts[] = {
    QT_TRANSLATE_NOOP("CRecordConfig", "Alarm"),
    QT_TRANSLATE_NOOP("CRecordConfig", "All days"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Apply"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Auto"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Cancel"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Close"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Detect"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Friday"),
    QT_TRANSLATE_NOOP("CRecordConfig", "General"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Manual"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Mode"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Monday"),
    QT_TRANSLATE_NOOP("CRecordConfig", "OK"),
    QT_TRANSLATE_NOOP("CRecordConfig", "PreRecord"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Saturday"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Sunday"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Thursday"),
    QT_TRANSLATE_NOOP("CRecordConfig", "TimeSection1"),
    QT_TRANSLATE_NOOP("CRecordConfig", "TimeSection2"),
    QT_TRANSLATE_NOOP("CRecordConfig", "TimeSection3"),
    QT_TRANSLATE_NOOP("CRecordConfig", "TimeSection4"),
    QT_TRANSLATE_NOOP("CRecordConfig", "TimeSection5"),
    QT_TRANSLATE_NOOP("CRecordConfig", "TimeSection6"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Tuesday"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Wednesday"),
    QT_TRANSLATE_NOOP("CRecordConfig", "Week"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Alarm"),
    QT_TRANSLATE_NOOP("CSnapConfig", "All days"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Apply"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Auto"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Cancel"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Close"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Detect"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Friday"),
    QT_TRANSLATE_NOOP("CSnapConfig", "General"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Manual"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Mode"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Monday"),
    QT_TRANSLATE_NOOP("CSnapConfig", "OK"),
    QT_TRANSLATE_NOOP("CSnapConfig", "PreRecord"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Saturday"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Sunday"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Thursday"),
    QT_TRANSLATE_NOOP("CSnapConfig", "TimeSection1"),
    QT_TRANSLATE_NOOP("CSnapConfig", "TimeSection2"),
    QT_TRANSLATE_NOOP("CSnapConfig", "TimeSection3"),
    QT_TRANSLATE_NOOP("CSnapConfig", "TimeSection4"),
    QT_TRANSLATE_NOOP("CSnapConfig", "TimeSection5"),
    QT_TRANSLATE_NOOP("CSnapConfig", "TimeSection6"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Tuesday"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Wednesday"),
    QT_TRANSLATE_NOOP("CSnapConfig", "Week"),
};
// A section entry's words (the first word and the seconds are the device's).
constexpr int kStartHour = 4;
constexpr int kStartMinute = 8;
// The word at 12, between start minute and end hour, is neither read nor written here.
constexpr int kEndHour = 16;
constexpr int kEndMinute = 20;
// One int32 mask a section: 6 x 4 = 24 bytes a day.
constexpr int kDayMaskBytes = CScheduleConfigPage::kSections * 4;
// The columns of the schedule rows.
enum { kLabelColumn, kBeginColumn, kEndColumn, kGeneralColumn, kDetectColumn, kAlarmColumn, kColumns };
// The kind boxes of a row in screen order, with their mask bits.
constexpr int kKindBits[] = {CScheduleConfigPage::kGeneral, CScheduleConfigPage::kDetect, CScheduleConfigPage::kAlarm};
// Same order as kKindBits and the three kind columns; the loops use one index k for all of them.
// The bits are not in rising order: Detect is 4 and Alarm is 2.
constexpr const char* kKindNames[] = {"checkBoxGeneral", "checkBoxDetect", "checkBoxAlarm"};
}  // namespace

// Derived pages pass their offsets here and then add rows in their own constructors, so the grid
// must exist when this one ends.
CScheduleConfigPage::CScheduleConfigPage(const ScheduleLayout& layout, QWidget* parent)
    : CConfigPageBase(parent), m_layout(layout)
{
    setObjectName(QLatin1String(layout.context));
    setWindowTitle(QLatin1String(layout.context));
    setConfigBuffer(layout.type, configRecordSize(layout.type));
    m_grid = addFormGrid(this);
}

// Looks the text up in the derived page's context. tr() would search under this class's name,
// where the schedule texts are not listed.
QString CScheduleConfigPage::text(const char* source) const
{
    return QCoreApplication::translate(m_layout.context, source);
}

// Gives the number the day list uses: Qt's Sunday, 7, becomes 0, while Saturday stays 6.
int CScheduleConfigPage::today()
{
    return QDate::currentDate().dayOfWeek() % 7;  // Qt counts Monday 1 ... Sunday 7
}

// The unit comes untranslated, because it is looked up here in the page's own context. The
// validator limits typing to 0-30.
void CScheduleConfigPage::addPreRecordRow(int row, const char* unit)
{
    QLineEdit* edit = addLabelledEdit(m_grid, row, text("PreRecord"), "lineEditPreRecord");
    edit->setMaximumWidth(80);
    edit->setValidator(new QIntValidator(0, 30, edit));
    addUnitLabel(m_grid, edit, text(unit));
}

// Names the edit that addPreRecordRow makes; the two names must stay the same.
RecordField CScheduleConfigPage::preRecordField() const
{
    return RecordField::lineNumber("lineEditPreRecord", m_layout.preRecord, NumberParse::Signed);
}

// Uses ten grid rows: mode, week, six sections, a stretch row and the hidden buttons. Called with
// 3, it puts the mode in row 3, the sections in rows 5-10 and the buttons in row 12, and returns
// 13.
int CScheduleConfigPage::addScheduleRows(int row)
{
    // The mode.
    m_grid->addWidget(new QLabel(text("Mode"), this), row, kLabelColumn);
    auto* modes = new QHBoxLayout;
    m_auto = new QRadioButton(text("Auto"), this);
    m_auto->setObjectName(QStringLiteral("radioButtonAuto"));
    m_manual = new QRadioButton(text("Manual"), this);
    m_manual->setObjectName(QStringLiteral("radioButtonManual"));
    m_close = new QRadioButton(text("Close"), this);
    m_close->setObjectName(QStringLiteral("radioButtonClose"));
    for (QRadioButton* b : {m_auto, m_manual, m_close}) {
        modes->addWidget(b);
        // clicked, not toggled: setChecked in fillForm does not emit it, so filling the form never
        // writes the mode back.
        connect(b, &QRadioButton::clicked, this, &CScheduleConfigPage::onModeChanged);
    }
    modes->addStretch(1);
    m_grid->addLayout(modes, row++, kBeginColumn, 1, kColumns - kBeginColumn);

    // The day list and the column headings.
    m_grid->addWidget(new QLabel(text("Week"), this), row, kLabelColumn);
    m_week = new QComboBox(this);
    m_week->setObjectName(QStringLiteral("comboBoxWeek"));
    const char* const days[] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday",
                                "All days"};
    // List position and day number are the same, 0 Sunday to 6 Saturday, with 7 for "All days";
    // fillForm and storeForm use the current index as the day.
    for (int i = 0; i <= kAllDays; ++i)
        m_week->addItem(text(days[i]), i);
    m_week->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    m_grid->addWidget(m_week, row, kBeginColumn);
    const char* const headings[] = {"General", "Detect", "Alarm"};
    QLabel* headingLabels[3] = {};
    for (int k = 0; k < 3; ++k) {
        headingLabels[k] = new QLabel(text(headings[k]), this);
        headingLabels[k]->setObjectName(QStringLiteral("label%1").arg(QLatin1String(headings[k])));
        headingLabels[k]->setAlignment(Qt::AlignCenter);
        m_grid->addWidget(headingLabels[k], row, kGeneralColumn + k);
    }
    // Kept so that hideAlarmColumn can hide the heading together with its boxes.
    m_alarmHeading = headingLabels[2];
    ++row;

    // The six sections; the last two are carried, never shown.
    for (int s = 0; s < kSections; ++s, ++row) {
        auto* label = new QLabel(text(QStringLiteral("TimeSection%1").arg(s + 1).toLatin1().constData()), this);
        label->setObjectName(QStringLiteral("labelTimeSection%1").arg(s + 1));
        m_rowLabels.append(label);
        m_grid->addWidget(label, row, kLabelColumn);
        // Two edits a row: 0 is the begin, 1 the end, named for example "timeEditBegin1" and
        // "timeEditEnd1".
        for (int end = 0; end < 2; ++end) {
            auto* edit = new QTimeEdit(this);
            edit->setObjectName(QStringLiteral("timeEdit%1%2").arg(end ? QStringLiteral("End") : QStringLiteral("Begin")).arg(s + 1));
            edit->setDisplayFormat(QStringLiteral("HH:mm"));
            edit->setContextMenuPolicy(Qt::NoContextMenu);
            edit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
            (end ? m_ends : m_begins).append(edit);
            m_grid->addWidget(edit, row, end ? kEndColumn : kBeginColumn);
        }
        for (int k = 0; k < 3; ++k) {
            auto* box = new QCheckBox(this);
            box->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(kKindNames[k])).arg(s + 1));
            box->setFixedWidth(20);
            // The boxes lie in one flat list, row s and kind k at 3 * s + k: the Detect box of the
            // third row is at 3 * 2 + 1 = 7.
            m_kinds.append(box);
            m_grid->addWidget(box, row, kGeneralColumn + k, Qt::AlignHCenter);
        }
        // Sections 5 and 6 get widgets like the others, so that the loops over kSections can index
        // every list; only their display is dropped.
        if (s >= kShownSections) {
            label->hide();
            m_begins[s]->hide();
            m_ends[s]->hide();
            for (int k = 0; k < 3; ++k)
                m_kinds[3 * s + k]->hide();
        }
    }
    // An empty row takes the spare height, which keeps the schedule rows together at the top.
    m_grid->setRowStretch(row++, 1);
    m_grid->setColumnStretch(kColumns, 1);  // the columns keep their own widths

    // The form's own buttons: the dialog's are used instead.
    QToolButton* apply = formToolButton(this, "toolButtonApply", text("Apply"));
    QToolButton* ok = formToolButton(this, "toolButtonOK", text("OK"));
    QToolButton* cancel = formToolButton(this, "toolButtonCancel", text("Cancel"));
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QToolButton* b : {apply, ok, cancel})
        buttons->addWidget(b);
    m_grid->addLayout(buttons, row++, kLabelColumn, 1, kColumns);
    hideOwnButtons(apply, ok, cancel);
    return row;
}

// Goes through the shown rows only, since the Alarm boxes of the last two are hidden already. A
// hidden box keeps its check mark, so storeDay still counts it.
void CScheduleConfigPage::hideAlarmColumn()
{
    m_alarmHeading->hide();
    for (int s = 0; s < kShownSections; ++s)
        m_kinds[3 * s + 2]->hide();
}

int CScheduleConfigPage::sectionAt(int day, int section) const
{
    return m_layout.sections + kDayBytes * day + kSectionBytes * section;
}

// With masks at 1200, day 2 and section 3 (both from 0) give 1200 + 24 * 2 + 4 * 3 = 1260.
int CScheduleConfigPage::maskAt(int day, int section) const
{
    return m_layout.masks + kDayMaskBytes * day + 4 * section;
}

// Loads all six sections, hidden ones included, and then marks how a later storeDay must treat
// them: noted as filled, an untouched widget is not written; forgotten, it is written whether
// touched or not.
void CScheduleConfigPage::showDay(const RecordView& record, int day, bool asRead)
{
    for (int s = 0; s < kSections; ++s) {
        const int at = sectionAt(day, s);
        // QTime is invalid for an hour or minute out of range; the edit then keeps the time it
        // had.
        const QTime begin(record.i32(at + kStartHour), record.i32(at + kStartMinute));
        if (begin.isValid())
            m_begins[s]->setTime(begin);
        // A time edit cannot show the end of the day: 24:00 shows as 23:59.
        const int endHour = record.i32(at + kEndHour);
        // Hour 24 is outside QTime's range, so it is caught before a QTime is made from the
        // record; its minute is not looked at.
        const QTime end = endHour == 24 ? QTime(23, 59) : QTime(endHour, record.i32(at + kEndMinute));
        if (end.isValid())
            m_ends[s]->setTime(end);
        // A mask of 5 checks General (1) and Detect (4) and clears Alarm (2).
        const int mask = record.i32(maskAt(day, s));
        for (int k = 0; k < 3; ++k)
            m_kinds[3 * s + k]->setChecked(mask & kKindBits[k]);
        // Runs after the values are set, so that what counts as filled is what the row now shows.
        for (QWidget* w : {static_cast<QWidget*>(m_begins[s]), static_cast<QWidget*>(m_ends[s]),
                           static_cast<QWidget*>(m_kinds[3 * s]), static_cast<QWidget*>(m_kinds[3 * s + 1]),
                           static_cast<QWidget*>(m_kinds[3 * s + 2])})
            if (asRead)
                noteFilled(w);
            else
                forgetFilled(w);
    }
}

// Writes the rows into one day, widget by widget, skipping what still shows as filled. Begin, end
// and mask are judged apart, so changing a begin leaves the end in the record alone.
void CScheduleConfigPage::storeDay(RecordView& record, int day)
{
    for (int s = 0; s < kSections; ++s) {
        const int at = sectionAt(day, s);
        // What the operator did not change stays as read (also a time no edit can show).
        if (!showsAsFilled(m_begins[s])) {
            const QTime begin = m_begins[s]->time();
            record.setI32(at + kStartHour, begin.hour());
            record.setI32(at + kStartMinute, begin.minute());
        }
        if (!showsAsFilled(m_ends[s])) {
            // An end shown as 23:59 is the end of the day.
            const QTime end = m_ends[s]->time();
            // An end set to 23:59 is written as hour 24, minute 0; 23:58 is written as it stands.
            // showDay turns the 24 back into 23:59.
            const bool endOfDay = end.hour() == 23 && end.minute() == 59;
            record.setI32(at + kEndHour, endOfDay ? 24 : end.hour());
            record.setI32(at + kEndMinute, endOfDay ? 0 : end.minute());
        }
        if (showsAsFilled(m_kinds[3 * s]) && showsAsFilled(m_kinds[3 * s + 1]) && showsAsFilled(m_kinds[3 * s + 2]))
            continue;
        // The three boxes share one word, so a change to one rewrites the whole mask from all
        // three: General and Alarm checked give 1 + 2 = 3. Bits outside these three are not kept
        // then.
        int mask = 0;
        for (int k = 0; k < 3; ++k)
            if (m_kinds[3 * s + k]->isChecked())
                mask += kKindBits[k];
        record.setI32(maskAt(day, s), mask);
    }
}

// Only changes whether the rows can be edited; their values stay, and storeDay does not ask
// whether a row is enabled.
void CScheduleConfigPage::setRowsEnabled(bool on)
{
    for (int s = 0; s < kSections; ++s) {
        m_rowLabels[s]->setEnabled(on);
        m_begins[s]->setEnabled(on);
        m_ends[s]->setEnabled(on);
        for (int k = 0; k < 3; ++k)
            m_kinds[3 * s + k]->setEnabled(on);
    }
}

void CScheduleConfigPage::onUpdateConfig(int type, long device, int channel)
{
    // The page refills from its own record on every answer the window passes
    // on (unless the operator changed it); its own answer is taken by the base.
    if (type != configType()) {
        // Without the check for unsaved edits, an answer to some other request would overwrite
        // what the operator is typing.
        if (isRecordLoaded() && !hasUnsavedEdits())
            refillForm();
        return;
    }
    CConfigPageBase::onUpdateConfig(type, device, channel);
}

// Shows today's rows, sets the mode buttons and, on the first call, connects the day list. It does
// not store the rows on show before; onUpdateConfig refills only when there are no unsaved edits.
void CScheduleConfigPage::fillForm(const RecordView& record)
{
    const int day = today();
    {
        const QSignalBlocker quiet(m_week);  // a fill never writes the rows back
        m_shown = day;
        m_week->setCurrentIndex(day);
        bool allEqual = true;
        const RecordView firstSections = record.sub(sectionAt(0, 0), kDayBytes);
        const RecordView firstMasks = record.sub(maskAt(0, 0), kDayMaskBytes);
        // Compares each day with day 0 and stops at the first that differs. Whole bytes are
        // compared, so days that look alike in the rows but differ in a word not shown, such as
        // the seconds, do not count as equal.
        for (int d = 1; d < kDays && allEqual; ++d) {
            const RecordView sections = record.sub(sectionAt(d, 0), kDayBytes);
            const RecordView masks = record.sub(maskAt(d, 0), kDayMaskBytes);
            // A null view counts as different, which also keeps std::equal away from missing data.
            allEqual = !sections.isNull() && !masks.isNull() && !firstSections.isNull() && !firstMasks.isNull() &&
                       std::equal(sections.data(), sections.data() + kDayBytes, firstSections.data()) &&
                       std::equal(masks.data(), masks.data() + kDayMaskBytes, firstMasks.data());
        }
        if (allEqual) {
            m_week->setCurrentIndex(kAllDays);
            m_shown = kAllDays;
        }
    }
    // Today's rows stand for "All days" too, as the days are equal then. They are noted as read,
    // so a store to all seven writes only what the operator changed.
    showDay(record, day);
    switch (record.i32(m_layout.mode)) {
    case kModeOff: m_close->setChecked(true); setRowsEnabled(false); break;
    case kModeManual: m_manual->setChecked(true); setRowsEnabled(false); break;
    case kModeAuto: m_auto->setChecked(true); setRowsEnabled(true); break;
    default: break;  // a mode of the device's own: no button, the rows as they were
    }
    // Connected once, after the first fill: by then there is a record to store into. The flag
    // stops later fills from connecting again, which would run onWeekChanged twice for each
    // change.
    if (!m_weekConnected) {
        m_weekConnected = true;
        connect(m_week, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
                &CScheduleConfigPage::onWeekChanged);
    }
}

// Going from Monday to Tuesday first stores the rows into day 1 and then loads day 2. The order
// matters, because the rows are the only copy of the edits.
void CScheduleConfigPage::onWeekChanged(int index)
{
    RecordView r = record();
    // When the index is the entry already on show, nothing is stored and the rows are loaded again
    // from the record.
    if (index != m_shown) {
        if (m_shown == kAllDays)
            for (int d = 0; d < kDays; ++d)
                storeDay(r, d);
        else
            storeDay(r, m_shown);
    }
    // Set only after the store above, which needs the old entry.
    m_shown = index;
    // "All days" copies the rows of day 0 to every day with the next store.
    showDay(r, index == kAllDays ? 0 : index, index != kAllDays);
}

// Writes the mode into the record at once, so storeForm has no mode to write. The rows can be
// edited in "Auto" only.
void CScheduleConfigPage::onModeChanged()
{
    int mode = kModeOff;
    // The clicked button is told by sender(); a call from anything but the three buttons returns
    // with nothing changed.
    if (sender() == m_auto)
        mode = kModeAuto;
    else if (sender() == m_manual)
        mode = kModeManual;
    else if (sender() != m_close)
        return;
    setRowsEnabled(mode == kModeAuto);
    record().setI32(m_layout.mode, mode);
}

// Writes the entry on show only; the other days reached the record when the day list moved away
// from them. With no entry selected (index -1) nothing is written.
void CScheduleConfigPage::storeForm(RecordView& record)
{
    m_shown = m_week->currentIndex();
    if (m_shown == kAllDays)
        for (int d = 0; d < kDays; ++d)
            storeDay(record, d);
    else if (m_shown >= 0)
        storeDay(record, m_shown);
}
