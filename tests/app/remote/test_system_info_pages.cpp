// The system-information dialog and its pages without a device: the texts of
// every kind of device log entry, the log page's paging and time checks, the
// version page's fields, and the dialog's tabs and buttons.

#include <QComboBox>
#include <QDateTimeEdit>
#include <QLabel>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QToolButton>

#include <gtest/gtest.h>

#include <cstring>

#include "CFancyDialog.h"
#include "system/CLogInfoDevice.h"
#include "system/CSystemInfoConfig.h"
#include "system/CSystemVersion.h"
#include "FancyMessageBox.h"
#include "PageHarness.h"

namespace {

// Drives the log page, the version page and the dialog without a device, feeding them made-up
// entries and records and reading back texts, cells and button states. The text tests go through
// translateLogInfo and read typeText and remarkText. The page tests call the log page's slots in
// the library's place, and the version tests hand a 440-byte record to applyRecord. The current
// device and the message box are shared by the whole process, so tests that depend on a device
// hold a ScopedBinding, and a toast stays readable until the next one replaces it.
struct TextCase {
    // Main kind of the entry and the kind within it. Negative and too large values are cases of
    // their own.
    int type, subType;
    const char* data;
    const char* typeText;
    // Expected remark. Empty means the subtype has no text, while typeText can still be filled, as
    // for {1, 12}.
    const char* remark;
};

// Every row of the texts table, the remark forms and the edges around them.
const TextCase kTextCases[] = {
    // Types outside the table: nothing at all.
    {0, 0, "x", "", ""}, {8, 0, "x", "", ""}, {-1, 0, "x", "", ""},
    // SystemManager.
    {1, 0, "d", "SystemManager", "[Shut Down]d"},
    {1, 1, "TimeChanged", "SystemManager", "[Time Changed]Check Time"},
    {1, 1, "timechanged", "SystemManager", "[Time Changed]timechanged"},
    {1, 2, "d", "SystemManager", "[Modify Time]d"},
    {1, 3, "d", "SystemManager", "Recover Time"},
    {1, 4, "ServerError", "SystemManager", "[NTP]Server Error"},
    {1, 4, "pool", "SystemManager", "[NTP]pool"},
    {1, 5, "d", "SystemManager", "[Clear Log]d"},
    {1, 6, "abc", "SystemManager", "Reboot"},
    {1, 7, "V2", "SystemManager", "[Upgrade]V2"},
    {1, 7, "", "SystemManager", "[Upgrade]"},
    {1, 8, "d", "SystemManager", "[Update]d"},
    {1, 9, "d", "SystemManager", "[Set Time]d"},
    {1, 10, "d", "SystemManager", "[Nat Server]d"},
    {1, 11, "d", "SystemManager", "[Save System State]d"},
    {1, 12, "d", "SystemManager", ""},
    {1, -1, "d", "SystemManager", ""},
    // ConfigOperation: display names, exact and case-sensitive.
    {2, 0, "GUISet", "ConfigOperation", "[Save Config]GUI"},
    {2, 0, "guiset", "ConfigOperation", "[Save Config]guiset"},
    {2, 0, "NetNTP", "ConfigOperation", "[Save Config]NetNTP"},
    {2, 0, "Play", "ConfigOperation", "[Save Config]Play Back"},
    {2, 0, "VideoWidget", "ConfigOperation", "[Save Config]Video Widget"},
    {2, 0, "VideoColor", "ConfigOperation", "[Save Config]Video Color"},
    {2, 0, "OSDInfo", "ConfigOperation", "[Save Config]OSD Info"},
    {2, 0, "BlindDetect", "ConfigOperation", "[Save Config]Blind Detect"},
    {2, 0, "LossDetect", "ConfigOperation", "[Save Config]Loss Detect"},
    {2, 0, "AlarmOut", "ConfigOperation", "[Save Config]Alarm Out"},
    {2, 0, "LocalAlarm", "ConfigOperation", "[Save Config]Local Alarm"},
    {2, 0, "ClearDriver", "ConfigOperation", "[Save Config]Clear Driver"},
    {2, 0, "NetIPConflict", "ConfigOperation", "[Save Config]NetIP Conflict"},
    {2, 0, "StorageLowSpace", "ConfigOperation", "[Save Config]Storage Low Space"},
    {2, 0, "StorageFailure", "ConfigOperation", "[Save Config]Storage Failure"},
    {2, 0, "DeviceService", "ConfigOperation", "[Save Config]Device Service"},
    {2, 0, "StorageNotExist", "ConfigOperation", "[Save Config]StorageNotExist"},
    {2, 0, "General", "ConfigOperation", "[Save Config]General"},
    {2, 0, "GUISet ", "ConfigOperation", "[Save Config]GUISet "},
    {2, 0, "", "ConfigOperation", "[Save Config]"},
    {2, 1, "GUISet", "ConfigOperation", ""},
    // StorageManager.
    {3, 0, "sda", "StorageManager", "[Set Driver]sda"},
    {3, 1, "sda", "StorageManager", "[ClearDriver]sda"},
    {3, 2, "sda", "StorageManager", "Disk Over"},
    {3, 3, "sda", "StorageManager", "[Disk Changed]sda"},
    {3, 4, "sda", "StorageManager", "[Disk Error]sda"},
    {3, 5, "sda", "StorageManager", ""},
    // AlarmEvent: 12 x kind + source.
    {4, 0, "1", "AlarmEvent", "[Event Start]Local Alarm1 Channel"},
    {4, 1, "1", "AlarmEvent", "[Event Start]Alarm Net1 Channel"},
    {4, 2, "1", "AlarmEvent", "[Event Start]Alarm Manual1 Channel"},
    {4, 3, "2", "AlarmEvent", "[Event Start]Motion Detect2 Channel"},
    {4, 4, "1", "AlarmEvent", "[Event Start]Loss Detect1 Channel"},
    {4, 5, "1", "AlarmEvent", "[Event Start]Blind Detect1 Channel"},
    {4, 6, "x", "AlarmEvent", "[Event Start]Video Splitx"},
    {4, 7, "sda", "AlarmEvent", "[Event Start]Storage Failuresda"},
    {4, 8, "x", "AlarmEvent", "[Event Start]Storage Low Spacex"},
    {4, 9, "x", "AlarmEvent", "[Event Start]Net Abortx"},
    {4, 10, "x", "AlarmEvent", "[Event Start]Storage Not Existx"},
    {4, 11, "x", "AlarmEvent", "[Event Start]IP Conflictx"},
    {4, 12, "1", "AlarmEvent", "[Event Stop]Local Alarm1 Channel"},
    {4, 31, "sda", "AlarmEvent", "[Event Latch]Storage Failuresda"},
    {4, 36, "1", "AlarmEvent", "[]Local Alarm1 Channel"},
    {4, 47, "x", "AlarmEvent", "[]IP Conflictx"},
    {4, -12, "1", "AlarmEvent", "[]Local Alarm1 Channel"},
    {4, -1, "1", "AlarmEvent", ""},
    {4, -13, "1", "AlarmEvent", ""},
    // RecordOperation: the data is never shown.
    {5, 0, "d", "RecordOperation", "[Record]Manual Record"},
    {5, 1, "d", "RecordOperation", "[Record]Timing Record"},
    {5, 2, "d", "RecordOperation", "[Record]Close Record"},
    {5, 3, "anything", "RecordOperation", "[Record]Unknow"},
    {5, 4, "d", "RecordOperation", ""},
    // UserManager.
    {6, 0, "admin", "UserManager", "[Login]admin"},
    {6, 1, "admin", "UserManager", "Logout"},
    {6, 2, "d", "UserManager", "[Restore]d"},
    {6, 3, "d", "UserManager", "[Add User]d"},
    {6, 4, "d", "UserManager", "[Modify User]d"},
    {6, 5, "d", "UserManager", "[Delete User]d"},
    {6, 6, "d", "UserManager", "[Modify Password]d"},
    {6, 7, "d", "UserManager", "[Add Group]d"},
    {6, 8, "d", "UserManager", "[Delete Group]d"},
    {6, 9, "d", "UserManager", "[Modify Group]d"},
    {6, 10, "d", "UserManager", ""},
    // FileAccess.
    {7, 0, "f", "FileAccess", "[File Access Error]f"},
    {7, 1, "f", "FileAccess", "[File Search]f"},
    {7, 2, "f", "FileAccess", "[File Access]f"},
    {7, 3, "f", "FileAccess", ""},
};

TEST(DeviceLogTexts, EveryKindOfEntry)
{
    CLogInfoDevice page;
    // The texts of an entry before never carry over.
    page.translateLogInfo(1, 7, QStringLiteral("before"));
    // All cases run on one page, which enters the loop with both texts filled by the (1, 7) entry.
    // The first row expects both empty, so a translation that returned early without clearing
    // would fail there.
    for (const TextCase& c : kTextCases) {
        // Names the row in a failure message, since every case fails on the same two lines below.
        SCOPED_TRACE(testing::Message() << c.type << "/" << c.subType << " " << c.data);
        // For type 4 the subtype splits by 12 into event kind and source: 31 is 2 x 12 + 7, Latch
        // and Storage Failure. Kinds other than 0 to 2 leave the brackets empty. Negative values
        // follow C++ division, which truncates towards zero: -12 gives source 0 and still has a
        // text, while -1 and -13 give remainder -1, which matches no source.
        page.translateLogInfo(c.type, c.subType, QString::fromUtf8(c.data));
        EXPECT_EQ(QString::fromUtf8(c.typeText), page.typeText());
        EXPECT_EQ(QString::fromUtf8(c.remark), page.remarkText());
    }
}

TEST(DeviceLogTexts, EveryConfigurationNameIsKnown)
{
    // Keys shown as they are: the remark carries the key itself.
    const char* const plain[] = {"NetCommon", "NetDNS", "MotionDetect", "Record", "NetDHCP", "General",
                                 "Location", "EncodeStaticParamV2", "Encode", "NetDDNS", "NetEmail", "NetNTP",
                                 "NetPPPoE", "Wifi", "Nat", "RS485", "Param", "StorageNotExist", "Snapshot",
                                 "RemoteDeviceV3", "Analyze", "Net3G", "AlarmServer", "DecodeParam",
                                 "Correspondent", "NetAlarm", "PTZAlarmProtocol", "AccountManual", "ExUserMap",
                                 "Guide", "TimeZone", "VideoOut", "CarPlate", "EncodeStaticParam", "ParameterEx",
                                 "NetAbort", "ParamEx", "FtpAutoUpload", "TranCommData"};
    // Fails when a key is dropped from or added to the list, so the loop below cannot quietly
    // cover fewer names.
    EXPECT_EQ(39u, sizeof plain / sizeof plain[0]);  // with the 14 renamed ones of the table: 53 keys
    CLogInfoDevice page;
    for (const char* key : plain) {
        page.translateLogInfo(2, 0, QString::fromLatin1(key));
        EXPECT_EQ(QStringLiteral("[Save Config]") + QLatin1String(key), page.remarkText());
    }
}

// ---- The log page ----------------------------------------------------------------------

Tessel_LogInfo Entry(int type, int subType, const char* data, int month = 12)
{
    // Zeroing the whole entry matters for the copies below: strncpy with one byte less than the
    // array writes no terminator for a text that fills it, and the last zero byte supplies it.
    Tessel_LogInfo log{};
    // The main type goes into SubLogType and the subtype into DescrType. Swapped, Entry(6, 1, ...)
    // would no longer read as UserManager and Logout.
    log.SubLogType = type;
    log.DescrType = subType;
    log.Year = 2026;
    // The default gives a valid date, shown as 2026-12-27 03:04:05 with the one-digit time parts
    // padded. Passing 0 makes the date invalid while the rest of the entry stays good.
    log.Month = month;
    log.Day = 27;
    log.Hour = 3;
    log.Minute = 4;
    log.Second = 5;
    // The user name of the entry travels in ReservedText and comes out in column 2 of the table.
    std::strncpy(log.ReservedText, "admin", sizeof log.ReservedText - 1);
    std::strncpy(log.Info, data, sizeof log.Info - 1);
    return log;
}

// Gives the text of the latest message, however old it is. A test that expects the same message
// twice has to overwrite it in between.
QString Toast()
{
    return FancyMessageBox::instance()->text();
}

class LogPage : public testing::Test {
protected:
    // item() is null for a cell that was never filled, so the row must have been added before this
    // is called.
    QString Cell(int row, int column) const { return page.logModel()->item(row, column)->text(); }
    QToolButton* Button(const char* name) { return Child<QToolButton>(page, name); }

