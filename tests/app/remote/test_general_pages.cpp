// The general dialog's pages without a device: the system page's byte
// contract (time zones, languages, clock, daylight saving, what a save
// writes), the daylight-saving dialog's two modes, the resume-default ticks
// and the dialog's tabs.

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QTabWidget>
#include <QTest>
#include <QTimeEdit>
#include <QTimer>

#include <cstring>
#include <functional>
#include <set>

#include "CDSTSettingDlg.h"
#include "CFancyDialog.h"
#include "CGeneralConfig.h"
#include "CResumeDefaultConfig.h"
#include "CSystemConfig.h"
#include "PageHarness.h"

namespace {

constexpr int32_t kDevice = 7;

void PutText(QByteArray& r, int at, const char* text)
{
    // Copies the terminating zero too. Text and zero must fit in the slot, which is 64 bytes for
    // the names in this record, or they run into the next one.
    std::memcpy(r.data() + at, text, std::strlen(text) + 1);
}
void PutInt(QByteArray& r, int at, int32_t v)
{
    // Same byte order as the machine running the test; memcpy makes any offset valid, provided
    // four bytes remain in the record.
    std::memcpy(r.data() + at, &v, 4);
}
int32_t IntAt(const QByteArray& r, int at)
{
    int32_t v = 0;
    std::memcpy(&v, r.constData() + at, 4);
    return v;
}

// A general settings record as a device sends it.
QByteArray GeneralRecord()
{
    // Zero-filled, so a field not set below reads as 0 or as an empty name. Byte 1 is one of
    // these, and together with byte 0 at 1 it makes the time zone row appear.
    QByteArray r(8812, 0);
    r[0] = 1;
    PutText(r, 2, "Gate");
    // Minutes to add to local time to get UTC, so the sign is the reverse of the label: -480 is
    // shown as "[UTC+08:00]".
    PutInt(r, 220, -480);
    // Three names follow in slots of 64 bytes, at 232, 296 and 360. The second is deliberately not
    // a language the page knows.
    PutInt(r, 228, 3);
    PutText(r, 232, "English");
    PutText(r, 296, "Klingon");
    PutText(r, 360, "German");
    // Two video standards, again 64 bytes apart; the value 1 at 8736 is the index of the second,
    // "NTSC".
    PutInt(r, 8424, 2);
    PutText(r, 8428, "PAL");
    PutText(r, 8492, "NTSC");
    // Year, month, day, a word the page leaves alone, then hour, minute and second. With four
    // bytes each from 8620, the unused word is at 8632 and the seconds are at 8644.
    const int32_t clock[] = {2019, 7, 14, 0, 21, 5, 30};
    for (int i = 0; i < 7; ++i)
        PutInt(r, 8620 + 4 * i, clock[i]);
    PutInt(r, 8656, 1);
    PutInt(r, 8732, 15);
    PutInt(r, 8736, 1);
    // The language is stored as its number in the page's table, not as its row in the record: 8 is
    // German, although German is the third name here.
    PutInt(r, 8740, 8);
    PutInt(r, 8744, 2);
    PutInt(r, 8748, 1);
    PutInt(r, 8752, 1);
    PutInt(r, 8756, 1);
    // Year, month, week, day, hour, minute. Week 5 means the last one and day 0 is Sunday, so
    // these are the last Sundays of March at 02:00 and of October at 03:00. Each point takes 24
    // bytes, which is why the end starts at 8764 + 24 = 8788.
    const int32_t start[] = {2019, 3, 5, 0, 2, 0}, end[] = {2019, 10, 5, 0, 3, 0};
    for (int i = 0; i < 6; ++i) {
        PutInt(r, 8764 + 4 * i, start[i]);
        PutInt(r, 8788 + 4 * i, end[i]);
    }
    return r;
}

// The offsets the system page writes.
bool WrittenBySystemPage(int offset)
{
    // Each end is exclusive. The gap from 8632 to 8636 is the clock's unused word, and 8732 to
    // 8760 is seven consecutive integers from standby time to the daylight-saving switch. The
    // points from 8764 on are left out because they change only through their own dialog.
    const std::pair<int, int> ranges[] = {{220, 224}, {8620, 8632}, {8636, 8648}, {8656, 8660}, {8732, 8760}};
    for (const auto& r : ranges)
        if (offset >= r.first && offset < r.second)
            return true;
    return false;
}

class SystemPage : public ::testing::Test {
protected:
    // Must come before the page, so that the page is constructed with the binding in place and
    // destroyed before it ends.
    ScopedBinding binding{kDevice, 0, 0};
    CSystemConfig page;
};

TEST_F(SystemPage, TimeZonesSelectTheirEntryAndSaveTheSameMinutes)
{
    auto* zone = Child<QComboBox>(page, "comboBoxTimeZone");
    // The list is built with the page, so it is complete before any record arrives.
    ASSERT_EQ(32, zone->count());
    const struct {
        int minutes;
        const char* entry;
    } cases[] = {{-330, "[UTC+05:30]"}, {210, "[UTC-03:30]"}, {-345, "[UTC+05:45]"}, {0, "[UTC+00:00]"},
                 {-480, "[UTC+08:00]"}, {720, "[UTC-12:00]"}, {-780, "[UTC+13:00]"}};
    for (const auto& c : cases) {
        QByteArray r = GeneralRecord();
        PutInt(r, 220, c.minutes);
        // One page serves all the cases, so each fill also has to replace the entry the previous
        // case selected.
        const SaveResult saved = SaveUntouched(page, r);
        EXPECT_EQ(QLatin1String(c.entry), zone->currentText()) << c.minutes;
        ASSERT_TRUE(saved.sent);
        EXPECT_EQ(c.minutes, IntAt(saved.record, 220)) << c.entry;
    }
    // UTC-03:00 has no entry: none is shown, and an untouched save keeps the device's zone.
    QByteArray r = GeneralRecord();
    // 180 minutes lies between two offered entries, 210 and 240, and must not be rounded to either
    // of them.
    PutInt(r, 220, 180);
    const SaveResult kept = SaveUntouched(page, r);
    EXPECT_EQ(-1, zone->currentIndex());
    EXPECT_EQ(180, IntAt(kept.record, 220));
    // Choosing an entry after the fill is what turns the kept 180 into a written value, here 4 *
    // 60 = 240.
    zone->setCurrentText(QStringLiteral("[UTC-04:00]"));
    EXPECT_EQ(240, IntAt(SaveAgainst(page, r).record, 220)) << "a zone the operator picks is written";
}

TEST_F(SystemPage, ValuesNoListOrRangeOffersStayInTheRecordUntilTheOperatorPicksAnother)
{
    QByteArray r = GeneralRecord();
    const struct {
        int offset, stored;
        const char* widget;
    } offList[] = {
        {220, 180, "comboBoxTimeZone"},         {8740, 5, "comboBoxLanguage"},
        {8744, 7, "comboBoxDateFormat"},        {8748, 9, "comboBoxDateSeparator"},
        {8752, 4, "comboBoxTimeFormat"},        {8656, 3, "comboBoxOprWhenDiskFull"},
        {8736, 5, "comboBoxVideoStandard"},
    };
    // Each stored number is one its combo box has no entry for, so a save that simply took the
    // current index or its data would lose it.
    for (const auto& c : offList)
        PutInt(r, c.offset, c.stored);
    PutInt(r, 8732, 90);  // above the standby time's 0 to 60
    const SaveResult saved = SaveUntouched(page, r);
    ASSERT_TRUE(saved.sent);
    for (const auto& c : offList) {
        EXPECT_EQ(-1, Child<QComboBox>(page, c.widget)->currentIndex()) << c.widget << ": none shown";
        EXPECT_EQ(c.stored, IntAt(saved.record, c.offset)) << c.widget;
    }
    // The field shows the number held to its upper limit while the save still sends 90, so the
    // save can't just read the field back; it has to know whether the text was edited.
    EXPECT_EQ(QStringLiteral("60"), Child<QLineEdit>(page, "lineEditStandbyTime")->text());
    EXPECT_EQ(90, IntAt(saved.record, 8732));
    // The record's clock stands at 21:05:30, so a save has almost 30 seconds before the minute
    // would change too.
    for (int offset : saved.changed)
        EXPECT_TRUE(offset >= 8644 && offset < 8648) << "only the clock's seconds may have moved: " << offset;
    // Picked, a value is written.
    Child<QComboBox>(page, "comboBoxDateFormat")->setCurrentIndex(1);
    Child<QComboBox>(page, "comboBoxVideoStandard")->setCurrentIndex(0);
    Child<QLineEdit>(page, "lineEditStandbyTime")->setText(QStringLiteral("30"));
    // Saved against the same r, so the three picked fields differ from it while the other off-list
    // values must still be there.
    const SaveResult picked = SaveAgainst(page, r);
    EXPECT_EQ(1, IntAt(picked.record, 8744));
    EXPECT_EQ(0, IntAt(picked.record, 8736));
    EXPECT_EQ(30, IntAt(picked.record, 8732));
    EXPECT_EQ(9, IntAt(picked.record, 8748)) << "the others stay as read";
}

TEST_F(SystemPage, TheTimeZoneRowShowsOnlyWhenTheDeviceOffersIt)
{
    // The row needs byte 0 set and byte 1 clear; either one alone can hide it.
    const struct {
        char offered, fixed;
        bool shown;
    } cases[] = {{1, 0, true}, {1, 1, false}, {0, 0, false}, {0, 1, false}};
    for (const auto& c : cases) {
        QByteArray r = GeneralRecord();
        r[0] = c.offered;
        r[1] = c.fixed;
        page.applyRecord(r.constData(), r.size());
        // isHidden() reports the widget's own state. isVisible() would be false in each case
        // because the page is never shown. The casts print the two bytes as numbers instead of
        // characters.
        EXPECT_EQ(c.shown, !Child<QWidget>(page, "comboBoxTimeZone")->isHidden()) << int(c.offered) << int(c.fixed);
        EXPECT_EQ(c.shown, !Child<QWidget>(page, "labelTimeZone")->isHidden());
    }
}

TEST_F(SystemPage, LanguagesComeFromTheRecordAndItsTable)
{
    QByteArray r = GeneralRecord();
    page.applyRecord(r.constData(), r.size());
    auto* language = Child<QComboBox>(page, "comboBoxLanguage");
    // Three names are sent, but "Klingon" gets no row.
    ASSERT_EQ(2, language->count()) << "a name missing from the table is left out";
    EXPECT_EQ(0, language->itemData(0).toInt());
    // German sits in row 1 and carries 8 as its data. Saving the row instead of the data would
    // store the wrong language.
    EXPECT_EQ(8, language->itemData(1).toInt());
    EXPECT_EQ(QStringLiteral("German"), language->currentText());
    PutInt(r, 8740, 5);  // not offered: none is shown, and an untouched save keeps it
    const SaveResult saved = SaveUntouched(page, r);
    EXPECT_EQ(-1, language->currentIndex());
    EXPECT_EQ(5, IntAt(saved.record, 8740));
    language->setCurrentText(QStringLiteral("English"));
    EXPECT_EQ(0, IntAt(SaveAgainst(page, r).record, 8740)) << "a language the operator picks is written";
    // Counts beyond the slots are held to them; names are read inside their slot only.
    PutInt(r, 228, 100000);
    // Overwrites the whole "English" slot, 232 to 295, including its zero. Reading on past 295
    // would run into "Klingon"; held to the slot, it is 64 letters the table doesn't know, so only
    // German remains.
    std::memset(r.data() + 232, 'x', 64);  // no terminating zero
    page.applyRecord(r.constData(), r.size());
    EXPECT_EQ(1, language->count());
    // A negative count is treated as no entries, so the list that had two names is emptied.
    PutInt(r, 8424, -3);
    page.applyRecord(r.constData(), r.size());
    EXPECT_EQ(0, Child<QComboBox>(page, "comboBoxVideoStandard")->count());
}

TEST_F(SystemPage, AFillShowsEveryFieldAndASaveWritesOnlyItsOwnOffsets)
{
    const QByteArray r = GeneralRecord();
    // Fills the page and saves at once, so the checks below look at the page as the record left
    // it.
    const SaveResult saved = SaveUntouched(page, r);
    EXPECT_EQ(QStringLiteral("[UTC+08:00]"), Child<QComboBox>(page, "comboBoxTimeZone")->currentText());
    EXPECT_EQ(QDate(2019, 7, 14), Child<QDateEdit>(page, "dateEditDate")->date());
    EXPECT_EQ(QTime(21, 5, 30), Child<QTimeEdit>(page, "timeEditTime")->time());
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxDST")->isChecked());
    // The settings button follows the daylight-saving switch, which is on in this record.
    EXPECT_TRUE(Child<QWidget>(page, "toolButtonDSTSetting")->isEnabled());
    EXPECT_EQ(2, Child<QComboBox>(page, "comboBoxDateFormat")->currentIndex());
    EXPECT_EQ(QStringLiteral("-"), Child<QComboBox>(page, "comboBoxDateSeparator")->currentText());
    EXPECT_EQ(QStringLiteral("12H"), Child<QComboBox>(page, "comboBoxTimeFormat")->currentText());
    EXPECT_EQ(QStringLiteral("OverWrite"), Child<QComboBox>(page, "comboBoxOprWhenDiskFull")->currentText());
    EXPECT_EQ(QStringLiteral("NTSC"), Child<QComboBox>(page, "comboBoxVideoStandard")->currentText());
    EXPECT_EQ(QStringLiteral("15"), Child<QLineEdit>(page, "lineEditStandbyTime")->text());
    // Filling the page must leave no field without its widget; a renamed widget in the form would
    // turn up here.
    EXPECT_TRUE(page.unboundFields().isEmpty());
    ASSERT_TRUE(saved.sent);
    EXPECT_EQ(35, saved.type);
    for (int offset : saved.changed)
        EXPECT_TRUE(offset >= 8644 && offset < 8648) << "only the clock's seconds may have moved: " << offset;

    // A record of noise: whatever the page makes of it, it writes only its own fields.
    for (uint32_t seed : {1u, 2u, 3u}) {
        // Most numbers in such a record fit no list or range, so this exercises the fields kept as
        // read along with the odd counts and names. The result is judged by offset alone, not by
        // value.
        const SaveResult noise = SaveUntouched(page, PatternRecord(8812, seed));
        ASSERT_TRUE(noise.sent);
        for (int offset : noise.changed)
            EXPECT_TRUE(WrittenBySystemPage(offset)) << "seed " << seed << " offset " << offset;
    }
    // Standby: only 0 to 60 can be typed; an empty field saves 0.
    auto* standby = Child<QLineEdit>(page, "lineEditStandbyTime");
    page.applyRecord(r.constData(), r.size());
    // With the old "15" selected, the first key replaces it instead of adding to it.
    standby->selectAll();
    // Key presses pass through the field's validator, which setText() would bypass. Which digits
    // of "75" survive is left open: the result must be at most 60, and the save must store what
    // the field shows.
    QTest::keyClicks(standby, QStringLiteral("75"));
    EXPECT_LE(standby->text().toInt(), 60) << standby->text().toStdString();
    EXPECT_EQ(standby->text().toInt(), IntAt(SaveAgainst(page, r).record, 8732));
    standby->clear();
    EXPECT_EQ(0, IntAt(SaveAgainst(page, r).record, 8732));
}

TEST_F(SystemPage, AnUntouchedClockIsSavedAsItRunsOnAndAnEditedOneAsEdited)
{
    const QByteArray r = GeneralRecord();
    page.applyRecord(r.constData(), r.size());
    // Started after the fill, so the page's clock may be slightly ahead of this timer but not
    // behind it.
    QElapsedTimer waited;
    waited.start();
    // Waits while events are processed, so timers in the page keep running. 2100 ms is just over
    // the two full seconds expected below; 10000 is the limit for the wait itself.
    QTRY_VERIFY_WITH_TIMEOUT(waited.elapsed() >= 2100, 10000);
    const SaveResult later = SaveAgainst(page, r);
    // Both times are taken as UTC so that a daylight-saving change in the computer's own zone
    // can't distort the difference.
    const QDateTime read(QDate(2019, 7, 14), QTime(21, 5, 30), Qt::UTC);
    const QDateTime sent(QDate(IntAt(later.record, 8620), IntAt(later.record, 8624), IntAt(later.record, 8628)),
                         QTime(IntAt(later.record, 8636), IntAt(later.record, 8640), IntAt(later.record, 8644)),
                         Qt::UTC);
    EXPECT_GE(read.secsTo(sent), 2);
    // The extra second allows for rounding: after 2100 ms the difference may be 2 or 3. elapsed()
    // is read after the save, so a slow run raises the limit as well.
    EXPECT_LE(read.secsTo(sent), waited.elapsed() / 1000 + 1);
    // The operator's own date and time are sent as they stand.
    Child<QDateEdit>(page, "dateEditDate")->setDate(QDate(2030, 2, 28));
    Child<QTimeEdit>(page, "timeEditTime")->setTime(QTime(23, 59, 58));
    // Saved right after the edit, when an added second would turn 58 into 59 and fail the check.
    const SaveResult edited = SaveAgainst(page, r);
    const int32_t want[] = {2030, 2, 28, 0, 23, 59, 58};
    // Index 3 is the word at 8632, checked separately below because it comes from the record and
    // not from the edit.
    for (int i = 0; i < 7; ++i)
        if (i != 3)
            EXPECT_EQ(want[i], IntAt(edited.record, 8620 + 4 * i)) << i;
    EXPECT_EQ(0, IntAt(edited.record, 8632)) << "the word between date and time is the device's";
}

// Runs `act` on the modal dialog that the next call opens.
void OnNextModal(std::function<void(CDSTSettingDlg*)> act)
{
    // Must be queued before the click that opens the dialog: the click does not return until the
    // dialog closes, and the timer fires inside the dialog's own event loop. The action therefore
    // has to close the dialog, or the test hangs. It is captured by value because it runs after
    // this function has returned.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<CDSTSettingDlg*>(QApplication::activeModalWidget());
        // A failed assertion leaves only this lambda; the test that queued it carries on.
        ASSERT_NE(nullptr, dialog) << "the daylight-saving dialog is open";
        act(dialog);
    });
}

