// The page framework without a device: bounded record access, text codecs
// and write policies, the size table, field bindings filled and stored
// through the harness, the loading overlay, the button panel and the
// function-dialog frame.

#include <gtest/gtest.h>
#include <QTest>
#include <QAction>
#include <QMenu>
#include <QVBoxLayout>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMovie>
#include <QScreen>
#include <QTabWidget>
#include <QTextCodec>
#include <QToolButton>

#include <cstring>

#include "CDeviceConfigPanel.h"
#include "CDeviceConfigWidget.h"
#include "CFancyDialog.h"
#include "CFunctionDialog.h"
#include "EntrySwitch.h"
#include "PageHarness.h"
#include "TestPages.h"
#include "TestSupport.h"

namespace {

// The view covers 12 of the 16 bytes, so the last four act as a guard zone. A range is inside when
// it starts at zero or later and ends at 12 or before: 8+4 ends at 12 and fits, 9+4 ends at 13 and
// does not. The offset 0x7FFFFFFF is there because adding 4 to it overflows a 32-bit int, so a
// plain sum compared with the size could wrongly pass.
TEST(RecordView, ReadsAndWritesOnlyInsideTheRecord)
{
    char bytes[16];
    std::memset(bytes, 0x11, sizeof bytes);
    RecordView r(bytes, 12);  // the last four bytes are not the record's
    struct Case {
        int offset, width;
        bool inside;
    } cases[] = {{0, 4, true}, {8, 4, true}, {9, 4, false}, {12, 1, false}, {-1, 1, false}, {11, 1, true},
                 {0x7FFFFFFF, 4, false}, {4, -1, false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.inside, r.contains(c.offset, c.width)) << c.offset << "+" << c.width;
    // The three writes end at 13, 13 and 14. A write that only partly fits is dropped whole, not
    // cut, so bytes 9 to 11 must keep 0x11 as well; comparing all 16 bytes covers both sides of
    // the boundary.
    r.setI32(9, -1);
    r.setU8(12, 0xFF);
    r.setText(10, 4, QStringLiteral("abcd"), TextWrite::Pad);
    EXPECT_EQ(QByteArray(16, 0x11), QByteArray(bytes, 16)) << "writes past the record are dropped";
    // A refused read gives zero or an empty text, not the 0x11 bytes that lie there. A caller
    // cannot tell this from a stored zero and has to ask contains() when the difference matters.
    EXPECT_EQ(0, r.i32(9));
    EXPECT_EQ(0, r.u8(12));
    EXPECT_TRUE(r.text(10, 4).isEmpty());
    // Offset 8 is the last place where four bytes fit. -2 is stored as FE FF FF FF, hence 0xFE at
    // byte 8, while byte 12 right behind the value keeps its pattern.
    r.setI32(8, -2);
    EXPECT_EQ(-2, r.i32(8));
    EXPECT_EQ(char(0xFE), bytes[8]) << "little-endian";
    EXPECT_EQ(char(0x11), bytes[12]);
}

// A count read from a record is used as a loop bound, so count() forces it into 0 to the given
// maximum: 1000 becomes 8, -5 becomes 0 and 3 stays 3.
TEST(RecordView, CountsAreClampedAndEntriesRangeChecked)
{
    QByteArray bytes(64, 0);
    RecordView r(bytes.data(), bytes.size());
    r.setI32(0, 1000);
    EXPECT_EQ(8, r.count(0, 8));
    r.setI32(0, -5);
    EXPECT_EQ(0, r.count(0, 8));
    r.setI32(0, 3);
    EXPECT_EQ(3, r.count(0, 8));
    // An entry starts at base + index * size. Entry 6 would start at 4 + 60 = 64, the very end of
    // the record, while entry 5 covers bytes 54 to 63 and just fits. Index 8 is refused because a
    // limit of 8 allows 0 to 7.
    EXPECT_TRUE(r.entry(4, 10, 6, 8).isNull()) << "entry 6 of 10 bytes at 4 ends past 64";
    EXPECT_TRUE(r.entry(4, 10, -1, 8).isNull());
    EXPECT_TRUE(r.entry(4, 10, 8, 8).isNull());
    RecordView e = r.entry(4, 10, 5, 8);
    ASSERT_FALSE(e.isNull());
    // Offsets in an entry view count from the entry's own start. Four bytes at 6 end at 10 and
    // fit; at 7 they would end at 11 and are dropped, so the record still reads 7 at 4 + 50 + 6 =
    // 60.
    e.setI32(6, 7);
    e.setI32(7, 7);  // past the entry's own end
    EXPECT_EQ(7, r.i32(4 + 50 + 6));
    EXPECT_EQ(10, e.size());
}

// Pad may use all six bytes and then leaves no terminator. The two Term policies reserve one byte
// for it, so a long text keeps five characters; they differ in whether the bytes behind the
// terminator stay as they were or become zero.
TEST(RecordView, TextsStayInTheirFieldAndKeepTheirPolicy)
{
    struct Case {
        const char* name;
        TextWrite policy;
        QString text;
        QByteArray field;  // 6 bytes after a write over "XXXXXX"
    } cases[] = {
        {"pad short", TextWrite::Pad, QStringLiteral("ab"), QByteArray("ab\0\0\0\0", 6)},
        {"pad full", TextWrite::Pad, QStringLiteral("abcdefgh"), QByteArray("abcdef", 6)},
        {"keep tail short", TextWrite::TermKeepTail, QStringLiteral("ab"), QByteArray("ab\0XXX", 6)},
        {"keep tail full", TextWrite::TermKeepTail, QStringLiteral("abcdefgh"), QByteArray("abcde\0", 6)},
        {"zero fill short", TextWrite::TermZeroFill, QStringLiteral("ab"), QByteArray("ab\0\0\0\0", 6)},
        {"zero fill full", TextWrite::TermZeroFill, QStringLiteral("abcdefgh"), QByteArray("abcde\0", 6)},
    };
    for (const Case& c : cases) {
        // The buffer is built anew for each case. An X that is left over shows a byte the policy
        // did not write, and the YY behind the field would show a write that ran past it.
        QByteArray bytes = QByteArray("XXXXXX") + QByteArray("YY");
        RecordView r(bytes.data(), bytes.size());
        r.setText(0, 6, c.text, c.policy);
        EXPECT_EQ(c.field, bytes.left(6)) << c.name;
        EXPECT_EQ(QByteArray("YY"), bytes.mid(6)) << c.name << ": the next field is untouched";
    }
    // A full field without a terminator is read to the field's end, never beyond.
    QByteArray full("abcdefZZ");
    EXPECT_EQ(QStringLiteral("abcdef"), RecordView(full.data(), full.size()).text(0, 6));
}

TEST(RecordView, DeviceTextCodecs)
{
    // Latin-1 fields keep a non-ASCII text byte for byte through read and write.
    QByteArray bytes("p\xE4ss\xFF\0\0\0", 8);
    // This copy has to be taken before data() is called below. QByteArray shares its buffer until
    // then, and data() detaches it; a copy made afterwards would share the memory the view writes
    // to, and the comparison could never fail.
    const QByteArray before = bytes;
    RecordView r(bytes.data(), bytes.size());
    // Latin-1 maps each byte to one character, so E4 and FF survive the round trip. Read as UTF-8
    // they would be invalid and be replaced, and writing the text back would alter the stored
    // password.
    const QString password = r.text(0, 8, TextCodec::Latin1);
    EXPECT_EQ(QString::fromUtf8("p\xC3\xA4ss\xC3\xBF"), password);
    r.setText(0, 8, password, TextWrite::Pad, TextCodec::Latin1);
    EXPECT_EQ(before, bytes);
    // The local codec cuts at a character boundary: "ä" takes two bytes here.
    ASSERT_EQ(QByteArray("UTF-8"), QTextCodec::codecForLocale()->name());
    // The text takes six bytes in UTF-8. With one of the four bytes kept for the terminator, three
    // remain, which would end in the first half of a character; that half is left out and zeros
    // follow "ab".
    r.setText(0, 4, QString::fromUtf8("ab\xC3\xA4\xC3\xA4"), TextWrite::TermZeroFill);
    EXPECT_EQ(QByteArray("ab\0\0", 4), bytes.left(4)) << "no half character before the terminator";
    // The same cut without a terminator: three characters take six bytes, five are allowed, and
    // the result stops at four, after the second whole character.
    EXPECT_EQ(QByteArray("\xC3\xA4\xC3\xA4", 4), encodeDeviceText(QString::fromUtf8("\xC3\xA4\xC3\xA4\xC3\xA4"), 5));
}

// The conversion reverses the four bytes, so applying it twice gives the value back. The loop
// includes values with the sign bit set, since the bit pattern travels in a signed int and must
// not be changed by sign extension.
TEST(RecordView, NetworkByteOrder)
{
    const int value = int(0x04030201u);
    EXPECT_EQ(int(0x01020304u), toNetworkByteOrder(value));
    for (int v : {0, 1, -1, 0x7F000001, int(0x80000000u), 123456789})
        EXPECT_EQ(v, toNetworkByteOrder(toNetworkByteOrder(v)));
    QByteArray bytes(4, 0);
    RecordView r(bytes.data(), 4);
    r.setIpv4(0, 0x7F000002u);  // 127.0.0.2 as an address edit holds it
    EXPECT_EQ(QByteArray("\x7F\0\0\x02", 4), bytes) << "first octet in the lowest byte";
    EXPECT_EQ(0x7F000002u, r.ipv4(0));
}

// The size of a network page's record has to equal the size the library gives for the service
// behind it, because the same block is exchanged with the device. The table pairs record type with
// service number; the two numberings are independent, so a new page needs its own pair here.
TEST(ConfigRecordSizes, NetworkRecordsAreTheirServicesBlocks)
{
    const struct {
        int type, service;
    } services[] = {{3, 22},  {4, 25},  {5, 3},   {7, 12},  {9, 6},   {10, 19}, {11, 0},    {14, 5},
                    {15, 8},  {16, 9},  {17, 10}, {18, 11}, {19, 13}, {21, 14}, {22, 29},   {24, 20},
                    {25, 21}, {26, 32}, {27, 24}, {28, -1004}, {29, 23}, {30, 28}, {31, 26}};
    for (const auto& s : services)
        EXPECT_EQ(Setwerk_NetServiceSize(s.service), configRecordSize(s.type)) << "type " << s.type;
    // Type 8 is made of two service blocks, so its size is their sum. For type 1 just an upper
    // bound is checked: the record may be shorter than the structure, but not longer.
    EXPECT_EQ(Setwerk_NetServiceSize(1001) + Setwerk_NetServiceSize(2), configRecordSize(8));
    EXPECT_LE(configRecordSize(1), int(sizeof(SYSTEM_VIRSION_INFO)));
}

// Fills the page from a record and saves without an edit; every byte has to come back as it was,
// including bytes that belong to no field.
TEST(RecordFields, UntouchedSaveOfAValidRecordChangesNothing)
{
    ScopedBinding bound(7, 0);
    TestGeneralPage page;
    // This comes first because a field without its widget tells nothing about loading and storing,
    // and the comparison further down could then succeed without having exercised it.
    EXPECT_TRUE(page.unboundFields().isEmpty()) << page.unboundFields().join(',').toStdString();
    QByteArray record(8812, 0);
    RecordView r(record.data(), record.size());
    r.setI32(220, -480);
    r.setI32(8656, 1);
    r.setI32(8732, 45);
    r.setI32(8736, 1);
    r.setI32(8744, 2);
    r.setI32(8748, 1);
    r.setI32(8752, 1);
    r.setI32(8756, 1);
    r.setI32(8620, 2026);
    r.setText(2, 64, QString::fromUtf8("Gate \xC3\xA4"), TextWrite::Pad);
    // The name field ends at byte 65, so bytes 100 to 139 lie outside it. A save that built the
    // record from the widgets alone, instead of writing into the record read, would lose them.
    std::memset(record.data() + 100, 0x5A, 40);  // bytes of no field
    const SaveResult saved = SaveUntouched(page, record);
    ASSERT_TRUE(saved.sent);
    EXPECT_EQ(35, saved.type);
    EXPECT_TRUE(saved.changed.isEmpty()) << saved.changed.size() << " bytes changed, first at " << saved.changed.value(0);
}

// The pattern may hold values the widgets cannot show, so this test does not demand an unchanged
// record. It demands that each changed byte lies in the range offset to offset + width - 1 of some
// field.
TEST(RecordFields, EveryFieldWritesOnlyItsOwnBytes)
{
    ScopedBinding bound(7, 0);
    TestGeneralPage page;
    const QByteArray record = PatternRecord(8812, 35);
    const SaveResult saved = SaveUntouched(page, record);
    ASSERT_TRUE(saved.sent);
    QVector<QPair<int, int>> fields;
    for (const RecordField& f : page.fields())
        fields.append({f.offset(), f.width()});
    for (int offset : saved.changed) {
        const bool inField = std::any_of(fields.begin(), fields.end(), [offset](const QPair<int, int>& f) {
            return offset >= f.first && offset < f.first + f.second;
        });
        EXPECT_TRUE(inField) << "byte " << offset << " changed outside every field";
    }
    // An edit lands at its offset and nowhere else.
    page.findChild<QSlider*>(QStringLiteral("sliderStandby"))->setValue(33);
    page.findChild<QLineEdit*>(QStringLiteral("lineEditYear"))->setText(QStringLiteral("-12"));
    // The edits are compared with the record just saved, not with the pattern, so that changes
    // made by the first save do not count as results of the edits.
    const QByteArray before = saved.record;
    const SaveResult edited = SaveAgainst(page, before);
    ASSERT_TRUE(edited.changed.contains(8732));
    for (int offset : edited.changed)
        EXPECT_TRUE((offset >= 8620 && offset < 8624) || (offset >= 8732 && offset < 8736)) << offset;
    // RecordView takes a writable pointer, hence the const_cast. The view is used for reading
    // here; a write through it would bypass QByteArray's detaching and could change copies that
    // share the buffer.
    EXPECT_EQ(33, RecordView(const_cast<char*>(edited.record.constData()), edited.record.size()).i32(8732));
    EXPECT_EQ(0, RecordView(const_cast<char*>(edited.record.constData()), edited.record.size()).i32(8620))
        << "a negative text is no unsigned number";
}

// Whether a field is written has to be judged against what the page holds now, not what it first
// read. The record starts with 2, a save makes it 1, and picking 2 again must send 2; a comparison
// with the first reading would see no change and send 1.
TEST(RecordFields, AValueEditedBackAfterASaveIsSavedAgain)
{
    ScopedBinding bound(7, 0);
    TestGeneralPage page;
    QByteArray record(8812, 0);
    RecordView(record.data(), record.size()).setI32(8744, 2);
    SaveUntouched(page, record);
    auto* format = page.findChild<QComboBox*>(QStringLiteral("comboBoxDateFormat"));
    format->setCurrentIndex(1);
    EXPECT_EQ(1, Int32At(SaveAgainst(page, record).record, 8744));
    format->setCurrentIndex(2);  // what the read showed, but no longer what the page's record holds
    EXPECT_EQ(2, Int32At(SaveAgainst(page, record).record, 8744));
}

// Widgets can show less than a record can hold. An untouched field must keep its raw value even
// when the widget shows something else, for instance 90 behind a slider that stops at 60.
TEST(RecordFields, OutOfRangeValuesAndMissingWidgets)
{
    ScopedBinding bound(7, 0);
    TestGeneralPage page;
    QByteArray record(8812, 0);
    RecordView r(record.data(), record.size());
    r.setI32(8744, 9);      // no such date format
    r.setI32(8736, 5);      // no such standard: the combo shows none and keeps the record's value
    r.setI32(8756, 7);      // a flag the box shows as checked
    r.setI32(8732, 90);     // above the slider's range: it shows 60
    const SaveResult saved = SaveUntouched(page, record);
    EXPECT_EQ(-1, page.findChild<QComboBox*>(QStringLiteral("comboBoxDateFormat"))->currentIndex());
    EXPECT_EQ(60, page.findChild<QSlider*>(QStringLiteral("sliderStandby"))->value());
    EXPECT_TRUE(saved.changed.isEmpty()) << "an untouched save writes back what was read, first change at "
                                         << saved.changed.value(0);
    // What the operator picks is written: the date format, the flag unchecked and checked again.
    page.findChild<QComboBox*>(QStringLiteral("comboBoxDateFormat"))->setCurrentIndex(1);
    // The flag is toggled twice with no save between, so the box ends up showing what it showed
    // after the read. That counts as no change, and the field keeps 7 instead of becoming 1.
    page.findChild<QCheckBox*>(QStringLiteral("checkBoxDst"))->setChecked(false);
    page.findChild<QCheckBox*>(QStringLiteral("checkBoxDst"))->setChecked(true);
    const SaveResult picked = SaveAgainst(page, record);
    RecordView out(const_cast<char*>(picked.record.constData()), picked.record.size());
    EXPECT_EQ(1, out.i32(8744));
    EXPECT_EQ(7, out.i32(8756)) << "a box that shows what was read leaves its field as read";
    EXPECT_EQ(5, out.i32(8736));
    EXPECT_EQ(90, out.i32(8732));
    page.findChild<QSlider*>(QStringLiteral("sliderStandby"))->setValue(59);
    // The result of SaveAgainst is a temporary that lives until the end of this statement.
    // Splitting the line so that the view outlives it would leave the view pointing at freed
    // memory.
    EXPECT_EQ(59, RecordView(const_cast<char*>(SaveAgainst(page, record).record.constData()), 8812).i32(8732));
    // Both names are reported, in field order, for a page that has no widget for them.
    BarePage bare(35, 8812);
    bare.setFields({RecordField::check("checkBoxNowhere", 0), RecordField::text("checkBoxDst", 0, 4, TextWrite::Pad)});
    EXPECT_EQ(QStringList({"checkBoxNowhere", "checkBoxDst"}), bare.unboundFields());
}

// A QLabel guesses by default whether its text is markup. Text from the device must be shown
// literally, so filling a label field has to set the plain format; otherwise the tag would be
// rendered as an image element.
TEST(RecordFields, DeviceTextsInLabelsArePlainAndNeverStored)
{
    ScopedBinding bound(7, 0);
    BarePage page(1, 440);
    auto* label = new QLabel(&page);
    label->setObjectName(QStringLiteral("labelVersion"));
    page.setFields({RecordField::label("labelVersion", 128, 64)});
    QByteArray record(440, 0);
    // The 26 bytes are the 25 characters of the text and its terminating zero.
    std::memcpy(record.data() + 128, "<img src=\"/etc/passwd\">V2", 26);
    const SaveResult saved = SaveUntouched(page, record);
    EXPECT_EQ(Qt::PlainText, label->textFormat());
    EXPECT_EQ(QStringLiteral("<img src=\"/etc/passwd\">V2"), label->text());
    EXPECT_TRUE(saved.changed.isEmpty());
}

// A page sends a save only while the binding under which its record was applied is still in force.
// This keeps settings read from one device from being written to another after the operator has
// switched.
TEST(ConfigPage, SavesNothingWithoutARecordReadForTheBinding)
{
    BarePage page(35, 8812);
    int sent = 0;
    QObject::connect(&page, &CConfigPageBase::saveConfig, [&] { ++sent; });
    page.onSaveConfig();
    EXPECT_EQ(0, sent) << "nothing read yet";
    {
        ScopedBinding a(3, 0);
        page.applyRecord(PatternRecord(8812, 1).constData(), 8812);
        page.onSaveConfig();
        EXPECT_EQ(1, sent);
        ScopedBinding b(4, 0);  // bound to another device since
        page.onSaveConfig();
        EXPECT_EQ(1, sent) << "the record is another device's";
    }
    // A buffer announced with size 0 is ignored as a whole: neither the type nor the size of the
    // page changes.
    page.setConfigBuffer(36, 0);
    EXPECT_EQ(35, page.configType());
    EXPECT_EQ(8812, page.configSize());
}

TEST(ConfigPage, ShownWithoutAWindowItWaitsUnderItsOverlay)
{
    // The rest depends on there being no current window. The page still goes into its loading
    // state when shown, but emits no read request.
    ASSERT_EQ(nullptr, CDeviceConfigWidget::current());
    QWidget host;
    host.resize(300, 200);
    auto* page = new BarePage(35, 8812, &host);
    int reads = 0;
    QObject::connect(page, &CConfigPageBase::getConfig, [&] { ++reads; });
    host.show();
    // Resizing after the show checks that the overlay follows the page's size and keeps covering
    // it.
    page->resize(300, 200);
    EXPECT_TRUE(page->isLoading());
    EXPECT_TRUE(page->loadingOverlay()->isVisible());
    EXPECT_EQ(QSize(300, 200), page->loadingOverlay()->size());
    EXPECT_EQ(0, reads) << "nobody to ask";
    // Loading and the enabled state are one and the same to the page: enabling it is what takes
    // the overlay away.
    page->setEnabled(true);
    EXPECT_FALSE(page->loadingOverlay()->isVisible());
    // The device log page is never disabled and asks nothing; the capability page shows no overlay.
    auto* log = new BarePage(CConfigPageBase::kDeviceLogType, 248, &host);
    auto* caps = new BarePage(CConfigPageBase::kCapabilityType, 131, &host);
    log->show();
    caps->show();
    EXPECT_FALSE(log->isLoading());
    EXPECT_TRUE(caps->isLoading());
    EXPECT_FALSE(caps->loadingOverlay()->isVisible());
    EXPECT_EQ(QStringLiteral("PageDisabledForwordPic"), page->loadingOverlay()->findChild<QLabel*>()->objectName());
    EXPECT_TRUE(page->loadingMovie()->isValid()) << "the skin's loading picture";
}

// Qt numbers the states unchecked 0, partly 1 and checked 2. NonZero and IsChecked enable for 1
// and 2, TwoElseOff for 2 alone, and TwoOrZero reacts to 2 and 0 and ignores 1. The order of steps
// matters: under TwoOrZero the field is still enabled at "partly" because "checked" came just
// before.
TEST(ConfigPage, EnableSwitchRules)
{
    struct Case {
        CConfigPageBase::EnableRule rule;
        bool afterChecked, afterPartly, afterUnchecked;
    } cases[] = {
        {CConfigPageBase::EnableRule::NonZero, true, true, false},
        {CConfigPageBase::EnableRule::TwoOrZero, true, true, false},  // "partly" keeps what was
        {CConfigPageBase::EnableRule::TwoElseOff, true, false, false},
        {CConfigPageBase::EnableRule::IsChecked, true, true, false},  // a partly checked box counts as checked
    };
    for (const Case& c : cases) {
        BarePage page(3, 264);
        auto* box = new QCheckBox(&page);
        box->setObjectName(QStringLiteral("checkBoxEnable"));
        box->setTristate(true);
        auto* edit = new QLineEdit(&page);
        edit->setObjectName(QStringLiteral("lineEditServer"));
        page.bindEnableSwitch(QStringLiteral("checkBoxEnable"), {QStringLiteral("lineEditServer")}, c.rule);
        box->setCheckState(Qt::Checked);
        EXPECT_EQ(c.afterChecked, edit->isEnabled()) << int(c.rule);
        box->setCheckState(Qt::PartiallyChecked);
        EXPECT_EQ(c.afterPartly, edit->isEnabled()) << int(c.rule);
        box->setCheckState(Qt::Unchecked);
        EXPECT_EQ(c.afterUnchecked, edit->isEnabled()) << int(c.rule);
        // The field is enabled by hand while the box stays unchecked, so no state change is
        // signalled. Only the explicit call can bring the field back in line with the box.
        edit->setEnabled(true);
        page.applyEnableSwitch(QStringLiteral("checkBoxEnable"));
        EXPECT_FALSE(edit->isEnabled()) << "applied to the box as it stands";
    }
}

// A record of like entries shown one at a time through the base: each filling
// rebuilds the list and shows the first entry, the widgets of a switch bound
// to follow the filling obey the box as the entry left it, and a save stores
// the entry shown after the page's fields.
TEST(ConfigPage, EntriesAndFollowingSwitchesComeWithEveryFilling)
{
    ScopedBinding bound(5, 0);
    BarePage page(21, 1380);
    auto* list = new QComboBox(&page);
    auto* box = new QCheckBox(&page);
    box->setObjectName(QStringLiteral("checkBoxEnable"));
    auto* edit = new QLineEdit(&page);
    edit->setObjectName(QStringLiteral("lineEditPort"));
    auto* plain = new QLineEdit(&page);
    plain->setObjectName(QStringLiteral("lineEditOther"));
    // Three entries of 8 bytes at the start of the record: the enable flag at 0,
    // the port at 4; a zero port marks an empty slot.
    page.setEntrySwitch(new EntrySwitch(&page, list, {0, 8, 3},
                                        {RecordField::check("checkBoxEnable", 0),
                                         RecordField::lineNumber("lineEditPort", 4, NumberParse::Signed)},
                                        [](const RecordView& entry) {
                                            // The returned text is the entry's title in the list;
                                            // an empty one leaves the entry out.
                                            const int port = entry.i32(4);
                                            return port ? QString::number(port) : QString();
                                        }));
    page.bindEnableSwitch(QStringLiteral("checkBoxEnable"), {QStringLiteral("lineEditPort")},
                          CConfigPageBase::EnableRule::IsChecked, CConfigPageBase::Switched::OnChangeAndFill);
    page.bindEnableSwitch(QStringLiteral("checkBoxEnable"), {QStringLiteral("lineEditOther")},
                          CConfigPageBase::EnableRule::IsChecked);

    QByteArray record(1380, 0);
    // Entries start at 0, 8 and 16, so their ports lie at 4, 12 and 20. Entry 0 stays all zero and
    // is the empty slot.
    PutInt32(record, 12, 8000);  // entry 1: off
    PutInt32(record, 20, 9000);  // entry 2: on
    record[16] = 1;
    // The box starts unchecked and entry 1 leaves it so: no state change, yet the
    // following switch disables its widget; the other keeps what it was.
    edit->setEnabled(true);
    plain->setEnabled(true);
    page.applyRecord(record.constData(), record.size());
    ASSERT_EQ(2, list->count()) << "the empty slot is not listed";
    EXPECT_EQ(QStringLiteral("8000"), edit->text());
    EXPECT_FALSE(box->isChecked());
    EXPECT_FALSE(edit->isEnabled()) << "follows the box after the filling";
    EXPECT_TRUE(plain->isEnabled()) << "switched on changes only";

    // List rows and entry numbers differ once a slot is skipped: row 1 is entry 2 here. The save
    // has to use the entry's number, which puts 9100 at 16 + 4 = 20 and leaves 8000 at 12.
    list->setCurrentIndex(1);
    EXPECT_EQ(QStringLiteral("9000"), edit->text());
    EXPECT_TRUE(edit->isEnabled());
    edit->setText(QStringLiteral("9100"));
    const SaveResult r = SaveAgainst(page, record);
    ASSERT_TRUE(r.sent);
    EXPECT_EQ(9100, Int32At(r.record, 20)) << "the entry shown is stored";
    EXPECT_EQ(8000, Int32At(r.record, 12));
    EXPECT_EQ(1, page.saves) << "the page's own step still runs";
}

TEST(ConfigPage, OwnButtonsAreHiddenAndWired)
{
    ScopedBinding bound(5, 0);
    BarePage page(35, 8812);
    auto* apply = new QToolButton(&page);
    auto* ok = new QToolButton(&page);
    auto* cancel = new QToolButton(&page);
    page.hideOwnButtons(apply, ok, cancel);
    EXPECT_TRUE(apply->isHidden() && ok->isHidden() && cancel->isHidden());
    int back = 0;
    QObject::connect(&page, &CConfigPageBase::returnToMainPanel, [&] { ++back; });
    // Saving needs a record applied under the current binding, so this has to come before the
    // clicks.
    page.applyRecord(PatternRecord(8812, 4).constData(), 8812);
    // click() works on hidden buttons, which is how the wiring can be tested. Apply saves and
    // stays, OK saves and returns, Cancel returns without saving.
    apply->click();
    EXPECT_EQ(1, page.saves);
    ok->click();
    EXPECT_EQ(2, page.saves);
    EXPECT_EQ(1, back);
    cancel->click();
    EXPECT_EQ(2, page.saves);
    EXPECT_EQ(2, back);
}

TEST(ConfigPage, TypeNames)
{
    EXPECT_EQ(QStringLiteral("TCP/IP"), CConfigPageBase::typeName(2));
    EXPECT_EQ(QStringLiteral("PPOE"), CConfigPageBase::typeName(9));
    EXPECT_EQ(QStringLiteral("Video Loss Detect"), CConfigPageBase::typeName(45));
    EXPECT_TRUE(CConfigPageBase::typeName(46).isEmpty());
}

// In these cases a count other than zero gives 0, even a negative one. With a count of 0 the flag
// is 1 for channel 5 on a device with 4 channels and digital ones besides; channel 2, or a device
// without digital channels, gives -1.
TEST(AlarmInputFlag, FollowsTheDeviceRecord)
{
    struct Case {
        int count, digital, channels, channel, flag;
    } cases[] = {{2, 4, 4, 5, 0}, {0, 4, 4, 5, 1}, {0, 4, 4, 2, -1}, {0, 0, 4, 5, -1}, {-1, 0, 0, 0, 0}};
    for (const Case& c : cases) {
        Tessel_DeviceInfo d{};
        d.Reserved1 = c.count;
        d.DigitChannel = c.digital;
        d.Channel = c.channels;
        EXPECT_EQ(c.flag, CDeviceConfigWidget::alarmInputFlag(d, c.channel)) << c.count << "/" << c.channel;
    }
}

TEST(ButtonPanel, IdsAndKinds)
{
    CButtonPanel a, b;
    // An id of -1 asks for the next free number. The counter is shared by all panels, and other
    // panels may have used it before, so the test fixes just the lower bound and the step between
    // two calls.
    const int first = a.addButton("x", "x", QIcon(), -1, 80, 85);
    const int second = b.addButton("y", "y", QIcon(), -1, 80, 85);
    EXPECT_GE(first, 1);
    EXPECT_EQ(first + 1, second) << "one counter for every panel";
    EXPECT_EQ(40, a.addButton("z", "z", QIcon(), 40, 80, 85));
    EXPECT_EQ(QSize(80, 85), a.button(40)->size());
    EXPECT_EQ(QStringLiteral("z"), a.button(40)->whatsThis());
    int clicked = 0;
    QObject::connect(&a, &CButtonPanel::btnClicked, [&](int id) { clicked = id; });
    a.button(40)->click();
    EXPECT_EQ(40, clicked);
    a.enableButton(40, false);
    EXPECT_FALSE(a.button(40)->isEnabled());
    a.hideButton(40, true);
    // The panel is not shown, so isVisible() would be false in any case; isHidden() tells whether
    // the button itself was hidden.
    EXPECT_TRUE(a.button(40)->isHidden());
}

class TabbedDialog : public CFunctionDialog {
public:
    TabbedDialog() : CFunctionDialog(QStringLiteral("General")) {}
};

TEST(FunctionDialog, FrameAndButtons)
{
    ScopedBinding bound(3, 0);
    TabbedDialog dialog;
    // The frame is centred with integer division; on a screen of 1024 by 768 it would sit at (162,
    // 134).
    const QRect desktop = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ(QSize(700, 500), dialog.frame()->size());
    EXPECT_EQ(QPoint((desktop.width() - 700) / 2, (desktop.height() - 500) / 2), dialog.frame()->pos());
    EXPECT_EQ(QStringLiteral("General"), dialog.frame()->windowTitle());
    const QList<QToolButton*> buttons = dialog.frame()->findChildren<QToolButton*>(QStringLiteral("CommonToolButton"));
    ASSERT_EQ(3, buttons.size());
    for (QToolButton* b : buttons)
        EXPECT_EQ(QSize(80, 35), b->size());
    // No tab: Apply and OK save nothing and OK still closes.
    dialog.show();
    EXPECT_TRUE(dialog.frame()->isVisible());
    dialog.okButton()->click();
    EXPECT_FALSE(dialog.frame()->isVisible());

    auto* first = new BarePage(35, 8812);
    auto* second = new BarePage(35, 8812);
    dialog.tabWidget()->addTab(first, QStringLiteral("one"));
    dialog.tabWidget()->addTab(second, QStringLiteral("two"));
    first->applyRecord(PatternRecord(8812, 2).constData(), 8812);
    second->applyRecord(PatternRecord(8812, 3).constData(), 8812);
    dialog.tabWidget()->setCurrentIndex(1);
    dialog.applyButton()->click();
    EXPECT_EQ(0, first->saves);
    EXPECT_EQ(1, second->saves) << "Apply saves the current tab only";
    // A disabled page counts as loading, and its widgets may not yet show the device's values, so
    // Apply passes over it.
    second->setEnabled(false);  // loading
    dialog.applyButton()->click();
    EXPECT_EQ(1, second->saves) << "a loading page is skipped";
    dialog.show();
    dialog.cancelButton()->click();
    EXPECT_EQ(1, second->saves) << "Cancel saves nothing";
    EXPECT_FALSE(dialog.frame()->isVisible());
    // The dialog object itself may be hidden later through the event loop, so the check waits
    // instead of asking once.
    EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); })) << "the dialog never stays shown itself";
    // The mask is made for a given size and has to be renewed on a resize. The corner pixel lies
    // outside it and the centre of 720 by 520, at (360, 260), inside.
    dialog.frame()->resize(720, 520);
    EXPECT_FALSE(dialog.frame()->mask().isEmpty()) << "rounded corners";
    EXPECT_FALSE(dialog.frame()->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(dialog.frame()->mask().contains(QPoint(360, 260)));
}