    // Made anew for each test, because googletest builds a fresh fixture object every time. Rows,
    // stored search parameters and button states therefore do not leak between tests.
    CLogInfoDevice page;
};

TEST_F(LogPage, StartsOnTodayWithThePageButtonsOff)
{
    auto* begin = Child<QDateTimeEdit>(page, "beginTimeEdit");
    auto* end = Child<QDateTimeEdit>(page, "endTimeEdit");
    // The default range runs from the first to the last second of today, so the end is 23:59:59
    // and not the next midnight.
    EXPECT_EQ(QDateTime(QDate::currentDate(), QTime(0, 0, 0)), begin->dateTime());
    EXPECT_EQ(QDateTime(QDate::currentDate(), QTime(23, 59, 59)), end->dateTime());
    EXPECT_FALSE(Button("previousButton")->isEnabled());
    EXPECT_FALSE(Button("nextButton")->isEnabled());
    EXPECT_TRUE(Button("searchButton")->isEnabled());
    // Index 0 sets no limit on the type. Indexes 1 to 7 match the type numbers of the entries.
    EXPECT_EQ(8, Child<QComboBox>(page, "typeCombo")->count());
    // isHidden reports an explicit hide, which can be checked although the page is never shown
    // here. isVisible would be false for every child of an unshown page.
    EXPECT_TRUE(Child<QComboBox>(page, "deviceNameCombo")->isHidden());
    // In order: row number, time, user, type and remark.
    EXPECT_EQ(5, page.logModel()->columnCount());
    EXPECT_EQ(QStringLiteral("Remark"), page.logModel()->headerData(4, Qt::Horizontal).toString());
    // Fixed widths grow where this platform's fonts need more.
    EXPECT_GE(begin->width(), begin->sizeHint().width());
    EXPECT_GE(Button("previousButton")->width(), Button("previousButton")->sizeHint().width());
}

TEST_F(LogPage, AFullPageIsNumberedAndTheButtonsFollowTheLibrary)
{
    auto* search = Button("searchButton");
    search->setEnabled(false);  // as after sending a search
    for (int i = 0; i < 128; ++i) {
        // The first argument is the number of rows the page will have, not the index of this one.
        // Search comes back on only with the row that completes it, here i = 127, so no second
        // search can be started by the button while rows still arrive.
        page.onDeviceLogInfoSearch(128, Entry(2, 0, "NetNTP"));
        EXPECT_EQ(i == 127, search->isEnabled()) << "row " << i + 1;
    }
    ASSERT_EQ(128, page.logModel()->rowCount());
    EXPECT_EQ(QStringLiteral("1"), Cell(0, 0));
    EXPECT_EQ(QStringLiteral("128"), Cell(127, 0));
    EXPECT_EQ(QStringLiteral("2026-12-27 03:04:05"), Cell(0, 1));
    EXPECT_EQ(QStringLiteral("admin"), Cell(0, 2));
    EXPECT_EQ(QStringLiteral("ConfigOperation"), Cell(0, 3));
    EXPECT_EQ(QStringLiteral("[Save Config]NetNTP"), Cell(0, 4));
    EXPECT_EQ(Qt::AlignCenter, page.logModel()->item(5, 3)->textAlignment());

    // The second argument switches the previous button and the third the next button. Changing
    // their order would turn the paging round.
    page.ongetBtnState(7, 0, 1);
    EXPECT_FALSE(Button("previousButton")->isEnabled());
    EXPECT_TRUE(Button("nextButton")->isEnabled());
    // A next page starts its numbers at 1 again.
    page.onClearLogInfo();
    // Only one of the two announced rows is sent. That is enough, as a row gets its number and
    // texts when it arrives.
    page.onDeviceLogInfoSearch(2, Entry(6, 1, "admin"));
    EXPECT_EQ(QStringLiteral("1"), Cell(0, 0));
    EXPECT_EQ(QStringLiteral("Logout"), Cell(0, 4));
}

TEST_F(LogPage, AnInvalidDateLeavesOnlyTheTimeEmpty)
{
    // Month 0 makes the QDateTime invalid, and an invalid one formats to an empty string. The row
    // must still be added, or the numbering and the count of arrived rows would be off.
    page.onDeviceLogInfoSearch(1, Entry(6, 0, "admin", 0));
    EXPECT_EQ(QString(), Cell(0, 1));
    EXPECT_EQ(QStringLiteral("[Login]admin"), Cell(0, 4));
    EXPECT_EQ(QStringLiteral("1"), Cell(0, 0));
}

TEST_F(LogPage, AnEmptySearchEnablesSearchAgain)
{
    auto* search = Button("searchButton");
    search->setEnabled(false);
    // Only state 0 ends the search with an empty result. A value of -1 must leave the button as it
    // was.
    page.onDeviceLogInfoSearchState(-1);
    EXPECT_FALSE(search->isEnabled());
    page.onDeviceLogInfoSearchState(0);
    EXPECT_TRUE(search->isEnabled());
    EXPECT_EQ(0, page.logModel()->rowCount());
}

TEST_F(LogPage, WithoutADeviceNothingIsAskedAndTheButtonsStayUsable)
{
    // Binds no device for the length of the test, so each request is refused before anything is
    // sent.
    const ScopedBinding none(0, 0);
    Button("searchButton")->click();
    EXPECT_EQ(QStringLiteral("Device error!"), Toast());
    EXPECT_TRUE(Button("searchButton")->isEnabled());
    // Switches both page buttons on first, so the checks below show that a refused request does
    // not leave them disabled.
    page.ongetBtnState(0, 1, 1);
    // Overwrites the toast left by the search click. Without this the next check would pass on the
    // old text even if onSearchNextLogInfo said nothing.
    showFancyMessage(QStringLiteral("-"));
    page.onSearchNextLogInfo();
    EXPECT_EQ(QStringLiteral("Device error!"), Toast());
    EXPECT_TRUE(Button("nextButton")->isEnabled());
    page.onSearchPreviousLogInfo();
    EXPECT_TRUE(Button("previousButton")->isEnabled());
}

TEST_F(LogPage, ThePageButtonsStandOnlyForTheSearchedParameters)
{
    const ScopedBinding none(0, 0);
    auto* type = Child<QComboBox>(page, "typeCombo");
    auto* end = Child<QDateTimeEdit>(page, "endTimeEdit");
    Button("searchButton")->click();  // stores the parameters (and toasts without a device)
    // Has to follow the search click: the buttons are usable only while the controls match the
    // parameters stored by that click.
    page.ongetBtnState(0, 1, 1);
    EXPECT_TRUE(Button("previousButton")->isEnabled());
    type->setCurrentIndex(4);
    EXPECT_FALSE(Button("previousButton")->isEnabled());
    EXPECT_FALSE(Button("nextButton")->isEnabled());
    // Going back to the searched type brings both buttons back without a new report, so the page
    // must remember the last reported states while the buttons are off.
    type->setCurrentIndex(0);
    EXPECT_TRUE(Button("previousButton")->isEnabled());
    EXPECT_TRUE(Button("nextButton")->isEnabled());
    // Gives 23:58:59, still after the begin time, so the time check accepts it and only the
    // comparison with the searched range turns the buttons off. Adding the 60 seconds again
    // restores an exact match.
    end->setDateTime(end->dateTime().addSecs(-60));
    EXPECT_FALSE(Button("nextButton")->isEnabled());
    end->setDateTime(end->dateTime().addSecs(60));
    EXPECT_TRUE(Button("nextButton")->isEnabled());
}

TEST_F(LogPage, TheTimeChecksPutBackTheLastAcceptedValue)
{
    auto* begin = Child<QDateTimeEdit>(page, "beginTimeEdit");
    auto* end = Child<QDateTimeEdit>(page, "endTimeEdit");
    const QDateTime lastBegin = begin->dateTime();
    // One second past the end is the smallest begin that must be refused: 00:00:00 of the next day
    // against 23:59:59 today.
    begin->setDateTime(end->dateTime().addSecs(1));
    EXPECT_EQ(QStringLiteral("The BeginTime must be before the EndTime!"), Toast());
    EXPECT_EQ(lastBegin, begin->dateTime());
    // This accepted value replaces the remembered begin time, so the end check below works against
    // 23:59:59 and not against midnight.
    begin->setDateTime(end->dateTime());
    EXPECT_EQ(end->dateTime(), begin->dateTime()) << "equal begin and end are accepted";
    const QDateTime lastEnd = end->dateTime();
    end->setDateTime(begin->dateTime().addSecs(-1));
    EXPECT_EQ(QStringLiteral("The EndTime must be after the BeginTime!"), Toast());
    EXPECT_EQ(lastEnd, end->dateTime());
    // What was accepted is what comes back next time.
    begin->setDateTime(lastBegin.addSecs(3600));
    // Refused again, and the field must return to 01:00:00, the value accepted just before.
    // Returning to 00:00:00 or 23:59:59 would mean that an older value was remembered.
    begin->setDateTime(end->dateTime().addSecs(5));
    EXPECT_EQ(lastBegin.addSecs(3600), begin->dateTime());
}

// ---- The version page ------------------------------------------------------------------

QByteArray VersionRecord(int running, const char* natText, int natState, const char* cloudServer)
{
    // Zero fill terminates the strings and leaves the offsets not written below at 0.
    QByteArray r(440, '\0');
    // Copies the integer in the machine's own byte order; memcpy avoids any alignment demand on
    // the buffer.
    auto put = [&r](int offset, int32_t v) { std::memcpy(r.data() + offset, &v, 4); };
    std::strcpy(r.data(), "V4.02.R11");
    put(64, 4);
    put(68, 4);
    put(72, 8);
    put(76, 2);
    // Shown divided by 60 with the rest dropped: 179 gives 2 and 59 gives 0.
    put(80, running);
    // Year, month and day stand at 84, 88 and 92, but the hour follows only at 100. The four bytes
    // at 96 are skipped and stay 0, so the offsets are not one unbroken run.
    put(84, 2026);
    put(88, 1);
    put(92, 5);
    put(100, 10);
    put(104, 20);
    put(108, 30);
    put(116, natState);
    // Must stay below 64 characters, or it would run into the text at 184. In the same way the
    // last text has 128 bytes up to the end of the record, terminator included.
    std::strcpy(r.data() + 120, natText);
    std::strcpy(r.data() + 184, "CLOUD-FROM-RECORD");
    std::strcpy(r.data() + 312, cloudServer);
    return r;
}

QString LabelText(QWidget& page, const char* name)
{
    auto* label = Child<QLabel>(page, name);
    // A missing label reads as an empty text in place of a null dereference.
    return label ? label->text() : QString();
}

TEST(VersionPage, ShowsWhatTheDeviceReports)
{
    const ScopedBinding bound(5, 0);
    CSystemVersion page;
    EXPECT_EQ(1, page.configType());
    // Must equal the size VersionRecord builds, since the tests pass that record's full length to
    // applyRecord.
    EXPECT_EQ(440, page.configSize());
    const QByteArray record = VersionRecord(179, "abc", 3, "cloud");
    page.applyRecord(record.constData(), record.size());
    EXPECT_EQ(QStringLiteral("V4.02.R11"), LabelText(page, "labelVersionInfo"));
    EXPECT_EQ(QStringLiteral("2026-01-05 10:20:30"), LabelText(page, "labelBuilTimeInfo"));
    EXPECT_EQ(QStringLiteral("2"), LabelText(page, "labelRunStatusInfo"));
    EXPECT_EQ(QStringLiteral("8"), LabelText(page, "labelRecordChansInfo"));
    EXPECT_EQ(QStringLiteral("0"), LabelText(page, "labelExChansInfo"));
    EXPECT_EQ(QStringLiteral("8"), LabelText(page, "labelAlarmInChannels"));
    EXPECT_EQ(QStringLiteral("2"), LabelText(page, "labelAlarmOutChannels"));
    EXPECT_EQ(QStringLiteral("CLOUD-FROM-RECORD"), LabelText(page, "labelCloudID"));
    // Name and state are joined by a slash, with state 3 shown as Connected. The slash stays even
    // when both sides are empty, as the next test shows.
    EXPECT_EQ(QStringLiteral("abc/Connected"), LabelText(page, "labelNatStatus"));
    EXPECT_TRUE(Child<QWidget>(page, "BtnUpdate")->isHidden());
    EXPECT_TRUE(Child<QWidget>(page, "toolButtonOK")->isHidden());
    EXPECT_TRUE(Child<QWidget>(page, "label_7")->isHidden());
    // Plain text keeps Qt from interpreting markup in a string that comes from the device.
    EXPECT_EQ(Qt::PlainText, Child<QLabel>(page, "labelVersionInfo")->textFormat());
}

TEST(VersionPage, FallsBackToTheDeviceListsSerialAndShowsUnknownStatesEmpty)
{
    const ScopedBinding bound(5, 0);
    // Has to be set after the binding and before applyRecord, which takes the serial from the
    // current device when it falls back.
    std::strcpy(g_currentDevice.cloudSerial, "SERIAL-OF-THE-LIST");
    CSystemVersion page;
    // The name and server texts are both empty, while the record still holds CLOUD-FROM-RECORD at
    // 184. The label must nevertheless show the list's serial, so a filled text at 184 is not
    // enough to be used. State 7 has no text.
    const QByteArray record = VersionRecord(59, "", 7, "");
    page.applyRecord(record.constData(), record.size());
    EXPECT_EQ(QStringLiteral("SERIAL-OF-THE-LIST"), LabelText(page, "labelCloudID"));
    EXPECT_EQ(QStringLiteral("/"), LabelText(page, "labelNatStatus"));
    EXPECT_EQ(QStringLiteral("0"), LabelText(page, "labelRunStatusInfo"));
    // An invalid build date gives an empty text.
    QByteArray bad = record;
    // Changes only the low byte of the month on a little-endian machine; the other three bytes are
    // already 0, so 1 becomes 13.
    bad[88] = 13;  // month 13
    page.applyRecord(bad.constData(), bad.size());
    EXPECT_EQ(QString(), LabelText(page, "labelBuilTimeInfo"));
}

TEST(VersionPage, SavesNothing)
{
    const ScopedBinding bound(5, 0);
    CSystemVersion page;
    const SaveResult saved = SaveUntouched(page, VersionRecord(60, "abc", 1, "x"));
    EXPECT_FALSE(saved.sent) << "the version record is read-only";
}

// ---- The dialog --------------------------------------------------------------------------

TEST(SystemInfoDialog, OpensOnTheLogWithApplyAndOkHidden)
{
    const ScopedBinding none(0, 0);
    CSystemInfoConfig dialog;
    EXPECT_EQ(QStringLiteral("System Config"), dialog.frame()->windowTitle());
    EXPECT_EQ(nullptr, dialog.logPage()) << "the pages are made on the first show";
    // The second round shows that a closed dialog can be opened again, with its tabs put back and
    // the log first.
    for (int round = 0; round < 2; ++round) {
        dialog.show();
        // Stops the test here, as the lines below use the page without checking it.
        ASSERT_NE(nullptr, dialog.logPage());
        ASSERT_EQ(2, dialog.tabWidget()->count());
        EXPECT_EQ(QStringLiteral("Device Log"), dialog.tabWidget()->tabText(0));
        EXPECT_EQ(QStringLiteral("System Version"), dialog.tabWidget()->tabText(1));
        EXPECT_EQ(0, dialog.tabWidget()->currentIndex());
        EXPECT_TRUE(dialog.okButton()->isHidden());
        EXPECT_TRUE(dialog.applyButton()->isHidden());
        // The two buttons follow the current tab: visible for the version, hidden again on return
        // to the log.
        dialog.tabWidget()->setCurrentIndex(1);
        EXPECT_FALSE(dialog.okButton()->isHidden());
        EXPECT_FALSE(dialog.applyButton()->isHidden());
        dialog.tabWidget()->setCurrentIndex(0);
        EXPECT_TRUE(dialog.okButton()->isHidden());
        // The window's clear empties the log table.
        dialog.logPage()->onDeviceLogInfoSearch(3, Entry(1, 6, ""));
        // Sent as the owning window would send it. One row is in the table at this point, so the
        // count of 0 below proves that the signal reaches the page.
        emit dialog.clearLogInfo();
        EXPECT_EQ(0, dialog.logPage()->logModel()->rowCount());
        CLogInfoDevice* first = dialog.logPage();
        // Closing takes the tabs out but does not delete the pages, so the pointer kept above
        // stays valid and the next show reuses the same page.
        dialog.cancelButton()->click();
        EXPECT_EQ(0, dialog.tabWidget()->count());
        EXPECT_EQ(first, dialog.logPage()) << "the pages stay alive";
    }
}

}  // namespace