TEST_F(SystemPage, DaylightSavingSwitchAndPoints)
{
    QByteArray r = GeneralRecord();
    // Both differ from the clock's year, 2019, so it shows when the page replaces them.
    PutInt(r, 8764, 1999);  // the points' own years
    PutInt(r, 8788, 1998);
    page.applyRecord(r.constData(), r.size());
    auto* dst = Child<QCheckBox>(page, "checkBoxDST");
    auto* setting = Child<QAbstractButton>(page, "toolButtonDSTSetting");
    // The record has the switch on, so this is a real change and the button has to react without a
    // new fill.
    dst->setChecked(false);
    EXPECT_FALSE(setting->isEnabled()) << "off at once";
    dst->setChecked(true);
    EXPECT_TRUE(setting->isEnabled());

    // Cancelled: the points keep everything but take the device's year.
    OnNextModal([](CDSTSettingDlg* d) { d->reject(); });
    setting->click();
    // A deep copy, because the page's record changes again further down.
    const QByteArray cancelled(page.record().data(), page.record().size());
    EXPECT_EQ(2019, IntAt(cancelled, 8764));
    EXPECT_EQ(2019, IntAt(cancelled, 8788));
    // Dividing by four maps the four bytes of an integer to one number: 8764 to 8767 all give
    // 2191. Any byte of the two years may change, and nothing else.
    for (int offset : ChangedOffsets(r, cancelled))
        EXPECT_TRUE(offset / 4 == 8764 / 4 || offset / 4 == 8788 / 4) << offset;

    // Accepted: the points as the dialog has them, sent with the next save.
    OnNextModal([](CDSTSettingDlg* d) {
        // The list starts at January, so index 3 is stored as month 4.
        d->findChild<QComboBox*>(QStringLiteral("comboBoxMonthBegin"))->setCurrentIndex(3);  // April
        d->findChild<QTimeEdit*>(QStringLiteral("timeEditEnd"))->setTime(QTime(4, 30));
        d->findChild<QAbstractButton*>(QStringLiteral("toolButtonOK"))->click();
    });
    setting->click();
    // Switched off after the points were accepted, to show that the save still sends them.
    dst->setChecked(false);
    const SaveResult saved = SaveAgainst(page, r);
    // Compared with the record, only the start's month and the end's time differ; week 5 and day 0
    // come back from the dialog unchanged.
    const int32_t start[] = {2019, 4, 5, 0, 2, 0}, end[] = {2019, 10, 5, 0, 4, 30};
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(start[i], IntAt(saved.record, 8764 + 4 * i)) << i;
        EXPECT_EQ(end[i], IntAt(saved.record, 8788 + 4 * i)) << i;
    }
    EXPECT_EQ(0, IntAt(saved.record, 8756)) << "off, and the points stay";
}

