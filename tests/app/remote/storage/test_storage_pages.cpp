// The disk dialog and its pages without a device: the storage table from
// records of every shape, the record and snapshot schedule pages' byte
// contract and their day list, and which tabs the dialog offers.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTimeEdit>

#include <functional>
#include <memory>

#include "CDiskConfig.h"
#include "CFancyDialog.h"
#include "CDiskSettingConfig.h"
#include "CRecordConfig.h"
#include "CSnapConfig.h"
#include "PageHarness.h"

namespace {

// Feeds hand-made byte records straight into the pages and reads the result from their widgets,
// their table model or the record a save sends, so the offsets used here are the contract under
// test. StorageRecord builds the storage page's input; for the schedule pages kTwins lets one set
// of checks run on two layouts, with ValidRecord and EqualDays making input that has to survive a
// save unchanged. The last part opens the dialog itself under a chosen device type and follows its
// tabs through opening, saving and closing.
void PutI32(QByteArray& bytes, int offset, int32_t value)
{
    RecordView(bytes.data(), bytes.size()).setI32(offset, value);
}

// ---- The storage page ----------------------------------------------------------------------

struct Partition {
    // Sizes are in megabytes. A status of 0 is shown as Normal, 1 and 5 as Error.
    int type, total, free, status;
};
// A storage record of disks (physical number, partitions).
QByteArray StorageRecord(const QVector<QPair<int, QVector<Partition>>>& disks, int diskCount = -1)
{
    // The disk count, then 8 entries of 616 bytes, each a number, a partition count and 4
    // partitions of 152: 4 + 8 * (8 + 4 * 152) = 4932. Entries beyond 8 and partitions beyond 4
    // have no place in it and are left out.
    QByteArray r(4932, 0);
    // A `diskCount` of 0 or more is written as given, so a test can claim more disks than the
    // record holds; the default takes the true number.
    PutI32(r, 0, diskCount < 0 ? disks.size() : diskCount);
    for (int d = 0; d < disks.size() && d < 8; ++d) {
        const int at = 4 + 616 * d;
        PutI32(r, at, disks[d].first);
        PutI32(r, at + 4, disks[d].second.size());
        for (int p = 0; p < disks[d].second.size() && p < 4; ++p) {
            // The second partition of the first disk starts at 4 + 8 + 152 = 164.
            const int part = at + 8 + 152 * p;
            const Partition& x = disks[d].second[p];
            PutI32(r, part, x.type);
            PutI32(r, part + 8, x.total);
            PutI32(r, part + 12, x.free);
            PutI32(r, part + 16, x.status);
            // A time is eight words: 2026, 12, 20 and 8, 5, 9 appear in the table as 2026-12-20
            // 08:05:09, while the fourth and the last word do not show.
            const int start[] = {2026, 12, 20, 0, 8, 5, 9, 0};
            const int end[] = {2026, 12, 27, 0, 23, 59, 58, 0};
            for (int i = 0; i < 8; ++i) {
                PutI32(r, part + 24 + 4 * i, start[i]);
                PutI32(r, part + 56 + 4 * i, end[i]);
            }
        }
    }
    return r;
}

// A cell without data gives an empty text, so the summary row with its blank columns compares like
// the others.
QStringList Row(const QStandardItemModel* model, int row)
{
    QStringList cells;
    for (int c = 0; c < model->columnCount(); ++c)
        cells << model->data(model->index(row, c), Qt::EditRole).toString();
    return cells;
}

class StoragePage : public ::testing::Test {
protected:
    // Members are built in the order declared: the binding is in place before the page is made and
    // outlasts it.
    ScopedBinding binding{7, 0};
    CDiskConfig page;

