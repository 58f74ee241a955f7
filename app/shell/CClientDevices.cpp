// CClient: the two device models, the texts of the library's results and
// the error file of failed configuration calls. Everything here runs on the
// GUI thread; the library's events reach the slots through queued signals.
#include "CClient.h"

#include <QDateTime>
#include <QFile>
#include <QTextStream>

#include <cstring>

#include "AppDirs.h"
#include "FancyMessageBox.h"
#include "FixedTextField.h"
#include "IPTest.h"
#include "InstallSettings.h"
#include "LibraryCallThread.h"

namespace {

// The MAC of a device added by address: it names no device.
const char kAnyMac[] = "000000000000";

// Pairs a library code with its English text. The text is marked but not translated in the tables;
// tr() translates it at each look-up, so the literal is also the key of its translation and must
// change together with it.
struct CodeText {
    int code;
    const char* text;
};

// A row here does more than supply a text: hasErrorText answers from this table, and
// onSaveConfigErrorValue writes to the error file only codes that have no text. Adding a code
// therefore also stops it being written there. API_NEEDS_RESTART is absent because errorText
// composes its text from two parts.
const CodeText kErrorTexts[] = {
    {API_SUCCESS, QT_TRANSLATE_NOOP("CClient", "Success")},
    {API_INVALID_PARAM, QT_TRANSLATE_NOOP("CClient", "Invalid Param")},
    {API_NO_DEVICE, QT_TRANSLATE_NOOP("CClient", "Device Not Exist")},
    {API_OFFLINE, QT_TRANSLATE_NOOP("CClient", "Offline")},
    {API_TIMEOUT, QT_TRANSLATE_NOOP("CClient", "Timeout")},
    {API_CONNECT_FAILED, QT_TRANSLATE_NOOP("CClient", "Connect Server Error!")},
    {API_NO_GROUP, QT_TRANSLATE_NOOP("CClient", "Group Not Exist")},
    {API_WRONG_PASSWORD, QT_TRANSLATE_NOOP("CClient", "Invalid Password")},
    {API_NO_USER, QT_TRANSLATE_NOOP("CClient", "User Not Exist")},
    {API_OPEN_CHANNEL_FAILED, QT_TRANSLATE_NOOP("CClient", "Open Channel Failed!")},
    {API_DEVICE_NAME_EXISTS, QT_TRANSLATE_NOOP("CClient", "Device Name Is Exist")},
    {API_NOT_SUPPORTED, QT_TRANSLATE_NOOP("CClient", "Function is not supported")},
    {API_USER_LOCKED, QT_TRANSLATE_NOOP("CClient", "User is Locked")},
    {API_USER_BLACKLISTED, QT_TRANSLATE_NOOP("CClient", "In BlackList")},
};

// LOGIN_STATE_TIMEOUT has no row, so that loginStateText can name it only for callers that ask for
// it. Code that tests whether a state is known must check the timeout separately, as the round
// robin slot does.
const CodeText kLoginStateTexts[] = {
    {LOGIN_STATE_LOGGED_IN, QT_TRANSLATE_NOOP("CClient", "Logined")},
    {LOGIN_STATE_NOT_FOUND, QT_TRANSLATE_NOOP("CClient", "Not Find")},
    {LOGIN_STATE_WRONG_PASSWORD, QT_TRANSLATE_NOOP("CClient", "Password Error")},
    {LOGIN_STATE_USER_ERROR, QT_TRANSLATE_NOOP("CClient", "User Error")},
    {LOGIN_STATE_PERMISSION_DENIED, QT_TRANSLATE_NOOP("CClient", "Permission Denied")},
    {LOGIN_STATE_USER_LOCKED, QT_TRANSLATE_NOOP("CClient", "User Locked")},
    {LOGIN_STATE_USER_BLACKLISTED, QT_TRANSLATE_NOOP("CClient", "User is in blacklit")},
};

// The position is the number of the right: 0 gives "MonitorProj" and 13 gives "RoundRobin".
// Inserting or reordering entries renames the rights after them; new ones belong at the end.
const char* const kRightNames[] = {
    QT_TRANSLATE_NOOP("CClient", "MonitorProj"),  QT_TRANSLATE_NOOP("CClient", "Playback"),
    QT_TRANSLATE_NOOP("CClient", "PTZ"),          QT_TRANSLATE_NOOP("CClient", "DeviceManger"),
    QT_TRANSLATE_NOOP("CClient", "AlarmLink"),    QT_TRANSLATE_NOOP("CClient", "AutoBulidNet"),
    QT_TRANSLATE_NOOP("CClient", "DeviceConfig"), QT_TRANSLATE_NOOP("CClient", "ModifyIP"),
    QT_TRANSLATE_NOOP("CClient", "CatchPicture"), QT_TRANSLATE_NOOP("CClient", "StreamSetting"),
    QT_TRANSLATE_NOOP("CClient", "Color"),        QT_TRANSLATE_NOOP("CClient", "Record"),
    QT_TRANSLATE_NOOP("CClient", "Audio"),        QT_TRANSLATE_NOOP("CClient", "RoundRobin"),
};

// Linear search in which the first match wins. A code without a row gives nullptr, which callers
// use both to choose a fallback text and to test whether the code is known.
const char* TextOfCode(const CodeText* table, size_t count, int code)
{
    for (size_t i = 0; i < count; ++i)
        if (table[i].code == code)
            return table[i].text;
    return nullptr;
}

// Takes the table by reference so that its length is deduced from the array; a row added to a
// table needs no count changed elsewhere.
template <size_t N>
const char* TextOfCode(const CodeText (&table)[N], int code)
{
    return TextOfCode(table, N, code);
}

// Configuration types of the device's user management; their failures are
// not written to the error file.
bool IsUserManagementType(int type)
{
    // Both ends belong to the range: 51 and 58 are user management, 50 and 59 are not.
    return type >= 51 && type <= 58;
}

// Builds the "serial_MAC" key under which a device is looked up and removed. The underscore is
// there even if a part is empty, so a device without a serial gives "_MAC", which
// IsWholeIdentifier refuses.
QString DeviceIdentifier(const Tessel_DeviceInfo& device)
{
    return FixedFieldText(device.Clound) + QLatin1Char('_') + FixedFieldText(device.MAC);
}

QString AddressText(const char* address, int port)
{
    // The address is read up to its first zero byte, so it must be terminated; LanRecordOf sets
    // that byte itself for the records it builds.
    return QStringLiteral("%1:%2").arg(QString::fromLocal8Bit(address)).arg(port);
}

// An identifier the library can look up: "serial_MAC", both parts present.
bool IsWholeIdentifier(const QString& identifier)
{
    // indexOf gives -1 without an underscore and 0 for "_MAC"; the test for more than 0 refuses
    // both. "SN1_" is refused by the second half, because nothing but blanks follows the
    // underscore.
    const int underscore = identifier.indexOf(QLatin1Char('_'));
    return underscore > 0 && !identifier.mid(underscore + 1).trimmed().isEmpty();
}

QStandardItem* CentredItem(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setTextAlignment(Qt::AlignCenter);
    return item;
}

// Device texts go into the error file on one line: control characters
// (line breaks above all) become blanks.
QString OneLine(QString text)
{
    // The text is a parameter by value, so replacing characters in place leaves the caller's
    // string as it was.
    for (QChar& c : text)
        if (c.category() == QChar::Other_Control)
            c = QLatin1Char(' ');
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// Texts

QString CClient::errorText(int code)
{
    // Tested before the table, since this code counts as a success with a remark: the result is
    // the two translated texts joined by a comma.
    if (code == API_NEEDS_RESTART)
        return tr("Success") + QLatin1Char(',') + tr("Take effect affter reboot device");
    const char* text = TextOfCode(kErrorTexts, code);
    return text ? tr(text) : tr("Unknow Error");
}

// Must agree with errorText: true exactly for the codes that errorText answers with something
// other than its fallback.
bool CClient::hasErrorText(int code)
{
    return code == API_NEEDS_RESTART || TextOfCode(kErrorTexts, code) != nullptr;
}

QString CClient::loginStateText(int state, bool withTimeout)
{
    // Without withTimeout a timed-out login finds no row below and reads "UnknownError".
    if (withTimeout && state == LOGIN_STATE_TIMEOUT)
        return tr("Login Timeout");
    const char* text = TextOfCode(kLoginStateTexts, state);
    return text ? tr(text) : tr("UnknownError");
}

QString CClient::latencyText(int delay)
{
    // The order of the tests matters: -2 has a text of its own and must be caught before the test
    // for negative values. Of the rest, 0 is "Very Good", 1 to 99 "Good", 100 to 499 "SoSo", and
    // 500 upwards "Bad".
    if (delay == -2)
        return tr("TimeOut");
    if (delay < 0)
        return tr("Failed");
    if (delay == 0)
        return tr("Very Good");
    if (delay < 100)
        return tr("Good");
    if (delay < 500)
        return tr("SoSo");
    return tr("Bad");
}

QString CClient::rightName(int right)
{
    // The number of entries follows the array. A right outside 0 to count - 1 gives an empty
    // string instead of reading past the table.
    const int count = int(sizeof kRightNames / sizeof kRightNames[0]);
    return right >= 0 && right < count ? tr(kRightNames[right]) : QString();
}

void CClient::showRightTip(int right, bool granted)
{
    showFancyMessage((granted ? tr("Power") : tr("No Power")) + QStringLiteral(" -- ") + rightName(right));
}

QString CClient::statusTextOfWindow(int wnd) const
{
    Tessel_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    // The library answers 1 when it filled the record. For a window without a device the text
    // stays empty, which is also what the slots send to clear a window.
    if (Tessel_Client_GetDeviceInfo(Tessel_Client_GetDeviceIDByWnd(wnd), &info) != 1)
        return QString();
    return loginStateText(info.LoginState);
}

// ---------------------------------------------------------------------------
// Added devices

void CClient::setAddedDeviceRow(int row, const Tessel_DeviceInfo& device)
{
    // setItem hands the item to the model, which deletes the one it replaces and grows when row
    // equals rowCount. The same method therefore serves for appending and for rewriting a row.
    QStandardItem* number = CentredItem(QString::number(row + 1));
    number->setData(device.DevFac, kValueRole);
    m_addedDevices->setItem(row, 0, number);
    m_addedDevices->setItem(row, 1, CentredItem(FixedFieldText(device.DevName)));
    QStandardItem* cloud = CentredItem(device.DevFac == DEV_FAC_ONVIF ? tr("Unavailable")
                                                                       : FixedFieldText(device.Clound));
    // The cell shows only the serial, or "Unavailable" for ONVIF; the hidden values carry what the
    // code works with. removeDevice reads the identifier from here and addedDeviceRow the
    // library's ID, so neither may be taken from the visible text.
    cloud->setData(DeviceIdentifier(device), kValueRole);
    cloud->setData(device.ID, kDeviceIdRole);
    m_addedDevices->setItem(row, 2, cloud);
    m_addedDevices->setItem(row, 3, CentredItem(AddressText(device.Adress, device.Port)));
    // Either sign is enough: the state, or a login handle of 1 or more. Every other state is shown
    // as "Offline" at first; onUpdateDeviceStatus later writes the precise text.
    const bool loggedIn = device.LoginState == LOGIN_STATE_LOGGED_IN || device.LoginHandle >= 1;
    m_addedDevices->setItem(row, 4, CentredItem(loggedIn ? loginStateText(LOGIN_STATE_LOGGED_IN)
                                                         : tr("Offline")));
}

// Rebuilds the table from the library's list, so rows stand in the library's order and are
// numbered from 1 again. Item pointers and row numbers taken before this call are no longer valid.
void CClient::loadDevices()
{
    m_addedDevices->removeRows(0, m_addedDevices->rowCount());
    Tessel_DeviceInfo device;
    std::memset(&device, 0, sizeof device);
    for (int ok = Tessel_Client_GetFirstDevice(&device, 0); ok == 1;
         ok = Tessel_Client_GetNextDevice(&device, 0)) {
        setAddedDeviceRow(m_addedDevices->rowCount(), device);
        // The record is reused for the next device; clearing it keeps bytes of the previous one
        // from showing through in fields the library leaves alone.
        std::memset(&device, 0, sizeof device);
    }
    m_hasDevices = m_addedDevices->rowCount() > 0;
}

// Searches the library's own order instead of the table. The list call gets no buffer and serves
// only for the count; if the count stays 0, or no place holds the device, the result is -1.
int CClient::devicePlace(int32_t device)
{
    int count = 0;
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    for (int place = 0; place < count; ++place)
        if (Tessel_Client_GetDeviceIDByWnd(place) == device)
            return place;
    return -1;
}

// Finds a row by the ID stored in column 2, which stays valid when name, address or serial change.
// Gives -1 for a device that is not in the table.
int CClient::addedDeviceRow(int32_t id) const
{
    for (int row = 0; row < m_addedDevices->rowCount(); ++row) {
        const QStandardItem* item = m_addedDevices->item(row, 2);
        if (item && item->data(kDeviceIdRole).toInt() == id)
            return row;
    }
    return -1;
}

int CClient::addDevice(const QString& identifier, const QString& user, const QString& password, int type,
                       const QString& name)
{
    // The byte arrays are temporaries that live until the end of this statement, so the pointers
    // are good for the duration of the call only. A result of 1 or more is the new device's ID,
    // used for the look-up below; anything less goes back to the caller as the error.
    const int result = Tessel_Client_AddDeviceByID(identifier.toLocal8Bit().constData(),
                                                   user.toLocal8Bit().constData(),
                                                   password.toLocal8Bit().constData(), type,
                                                   name.toLocal8Bit().constData(), 0);
    if (result < 1)
        return result;
    Tessel_DeviceInfo device;
    std::memset(&device, 0, sizeof device);
    Tessel_Client_GetDeviceInfo(result, &device);
    const int row = m_addedDevices->rowCount();
    setAddedDeviceRow(row, device);
    // A device of another family shows no serial.
    if (type != DEV_FAC_SDK && type != DEV_FAC_ONVIF)
        m_addedDevices->item(row, 2)->setText(QString());
    // Replaces the identifier that setAddedDeviceRow composed from the library's record with the
    // one the device was added by. onUpdateDevice overwrites it again once the record is read
    // anew.
    m_addedDevices->item(row, 2)->setData(identifier, kValueRole);
    m_hasDevices = true;
    // Success is reported as the new number of rows, not as the device's ID: the first device
    // added gives 1. Callers need only test for less than 1.
    return m_addedDevices->rowCount();
}

void CClient::removeLanRow(int row)
{
    // Deletes the items of the row; texts needed afterwards must be copied first, as
    // addSearchedDevices does.
    m_lanSearch->removeRow(row);
    // The rows below move up a number.
    for (int r = row; r < m_lanSearch->rowCount(); ++r)
        if (QStandardItem* number = m_lanSearch->item(r, 0))
            number->setText(QString::number(r + 1));
}

bool CClient::isAddedDevice(const QString& identifier, const QString& host, int port)
{
    // The last underscore separates the parts, so a serial may contain one: "A1_B2_00AA" gives the
    // serial "A1_B2" and the MAC "00aa". Without an underscore the serial is empty and the whole
    // text counts as the MAC.
    const int underscore = identifier.lastIndexOf(QLatin1Char('_'));
    const QString serial = identifier.left(qMax(underscore, 0));
    const QString mac = identifier.mid(underscore + 1).toLower();
    // An empty MAC or the placeholder of devices added by address must not take part in the
    // comparison, or two unrelated devices added that way would count as the same one.
    const bool knownMac = !mac.isEmpty() && mac != QLatin1String(kAnyMac);
    Tessel_DeviceInfo device;
    std::memset(&device, 0, sizeof device);
    for (int ok = Tessel_Client_GetFirstDevice(&device, 0); ok == 1; ok = Tessel_Client_GetNextDevice(&device, 0)) {
        // One match of three is enough: the MAC regardless of case, the serial exactly, or host
        // and port together. Two devices behind one host with different ports thus remain
        // distinct.
        if (knownMac && FixedFieldText(device.MAC).toLower() == mac)
            return true;
        if (!serial.isEmpty() && FixedFieldText(device.Clound) == serial)
            return true;
        if (!host.isEmpty() && FixedFieldText(device.Adress) == host && device.Port == port)
            return true;
        std::memset(&device, 0, sizeof device);
    }
    return false;
}

int CClient::addSearchedDevices(int row)
{
    // Row -1 adds every row: each added (or already added) row leaves the
    // LAN model, so the loop takes the first row left.
    const bool all = row < 0;
    // Only a single row can be out of range. With a negative row the method answers 1 on every
    // path, even if it added nothing, so that result does not tell how many devices were added.
    if (!all && row >= m_lanSearch->rowCount())
        return API_INVALID_PARAM;
    int at = all ? 0 : row;   // rows refused for want of an address stay above it
    // Every pass removes the row at this position, steps past it or leaves the loop, so it ends.
    // With three rows of which the second has no address, the first is added and removed, the
    // second is now row 0 and is skipped, and the third is taken at row 1.
    while (at < m_lanSearch->rowCount()) {
        // A row without a serial ("Unavailable", the identifier "_MAC") ends the adding.
        if (m_lanSearch->item(at, 2)->text().isEmpty() ||
            m_lanSearch->item(at, 2)->data(kValueRole).toString().startsWith(QLatin1Char('_')))
            return all ? 1 : 0;
        // The family that onSearchDeviceInfo stored with the row number; it selects the default
        // credentials and is passed on as the type of the new device.
        const int type = m_lanSearch->item(at, 0)->data(kValueRole).toInt();
        const DeviceCredentials credentials = InstallSettings::defaultCredentials(type);
        const QString name = m_lanSearch->item(at, 1)->text();
        const QString identifier = m_lanSearch->item(at, 2)->data(kValueRole).toString();
        const QString address = m_lanSearch->item(at, 3)->text();
        // A device is reached at the address of its row: without one it is not added.
        if (m_lanSearch->item(at, 3)->data(kValueRole).toString().isEmpty()) {
            showFancyMessage(tr("%1 has no address: it is not added!").arg(name));
            if (!all)
                return kNoAddress;
            ++at;
            continue;
        }
        // A found device that is in the list already (under another serial,
        // or added by its address) is refused as the library refuses its serial.
        const int result = isAddedDevice(identifier, m_lanSearch->item(at, 3)->data(kValueRole).toString(),
                                         m_lanSearch->item(at, 3)->data(kPortRole).toInt())
                               ? API_INVALID_PARAM
                               : addDevice(identifier, credentials.user, credentials.password, type, name);
        // A repeated device leaves the LAN rows only when all are added; for a single row the code
        // goes on to the branches below.
        if (all && result == API_INVALID_PARAM) {
            qDebug("Repeated");
            removeLanRow(at);
        } else if (result < 1) {
            // The row the library refuses stays where it is, and ends the adding.
            return all ? 1 : result;
        } else {
            // addDevice appends, so the new device is in the last row. It keeps the name and
            // address the search showed, in place of those from the library's record, until the
            // next update. removeLanRow comes last; name and address are copies by then.
            const int added = m_addedDevices->rowCount() - 1;
            m_addedDevices->item(added, 1)->setText(name);
            m_addedDevices->item(added, 3)->setText(address);
            removeLanRow(at);
        }
        if (!all)
            break;
    }
    return 1;
}

// The LAN row of an added device: what the search would have found.
static Tessel_LanDeviceInfo LanRecordOf(const Tessel_DeviceInfo& device)
{
    // Only the fields set below have a value. They are the ones giveBackRemovedRows and
    // onSearchDeviceInfo read; if either comes to use another field, it must be filled here.
    Tessel_LanDeviceInfo info;
    // Each copy takes the size of the LAN record's field, so the field of the device record must
    // be at least that long.
    std::memcpy(info.DevName, device.DevName, sizeof info.DevName);
    std::memcpy(info.Adress, device.Adress, sizeof info.Adress);
    std::memcpy(info.MAC, device.MAC, sizeof info.MAC);
    std::memcpy(info.Clound, device.Clound, sizeof info.Clound);
    // The copies take raw bytes, so a text that fills its field arrives without a terminator; the
    // last byte of each is given up for it.
    info.DevName[sizeof info.DevName - 1] = info.Adress[sizeof info.Adress - 1] = 0;
    info.MAC[sizeof info.MAC - 1] = info.Clound[sizeof info.Clound - 1] = 0;
    info.Port = device.Port;
    // The row's type: the family the device is added back with.
    info.SearchWords2[0] = device.DevFac;
    return info;
}

// Starts a removal; 1 means it was handed over, not that it is finished. The end comes with
// onUpdateRemoveDeviceResult or onUpdateRemoveAllDeviceResult. A negative row removes all devices.
int CClient::removeDevice(int row)
{
    // While this is false, onUpdateDeviceStatus ignores status events and
    // onUpdateDeviceStatusByChangedWnd follows devices that move to another window. Every way out
    // of a removal must set it to true again, or status texts stop changing.
    m_removalIdle = false;
    m_removing.clear();
    const int first = row < 0 ? 0 : row;
    const int last = row < 0 ? m_addedDevices->rowCount() - 1 : row;
    for (int place = first; place <= last; ++place) {
        Tessel_DeviceInfo device;
        std::memset(&device, 0, sizeof device);
        // The records must be taken before the call is posted, because the library no longer knows
        // the devices afterwards. The row number serves as the window number, which relies on both
        // having the same order.
        if (Tessel_Client_GetDeviceInfo(Tessel_Client_GetDeviceIDByWnd(place), &device) == 1)
            m_removing.append(LanRecordOf(device));
    }
    // The library closes the video of the devices it removes and waits for
    // the close (seconds for a device that stopped answering): the call runs
    // on the library-call thread, and its result event, (1, 2) or (1, 3),
    // ends the removal here.
    if (row < 0) {
        m_libraryCalls->post([] { return Tessel_Client_RemoveAllDevice(); }, this, {});
        return 1;
    }
    const QStandardItem* item = m_addedDevices->item(row, 2);
    const QString identifier = item ? item->data(kValueRole).toString() : QString();
    // An identifier the library cannot look up raises no result event:
    // answered here, as for an empty one.
    if (!IsWholeIdentifier(identifier)) {
        emit updateDeviceManagerBtnEnabled(true, false);
        m_removalIdle = true;
        return 0;
    }
    const QByteArray local = identifier.toLocal8Bit();
    // The lambda runs after this function may have returned, so it captures the byte array itself;
    // a captured constData() pointer would be left dangling.
    m_libraryCalls->post([local, row] { return Tessel_Client_RemoveDeviceByID(local.constData(), row); }, this, {});
    return 1;
}

// The end of a removal enables the manager's buttons; only a removal that
// took place is announced as done.
void CClient::giveBackRemovedRows(bool ok)
{
    // The list is emptied before anything else, on failure too, so records of this removal cannot
    // be given back by a later one. The explicit clear gives the moved-from list a definite state.
    const QList<Tessel_LanDeviceInfo> removed = std::move(m_removing);
    m_removing.clear();
    if (!ok)
        return;
    // A removed device is found again: it goes back to the LAN rows (one
    // without an address, added by its serial, is no LAN device).
    for (const Tessel_LanDeviceInfo& info : removed)
        if (info.Adress[0] && !isAddedDevice(FixedFieldText(info.Clound) + QLatin1Char('_') + FixedFieldText(info.MAC),
                           FixedFieldText(info.Adress), info.Port))
            onSearchDeviceInfo(info, QString());
}

void CClient::onUpdateRemoveDeviceResult(long, int, bool ok)
{
    m_removalIdle = true;
    // The old number of rows is needed after loadDevices has rebuilt the table. With four devices
    // of which one was removed, shown is 4, three rows remain, and window 3 is cleared.
    const int shown = m_addedDevices->rowCount();
    loadDevices();
    // Runs before the removed devices return to the LAN rows; each of those starts its own test in
    // onSearchDeviceInfo.
    retestLanRows();
    giveBackRemovedRows(ok);
    // The devices after the removed one moved a window down (their states
    // with them): the windows no device shows any longer are cleared.
    for (int wnd = m_addedDevices->rowCount(); wnd < shown; ++wnd)
        emit updateChannelStatus(wnd, QString());
    emit updateDeviceManagerBtnEnabled(true, ok);
}

void CClient::onUpdateRemoveAllDeviceResult(bool ok)
{
    m_removalIdle = true;
    const int shown = m_addedDevices->rowCount();
    loadDevices();
    retestLanRows();
    giveBackRemovedRows(ok);
    // Unlike after a single removal, every window that showed a device is cleared, starting at 0.
    for (int wnd = 0; wnd < shown; ++wnd)
        emit updateChannelStatus(wnd, QString());
    emit updateDeviceManagerBtnEnabled(true, ok);
}

// Refreshes a row in place from the library's record. The login state in column 4 is left to
// onUpdateDeviceStatus, and an ID without a row or a record changes nothing.
void CClient::onUpdateDevice(long id)
{
    const int row = addedDeviceRow(int32_t(id));
    Tessel_DeviceInfo device;
    std::memset(&device, 0, sizeof device);
    if (row < 0 || Tessel_Client_GetDeviceInfo(int32_t(id), &device) != 1)
        return;
    m_addedDevices->item(row, 1)->setText(FixedFieldText(device.DevName));
    m_addedDevices->item(row, 3)->setText(AddressText(device.Adress, device.Port));
    // The serial and MAC a login told.
    QStandardItem* cloud = m_addedDevices->item(row, 2);
    cloud->setData(DeviceIdentifier(device), kValueRole);
    // Only this family shows its serial here: ONVIF rows keep "Unavailable" and those of other
    // families the blank addDevice gave them. The stored identifier is renewed for all of them.
    if (device.DevFac == DEV_FAC_SDK)
        cloud->setText(FixedFieldText(device.Clound));
}

void CClient::onUpdateDeviceStatus(long id, int, int state, QString)
{
    // During a removal rows and windows shift, so an event could hit the wrong row. The removal's
    // result slot reloads the table instead.
    if (!m_removalIdle)
        return;
    const int row = addedDeviceRow(int32_t(id));
    const QString text = loginStateText(state, true);
    if (row >= 0) {
        // A status may come of a new address (a saved network record the
        // device took): name and address follow the library's record.
        onUpdateDevice(id);
        m_addedDevices->item(row, 4)->setText(text);
        // The table row doubles as the window number, whereas the upgrade window below gets the
        // library's place.
        emit updateChannelStatus(row, text);
    }
    // The upgrade window's rows are places in the library's device list.
    const int place = devicePlace(int32_t(id));
    if (place >= 0)
        emit updateDeviceStateForUpgradeDlg(place, state);
}

void CClient::onUpdateDeviceStatusByChangedWnd(int from, int to, int state)
{
    // The opposite condition to onUpdateDeviceStatus: a move between windows matters here only
    // while a removal is under way.
    if (m_removalIdle)
        return;
    // A logged-in device shows no text over its window. The old window is cleared after the new
    // one is written, so the two must differ.
    emit updateChannelStatus(to, state == LOGIN_STATE_LOGGED_IN ? QString() : loginStateText(state));
    emit updateChannelStatus(from, QString());
    if (isLiveWindow(from) && isLiveWindow(to)) {
        // The button states of the PTZ control follow the device to its new window, and the old
        // window starts blank. Both windows must be live ones, since the numbers index these
        // arrays. The copy counts bytes, so it suits elements of one byte.
        m_ptzStateSet[to] = m_ptzStateSet[from];
        std::memcpy(m_ptzState[to], m_ptzState[from], kPtzButtons);
        m_ptzStateSet[from] = false;
        std::memset(m_ptzState[from], 0, kPtzButtons);
    }
}

void CClient::onUpdateDeviceStatusChangedWndByWnd(int wnd, int)
{
    // Reads the state from the library at this moment instead of relying on the event.
    emit updateChannelStatus(wnd, statusTextOfWindow(wnd));
}

void CClient::onUpdateDeviceStatusUnderRoundRobin(long, int, int wnd, QString, int state)
{
    // An unlisted state clears the window's text, where loginStateText would have answered
    // "UnknownError".
    const bool known = state == LOGIN_STATE_TIMEOUT || TextOfCode(kLoginStateTexts, state) != nullptr;
    emit updateChannelStatus(wnd, known ? loginStateText(state, true) : QString());
}

// ---------------------------------------------------------------------------
// LAN search rows and their latency

void CClient::onSearchDeviceInfo(Tessel_LanDeviceInfo info, QString)
{
    const QString serial = FixedFieldText(info.Clound);
    const QString identifier = serial + QLatin1Char('_') + FixedFieldText(info.MAC);
    const QString host = FixedFieldText(info.Adress);
    int row = 0;
    // Stops at the row with the same identifier, or at rowCount if there is none. A device found
    // again therefore rewrites its row, and a new one is appended by the setItem calls below.
    while (row < m_lanSearch->rowCount() &&
           m_lanSearch->item(row, 2)->data(kValueRole).toString() != identifier)
        ++row;
    QStandardItem* number = CentredItem(QString::number(row + 1));
    number->setData(info.SearchWords2[0], kValueRole);
    m_lanSearch->setItem(row, 0, number);
    m_lanSearch->setItem(row, 1, CentredItem(FixedFieldText(info.DevName)));
    QStandardItem* cloud = CentredItem(serial.isEmpty() ? tr("Unavailable") : identifier);
    cloud->setData(identifier, kValueRole);
    m_lanSearch->setItem(row, 2, cloud);
    QStandardItem* address = CentredItem(AddressText(info.Adress, info.Port));
    // The cell shows "host:port"; host and port are also stored apart, for the latency test and
    // for the comparison in isAddedDevice.
    address->setData(host, kValueRole);
    address->setData(info.Port, kPortRole);
    m_lanSearch->setItem(row, 3, address);
    // The item is new each time, so a device found again starts unticked and its latency is
    // measured afresh.
    QStandardItem* network = CentredItem(tr("Testting"));
    network->setCheckable(true);
    m_lanSearch->setItem(row, 4, network);

    CIPTest* tester = CIPTest::instance();
    // The identifier travels with the host as the id by which onNetwork finds the row again; a row
    // number would not survive removals.
    tester->addHost(host, identifier);
    tester->startTest();
}

void CClient::retestLanRows()
{
    CIPTest* tester = CIPTest::instance();
    for (int row = 0; row < m_lanSearch->rowCount(); ++row) {
        tester->addHost(m_lanSearch->item(row, 3)->data(kValueRole).toString(),
                        m_lanSearch->item(row, 2)->data(kValueRole).toString());
        m_lanSearch->item(row, 4)->setText(tr("Testting"));
    }
    // With no rows there is nothing to measure and the tester is not started.
    if (m_lanSearch->rowCount() > 0)
        tester->startTest();
}

void CClient::testSearchedDevices()
{
    CIPTest* tester = CIPTest::instance();
    // A fresh start: the running test is stopped before its hosts are cleared, and only then are
    // the present rows entered, so hosts of rows that have gone are not tested again.
    tester->stopTest();
    tester->clearHosts();
    retestLanRows();
}

// Rows are matched by identifier, so a result for a row removed in the meantime is dropped. The
// raw delay is kept beside the text, including the negative values for failure and timeout.
void CClient::onNetwork(int delay, QString id, QString)
{
    for (int row = 0; row < m_lanSearch->rowCount(); ++row) {
        if (m_lanSearch->item(row, 2)->data(kValueRole).toString() != id)
            continue;
        QStandardItem* network = m_lanSearch->item(row, 4);
        network->setText(latencyText(delay));
        network->setData(delay, kValueRole);
        network->setTextAlignment(Qt::AlignCenter);
    }
}

// ---------------------------------------------------------------------------
// The error file of failed configuration calls

void CClient::onSaveConfigErrorValue(long id, int type, int clientError, int kind, int deviceError)
{
    // Only codes without a text of their own reach the file; errorText can already name the
    // others.
    if (hasErrorText(clientError) || IsUserManagementType(type))
        return;
    Tessel_DeviceInfo device;
    std::memset(&device, 0, sizeof device);
    if (Tessel_Client_GetDeviceInfo(int32_t(id), &device) != 1)
        return;

    QFile file(ApplicationHomeDir() + QStringLiteral("/errorconfig.txt"));
    if (!file.exists())
        qDebug("Open File Fialed");
    // The next line's number is one more than the lines counted: a file of three lines gives 4, a
    // missing or empty one gives 1.
    int lineNumber = 1;
    if (file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        while (!file.atEnd()) {
            file.readLine();
            ++lineNumber;
        }
        file.close();
    }
    // Append creates the file if it does not exist, so the first failure needs no preparation.
    if (!file.open(QIODevice::Append | QIODevice::Text)) {
        qDebug("errorconfig.txt: %s", qPrintable(file.errorString()));
        return;
    }
    QString line = QStringLiteral("%1   ").arg(lineNumber);
    line += QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    line += QStringLiteral("   DeviceID:%1   ").arg(id);
    // The device name is joined on rather than passed through arg(), so a "%1" within a name stays
    // plain text.
    line += QStringLiteral("DeviceName:") + OneLine(FixedFieldText(device.DevName)) + QStringLiteral("    ");
    line += kind == 0 ? QStringLiteral("GetConfig") : QStringLiteral("SetConfig");
    line += QStringLiteral("     ConfigType:%1    Client Error Value:%2     Brisca Erroe Value:%3")
                .arg(type)
                .arg(clientError)
                .arg(deviceError);
    line += QLatin1Char('\n');
    // The stream is a temporary that flushes at the end of this statement, while the file is still
    // open; the file then closes itself on leaving the function.
    QTextStream(&file) << line;
}
