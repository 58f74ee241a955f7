/*
 * Stores PTZ presets and tour points in two SQLite tables of one file per operator. The first
 * instance() call constructs the store, and the constructor opens the file for whoever is logged
 * in at that moment; m_open records the outcome, and rows are neither read nor written while it is
 * false. Reads go through forEachRow, which hands the device's rows to a callback; saving and
 * deleting run prepared statements with bound values.
 */
#include "CSqlPtzManager.h"

#include <QMessageBox>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>

#include <cstring>

#include "AppDirs.h"
#include "FixedText.h"
#include "SqliteConnections.h"
#include "TesselClient.h"

namespace {

// RowOf and forEachRow read columns by position, so the order here is fixed: 0 id, 1 DeviceID, up
// to 6 Time. With AUTOINCREMENT, SQLite does not hand out an id again after its row is deleted.
const char kCreatePresetTable[] =
    "create table ptzPresetInfo(id INTEGER primary key AUTOINCREMENT,DeviceID int,ChannelID int,PtzType int,"
    "PtzPresetNo int,PtzPresetName varchar(64),Time int)";
const char kCreateTourTable[] =
    "create table ptzTourInfo(id INTEGER primary key AUTOINCREMENT, DeviceID int,ChannelID int,PtzType int,"
    "PtzPresetNo int,PtzPresetName varchar(64),Time int)";
const char kSelectPresets[] = "select * from ptzPresetInfo ";
const char kSelectTour[] = "select * from ptzTourInfo ";
const char kUpdatePresetName[] =
    "update ptzPresetInfo set PtzPresetName = :name where DeviceID = :id and PtzPresetNo = :No";
const char kInsertPreset[] =
    "INSERT INTO ptzPresetInfo(DeviceID,ChannelID,PtzType,PtzPresetNo,PtzPresetName,Time)VALUES "
    "(:DeviceID,:ChannelID,:PtzType,:PtzPresetNo,:PtzPresetName,:Time)";
const char kInsertTourPoint[] =
    "INSERT INTO ptzTourInfo(DeviceID,ChannelID,PtzType,PtzPresetNo,PtzPresetName,Time)VALUES "
    "(:DeviceID,:ChannelID,:PtzType,:PtzPresetNo,:PtzPresetName,:Time)";
const char kDeletePreset[] = "delete from ptzPresetInfo where DeviceID = :id and PtzPresetNo = :presetNo";
const char kDeleteTour[] = "delete from ptzTourInfo where DeviceID = :id";
const char kDeleteTourPreset[] = "delete from ptzTourInfo where DeviceID = :id and PtzPresetNo = :presetNo";
const char kDeleteTourPoint[] =
    "delete from ptzTourInfo where id = :No and DeviceID = :id and PtzPresetNo = :presetNo";

CSqlPtzManager* g_store = nullptr;

// Any type but kPreset selects the tour table, so the callers check the type first.
const char* SelectOf(int type)
{
    return type == CSqlPtzManager::kPreset ? kSelectPresets : kSelectTour;
}

// The row the query stands on, by column position.
Tessel_PTZPresetInfo RowOf(const QSqlQuery& query)
{
    Tessel_PTZPresetInfo row;
    std::memset(&row, 0, sizeof row);
    row.id = query.value(0).toInt();
    row.DeviceID = query.value(1).toInt();
    row.ChannelID = query.value(2).toInt();
    row.PtzType = query.value(3).toInt();
    row.PtzPresetNo = query.value(4).toInt();
    // The limit is 63, one less than the field, so the last byte stays the zero that memset put
    // there.
    SetFieldText(row.PtzPresetName, sizeof row.PtzPresetName - 1, query.value(5).toString().toLocal8Bit());
    row.Time = query.value(6).toInt();
    return row;
}

QString NameOf(const Tessel_PTZPresetInfo& info)
{
    return QString::fromLocal8Bit(FieldText(info.PtzPresetName, sizeof info.PtzPresetName - 1));
}

void BindRow(QSqlQuery& query, const Tessel_PTZPresetInfo& info)
{
    query.bindValue(QStringLiteral(":DeviceID"), info.DeviceID);
    query.bindValue(QStringLiteral(":ChannelID"), info.ChannelID);
    query.bindValue(QStringLiteral(":PtzType"), info.PtzType);
    query.bindValue(QStringLiteral(":PtzPresetNo"), info.PtzPresetNo);
    query.bindValue(QStringLiteral(":PtzPresetName"), NameOf(info));
    query.bindValue(QStringLiteral(":Time"), info.Time);
}

}  // namespace