    QStandardItemModel* Fill(const QByteArray& record)
    {
        page.applyRecord(record.constData(), record.size());
        return page.model();
    }
};

TEST_F(StoragePage, ListsEveryPartitionUnderTheSums)
{
    EXPECT_EQ(QStringList({"No.", "Type", "Status", "Total Size", "Free Size", "Record StartTime", "Record EndTime"}),
              [&] {
                  QStringList h;
                  for (int c = 0; c < 7; ++c)
                      h << page.model()->headerData(c, Qt::Horizontal).toString();
                  return h;
              }());
    // The sums are taken in megabytes and only then turned into text: 2100 / 1024 gives 2.05GB and
    // 1124 / 1024 gives 1.10GB.
    QStandardItemModel* m = Fill(StorageRecord({{0, {{0, 500, 100, 0}, {0, 1600, 1024, 0}}}}));
    ASSERT_EQ(3, m->rowCount());
    EXPECT_EQ(QStringList({"All", "--", "", "2.05GB", "1.10GB", "", ""}), Row(m, 0));
    EXPECT_EQ(QStringList({"1-1", "Read/Wirte", "Normal", "500MB", "100MB", "2026-12-20 08:05:09",
                           "2026-12-27 23:59:58"}),
              Row(m, 1));
    EXPECT_EQ(QStringList({"1-2", "Read/Wirte", "Normal", "1.56GB", "1.00GB", "2026-12-20 08:05:09",
                           "2026-12-27 23:59:58"}),
              Row(m, 2));
    // The roles carry positions counted from 0 while the label counts from 1, so "1-2" is entry 0,
    // partition 1.
    EXPECT_EQ(0, m->item(2, 0)->data(CDiskConfig::kDiskEntryRole).toInt());
    EXPECT_EQ(1, m->item(2, 0)->data(CDiskConfig::kPartitionRole).toInt());
    EXPECT_EQ(Qt::AlignHCenter | Qt::AlignVCenter, m->item(1, 3)->textAlignment());
    EXPECT_FALSE(Child<QWidget>(page, "tableViewDisk")->isEnabled()) << "the table is never enabled";
    for (const char* b : {"toolButtonRWDisk", "toolButtonFormat", "toolButtonPartition"})
        EXPECT_FALSE(Child<QWidget>(page, b)->isEnabled()) << b;

    // A second arrival replaces the rows.
    m = Fill(StorageRecord({}));
    ASSERT_EQ(1, m->rowCount()) << "no disk: the summary row alone";
    EXPECT_EQ(QStringList({"All", "--", "", "0MB", "0MB", "", ""}), Row(m, 0));
}

TEST_F(StoragePage, NamesTypesStatesSizesAndDiskNumbers)
{
    // Four partitions, none, then four, so 8 rows follow the sums. The label is made from the disk
    // number and not from the position: number 3 in the third entry gives 4-1 to 4-4.
    QStandardItemModel* m = Fill(StorageRecord({
        {0, {{1, 1023, 1024, 5}, {2, 1024, 0, 0}, {3, 0, -3, 0}, {4, 2048, 1536, 1}}},
        {9, {}},  // no partition: no row
        {3, {{-1, 10, 5, 0}, {0, 1, 1, 0}, {0, 1, 1, 0}, {7, 1, 1, 0}}},
    }));
    ASSERT_EQ(9, m->rowCount());
    const QStringList labels = {"1-1", "1-2", "1-3", "1-4", "4-1", "4-2", "4-3", "4-4"};
    // Types 0, 1, 3 and 4 have names of their own; 2, -1 and 7 share one text.
    const QStringList types = {"Read Only", "Unknow", "Redundant", "Snapshot", "Unknow", "Read/Wirte", "Read/Wirte",
                               "Unknow"};
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(labels[i], Row(m, i + 1)[0]);
        EXPECT_EQ(types[i], Row(m, i + 1)[1]) << i;
    }
    // The unit changes at 1024: 1023 stays in megabytes, 1024 becomes 1.00GB. A negative size
    // keeps its sign and stays in megabytes.
    EXPECT_EQ(QStringList({"Error", "1023MB", "1.00GB"}), Row(m, 1).mid(2, 3));
    EXPECT_EQ(QStringList({"Normal", "1.00GB", "0MB"}), Row(m, 2).mid(2, 3));
    EXPECT_EQ("-3MB", Row(m, 3)[4]);
    EXPECT_EQ("Error", Row(m, 4)[2]);
    EXPECT_EQ(2, m->item(5, 0)->data(CDiskConfig::kDiskEntryRole).toInt()) << "the entry, not the disk number";
}

TEST_F(StoragePage, CountsBeyondTheRecordAreCutToIt)
{
    QVector<QPair<int, QVector<Partition>>> disks;
    for (int d = 0; d < 8; ++d)
        disks.append({d, {{0, 1000, 10, 0}, {0, 1000, 10, 0}, {0, 1000, 10, 0}, {0, 1000, 10, 0}}});
    // Claims 1000 disks in a record with room for 8. Reading by that count would run past the 4932
    // bytes, so the page has to stop at 8 entries of 4 partitions.
    QByteArray r = StorageRecord(disks, 1000);
    PutI32(r, 4 + 4, 60000);  // the first disk claims more partitions than it holds
    QStandardItemModel* m = Fill(r);
    ASSERT_EQ(1 + 8 * 4, m->rowCount());
    // 32 partitions of 1000 MB are 32000 MB, and 32000 / 1024 = 31.25.
    EXPECT_EQ("31.25GB", Row(m, 0)[3]);
    EXPECT_EQ("8-4", Row(m, 32)[0]);
}