// ---- the daylight-saving dialog ---------------------------------------------------------

struct Shown {
    // One mode for both rows: Row() reads the same radio button whichever row it is asked for.
    bool weekMode;
    QString month, ordinal, weekday;
    QDate date;
    QTime time;
};

Shown Row(CDSTSettingDlg& d, const QString& row)
{
    // Widget names are a kind followed by "Begin" or "End", for instance "comboBoxMonthBegin". The
    // results are used without a null check, so renaming a widget in the form crashes the test
    // here.
    auto combo = [&](const QString& kind) { return d.findChild<QComboBox*>(QStringLiteral("comboBox") + kind + row); };
    // The values must stay in the order of Shown's fields. Widgets the current mode hides are read
    // too, so a caller should look only at those that belong to the mode.
    return {d.findChild<QRadioButton*>(QStringLiteral("radioButtonWeek"))->isChecked(),
            combo(QStringLiteral("Month"))->currentText(),
            combo(QStringLiteral("Index"))->currentText(),
            combo(QStringLiteral("Week"))->currentText(),
            d.findChild<QDateEdit*>(QStringLiteral("dateEdit") + row)->date(),
            d.findChild<QTimeEdit*>(QStringLiteral("timeEdit") + row)->time()};
}

bool Same(const DstPoint& a, const DstPoint& b)
{
    // What day means depends on week: with week 0 it is the day of the month, otherwise a weekday
    // counted from Sunday as 0. Both therefore have to match.
    return a.year == b.year && a.month == b.month && a.week == b.week && a.day == b.day && a.hour == b.hour &&
           a.minute == b.minute;
}

