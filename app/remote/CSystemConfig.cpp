/*
 * Shows and edits the general settings record: time zone, clock, formats, language, disk-full
 * rule, video standard, standby time and daylight saving. Simple values go through the field list
 * set in the constructor; the zone, the clock and the two lists that come from the device are
 * filled in fillForm() and written in storeForm(). Between the two, the page remembers the clock
 * it read and the time passed since, so that a save does not set the device back. The
 * daylight-saving points are edited in a dialog of their own and put straight into the loaded
 * record.
 */
#include "CSystemConfig.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTimeEdit>
#include <QToolButton>

#include <cstdlib>

#include "CDSTSettingDlg.h"
#include "ConfigRecordSizes.h"
#include "FormFit.h"
#include "FormEdits.h"

namespace {

// Offsets of the general settings record.
constexpr int kZoneOffered = 0;     // byte: the time zone can be set ...
constexpr int kZoneFixed = 1;       // byte: ... unless this one is set
// Minutes with the sign opposite to the list's text: UTC+08:00 is held as -480.
constexpr int kZoneMinutes = 220;
constexpr int kLanguageCount = 228;
// The name slots fill the space up to the next count: 232 + 128 * 64 = 8424, which is
// kStandardCount.
constexpr int kLanguageNames = 232;
constexpr int kLanguageSlots = 128;
constexpr int kStandardCount = 8424;
// Likewise 8428 + 3 * 64 = 8620, the offset of the year.
constexpr int kStandardNames = 8428;
constexpr int kStandardSlots = 3;
constexpr int kNameWidth = 64;
// The clock is held as 32-bit numbers 4 bytes apart. The word at 8632, between day and hour, is
// not touched by this page and goes back as it was read.
constexpr int kYear = 8620, kMonth = 8624, kDay = 8628;
constexpr int kHour = 8636, kMinute = 8640, kSecond = 8644;
constexpr int kDiskFull = 8656;
constexpr int kStandby = 8732;
// A position in the device's own list of standards, unlike the language below, which is an index
// into kLanguageTable.
constexpr int kVideoStandard = 8736;
constexpr int kLanguage = 8740;
constexpr int kDateFormat = 8744, kDateSeparator = 8748, kTimeFormat = 8752;
constexpr int kDstOn = 8756;
// Each point takes six 32-bit numbers, 24 bytes, so the end follows the start directly: 8764 + 24
// = 8788.
constexpr int kDstStart = 8764, kDstEnd = 8788;

// The languages a device may offer, by their number in the record.
const char* const kLanguageTable[] = {
    QT_TRANSLATE_NOOP("CSystemConfig", "English"),    QT_TRANSLATE_NOOP("CSystemConfig", "SimpChinese"),
    QT_TRANSLATE_NOOP("CSystemConfig", "TradChinese"), QT_TRANSLATE_NOOP("CSystemConfig", "Italian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Spanish"),    QT_TRANSLATE_NOOP("CSystemConfig", "Japanese"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Russian"),    QT_TRANSLATE_NOOP("CSystemConfig", "French"),
    QT_TRANSLATE_NOOP("CSystemConfig", "German"),     QT_TRANSLATE_NOOP("CSystemConfig", "Portugal"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Turkey"),     QT_TRANSLATE_NOOP("CSystemConfig", "Poland"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Romanian"),   QT_TRANSLATE_NOOP("CSystemConfig", "Hungarian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Finnish"),    QT_TRANSLATE_NOOP("CSystemConfig", "Estonian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Korean"),     QT_TRANSLATE_NOOP("CSystemConfig", "Farsi"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Dansk"),      QT_TRANSLATE_NOOP("CSystemConfig", "Thai"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Greek"),      QT_TRANSLATE_NOOP("CSystemConfig", "Vietnamese"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Ukrainian"),  QT_TRANSLATE_NOOP("CSystemConfig", "Brazilian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Hebrew"),     QT_TRANSLATE_NOOP("CSystemConfig", "Indonesian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Arabic"),     QT_TRANSLATE_NOOP("CSystemConfig", "Swedish"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Czech"),      QT_TRANSLATE_NOOP("CSystemConfig", "Bulgarian"),
    QT_TRANSLATE_NOOP("CSystemConfig", "Slovakia"),   QT_TRANSLATE_NOOP("CSystemConfig", "Dutch"),
};

// The time-zone list: text and value (signed hours and minutes as hhmm). No entry for UTC-03:00.
const struct {
    const char* text;
    int value;
} kZones[] = {
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-12:00]"), -1200}, {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-11:00]"), -1100},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-10:00]"), -1000}, {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-09:00]"), -900},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-08:00]"), -800},  {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-07:00]"), -700},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-06:00]"), -600},  {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-05:00]"), -500},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-04:00]"), -400},  {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-03:30]"), -330},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-02:00]"), -200},  {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC-01:00]"), -100},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+00:00]"), 0},     {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+01:00]"), 100},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+02:00]"), 200},   {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+03:00]"), 300},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+03:30]"), 330},   {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+04:00]"), 400},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+04:30]"), 430},   {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+05:00]"), 500},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+05:30]"), 530},   {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+05:45]"), 545},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+06:00]"), 600},   {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+06:30]"), 630},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+07:00]"), 700},   {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+08:00]"), 800},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+09:00]"), 900},   {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+09:30]"), 930},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+10:00]"), 1000},  {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+11:00]"), 1100},
    {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+12:00]"), 1200},  {QT_TRANSLATE_NOOP("CSystemConfig", "[UTC+13:00]"), 1300},
};