TEST_F(StoragePage, SizesAndSavesNothing)
{
    EXPECT_EQ("1023MB", CDiskConfig::sizeText(1023));
    EXPECT_EQ("1.00GB", CDiskConfig::sizeText(1024));
    EXPECT_EQ("0MB", CDiskConfig::sizeText(0));
    EXPECT_EQ("4096.00GB", CDiskConfig::sizeText(qint64(4) * 1024 * 1024)) << "sums beyond 32 bits";
    // A record is loaded first, so that the absence of a save is not due to an empty page. The
    // page still asks to go back to the main panel.
    Fill(StorageRecord({{0, {{0, 500, 100, 0}}}}));
    QSignalSpy saves(&page, &CConfigPageBase::saveConfig);
    QSignalSpy back(&page, &CConfigPageBase::returnToMainPanel);
    page.onSaveConfig();
    EXPECT_EQ(0, saves.count());
    EXPECT_EQ(1, back.count());
}

// ---- The schedule pages --------------------------------------------------------------------

// Where each twin keeps its fields.
struct Twin {
    const char* name;
    // `type` is the number a save carries. `size` is the length of the record, and the rest are
    // byte offsets in it.
    int type, size, preRecord, mode, sections, masks;
    // The caller owns the new page; the tests hand it to a unique_ptr.
    std::function<CScheduleConfigPage*()> make;
};
// In both layouts the masks follow the sections directly: 24 + 7 * 168 = 1200 and 12 + 7 * 168 =
// 1188. The snapshot record ends with its masks, 1188 + 168 = 1356, while the other has 4 bytes
// more. Some tests pick a layout by index, 0 for record and 1 for snapshot, so the order matters.
const Twin kTwins[] = {
    {"record", 33, 1372, 8, 20, 24, 1200, [] { return new CRecordConfig; }},
    {"snapshot", 34, 1356, 0, 8, 12, 1188, [] { return new CSnapConfig; }},
};

// Days count from 0 for Sunday, sections from 0 to 5. Within a section the begin hour, minute and
// second are at 4, 8 and 12, the end at 16, 20 and 24, and the device's own word at 0. Day 1,
// section 2 of the record layout lies at 24 + 168 + 56 = 248.
int SectionAt(const Twin& t, int day, int section) { return t.sections + 168 * day + 28 * section; }
// One mask of 4 bytes for each section, 24 bytes a day: day 1, section 2 of the record layout is
// at 1200 + 24 + 8 = 1232.
int MaskAt(const Twin& t, int day, int section) { return t.masks + 24 * day + 4 * section; }

// A record every field of which a form can show as it is: the other bytes a pattern.
QByteArray ValidRecord(const Twin& t, uint32_t seed)
{
    // Bytes that no line below sets keep the pattern, so a save that disturbs one of them shows up
    // as a change.
    QByteArray r = PatternRecord(t.size, seed);
    uint32_t x = seed;
    auto next = [&](int n) {
        // A linear congruential generator: the same seed gives the same record on every run.
        // Unsigned arithmetic wraps by definition, and the lowest 8 bits are dropped because the
        // low bits of such a generator repeat soonest.
        x = x * 1103515245u + 12345u;
        return int((x >> 8) % uint32_t(n));
    };
    for (int d = 0; d < 7; ++d)
        for (int s = 0; s < 6; ++s) {
            const int at = SectionAt(t, d, s);
            PutI32(r, at + 4, next(24));
            PutI32(r, at + 8, next(60));
            PutI32(r, at + 16, next(23));  // never 23:59, which a save writes as 24:00
            PutI32(r, at + 20, next(60));
            // 0 to 7, a mixture of the bits general 1, alarm 2 and detection 4.
            PutI32(r, MaskAt(t, d, s), next(8));
        }
    // 0 to 30; the field does not accept 31.
    PutI32(r, t.preRecord, next(31));
    // Automatic, the mode in which the rows are enabled.
    PutI32(r, t.mode, 2);
    // Fields of the record page alone. A pattern byte could hold a value other than 0 or 1, which
    // a check box could not give back as it came, so the flags are set here.
    if (t.type == 33) {
        PutI32(r, 16, 150);
        r[12] = 1;
        r[1369] = 0;
        r[1370] = 1;
    }
    return r;
}