// Call it after login, since the operator's name picks the folder. A store that failed to open is
// still kept and returned here, without a new attempt.
CSqlPtzManager* CSqlPtzManager::instance()
{
    if (!g_store)
        g_store = new CSqlPtzManager;
    return g_store;
}

void CSqlPtzManager::destroyInstance()
{
    delete g_store;
    g_store = nullptr;
}

CSqlPtzManager::CSqlPtzManager(QObject* parent) : QObject(parent)
{
    // Needed for queued delivery of queryPtzInfoResult to a receiver in another thread.
    qRegisterMetaType<Tessel_PTZPresetInfo>("Tessel_PTZPresetInfo");
    openDatabase();
}

// Defined here because SqliteConnections is only declared in the header, and the unique_ptr needs
// the full type to delete it.
CSqlPtzManager::~CSqlPtzManager() = default;

QString CSqlPtzManager::filePath() const
{
    return m_connections ? m_connections->FilePath() : QString();
}

// Can be called again: the former connections are dropped before new ones are made. For an
// operator named op1 the file is User/op1/ptzs.db under the application's home directory.
int CSqlPtzManager::openDatabase()
{
    m_open = false;
    m_connections.reset();
    Tessel_UserInfo user;
    std::memset(&user, 0, sizeof user);
    Tessel_Client_GetLoginedUser(&user);
    const QByteArray name = FieldText(user.Name);
    if (name.isEmpty()) {
        // Nobody is logged in: there is no operator folder to keep rows in.
        qWarning("CSqlPtzManager: no operator is logged in; PTZ presets are not kept");
        return -2;
    }
    const QString path = ApplicationHomeDir() + QStringLiteral("/User/") + QString::fromLocal8Bit(name) +
                         QStringLiteral("/") + QStringLiteral("ptzs.db");
    m_connections = std::make_unique<SqliteConnections>(QStringLiteral("ptzs"), path);
    QSqlDatabase database = m_connections->Connection();
    if (!database.isOpen()) {
        QMessageBox::critical(nullptr, tr("Cannot open database"),
                              tr("Unable to establish a database connection.\n"
                                 "This example needs SQLite support. Please read the Qt SQL driver "
                                 "documentation for information how to build it.\n\n"
                                 "Click Cancel to exit."),
                              QMessageBox::Cancel);
        return -2;
    }
    m_open = true;
    // The tables exist already in a store that was opened before.
    QSqlQuery query(database);
    // Neither statement says "if not exists": on a file that has the tables they fail and leave
    // the rows as they are, so a failure here is not treated as an error.
    query.exec(QLatin1String(kCreatePresetTable));
    query.exec(QLatin1String(kCreateTourTable));
    return 1;
}

// f returns true to go on and false to stop the walk. The select has no where clause, so rows of
// other devices are skipped here by column 1. A closed store or a failed select ends without a
// call to f, which looks the same as no rows.
template <typename F>
void CSqlPtzManager::forEachRow(long device, int type, F&& f)
{
    if (!m_open)
        return;
    QSqlQuery query(m_connections->Connection());
    if (!query.exec(QLatin1String(SelectOf(type))))
        return;
    while (query.next()) {
        if (query.value(1).toInt() != device)
            continue;
        if (!f(RowOf(query)))
            return;
    }
}

void CSqlPtzManager::queryPtzInfo(long device, int type)
{
    if (type != kPreset && type != kTourPoint)
        return;
    forEachRow(device, type, [this](const Tessel_PTZPresetInfo& row) {
        emit queryPtzInfoResult(row);
        return true;
    });
}