TEST(DstDialog, WeekAndDateModes)
{
    // Points in the computer's year keep this test clear of the rules for other years, which the
    // next test covers.
    const int y = QDate::currentDate().year();
    CDSTSettingDlg d;
    EXPECT_EQ(QStringLiteral("DST Setting"), d.windowTitle());

    // Week mode: last Sunday of March 02:00 to last Sunday of October 03:00.
    DstPoint start{y, 3, 5, 0, 2, 0}, end{y, 10, 5, 0, 3, 0}, outStart, outEnd;
    // The start's week is 5, not 0, and this selects week mode.
    d.setDstPoints(&start, &end);
    const Shown begin = Row(d, QStringLiteral("Begin")), stop = Row(d, QStringLiteral("End"));
    EXPECT_TRUE(begin.weekMode);
    EXPECT_EQ(QStringLiteral("March"), begin.month);
    EXPECT_EQ(QStringLiteral("Last"), begin.ordinal);
    EXPECT_EQ(QStringLiteral("Sunday"), begin.weekday);
    EXPECT_EQ(QTime(2, 0), begin.time);
    EXPECT_EQ(QStringLiteral("October"), stop.month);
    EXPECT_EQ(QTime(3, 0), stop.time);
    EXPECT_TRUE(d.findChild<QDateEdit*>(QStringLiteral("dateEditBegin"))->isHidden());
    d.getDstPoints(&outStart, &outEnd);
    EXPECT_TRUE(Same(start, outStart));
    EXPECT_TRUE(Same(end, outEnd));

    // Date mode, decided by the start point for both rows.
    start = {y, 4, 0, 15, 1, 30};
    end = {y, 9, 3, 20, 5, 0};
    d.setDstPoints(&start, &end);
    EXPECT_FALSE(Row(d, QStringLiteral("Begin")).weekMode);
    EXPECT_EQ(QDate(y, 4, 15), Row(d, QStringLiteral("Begin")).date);
    EXPECT_TRUE(d.findChild<QComboBox*>(QStringLiteral("comboBoxMonthBegin"))->isHidden());
    EXPECT_TRUE(d.findChild<QComboBox*>(QStringLiteral("comboBoxIndexEnd"))->isHidden());
    d.getDstPoints(&outStart, &outEnd);
    EXPECT_TRUE(Same(start, outStart));
    // The end comes back with week 0 instead of 3, so the two points leave the dialog in the same
    // mode.
    EXPECT_EQ(0, outEnd.week) << "the end's ordinal is not shown";
    EXPECT_EQ(20, outEnd.day);

    // No date at all: 1 May and 1 October of this year, 00:00.
    start = {};
    end = {};
    d.setDstPoints(&start, &end);
    EXPECT_EQ(QDate(y, 5, 1), Row(d, QStringLiteral("Begin")).date);
    EXPECT_EQ(QDate(y, 10, 1), Row(d, QStringLiteral("End")).date);
    EXPECT_EQ(QTime(0, 0), Row(d, QStringLiteral("Begin")).time);

    // A weekday beyond Saturday shows and reads back as Saturday.
    start = {y, 3, 2, 9, 2, 0};
    end = {y, 10, 1, 6, 3, 0};
    d.setDstPoints(&start, &end);
    EXPECT_EQ(QStringLiteral("Saturday"), Row(d, QStringLiteral("Begin")).weekday);
    d.getDstPoints(&outStart, &outEnd);
    EXPECT_EQ(6, outStart.day);

    // A null point changes nothing; the copies are written out only to two destinations.
    d.setDstPoints(nullptr, &end);
    EXPECT_EQ(QStringLiteral("Saturday"), Row(d, QStringLiteral("Begin")).weekday);
    // Six different numbers, so that a write would show; the null second destination must keep the
    // first from being filled.
    DstPoint untouched{1, 2, 3, 4, 5, 6};
    d.getDstPoints(&untouched, nullptr);
    EXPECT_EQ(1, untouched.year);
}