// The record with every day equal to day 0.
QByteArray EqualDays(const Twin& t, QByteArray r)
{
    // Both parts of a day are copied, 168 bytes of sections and 24 of masks. The seconds and the
    // device's word go along, so the days match byte for byte and not just in what the form shows.
    for (int d = 1; d < 7; ++d) {
        memcpy(r.data() + SectionAt(t, d, 0), r.constData() + SectionAt(t, 0, 0), 168);
        memcpy(r.data() + MaskAt(t, d, 0), r.constData() + MaskAt(t, 0, 0), 24);
    }
    return r;
}

class SchedulePages : public ::testing::Test {
protected:
    ScopedBinding binding{7, 0};

    template <typename W>
    static W* Named(CScheduleConfigPage* page, const QString& name)
    {
        // A missing child is reported by its name, which the patterns below build from the row
        // number.
        W* w = page->findChild<W*>(name);
        EXPECT_NE(nullptr, w) << name.toStdString();
        return w;
    }
    // Rows are numbered from 1 to 6 and sections from 0 to 5: row 2 shows section 1.
    static QTimeEdit* Begin(CScheduleConfigPage* p, int row) { return Named<QTimeEdit>(p, QStringLiteral("timeEditBegin%1").arg(row)); }
    static QTimeEdit* End(CScheduleConfigPage* p, int row) { return Named<QTimeEdit>(p, QStringLiteral("timeEditEnd%1").arg(row)); }
    static QCheckBox* Kind(CScheduleConfigPage* p, const char* kind, int row)
    {
        return Named<QCheckBox>(p, QStringLiteral("checkBox%1%2").arg(QLatin1String(kind)).arg(row));
    }
    static QComboBox* Week(CScheduleConfigPage* p) { return Named<QComboBox>(p, QStringLiteral("comboBoxWeek")); }
};

TEST_F(SchedulePages, AnUntouchedSaveSendsTheRecordAsItCame)
{
    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.name);
        std::unique_ptr<CScheduleConfigPage> page(t.make());
        EXPECT_TRUE(page->unboundFields().isEmpty());
        // The same page takes one record after another, so nothing of an earlier seed may remain
        // in a later save.
        for (uint32_t seed : {1u, 2u, 3u}) {
            const QByteArray r = ValidRecord(t, seed);
            const SaveResult saved = SaveUntouched(*page, r);
            ASSERT_TRUE(saved.sent);
            EXPECT_EQ(t.type, saved.type);
            EXPECT_EQ(t.size, saved.record.size());
            EXPECT_TRUE(saved.changed.isEmpty()) << "first change at " << saved.changed.value(0);
            // The same with all days equal ("All days" shown and stored into every day).
            const QByteArray equal = EqualDays(t, r);
            const SaveResult all = SaveUntouched(*page, equal);
            EXPECT_EQ(CScheduleConfigPage::kAllDays, Week(page.get())->currentIndex());
            EXPECT_TRUE(all.changed.isEmpty()) << "first change at " << all.changed.value(0);
        }
    }
}

TEST_F(SchedulePages, AllDaysOnlyWhenEveryDayIsEqualByteForByte)
{
    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.name);
        std::unique_ptr<CScheduleConfigPage> page(t.make());
        const QByteArray equal = EqualDays(t, ValidRecord(t, 9));
        page->applyRecord(equal.constData(), equal.size());
        EXPECT_EQ(CScheduleConfigPage::kAllDays, page->shownEntry());
        EXPECT_EQ("All days", Week(page.get())->currentText());
        // The days are equal here, so today's section stands for that of every other day.
        const int today = CScheduleConfigPage::today();
        EXPECT_EQ(QTime(Int32At(equal, SectionAt(t, today, 0) + 4), Int32At(equal, SectionAt(t, today, 0) + 8)),
                  Begin(page.get(), 1)->time());
        // These words have no widget: the device's own word, the begin second and the end second.
        // A difference in one of them still rules out "All days", although the form would look the
        // same.
        for (int untouchedWord : {0, 12, 24}) {
            QByteArray r = equal;
            // A single word in Friday's third section is enough to make the days unequal.
            PutI32(r, SectionAt(t, 5, 2) + untouchedWord, 12345);
            page->applyRecord(r.constData(), r.size());
            EXPECT_EQ(today, Week(page.get())->currentIndex()) << "word " << untouchedWord;
            EXPECT_EQ(today, page->shownEntry());
        }
    }
}