// The order year, month, week, day, hour, minute must stay the same as in WritePoint(). For the
// start point the year is at 8764 and the minute at 8764 + 20 = 8784.
DstPoint ReadPoint(const RecordView& r, int at)
{
    return {r.i32(at), r.i32(at + 4), r.i32(at + 8), r.i32(at + 12), r.i32(at + 16), r.i32(at + 20)};
}

void WritePoint(RecordView& r, int at, const DstPoint& p)
{
    const int32_t words[6] = {p.year, p.month, p.week, p.day, p.hour, p.minute};
    for (int i = 0; i < 6; ++i)
        r.setI32(at + 4 * i, words[i]);
}

}  // namespace

CSystemConfig::CSystemConfig(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CSystemConfig"));
    resize(631, 450);
    setConfigBuffer(kType, configRecordSize(kType));
    setFillMessage("updateSystemConfig");

    auto* grid = new QGridLayout(this);
    grid->setSpacing(10);
    grid->setContentsMargins(20, 20, 20, 20);
    auto label = [&](const char* name, const QString& text, int row, int column = 0) {
        auto* l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, row, column);
        return l;
    };
    auto combo = [&](const char* name, int row) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        c->setMaximumWidth(120);
        grid->addWidget(c, row, 1);
        return c;
    };

    label("labelTimeZone", tr("TimeZone"), 0);
    auto* zone = new QComboBox(this);
    zone->setObjectName(QStringLiteral("comboBoxTimeZone"));
    zone->setMinimumWidth(280);
    // The signed hhmm value travels as the entry's data, so reading and saving do not depend on an
    // entry's position in the list.
    for (const auto& z : kZones)
        zone->addItem(tr(z.text), z.value);
    grid->addWidget(zone, 0, 1, 1, 3);

    label("label_2", tr("System Time"), 1);
    auto* date = new QDateEdit(this);
    date->setObjectName(QStringLiteral("dateEditDate"));
    date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    date->setMaximumWidth(100);
    grid->addWidget(date, 1, 1);
    auto* time = new QTimeEdit(this);
    time->setObjectName(QStringLiteral("timeEditTime"));
    time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    time->setMaximumWidth(100);
    grid->addWidget(time, 1, 2);
    auto* dst = new QCheckBox(tr("DST"), this);
    dst->setObjectName(QStringLiteral("checkBoxDST"));
    grid->addWidget(dst, 1, 3);
    auto* dstSetting = formToolButton(this, "toolButtonDSTSetting", tr("Setting"));
    dstSetting->setMaximumSize(60, 30);
    // Nothing can be set before a record is there; the enable switch bound to the DST box takes
    // over below.
    dstSetting->setEnabled(false);
    grid->addWidget(dstSetting, 1, 4);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 5);

    label("label_3", tr("Date Format"), 2);
    auto* dateFormat = combo("comboBoxDateFormat", 2);
    dateFormat->addItems({tr("YYMMDD"), tr("MMDDYY"), tr("DDMMYY")});
    label("label_4", tr("Date Separator"), 3);
    combo("comboBoxDateSeparator", 3)->addItems({QStringLiteral("."), QStringLiteral("-"), QStringLiteral("/")});
    label("label_5", tr("Time Format"), 4);
    combo("comboBoxTimeFormat", 4)->addItems({tr("24H"), tr("12H")});
    label("label_6", tr("Language"), 5);
    auto* language = combo("comboBoxLanguage", 5);
    label("label_7", tr("Operation When Disk Full"), 6);
    auto* diskFull = combo("comboBoxOprWhenDiskFull", 6);
    diskFull->addItems({tr("StopRecord"), tr("OverWrite")});
    label("label_8", tr("Video Standard"), 7);
    combo("comboBoxVideoStandard", 7);
    label("label_9", tr("Standby Time"), 8);
    auto* standby = new QLineEdit(this);
    standby->setObjectName(QStringLiteral("lineEditStandbyTime"));
    standby->setMaximumWidth(120);
    clampWhileTyping(standby, 0, 60);
    grid->addWidget(standby, 8, 1);
    label("label_10", tr("Minutes"), 8, 2);
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), 9, 0);

    auto button = [&](const char* name, const QString& text, int column) {
        auto* b = formToolButton(this, name, text);
        b->setMinimumSize(80, 35);
        grid->addWidget(b, 10, column);
        return b;
    };
    auto* apply = button("toolButtonApply", tr("Apply"), 2);
    auto* ok = button("toolButtonOK", tr("OK"), 3);
    auto* cancel = button("toolButtonCancel", tr("Cancel"), 4);
    // The dialog around the page has a button row of its own, which does the work of these three.
    hideOwnButtons(apply, ok, cancel);
    // The combo boxes' texts that the limit of 120 would cut (and the clock edits).
    growToFit({date, time, dstSetting, dateFormat, language, diskFull});

    // For the combo boxes listed here the record holds the index itself, so the order of their
    // addItems() calls is part of the record's format: a date format of 1 means the second entry,
    // MMDDYY. Zone, clock, language and video standard are missing because their values need
    // converting or depend on the device's lists.
    setFields({
        RecordField::check("checkBoxDST", kDstOn, 4),
        RecordField::comboIndex("comboBoxDateFormat", kDateFormat),
        RecordField::comboIndex("comboBoxDateSeparator", kDateSeparator),
        RecordField::comboIndex("comboBoxTimeFormat", kTimeFormat),
        RecordField::comboIndex("comboBoxOprWhenDiskFull", kDiskFull),
        RecordField::lineNumber("lineEditStandbyTime", kStandby, NumberParse::Signed),
    });
    bindEnableSwitch(QStringLiteral("checkBoxDST"), {QStringLiteral("toolButtonDSTSetting")}, EnableRule::TwoElseOff);
    connect(dstSetting, &QToolButton::clicked, this, &CSystemConfig::onBtnDstSetting);
    // Filling the form changes the two edits and fires the same signals; m_filling keeps that from
    // counting as the operator's change.
    auto edited = [this] {
        if (!m_filling)
            m_clockEdited = true;
    };
    connect(date, &QDateEdit::dateChanged, this, edited);
    connect(time, &QTimeEdit::timeChanged, this, edited);
}