// *out gets neither id nor Time, and stays untouched when nothing matches.
bool CSqlPtzManager::findPreset(long device, int type, int presetNo, Tessel_PTZPresetInfo* out)
{
    if (type != kPreset || !out)
        return false;
    bool found = false;
    forEachRow(device, type, [&](const Tessel_PTZPresetInfo& row) {
        if (row.PtzPresetNo != presetNo)
            return true;
        out->DeviceID = row.DeviceID;
        out->ChannelID = row.ChannelID;
        out->PtzType = row.PtzType;
        out->PtzPresetNo = row.PtzPresetNo;
        std::memcpy(out->PtzPresetName, row.PtzPresetName, sizeof out->PtzPresetName);
        found = true;
        return false;
    });
    return found;
}

// Appends from out->count on, so the caller sets it first. Starting at 250, five rows go into 250
// to 254 and the sixth stops the walk. True means only that the arguments were accepted: a closed
// store gives true and no rows.
bool CSqlPtzManager::queryPtzInfoList(long device, int type, PtzInfoList* out)
{
    if ((type != kPreset && type != kTourPoint) || !out)
        return false;
    forEachRow(device, type, [out](const Tessel_PTZPresetInfo& row) {
        if (out->count < 0 || out->count >= PtzInfoList::kCapacity)
            return false;
        out->rows[out->count++] = row;
        return true;
    });
    return true;
}

// This lookup, not the table, keeps a preset number from being stored twice for a device: saving
// number 4 twice inserts once, then changes only the name, while channel and time keep their first
// values. A tour point skips the lookup, so a tour can hold the same preset several times.
void CSqlPtzManager::savePtzInfo(Tessel_PTZPresetInfo info)
{
    if (!m_open || (info.PtzType != kPreset && info.PtzType != kTourPoint))
        return;
    if (info.PtzType == kPreset) {
        Tessel_PTZPresetInfo stored;
        std::memset(&stored, 0, sizeof stored);
        if (findPreset(info.DeviceID, kPreset, info.PtzPresetNo, &stored)) {
            QSqlQuery query(m_connections->Connection());
            query.prepare(QLatin1String(kUpdatePresetName));
            query.bindValue(QStringLiteral(":name"), NameOf(info));
            query.bindValue(QStringLiteral(":id"), info.DeviceID);
            query.bindValue(QStringLiteral(":No"), info.PtzPresetNo);
            query.exec();
            return;
        }
    }
    QSqlQuery query(m_connections->Connection());
    query.prepare(QLatin1String(info.PtzType == kPreset ? kInsertPreset : kInsertTourPoint));
    BindRow(query, info);
    query.exec();
}

// The order of the tests matters: presetNo -1 is checked before id, so id is ignored when the
// whole tour goes. Deleting a preset leaves its tour points in place; they need a call with type 1
// and id -1.
void CSqlPtzManager::deletePtzInfo(long device, int id, int type, int presetNo)
{
    if (!m_open || (type != kPreset && type != kTourPoint))
        return;
    QSqlQuery query(m_connections->Connection());
    if (type == kPreset) {
        query.prepare(QLatin1String(kDeletePreset));
        // QVariant has no constructor for long, and DeviceID is an int32_t in the row, hence the
        // cast.
        query.bindValue(QStringLiteral(":id"), int32_t(device));
        query.bindValue(QStringLiteral(":presetNo"), presetNo);
    } else if (presetNo == -1) {
        query.prepare(QLatin1String(kDeleteTour));
        query.bindValue(QStringLiteral(":id"), int32_t(device));
    } else if (id == -1) {
        query.prepare(QLatin1String(kDeleteTourPreset));
        query.bindValue(QStringLiteral(":id"), int32_t(device));
        query.bindValue(QStringLiteral(":presetNo"), presetNo);
    } else {
        query.prepare(QLatin1String(kDeleteTourPoint));
        query.bindValue(QStringLiteral(":No"), id);
        query.bindValue(QStringLiteral(":id"), int32_t(device));
        query.bindValue(QStringLiteral(":presetNo"), presetNo);
    }
    query.exec();
}