TEST_F(SchedulePages, TheEndOfTheDayStaysTheEndOfTheDay)
{
    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.name);
        std::unique_ptr<CScheduleConfigPage> page(t.make());
        QByteArray r = ValidRecord(t, 4);
        for (int d = 0; d < 7; ++d) {
            // The record gives the end of the day as hour 24, minute 0, which a QTime cannot
            // represent.
            PutI32(r, SectionAt(t, d, 0) + 16, 24);
            PutI32(r, SectionAt(t, d, 0) + 20, 0);
        }
        page->applyRecord(r.constData(), r.size());
        EXPECT_EQ(QTime(23, 59), End(page.get(), 1)->time()) << "24:00 shows as 23:59";
        // Another day is shown and left, the operator types 23:59 on a second row.
        const int other = (CScheduleConfigPage::today() + 1) % 7;
        // Changing the list stores the day shown so far, so today's 23:59 has to go back into the
        // record as 24:00 without any edit.
        Week(page.get())->setCurrentIndex(other);
        End(page.get(), 2)->setTime(QTime(23, 59));
        // The minute before has to stay as typed: only 23:59 is turned into 24:00.
        End(page.get(), 3)->setTime(QTime(23, 58));
        const SaveResult saved = SaveAgainst(*page, r);
        ASSERT_TRUE(saved.sent);
        for (int d = 0; d < 7; ++d) {
            EXPECT_EQ(24, Int32At(saved.record, SectionAt(t, d, 0) + 16)) << "day " << d;
            EXPECT_EQ(0, Int32At(saved.record, SectionAt(t, d, 0) + 20)) << "day " << d;
        }
        EXPECT_EQ(24, Int32At(saved.record, SectionAt(t, other, 1) + 16)) << "a typed 23:59 too";
        EXPECT_EQ(0, Int32At(saved.record, SectionAt(t, other, 1) + 20));
        EXPECT_EQ(23, Int32At(saved.record, SectionAt(t, other, 2) + 16));
        EXPECT_EQ(58, Int32At(saved.record, SectionAt(t, other, 2) + 20));
        // Seconds and the device's word of a section are never touched.
        EXPECT_EQ(Int32At(r, SectionAt(t, other, 1) + 24), Int32At(saved.record, SectionAt(t, other, 1) + 24));
        EXPECT_EQ(Int32At(r, SectionAt(t, other, 1)), Int32At(saved.record, SectionAt(t, other, 1)));
    }
}

TEST_F(SchedulePages, EditsOfEveryDayShownSurviveTheDayList)
{
    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.name);
        std::unique_ptr<CScheduleConfigPage> page(t.make());
        const QByteArray r = ValidRecord(t, 5);
        page->applyRecord(r.constData(), r.size());
        QComboBox* week = Week(page.get());
        week->setCurrentIndex(0);
        Begin(page.get(), 1)->setTime(QTime(1, 11));
        // The record may have left some kinds checked, so all three are set to a known state;
        // Sunday's mask is now 1.
        Kind(page.get(), "General", 1)->setChecked(true);
        Kind(page.get(), "Detect", 1)->setChecked(false);
        Kind(page.get(), "Alarm", 1)->setChecked(false);
        week->setCurrentIndex(1);
        EXPECT_EQ(QTime(Int32At(r, SectionAt(t, 1, 0) + 4), Int32At(r, SectionAt(t, 1, 0) + 8)),
                  Begin(page.get(), 1)->time());
        Begin(page.get(), 1)->setTime(QTime(2, 22));
        Kind(page.get(), "General", 1)->setChecked(false);
        Kind(page.get(), "Detect", 1)->setChecked(true);
        Kind(page.get(), "Alarm", 1)->setChecked(false);
        // Sunday has to come back from what the page stored when the day was left, not from the
        // record applied at first.
        week->setCurrentIndex(0);
        EXPECT_EQ(QTime(1, 11), Begin(page.get(), 1)->time()) << "Sunday kept its edit";
        EXPECT_TRUE(Kind(page.get(), "General", 1)->isChecked());
        // Changed while Sunday is shown and not left again, so the save itself has to collect the
        // rows: 1 | 2 = 3.
        Kind(page.get(), "Alarm", 1)->setChecked(true);
        const SaveResult saved = SaveAgainst(*page, r);
        EXPECT_EQ(1, Int32At(saved.record, SectionAt(t, 0, 0) + 4));
        EXPECT_EQ(11, Int32At(saved.record, SectionAt(t, 0, 0) + 8));
        EXPECT_EQ(2, Int32At(saved.record, SectionAt(t, 1, 0) + 4));
        EXPECT_EQ(22, Int32At(saved.record, SectionAt(t, 1, 0) + 8));
        EXPECT_EQ(1 | 2, Int32At(saved.record, MaskAt(t, 0, 0))) << "General 1, Alarm 2";
        EXPECT_EQ(4, Int32At(saved.record, MaskAt(t, 1, 0))) << "Detect 4";
        // Days without an edit stay the same byte for byte. Today may be one of them: the page
        // opens on it, so it has been shown and left.
        for (int d = 2; d < 7; ++d)
            EXPECT_EQ(r.mid(SectionAt(t, d, 0), 168), saved.record.mid(SectionAt(t, d, 0), 168)) << "day " << d;
    }
}