// Turns an entry's hhmm value into the record's minutes, changing the sign on the way. Integer
// division and remainder both keep the sign of the number divided, so hours and minutes add up in
// one direction: 545 (UTC+05:45) gives h = -5 and r = -45, so -345; -330 gives 3 and 30, so 210.
int CSystemConfig::zoneMinutes(int entryValue)
{
    const int h = -entryValue / 100;
    int r = -entryValue % 100;
    if (h > 0)
        r = std::abs(r);
    else if (h < 0)
        r = -std::abs(r);
    return h * 60 + r;
}

// The inverse of zoneMinutes(): -345 splits into -5 hours and -45 minutes, makes -545 and,
// negated, 545. A record of 180 minutes gives -300, for which the list has no entry.
int CSystemConfig::zoneEntryValue(int minutes)
{
    return -(minutes / 60 * 100 + minutes % 60);
}

void CSystemConfig::fillForm(const RecordView& record)
{
    m_filling = true;
    const bool zoneShown = record.flag(kZoneOffered) && !record.flag(kZoneFixed);
    findChild<QWidget*>(QStringLiteral("comboBoxTimeZone"))->setVisible(zoneShown);
    findChild<QWidget*>(QStringLiteral("labelTimeZone"))->setVisible(zoneShown);
    // The choice is set even while the box is hidden; findData() answers -1 for an unknown value,
    // which clears the selection.
    auto* zone = findChild<QComboBox*>(QStringLiteral("comboBoxTimeZone"));
    // A zone without an entry (UTC-03:00) shows none; the record keeps it.
    zone->setCurrentIndex(zone->findData(zoneEntryValue(record.i32(kZoneMinutes))));

    applyEnableSwitch(QStringLiteral("checkBoxDST"));
    // If the record holds no real date or time, Qt's edits ignore the invalid value and go on
    // showing what they had, and m_readClock becomes invalid, which storeForm() tests before it
    // counts on from it.
    const QDate date(record.i32(kYear), record.i32(kMonth), record.i32(kDay));
    const QTime time(record.i32(kHour), record.i32(kMinute), record.i32(kSecond));
    findChild<QDateEdit*>(QStringLiteral("dateEditDate"))->setDate(date);
    findChild<QTimeEdit*>(QStringLiteral("timeEditTime"))->setTime(time);
    // UTC has no daylight-saving jumps, so adding seconds later gives plain clock arithmetic
    // whatever zone this computer is in.
    m_readClock = QDateTime(date, time, Qt::UTC);
    m_sinceRead.start();
    m_clockEdited = false;

    fillLanguages(record);
    fillVideoStandards(record);
    m_filling = false;
}

