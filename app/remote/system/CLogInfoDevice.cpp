/*
 * Searches a device's log by time range and type and shows the entries in a table, a page at a
 * time. A search or page button clears the table and hands a query to the client; the answers come
 * back as client signals, one for each entry, with others for the search state and for which page
 * buttons apply. Each entry is decoded from its raw bytes, put into words by translateLogInfo and
 * appended as a row. The values of the last search are remembered, so that the page buttons are
 * disabled when a filter is changed away from them.
 */
#include "CLogInfoDevice.h"

#include <QComboBox>
#include <QDateTimeEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>

#include "CClient.h"
#include "CDeviceConfigWidget.h"
#include "CurrentDevice.h"
#include "FancyMessageBox.h"
#include "RecordView.h"

namespace {

// How a sub-type's remark reads.
enum class Remark {
    Bracketed,  // "[" sub-type text "]" data text
    Plain,      // the sub-type text alone
};
// The two data fields are optional and matter only for Bracketed remarks; left null, the device's
// data text is shown as it came.
struct SubType {
    const char* text;
    Remark remark;
    const char* dataFrom = nullptr;  // a data text shown as `dataTo` instead
    const char* dataTo = nullptr;
};

// The position in each of these tables is the sub-type number the device sends, so entries must
// not be reordered or left out. System sub-type 1 with the data "TimeChanged" reads "[Time
// Changed]Check Time" before translation.
const SubType kSystemSubTypes[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Shut Down"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Time Changed"), Remark::Bracketed, "TimeChanged",
     QT_TRANSLATE_NOOP("CLogInfoDevice", "Check Time")},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Time"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Recover Time"), Remark::Plain},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "NTP"), Remark::Bracketed, "ServerError",
     QT_TRANSLATE_NOOP("CLogInfoDevice", "Server Error")},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Clear Log"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Reboot"), Remark::Plain},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Upgrade"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Update"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Set Time"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Nat Server"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Save System State"), Remark::Bracketed},
};
// Storage sub-type 2 is Plain and reads "Disk Over", whatever data comes with it.
const SubType kStorageSubTypes[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Set Driver"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "ClearDriver"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Over"), Remark::Plain},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Changed"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Disk Error"), Remark::Bracketed},
};
// Sub-type 1, "Logout", is the one Plain entry here; the others show the data text after the
// brackets.
const SubType kAccountSubTypes[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Login"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Logout"), Remark::Plain},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Restore"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Add User"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify User"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Delete User"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Password"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Add Group"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Delete Group"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "Modify Group"), Remark::Bracketed},
};
// Three entries, so sub-type 3 or above finds nothing and leaves the remark blank.
const SubType kFileSubTypes[] = {
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "File Access Error"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "File Search"), Remark::Bracketed},
    {QT_TRANSLATE_NOOP("CLogInfoDevice", "File Access"), Remark::Bracketed},
};
// Also indexed by sub-type, but without a Remark: the text itself follows a fixed "[Record]" and
// the data text is not shown.
const char* const kRecordSubTypes[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Manual Record"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Timing Record"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Close Record"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Unknow"),
};

// Log types 1-7 (index 0 is the filter's "All").
const char* const kLogTypes[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "All"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "SystemManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "ConfigOperation"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "StorageManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "AlarmEvent"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "RecordOperation"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "UserManager"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "FileAccess"),
};
// The values are indexes into kLogTypes, so both lists must keep the same order. The filter's
// positions follow that table as well, and 0 there stands for all types.
enum LogType { kSystemLog = 1, kConfigLog, kStorageLog, kAlarmEventLog, kRecordLog, kAccountLog, kFileLog };