TEST_F(SchedulePages, AllDaysWritesTheRowsIntoEveryDayHiddenRowsToo)
{
    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.name);
        std::unique_ptr<CScheduleConfigPage> page(t.make());
        const QByteArray r = ValidRecord(t, 6);
        page->applyRecord(r.constData(), r.size());
        // Tested with isVisibleTo because the page is not on screen, where isVisible would be
        // false for the other rows as well.
        EXPECT_FALSE(Begin(page.get(), 5)->isVisibleTo(page.get()));
        EXPECT_FALSE(Named<QLabel>(page.get(), QStringLiteral("labelTimeSection6"))->isVisibleTo(page.get()));
        QComboBox* week = Week(page.get());
        week->setCurrentIndex(CScheduleConfigPage::kAllDays);
        // "All days" shows Sunday's sections, hidden rows included.
        EXPECT_EQ(QTime(Int32At(r, SectionAt(t, 0, 4) + 4), Int32At(r, SectionAt(t, 0, 4) + 8)),
                  Begin(page.get(), 5)->time());
        Begin(page.get(), 2)->setTime(QTime(6, 30));
        const SaveResult saved = SaveAgainst(*page, r);
        for (int d = 0; d < 7; ++d) {
            EXPECT_EQ(6, Int32At(saved.record, SectionAt(t, d, 1) + 4)) << d;
            EXPECT_EQ(30, Int32At(saved.record, SectionAt(t, d, 1) + 8)) << d;
            // Sunday's hidden sections go to the other days too: the sixth with its begin hour,
            // and the fifth with its mask.
            EXPECT_EQ(Int32At(r, SectionAt(t, 0, 5) + 4), Int32At(saved.record, SectionAt(t, d, 5) + 4)) << d;
            EXPECT_EQ(Int32At(r, MaskAt(t, 0, 4)), Int32At(saved.record, MaskAt(t, d, 4))) << d;
        }
        // Edits after that save, then another day: still into all seven days.
        Begin(page.get(), 3)->setTime(QTime(7, 45));
        // Leaving "All days" stores the rows, so 07:45 must reach all seven days although a single
        // day is shown when the save follows.
        week->setCurrentIndex(3);
        const SaveResult again = SaveAgainst(*page, r);
        for (int d = 0; d < 7; ++d)
            EXPECT_EQ(7, Int32At(again.record, SectionAt(t, d, 2) + 4)) << d;
    }
}

TEST_F(SchedulePages, AModeClickWritesTheModeAtOnceAndGreysTheRows)
{
    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.name);
        std::unique_ptr<CScheduleConfigPage> page(t.make());
        QByteArray r = ValidRecord(t, 7);
        PutI32(r, t.mode, 9);  // a mode of the device's own
        // None of the three buttons stands for 9, so the save has to leave the word as it came
        // instead of working it out from the buttons.
        SaveResult saved = SaveUntouched(*page, r);
        EXPECT_EQ(9, Int32At(saved.record, t.mode)) << "kept unless a button is clicked";
        for (const char* b : {"radioButtonAuto", "radioButtonManual", "radioButtonClose"})
            EXPECT_FALSE(Named<QRadioButton>(page.get(), QLatin1String(b))->isChecked()) << b;
        // The order matters: each click picks a button that is not checked at that moment, so each
        // one is a change. Automatic comes last and enables the rows, which Close then greys once
        // more before the save.
        const struct { const char* button; int mode; bool rows; } clicks[] = {
            {"radioButtonManual", 1, false}, {"radioButtonClose", 0, false}, {"radioButtonAuto", 2, true}};
        for (const auto& c : clicks) {
            Named<QRadioButton>(page.get(), QLatin1String(c.button))->click();
            // record() is the page's own copy, read here with no save in between.
            EXPECT_EQ(c.mode, page->record().i32(t.mode)) << c.button << ": written before any save";
            EXPECT_EQ(c.rows, Begin(page.get(), 1)->isEnabled()) << c.button;
            EXPECT_EQ(c.rows, Kind(page.get(), "General", 4)->isEnabled()) << c.button;
        }
        Named<QRadioButton>(page.get(), QStringLiteral("radioButtonClose"))->click();
        saved = SaveAgainst(*page, r);
        EXPECT_EQ(0, Int32At(saved.record, t.mode));
        // 1176 = 7 * 168, the sections of all seven days.
        EXPECT_EQ(r.mid(t.sections, 1176), saved.record.mid(t.sections, 1176)) << "greyed rows are saved as shown";
    }
}