// A frame with many tabs (the network dialog has 25 in its 700 pixels):
// wherever the focus is in the frame, Ctrl+Tab and Ctrl+Shift+Tab step
// through them, and the list button beside the tabs names every one.
TEST(FunctionDialog, EveryTabIsReachedByKeyboardAndByTheListOfTabs)
{
    ScopedBinding bound(3, 0);
    TabbedDialog dialog;
    QList<QLineEdit*> edits;
    for (int i = 0; i < 25; ++i) {
        auto* page = new QWidget;
        auto* layout = new QVBoxLayout(page);
        edits << new QLineEdit(page);
        layout->addWidget(edits.last());
        dialog.tabWidget()->addTab(page, QStringLiteral("Network page %1").arg(i + 1));
    }
    dialog.show();
    QWidget* frame = dialog.frame();
    // Keyboard focus needs an active window, so the test waits for the activation before it sends
    // keys.
    frame->activateWindow();
    QApplication::setActiveWindow(frame);
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame));

    QTabWidget* tabs = dialog.tabWidget();
    ASSERT_EQ(0, tabs->currentIndex());
    edits[0]->setFocus();
    QTest::keyClick(edits[0], Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(1, tabs->currentIndex()) << "Ctrl+Tab from a field of the page";
    // Key events travel from a widget to its parents, not to its children. With the focus on the
    // frame the tab widget never sees the key, so the frame has to handle it.
    QTest::keyClick(frame, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(2, tabs->currentIndex()) << "Ctrl+Tab with the focus on the frame itself";
    // Qt reports Tab with Shift as Key_Backtab, a key of its own; a handler looking just for
    // Key_Tab would miss it.
    QTest::keyClick(frame, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(1, tabs->currentIndex()) << "Ctrl+Shift+Tab";
    tabs->setCurrentIndex(24);
    QTest::keyClick(frame, Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(0, tabs->currentIndex()) << "from the last tab to the first";

    auto* list = frame->findChild<QToolButton*>(QStringLiteral("tabList"));
    ASSERT_NE(nullptr, list);
    EXPECT_TRUE(list->isVisible());
    ASSERT_NE(nullptr, list->menu());
    // Emitting the signal runs whatever prepares the menu for showing, without opening a popup in
    // the test.
    emit list->menu()->aboutToShow();
    const QList<QAction*> entries = list->menu()->actions();
    ASSERT_EQ(25, entries.size());
    // Titles count from 1 and indexes from 0, so entry 19 is page 20 and leads to tab 19.
    EXPECT_EQ(QStringLiteral("Network page 20"), entries[19]->text());
    entries[19]->trigger();
    EXPECT_EQ(19, tabs->currentIndex());
}

}  // namespace