TEST(DstDialog, TheDevicesYearCanBeKeptAndChosen)
{
    // Seven years back, so the device's year and the computer's can't be the same.
    const int device = QDate::currentDate().year() - 7;
    CDSTSettingDlg d;
    DstPoint start{device, 4, 0, 15, 1, 30}, end{device, 10, 0, 20, 3, 0}, outStart, outEnd;
    d.setDstPoints(&start, &end);
    EXPECT_EQ(QDate(device, 4, 15), Row(d, QStringLiteral("Begin")).date);
    d.getDstPoints(&outStart, &outEnd);
    EXPECT_TRUE(Same(start, outStart)) << "the device's year is kept";
    auto* edit = d.findChild<QDateEdit*>(QStringLiteral("dateEditEnd"));
    // The end's date now differs from the stored 20 October, which the last check of this test
    // relies on.
    edit->setDate(QDate(QDate::currentDate().year(), 11, 2));
    EXPECT_EQ(QDate(QDate::currentDate().year(), 11, 2), edit->date()) << "the computer's year still can be chosen";
    edit->setDate(QDate(device - 1, 11, 2));
    // Says only that the refused year does not appear, not which date the field shows instead.
    EXPECT_NE(device - 1, edit->date().year()) << "other years cannot";

    // Switching modes shows the stored points again.
    d.findChild<QRadioButton*>(QStringLiteral("radioButtonWeek"))->setChecked(true);
    EXPECT_FALSE(d.findChild<QComboBox*>(QStringLiteral("comboBoxWeekBegin"))->isHidden());
    EXPECT_TRUE(d.findChild<QDateEdit*>(QStringLiteral("dateEditBegin"))->isHidden());
    // The end is back at 20 October of the device's year, so the date set in the field above was
    // dropped by the switch.
    EXPECT_EQ(QDate(device, 10, 20), Row(d, QStringLiteral("End")).date);
}