TEST_F(SchedulePages, NumbersAndTheRefillOnEveryAnswer)
{
    for (const Twin& t : kTwins) {
        SCOPED_TRACE(t.name);
        std::unique_ptr<CScheduleConfigPage> page(t.make());
        QByteArray r = ValidRecord(t, 8);
        // 45 is more than the field accepts from the keyboard, yet a value from the device is
        // shown as it came, since setText does not consult the validator.
        PutI32(r, t.preRecord, 45);
        page->applyRecord(r.constData(), r.size());
        auto* pre = Named<QLineEdit>(page.get(), QStringLiteral("lineEditPreRecord"));
        EXPECT_EQ("45", pre->text());
        int pos = 0;
        // validate takes both arguments by reference, so they need variables. For 31 it may answer
        // Intermediate or Invalid; the test only requires that it is not accepted.
        QString typed = QStringLiteral("31");
        EXPECT_NE(QValidator::Acceptable, pre->validator()->validate(typed, pos));
        pre->clear();
        EXPECT_EQ(0, Int32At(SaveAgainst(*page, r).record, t.preRecord)) << "an empty field saves 0";

        // An answer of another type fills the page again from its own record.
        page->applyRecord(r.constData(), r.size());
        Begin(page.get(), 1)->setTime(QTime(3, 3));
        // 7 and 0 are the values of the binding. The 03:03 typed just before is lost, because the
        // refill shows the record again, and an edit reaches the record only when the day is left
        // or saved.
        page->onUpdateConfig(2, 7, 0);
        EXPECT_EQ(QTime(Int32At(r, SectionAt(t, CScheduleConfigPage::today(), 0) + 4),
                        Int32At(r, SectionAt(t, CScheduleConfigPage::today(), 0) + 8)),
                  Begin(page.get(), 1)->time());
    }
}

TEST_F(SchedulePages, TheRecordPageHidesWhatTheDeviceDoesNotOffer)
{
    CRecordConfig page;
    const Twin& t = kTwins[0];
    QByteArray r = ValidRecord(t, 10);
    // Bytes 0 to 2 hold what the device offers. At 1 the SD box is shown; at 0, further down, the
    // alarm kind, SD and USB are all hidden.
    r[0] = 1;
    r[1] = 1;
    r[2] = 1;
    page.applyRecord(r.constData(), r.size());
    EXPECT_EQ("150", Child<QLineEdit>(page, "lineEditRecordLen")->text());
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxSD")->isVisibleTo(&page));
    r[0] = 0;
    r[1] = 0;
    r[2] = 0;
    for (int d = 0; d < 7; ++d)
        PutI32(r, MaskAt(t, d, 0), 2);  // Alarm only
    const SaveResult saved = SaveUntouched(page, r);
    EXPECT_FALSE(Child<QLabel>(page, "labelAlarm")->isVisibleTo(&page));
    EXPECT_FALSE(Child<QCheckBox>(page, "checkBoxAlarm1")->isVisibleTo(&page));
    EXPECT_FALSE(Child<QCheckBox>(page, "checkBoxSD")->isVisibleTo(&page));
    EXPECT_FALSE(Child<QCheckBox>(page, "checkBoxUSB")->isVisibleTo(&page));
    EXPECT_TRUE(saved.changed.isEmpty()) << "hidden boxes carry their values, first change at "
                                         << saved.changed.value(0);
    Child<QLineEdit>(page, "lineEditRecordLen")->clear();
    // Byte 12 follows this box and the empty length field saves 0 at offset 16, while the flag at
    // 1370 keeps its 1.
    Child<QCheckBox>(page, "checkBoxReduce")->setChecked(false);
    const SaveResult edited = SaveAgainst(page, r);
    EXPECT_EQ(0, Int32At(edited.record, 16));
    EXPECT_EQ(0, edited.record[12]);
    EXPECT_EQ(1, edited.record[1370]);
}