// Lists the device's languages that also occur in kLanguageTable, in the device's order. A name is
// compared exactly, and one the table does not know is skipped, so a position in the box says
// nothing about the record's number. That number is the table index kept as the entry's data: a
// device offering English and Korean gets entries 0 and 1 with data 0 and 16.
void CSystemConfig::fillLanguages(const RecordView& record)
{
    auto* language = findChild<QComboBox*>(QStringLiteral("comboBoxLanguage"));
    // A new read may come from a device with other languages, so the entries of the last one go
    // first.
    language->clear();
    const int count = record.count(kLanguageCount, kLanguageSlots);
    for (int i = 0; i < count; ++i) {
        const QByteArray name = record.text(kLanguageNames + kNameWidth * i, kNameWidth, TextCodec::Latin1).toLatin1();
        for (int j = 0; j < int(std::size(kLanguageTable)); ++j) {
            if (name == kLanguageTable[j]) {
                language->addItem(tr(kLanguageTable[j]), j);
                break;
            }
        }
    }
    // A language the device does not list shows none; the record keeps it.
    language->setCurrentIndex(language->findData(record.i32(kLanguage)));
}

// Here each name is added, known to the translation or not, because the record's value is the
// position in this list; skipping one would shift those after it. With a value of 1 the second
// name is selected, and a value outside the list selects none.
void CSystemConfig::fillVideoStandards(const RecordView& record)
{
    auto* standard = findChild<QComboBox*>(QStringLiteral("comboBoxVideoStandard"));
    standard->clear();
    const int count = record.count(kStandardCount, kStandardSlots);
    for (int i = 0; i < count; ++i)
        standard->addItem(tr(record.text(kStandardNames + kNameWidth * i, kNameWidth).toUtf8().constData()));
    const int current = record.i32(kVideoStandard);
    standard->setCurrentIndex(RecordView::validIndex(current, standard->count()) ? current : -1);
}