// ---- resume defaults ----------------------------------------------------------------------

class ResumeDefaultPage : public ::testing::Test {
protected:
    QCheckBox* Box(const char* name) { return Child<QCheckBox>(page, name); }
    ScopedBinding binding{kDevice, 0, 0};
    CResumeDefaultConfig page;
    // The order here is not the order of the bytes: the alarm box is fourth but is saved in byte
    // 8. Don't work out an offset from the index.
    const char* const groups[10] = {"checkBoxGeneralConfig", "checkBoxEncodeConfig",    "checkBoxRecordConfig",
                                    "checkBoxAlarmConfig",   "checkBoxNetCommonConfig", "checkBoxNetService",
                                    "checkBoxDisplayConfig", "checkBoxUserManager",     "checkBoxCommConfig",
                                    "checkBoxCameraPara"};
};

TEST_F(ResumeDefaultPage, TicksBecomeTheRestoreFlags)
{
    // The length is given because the text contains zeros; without it the array would end after
    // the first byte.
    const QByteArray offers("\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 13);  // communication only
    SaveResult saved = SaveUntouched(page, offers);
    EXPECT_FALSE(Box("checkBoxCommConfig")->isHidden());
    EXPECT_TRUE(Box("checkBoxCameraPara")->isHidden());
    EXPECT_TRUE(Box("checkBoxEncodeConfig")->isHidden());
    ASSERT_TRUE(saved.sent);
    EXPECT_EQ(36, saved.type);
    EXPECT_EQ(offers, saved.record) << "nothing ticked: bytes 3 to 12 are 0, 0 to 2 as read";

    // "AllDefault" ticks every group, the hidden ones too.
    Box("checkBoxAllDefault")->setChecked(true);
    saved = SaveAgainst(page, offers);
    EXPECT_EQ(QByteArray("\x01\x00\x00\x01\x01\x01\x01\x01\x01\x01\x01\x01\x01", 13), saved.record);

    // One group off clears "AllDefault" only; the last one on ticks it again.
    Box("checkBoxAlarmConfig")->setChecked(false);
    EXPECT_FALSE(Box("checkBoxAllDefault")->isChecked());
    EXPECT_TRUE(Box("checkBoxGeneralConfig")->isChecked());
    // Byte 8 belongs to the alarm group; the other nine stay ticked.
    EXPECT_EQ(0, SaveAgainst(page, offers).record[8]);
    Box("checkBoxAlarmConfig")->setChecked(true);
    EXPECT_TRUE(Box("checkBoxAllDefault")->isChecked());

    // A read shows what the device offers and keeps the ticks.
    const QByteArray all("\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00", 13);
    page.applyRecord(all.constData(), all.size());
    EXPECT_FALSE(Box("checkBoxEncodeConfig")->isHidden());
    for (const char* g : groups)
        EXPECT_TRUE(Box(g)->isChecked()) << g;
    // Together with the check above, this shows the link runs one way for un-ticking: a group
    // clears "AllDefault", but "AllDefault" does not clear the groups.
    Box("checkBoxAllDefault")->setChecked(false);
    EXPECT_TRUE(Box("checkBoxRecordConfig")->isChecked()) << "un-ticking AllDefault leaves the groups";
}

TEST_F(ResumeDefaultPage, EachGroupHasItsByte)
{
    // With zeros throughout, one ticked group can change one byte and no more.
    const QByteArray offers(13, 0);
    page.applyRecord(offers.constData(), offers.size());
    std::set<int> bytes;
    for (const char* g : groups) {
        // Clears every box first, so a tick from the round before can't add a second changed byte.
        for (const char* other : groups)
            Box(other)->setChecked(false);
        Box(g)->setChecked(true);
        const SaveResult saved = SaveAgainst(page, offers);
        ASSERT_EQ(1, saved.changed.size()) << g;
        EXPECT_GE(saved.changed[0], 3);
        // A set drops duplicates: if two groups shared a byte, fewer than ten would be left at the
        // end.
        bytes.insert(saved.changed[0]);
    }
    EXPECT_EQ(10u, bytes.size()) << "ten groups, ten bytes";
    EXPECT_EQ(3, [&] {
        for (const char* other : groups)
            Box(other)->setChecked(false);
        Box("checkBoxGeneralConfig")->setChecked(true);
        // value(0) gives 0 for an empty list, so a save that changed nothing fails the comparison
        // with 3 instead of reading past the end.
        return SaveAgainst(page, offers).changed.value(0);
    }());
    // The other boxes are still clear from the lambda, so swapping these two leaves Encode as the
    // single tick.
    Box("checkBoxGeneralConfig")->setChecked(false);
    Box("checkBoxEncodeConfig")->setChecked(true);
    EXPECT_EQ(4, SaveAgainst(page, offers).changed.value(0));
}

// ---- the dialog ----------------------------------------------------------------------------

TEST(GeneralDialog, TabsForADeviceThatIsNotACamera)
{
    ScopedBinding binding(kDevice, 0, 0);
    // Declared before the dialog, so it is destroyed after it.
    QWidget host;
    CGeneralConfig dialog(&host);
    EXPECT_EQ(QStringLiteral("General Config"), dialog.frame()->windowTitle());
    // Listens from before the first show, so a picture request made while opening or on switching
    // tabs would be counted; none is expected here.
    QSignalSpy pictures(&dialog, &CGeneralConfig::catchPicture);
    dialog.show();
    QTabWidget* tabs = dialog.tabWidget();
    ASSERT_EQ(2, tabs->count());
    EXPECT_EQ(QStringLiteral("General"), tabs->tabText(0));
    EXPECT_EQ(QStringLiteral("Resume Default"), tabs->tabText(1));
    EXPECT_EQ(0, tabs->currentIndex());
    EXPECT_EQ(dialog.systemPage(), dialog.currentPage());
    tabs->setCurrentIndex(1);
    EXPECT_EQ(0, pictures.count());
    // Closing removes the tabs and keeps the pages; the next opening makes the tabs again.
    CSystemConfig* system = dialog.systemPage();
    // Cancelled with the second tab in front, so the check after reopening shows that the dialog
    // returns to the first one.
    dialog.onCancel();
    EXPECT_EQ(0, tabs->count());
    EXPECT_FALSE(dialog.frame()->isVisible());
    dialog.show();
    ASSERT_EQ(2, tabs->count());
    // Comparing pointers proves the page is the same object, not a new one with the same content.
    EXPECT_EQ(system, dialog.systemPage());
    EXPECT_EQ(0, tabs->currentIndex());
    dialog.onOK();  // the pages wait for their records: nothing is saved, the dialog still closes
    EXPECT_EQ(0, tabs->count());
}

TEST(GeneralDialog, FormTextsFitTheirWidgets)
{
    ScopedBinding binding(kDevice, 0, 0);
    CSystemConfig system;
    CResumeDefaultConfig resume;
    CDSTSettingDlg dst;
    // The list's type is written out because pointers to three different classes give no common
    // type to deduce.
    for (QWidget* form : std::initializer_list<QWidget*>{&system, &resume, &dst}) {
        for (QWidget* w : form->findChildren<QWidget*>()) {
            // Looks at buttons, labels, combo boxes and spin boxes, the last of which include the
            // date and time fields. Containers and other widgets are passed over.
            if (!qobject_cast<QAbstractButton*>(w) && !qobject_cast<QLabel*>(w) && !qobject_cast<QComboBox*>(w) &&
                !qobject_cast<QAbstractSpinBox*>(w))
                continue;
            // A maximum below the size hint means the content would be cut off. The hint depends
            // on the font and style of the machine, so a failure may appear on one platform and
            // not on another.
            EXPECT_GE(w->maximumWidth(), w->sizeHint().width()) << qPrintable(w->objectName());
            EXPECT_GE(w->maximumHeight(), w->sizeHint().height()) << qPrintable(w->objectName());
        }
    }
}

}  // namespace