TEST_F(SchedulePages, TheSnapshotPageAlwaysOffersTheAlarmKind)
{
    CSnapConfig page;
    QByteArray r = ValidRecord(kTwins[1], 11);
    // In this layout offset 0 is the start of the pre-record number, so a 0 there does not hide
    // the alarm kind as it can on the record page.
    r[0] = 0;
    page.applyRecord(r.constData(), r.size());
    EXPECT_TRUE(Child<QLabel>(page, "labelAlarm")->isVisibleTo(&page));
    EXPECT_TRUE(Child<QCheckBox>(page, "checkBoxAlarm4")->isVisibleTo(&page));
    EXPECT_FALSE(Child<QLabel>(page, "labelSnap")->isVisibleTo(&page));
    EXPECT_FALSE(Child<QWidget>(page, "toolButtonSnapSetting")->isVisibleTo(&page));
    EXPECT_FALSE(Child<QWidget>(page, "toolButtonApply")->isVisibleTo(&page));
}

TEST_F(SchedulePages, NothingIsSavedBeforeARecordWasRead)
{
    for (const Twin& t : kTwins) {
        std::unique_ptr<CScheduleConfigPage> page(t.make());
        // The page is fresh from make() with no record applied. A save at this point would send
        // contents that were not read from the device.
        QSignalSpy saves(page.get(), &CConfigPageBase::saveConfig);
        page->onSaveConfig();
        EXPECT_EQ(0, saves.count()) << t.name;
    }
}

// ---- The dialog ----------------------------------------------------------------------------

QStringList Tabs(CFunctionDialog& dialog)
{
    // The labels are collected in tab order, so a comparison covers both the order and the number
    // of tabs.
    QStringList labels;
    for (int i = 0; i < dialog.tabWidget()->count(); ++i)
        labels << dialog.tabWidget()->tabText(i);
    return labels;
}

TEST(DiskSettingConfig, OffersItsTabsForDevicesOfType2Only)
{
    // The third value is the device type, 3 here, for which the dialog offers no tabs.
    ScopedBinding other(7, 0, 3);
    CDiskSettingConfig dialog;
    EXPECT_EQ("Disk Config", dialog.frame()->windowTitle());
    dialog.show();
    EXPECT_TRUE(Tabs(dialog).isEmpty());
    EXPECT_EQ(nullptr, dialog.diskPage()) << "no page is made for it";
    dialog.onApply();  // no tab: nothing to save
    dialog.onOK();
    EXPECT_FALSE(dialog.frame()->isVisible());

    // The type changes while the dialog exists, so show() has to look at it again instead of
    // keeping its first answer.
    g_currentDevice.deviceType = 2;
    dialog.show();
    EXPECT_EQ(QStringList({"Disk", "Record", "Snap"}), Tabs(dialog));
    EXPECT_EQ(dialog.diskPage(), dialog.tabWidget()->currentWidget());
    CRecordConfig* record = dialog.recordPage();
    // Closing takes the tabs out but keeps the pages, so the pointer saved above can be compared
    // after the next show.
    dialog.onCancel();
    EXPECT_TRUE(Tabs(dialog).isEmpty()) << "closing removes the tabs";
    dialog.show();
    EXPECT_EQ(record, dialog.recordPage()) << "pages are made once";
    EXPECT_EQ(3, dialog.tabWidget()->count());
    dialog.onCancel();
}

TEST(DiskSettingConfig, ApplySavesTheCurrentScheduleAndNothingOnTheDiskTab)
{
    ScopedBinding binding(7, 0, 2);
    CDiskSettingConfig dialog;
    dialog.show();
    CDiskConfig* disk = dialog.diskPage();
    // The storage page is given a record, so the absence of a save below is due to the page itself
    // and not to missing data.
    const QByteArray storage = StorageRecord({{0, {{0, 500, 100, 0}}}});
    disk->applyRecord(storage.constData(), storage.size());
    QSignalSpy diskSaves(disk, &CConfigPageBase::saveConfig);
    dialog.onApply();
    EXPECT_EQ(0, diskSaves.count());

    // OK acts on the current tab, so the record page has to be in front, with a record loaded,
    // before it is pressed.
    dialog.tabWidget()->setCurrentWidget(dialog.recordPage());
    const QByteArray r = ValidRecord(kTwins[0], 12);
    dialog.recordPage()->applyRecord(r.constData(), r.size());
    QSignalSpy saves(dialog.recordPage(), &CConfigPageBase::saveConfig);
    // OK saves and then closes the dialog without waiting for an answer; the first argument of the
    // signal is the type, 33.
    dialog.onOK();
    ASSERT_EQ(1, saves.count());
    EXPECT_EQ(33, saves[0][0].toInt());
    EXPECT_FALSE(dialog.frame()->isVisible());
}

}  // namespace