void CSystemConfig::storeForm(RecordView& record)
{
    // The lists the fields cannot say follow the untouched rule of the fields.
    auto* zone = findChild<QComboBox*>(QStringLiteral("comboBoxTimeZone"));
    // Without a selection currentData() would turn into 0 and be written as UTC+00:00, so the
    // index is tested first. An untouched box leaves the record's minutes alone.
    if (zone->currentIndex() >= 0 && !showsAsFilled(zone))
        record.setI32(kZoneMinutes, zoneMinutes(zone->currentData().toInt()));

    // Taken as UTC like m_readClock, so that both ways of getting the clock give the same kind of
    // value.
    QDateTime clock(findChild<QDateEdit*>(QStringLiteral("dateEditDate"))->date(),
                    findChild<QTimeEdit*>(QStringLiteral("timeEditTime"))->time(), Qt::UTC);
    // Untouched, the clock the device had at the read has moved on since.
    if (!m_clockEdited && m_readClock.isValid())
        clock = m_readClock.addSecs(m_sinceRead.elapsed() / 1000);
    // The clock is written at every save, also when the operator changed something else on the
    // page; that is why it has to be brought forward above.
    record.setI32(kYear, clock.date().year());
    record.setI32(kMonth, clock.date().month());
    record.setI32(kDay, clock.date().day());
    record.setI32(kHour, clock.time().hour());
    record.setI32(kMinute, clock.time().minute());
    record.setI32(kSecond, clock.time().second());
    // What was sent is the clock the device now runs on.
    m_readClock = clock;
    // The next save counts from here. If the operator sets 12:00:00, applies, and applies again 30
    // seconds later, the second save sends 12:00:30 although the edits still show 12:00:00.
    m_sinceRead.restart();
    m_clockEdited = false;

    auto* language = findChild<QComboBox*>(QStringLiteral("comboBoxLanguage"));
    // Writes the table index from the entry's data, not the entry's position. With no entry
    // selected a 0 would be stored, which is English in the table.
    if (language->currentIndex() >= 0 && !showsAsFilled(language))
        record.setI32(kLanguage, language->currentData().toInt());
    auto* standard = findChild<QComboBox*>(QStringLiteral("comboBoxVideoStandard"));
    // Here the position is the value, since fillVideoStandards() keeps the device's order without
    // gaps.
    if (standard->currentIndex() >= 0 && !showsAsFilled(standard))
        record.setI32(kVideoStandard, standard->currentIndex());
}

// Edits the start and end of daylight saving in the record this page holds. No request goes to the
// device from here; the accepted points travel with the page's next save. Before a record is
// loaded there are no points to show, so the click does nothing.
void CSystemConfig::onBtnDstSetting()
{
    if (!isRecordLoaded())
        return;
    RecordView r = record();
    // The points take the year of the device's date as last read or saved.
    for (int at : {kDstStart, kDstEnd})
        r.setI32(at, r.i32(kYear));
    const DstPoint start = ReadPoint(r, kDstStart), end = ReadPoint(r, kDstEnd);
    CDSTSettingDlg dialog;
    // The dialog is given pointers to these two local copies, which live until it has closed
    // because exec() waits for the answer.
    dialog.setDstPoints(&start, &end);
    if (dialog.exec() != QDialog::Accepted)
        return;
    DstPoint newStart, newEnd;
    dialog.getDstPoints(&newStart, &newEnd);
    // Both points are written whole, six numbers each, as the dialog returned them, and that
    // includes the year.
    WritePoint(r, kDstStart, newStart);
    WritePoint(r, kDstEnd, newEnd);
}