// The configuration names of "Save Config" entries and how they are shown.
struct ConfigName {
    // Compared with the whole data text, upper and lower case distinct.
    const char* key;
    const char* shown;
};
// Searched from the top for an exact match, so "Param" and "ParamEx" do not get mixed up. A name
// not listed is shown as the device sent it.
const ConfigName kConfigNames[] = {
    {"NetCommon", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetCommon")},
    {"NetDNS", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetDNS")},
    {"MotionDetect", QT_TRANSLATE_NOOP("CLogInfoDevice", "MotionDetect")},
    {"Record", QT_TRANSLATE_NOOP("CLogInfoDevice", "Record")},
    {"GUISet", QT_TRANSLATE_NOOP("CLogInfoDevice", "GUI")},
    {"Play", QT_TRANSLATE_NOOP("CLogInfoDevice", "Play Back")},
    {"VideoWidget", QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Widget")},
    {"VideoColor", QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Color")},
    {"OSDInfo", QT_TRANSLATE_NOOP("CLogInfoDevice", "OSD Info")},
    {"NetDHCP", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetDHCP")},
    {"General", QT_TRANSLATE_NOOP("CLogInfoDevice", "General")},
    {"Location", QT_TRANSLATE_NOOP("CLogInfoDevice", "Location")},
    {"BlindDetect", QT_TRANSLATE_NOOP("CLogInfoDevice", "Blind Detect")},
    {"LossDetect", QT_TRANSLATE_NOOP("CLogInfoDevice", "Loss Detect")},
    {"AlarmOut", QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Out")},
    {"LocalAlarm", QT_TRANSLATE_NOOP("CLogInfoDevice", "Local Alarm")},
    {"EncodeStaticParamV2", QT_TRANSLATE_NOOP("CLogInfoDevice", "EncodeStaticParamV2")},
    {"Encode", QT_TRANSLATE_NOOP("CLogInfoDevice", "Encode")},
    {"NetDDNS", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetDDNS")},
    {"NetEmail", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetEmail")},
    {"NetNTP", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetNTP")},
    {"NetPPPoE", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetPPPoE")},
    {"Wifi", QT_TRANSLATE_NOOP("CLogInfoDevice", "Wifi")},
    {"Nat", QT_TRANSLATE_NOOP("CLogInfoDevice", "Nat")},
    {"RS485", QT_TRANSLATE_NOOP("CLogInfoDevice", "RS485")},
    {"Param", QT_TRANSLATE_NOOP("CLogInfoDevice", "Param")},
    {"ClearDriver", QT_TRANSLATE_NOOP("CLogInfoDevice", "Clear Driver")},
    {"StorageNotExist", QT_TRANSLATE_NOOP("CLogInfoDevice", "StorageNotExist")},
    {"NetIPConflict", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetIP Conflict")},
    {"StorageLowSpace", QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Low Space")},
    {"Snapshot", QT_TRANSLATE_NOOP("CLogInfoDevice", "Snapshot")},
    {"RemoteDeviceV3", QT_TRANSLATE_NOOP("CLogInfoDevice", "RemoteDeviceV3")},
    {"Analyze", QT_TRANSLATE_NOOP("CLogInfoDevice", "Analyze")},
    {"StorageFailure", QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Failure")},
    {"Net3G", QT_TRANSLATE_NOOP("CLogInfoDevice", "Net3G")},
    {"AlarmServer", QT_TRANSLATE_NOOP("CLogInfoDevice", "AlarmServer")},
    {"DecodeParam", QT_TRANSLATE_NOOP("CLogInfoDevice", "DecodeParam")},
    {"Correspondent", QT_TRANSLATE_NOOP("CLogInfoDevice", "Correspondent")},
    {"NetAlarm", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetAlarm")},
    {"PTZAlarmProtocol", QT_TRANSLATE_NOOP("CLogInfoDevice", "PTZAlarmProtocol")},
    {"AccountManual", QT_TRANSLATE_NOOP("CLogInfoDevice", "AccountManual")},
    {"ExUserMap", QT_TRANSLATE_NOOP("CLogInfoDevice", "ExUserMap")},
    {"Guide", QT_TRANSLATE_NOOP("CLogInfoDevice", "Guide")},
    {"TimeZone", QT_TRANSLATE_NOOP("CLogInfoDevice", "TimeZone")},
    {"DeviceService", QT_TRANSLATE_NOOP("CLogInfoDevice", "Device Service")},
    {"VideoOut", QT_TRANSLATE_NOOP("CLogInfoDevice", "VideoOut")},
    {"CarPlate", QT_TRANSLATE_NOOP("CLogInfoDevice", "CarPlate")},
    {"EncodeStaticParam", QT_TRANSLATE_NOOP("CLogInfoDevice", "EncodeStaticParam")},
    {"ParameterEx", QT_TRANSLATE_NOOP("CLogInfoDevice", "ParameterEx")},
    {"NetAbort", QT_TRANSLATE_NOOP("CLogInfoDevice", "NetAbort")},
    {"ParamEx", QT_TRANSLATE_NOOP("CLogInfoDevice", "ParamEx")},
    {"FtpAutoUpload", QT_TRANSLATE_NOOP("CLogInfoDevice", "FtpAutoUpload")},
    {"TranCommData", QT_TRANSLATE_NOOP("CLogInfoDevice", "TranCommData")},
};

// Alarm events: sub-type = 12 x kind + source.
constexpr int kAlarmSources = 12;
// Sources 0-5, "Local Alarm" to "Blind Detect", get the word "Channel" after their data; the later
// ones do not.
constexpr int kSourcesWithChannel = 6;
// Indexed by sub-type / 12: 0-11 start, 12-23 stop, 24-35 latch.
const char* const kAlarmKinds[] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Start"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Stop"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Event Latch"),
};
// Indexed by sub-type % 12. The array size is the divisor too, so adding a source would shift the
// meaning of every sub-type from 12 up.
const char* const kAlarmSourceTexts[kAlarmSources] = {
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Local Alarm"),       QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Net"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Alarm Manual"),      QT_TRANSLATE_NOOP("CLogInfoDevice", "Motion Detect"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Loss Detect"),       QT_TRANSLATE_NOOP("CLogInfoDevice", "Blind Detect"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Video Split"),       QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Failure"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Low Space"), QT_TRANSLATE_NOOP("CLogInfoDevice", "Net Abort"),
    QT_TRANSLATE_NOOP("CLogInfoDevice", "Storage Not Exist"), QT_TRANSLATE_NOOP("CLogInfoDevice", "IP Conflict"),
};

// Takes the table length from the array type, so a table can grow without a count to update. Gives
// null for a sub-type outside the table: the storage table has 5 entries, so 4 is found and 5 and
// -1 are not.
template <size_t N>
const SubType* Find(const SubType (&table)[N], int subType)
{
    return subType >= 0 && size_t(subType) < N ? &table[subType] : nullptr;
}

// The brackets stay even when the inside is empty, which gives "[]" and the text after it.
QString Bracketed(const QString& inside, const QString& after)
{
    return QLatin1Char('[') + inside + QLatin1Char(']') + after;
}

// Bytes read for each text of an entry. The data text at 180 runs up to 180 + 64 = 244, where the
// sub-type word begins.
constexpr int kTextWidth = 64;

}  // namespace

// Lays out filters, table and page buttons, and connects the slots last. The slots read several
// widgets at once, so all of them have to exist before the first signal can arrive.
CLogInfoDevice::CLogInfoDevice(QWidget* parent)
    : CConfigPageBase(parent)
{
    setObjectName(QStringLiteral("CLogInfoDevice"));
    // The page reads no record: the log comes through the device log query.
    setConfigBuffer(kDeviceLogType, int(sizeof(Tessel_LogInfo)));

    auto* grid = new QGridLayout(this);
    auto* beginLabel = new QLabel(tr("Begin Time:"), this);
    // 120 is the least width; a longer translation widens the label instead of being cut off. The
    // other qMax widths work the same way.
    beginLabel->setFixedWidth(qMax(120, beginLabel->sizeHint().width()));
    grid->addWidget(beginLabel, 0, 0);
    // The range starts as the whole of today, 00:00:00 to 23:59:59 on the computer's clock.
    const QDate today = QDate::currentDate();
    auto makeTimeEdit = [this](const char* name, const QDateTime& at) {
        auto* edit = new QDateTimeEdit(at, this);
        edit->setObjectName(QLatin1String(name));
        edit->setDisplayFormat(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        edit->setContextMenuPolicy(Qt::NoContextMenu);
        edit->setFixedWidth(qMax(150, edit->sizeHint().width()));
        return edit;
    };
    m_beginTimeEdit = makeTimeEdit("beginTimeEdit", QDateTime(today, QTime(0, 0, 0)));
    grid->addWidget(m_beginTimeEdit, 0, 1);
    grid->addWidget(new QLabel(tr("End Time:"), this), 0, 2);
    m_endTimeEdit = makeTimeEdit("endTimeEdit", QDateTime(today, QTime(23, 59, 59)));
    m_endTimeEdit->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    grid->addWidget(m_endTimeEdit, 0, 3);
    m_searchButton = new QToolButton(this);
    m_searchButton->setObjectName(QStringLiteral("searchButton"));
    m_searchButton->setText(tr("Search"));
    m_searchButton->setFixedSize(qMax(100, m_searchButton->sizeHint().width()), 40);
    grid->addWidget(m_searchButton, 0, 4, 2, 1);
    auto* filler = new QWidget(this);
    filler->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    grid->addWidget(filler, 0, 5, 2, 1);

    grid->addWidget(new QLabel(tr("Type:"), this), 1, 0);
    m_typeCombo = new QComboBox(this);
    m_typeCombo->setObjectName(QStringLiteral("typeCombo"));
    // Added in table order, so the current index can be handed to the query as the log type.
    for (const char* type : kLogTypes)
        m_typeCombo->addItem(tr(type));
    m_typeCombo->setFixedWidth(qMax(200, m_typeCombo->sizeHint().width()));
    grid->addWidget(m_typeCombo, 1, 1);
    auto* deviceNameLabel = new QLabel(tr("Device Name:"), this);
    deviceNameLabel->hide();
    grid->addWidget(deviceNameLabel, 1, 2);
    // Hidden and given no entries here. Its index, -1 while it is empty, still takes part in the
    // comparison with the last search.
    m_deviceNameCombo = new QComboBox(this);
    m_deviceNameCombo->setObjectName(QStringLiteral("deviceNameCombo"));
    m_deviceNameCombo->setFixedWidth(200);
    m_deviceNameCombo->hide();
    grid->addWidget(m_deviceNameCombo, 1, 3);

    // The five columns have the order of the cells built in onDeviceLogInfoSearch; change both
    // together.
    m_logModel = new QStandardItemModel(0, 5, this);
    m_logModel->setHorizontalHeaderLabels({tr("No."), tr("Time"), tr("User Name"), tr("Type"), tr("Remark")});
    m_logTable = new QTableView(this);
    m_logTable->setObjectName(QStringLiteral("logTable"));
    m_logTable->setModel(m_logModel);
    // This is what makes the table read-only: the items themselves are set editable when they are
    // appended.
    m_logTable->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_logTable->verticalHeader()->hide();
    m_logTable->horizontalHeader()->setStretchLastSection(true);
    int widths[] = {40, 150, 100, 110, 340};
    // The "Type" column is as wide as its longest text needs in this font.
    const QFontMetrics metrics(m_logTable->font());
    // Measures each translated type name and adds two average characters as a margin; 110 stays
    // the least width.
    for (const char* type : kLogTypes)
        widths[3] = qMax(widths[3], metrics.horizontalAdvance(tr(type)) + 2 * metrics.averageCharWidth());
    for (int c = 0; c < 5; ++c)
        m_logTable->setColumnWidth(c, widths[c]);
    grid->addWidget(m_logTable, 2, 0, 1, 7);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    auto makePageButton = [this, buttons](const char* name, const QString& text) {
        auto* b = new QToolButton(this);
        b->setObjectName(QLatin1String(name));
        b->setText(text);
        b->setFixedSize(qMax(100, b->sizeHint().width()), 35);
        // Both page buttons start disabled; ongetBtnState enables them when the client reports a
        // page in that direction.
        b->setEnabled(false);
        buttons->addWidget(b);
        return b;
    };
    m_previousButton = makePageButton("previousButton", tr("Previous Page"));
    m_nextButton = makePageButton("nextButton", tr("Next Page"));
    buttons->addStretch();
    grid->addLayout(buttons, 3, 0, 1, 7);

    // The times to fall back to when an edit would put the begin after the end. They are set
    // before the slots are connected, so a first refused change has something to return to.
    m_lastBegin = m_beginTimeEdit->dateTime();
    m_lastEnd = m_endTimeEdit->dateTime();

    connect(m_searchButton, &QToolButton::clicked, this, &CLogInfoDevice::onsearchDeviceLogInfo);
    connect(m_previousButton, &QToolButton::clicked, this, &CLogInfoDevice::onSearchPreviousLogInfo);
    connect(m_nextButton, &QToolButton::clicked, this, &CLogInfoDevice::onSearchNextLogInfo);
    CClient* client = CClient::instance();
    connect(client, &CClient::deviceLogInfoSearch, this, &CLogInfoDevice::onDeviceLogInfoSearch);
    connect(client, &CClient::deviceLogInfoSearchState, this, &CLogInfoDevice::onDeviceLogInfoSearchState);
    connect(client, &CClient::emitgetBtnState, this, &CLogInfoDevice::ongetBtnState);
    connect(m_deviceNameCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CLogInfoDevice::onCurrenIndexDeviceName);
    connect(m_typeCombo, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &CLogInfoDevice::onCurrenIndexType);
    connect(m_endTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoDevice::onDateTimeChangedEnd);
    connect(m_beginTimeEdit, &QDateTimeEdit::dateTimeChanged, this, &CLogInfoDevice::onDateTimeChangedBegin);
}

// Checks the device and passes the query on. True means only that the query was handed over;
// entries and button states come later through the client's signals. False means the operator has
// seen a message and no answer is to be expected. Direction 0 is a new search, 1 the previous
// page, 2 the next.
bool CLogInfoDevice::queryPage(int type, const QDateTime& begin, const QDateTime& end, int direction)
{
    const int32_t device = g_currentDevice.deviceId;
    // Ids below 1 stand for no usable device, so no lookup is tried with them.
    if (device < 1) {
        showFancyMessage(tr("Device error!"));
        return false;
    }
    // The library answers nothing for a device that is not logged in.
    Tessel_DeviceInfo info{};
    // A failed lookup and a missing login handle give the same message. The handle is looked at
    // only after a successful lookup.
    if (CDeviceConfigWidget::libraryCalls().getDeviceInfo(device, &info) != 1 || info.LoginHandle < 1) {
        showFancyMessage(CClient::errorText(-3));
        return false;
    }
    CClient::instance()->queryDeviceLogInfo(device, 0, type, begin, end, direction);
    return true;
}

// Starts a new search and keeps its four filter values for checkParameters.
void CLogInfoDevice::onsearchDeviceLogInfo()
{
    // Must come before the button is disabled below, because clearing enables it again.
    onClearLogInfo();
    m_searchedBegin = m_beginTimeEdit->dateTime();
    m_searchedEnd = m_endTimeEdit->dateTime();
    m_searchedType = m_typeCombo->currentIndex();
    m_searchedDeviceName = m_deviceNameCombo->currentIndex();
    // Disabled before the query goes out, so that an answer arriving during the call can still
    // enable it. It comes back with the last expected entry, with search state 0 or, if the query
    // is refused, just below.
    m_searchButton->setEnabled(false);
    if (!queryPage(m_searchedType, m_searchedBegin, m_searchedEnd, 0))
        m_searchButton->setEnabled(true);
}

// Asks with the values now in the form, not with the saved ones. checkParameters disables this
// button when a filter is changed away from the last search, so that a page is not turned with
// other filters.
void CLogInfoDevice::onSearchPreviousLogInfo()
{
    m_previousButton->setEnabled(true);
    onClearLogInfo();
    // Once the query is out, the button waits for ongetBtnState to say whether there is a page
    // further back. A refused query leaves it enabled for another try, with the table already
    // empty.
    if (queryPage(m_typeCombo->currentIndex(), m_beginTimeEdit->dateTime(), m_endTimeEdit->dateTime(), 1))
        m_previousButton->setEnabled(false);
}

// Works like onSearchPreviousLogInfo, with direction 2 and the other button.
void CLogInfoDevice::onSearchNextLogInfo()
{
    m_nextButton->setEnabled(true);
    onClearLogInfo();
    if (queryPage(m_typeCombo->currentIndex(), m_beginTimeEdit->dateTime(), m_endTimeEdit->dateTime(), 2))
        m_nextButton->setEnabled(false);
}

// Runs once for each entry and appends one row. An entry with an unknown type or a bad time still
// gets its row, with those cells blank, so the numbering has no gaps.
void CLogInfoDevice::onDeviceLogInfoSearch(int count, Tessel_LogInfo log)
{
    // Taken before the new row is added. With a count of 3 the entries arrive at rows 0, 1 and 2,
    // and the third, where 2 + 1 = 3, enables the search button again.
    const int row = m_logModel->rowCount();
    if (count == row + 1)
        m_searchButton->setEnabled(true);
    // The view reads the bytes of the by-value parameter, so it is good only until this method
    // returns. The texts are taken out as QStrings before that.
    const RecordView r(reinterpret_cast<char*>(&log), int(sizeof log));
    // Year, month and day lie at 8, 12 and 16, hour, minute and second at 24, 28 and 32; the word
    // at 20 is not read.
    const QDate date(r.i32(8), r.i32(12), r.i32(16));
    const QTime time(r.i32(24), r.i32(28), r.i32(32));
    const QDateTime when(date, time);
    // Has to run before the cells are built: it leaves its result in m_typeText and m_remarkText,
    // which they read.
    translateLogInfo(r.i32(4), r.i32(244), r.text(180, kTextWidth));
    // In column order: number, time, user name, type, remark. The number counts from 1 and starts
    // again on each page, since the table is cleared before every query.
    const QString cells[5] = {
        QString::number(row + 1),
        date.isValid() && time.isValid() ? when.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString(),
        r.text(112, kTextWidth),
        m_typeText,
        m_remarkText,
    };
    QList<QStandardItem*> items;
    for (const QString& text : cells) {
        auto* item = new QStandardItem(text);
        item->setTextAlignment(Qt::AlignCenter);
        item->setEditable(true);
        items.append(item);
    }
    // The model takes ownership of the items, so removing the rows later frees them.
    m_logModel->appendRow(items);
}

// State 0 enables the search button without waiting for the rows to reach the count, so a search
// that brings no entry does not leave it disabled. Other states change nothing.
void CLogInfoDevice::onDeviceLogInfoSearchState(int state)
{
    if (state == 0)
        m_searchButton->setEnabled(true);
}

// Keeps what the client reported as well as applying it: checkParameters needs it to enable the
// buttons again when the operator returns to the searched values. The first argument is not used.
void CLogInfoDevice::ongetBtnState(long, int previous, int next)
{
    m_previousAvailable = previous != 0;
    m_nextAvailable = next != 0;
    m_previousButton->setEnabled(m_previousAvailable);
    m_nextButton->setEnabled(m_nextAvailable);
}

// A page button is enabled only if all four values match the last search and the client reported a
// page there. Searching all types and then choosing another type disables both; going back to
// "All" enables them again with no new query.
void CLogInfoDevice::checkParameters(const QDateTime& begin, const QDateTime& end, int type, int deviceName)
{
    const bool searched = begin == m_searchedBegin && end == m_searchedEnd && type == m_searchedType &&
                          deviceName == m_searchedDeviceName;
    m_previousButton->setEnabled(searched && m_previousAvailable);
    m_nextButton->setEnabled(searched && m_nextAvailable);
}

// Each of these slots passes its own new value from the signal and reads the other three from the
// widgets.
void CLogInfoDevice::onCurrenIndexDeviceName(int index)
{
    checkParameters(m_beginTimeEdit->dateTime(), m_endTimeEdit->dateTime(), m_typeCombo->currentIndex(), index);
}

void CLogInfoDevice::onCurrenIndexType(int index)
{
    checkParameters(m_beginTimeEdit->dateTime(), m_endTimeEdit->dateTime(), index,
                    m_deviceNameCombo->currentIndex());
}

// Keeps the begin at or before the end; equal times are accepted. With the end at 12:00, a begin
// of 13:00 brings the message and goes back to the last accepted begin.
void CLogInfoDevice::onDateTimeChangedBegin(const QDateTime& begin)
{
    if (begin > m_endTimeEdit->dateTime()) {
        showFancyMessage(tr("The BeginTime must be before the EndTime!"));
        // Setting the time back emits the change signal again. That inner call passes the check,
        // as the last accepted begin is not after the end, and updates the page buttons, so this
        // call can just return.
        m_beginTimeEdit->setDateTime(m_lastBegin);
        return;
    }
    m_lastBegin = begin;
    checkParameters(begin, m_endTimeEdit->dateTime(), m_typeCombo->currentIndex(),
                    m_deviceNameCombo->currentIndex());
}

// The mirror of onDateTimeChangedBegin. Each slot checks against the other edit's present value,
// so the last accepted begin and end stay in order.
void CLogInfoDevice::onDateTimeChangedEnd(const QDateTime& end)
{
    if (end < m_beginTimeEdit->dateTime()) {
        showFancyMessage(tr("The EndTime must be after the BeginTime!"));
        m_endTimeEdit->setDateTime(m_lastEnd);
        return;
    }
    m_lastEnd = end;
    checkParameters(m_beginTimeEdit->dateTime(), end, m_typeCombo->currentIndex(),
                    m_deviceNameCombo->currentIndex());
}

// Removes the rows only; the model's clear() would take the column headings as well. It also
// enables the search button, so a caller that wants it disabled must do that afterwards.
void CLogInfoDevice::onClearLogInfo()
{
    m_searchButton->setEnabled(true);
    m_logModel->removeRows(0, m_logModel->rowCount());
}

// Turns type, sub-type and data text into m_typeText, m_subTypeText and m_remarkText. All three
// are emptied first, so an early return leaves blanks instead of the texts of the entry before.
// The data text is passed by value because it may be replaced on the way.
void CLogInfoDevice::translateLogInfo(int type, int subType, QString data)
{
    m_typeText.clear();
    m_subTypeText.clear();
    m_remarkText.clear();
    if (type < kSystemLog || type > kFileLog)
        return;
    // Set before the sub-type is looked at, so an entry with an unknown sub-type still shows its
    // type.
    m_typeText = tr(kLogTypes[type]);

    const SubType* sub = nullptr;
    // Four types take their words from a table and go on below the switch; configuration, record
    // and alarm entries build their remark here and return.
    switch (type) {
    case kSystemLog: sub = Find(kSystemSubTypes, subType); break;
    case kStorageLog: sub = Find(kStorageSubTypes, subType); break;
    case kAccountLog: sub = Find(kAccountSubTypes, subType); break;
    case kFileLog: sub = Find(kFileSubTypes, subType); break;
    case kConfigLog: {
        // Sub-type 0, "Save Config", is the only one with words for this type.
        if (subType != 0)
            return;
        m_subTypeText = tr("Save Config");
        // Starts as the raw name, so an unlisted one is still shown. "GUISet" gives "[Save
        // Config]GUI" before translation.
        QString shown = data;
        for (const ConfigName& name : kConfigNames) {
            if (data == QLatin1String(name.key)) {
                shown = tr(name.shown);
                break;
            }
        }
        m_remarkText = Bracketed(m_subTypeText, shown);
        return;
    }
    case kRecordLog:
        if (subType < 0 || subType >= int(sizeof kRecordSubTypes / sizeof kRecordSubTypes[0]))
            return;
        m_subTypeText = tr(kRecordSubTypes[subType]);
        // Sub-type 1 gives "[Record]Timing Record" before translation.
        m_remarkText = Bracketed(tr("Record"), m_subTypeText);
        return;
    case kAlarmEventLog: {
        // Sub-type 15 gives kind 15 / 12 = 1 and source 15 % 12 = 3. With the data "2" the remark
        // reads "[Event Stop]Motion Detect2 Channel" before translation.
        const int kind = subType / kAlarmSources;
        const int source = subType % kAlarmSources;
        // In C++ the remainder keeps the sign, so -1 % 12 is -1 and would index in front of the
        // table.
        if (source < 0)
            return;
        // A kind outside 0-2, as in sub-type 36 (36 / 12 = 3), leaves the brackets empty but keeps
        // the source.
        const QString kindText = kind >= 0 && kind < 3 ? tr(kAlarmKinds[kind]) : QString();
        m_subTypeText = tr(kAlarmSourceTexts[source]);
        m_remarkText = Bracketed(kindText, m_subTypeText + data);
        if (source < kSourcesWithChannel)
            m_remarkText += QLatin1Char(' ') + tr("Channel");
        return;
    }
    }
    // The sub-type was not in its table: the type stays, and sub-type text and remark are blank.
    if (!sub)
        return;
    m_subTypeText = tr(sub->text);
    if (sub->remark == Remark::Plain) {
        m_remarkText = m_subTypeText;
        return;
    }
    // Only an exact match is replaced. NTP with "ServerError" reads "[NTP]Server Error" before
    // translation; other data is shown unchanged.
    if (sub->dataFrom && data == QLatin1String(sub->dataFrom))
        data = tr(sub->dataTo);
    m_remarkText = Bracketed(m_subTypeText, data);
}
