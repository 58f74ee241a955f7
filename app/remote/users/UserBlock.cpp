#include "UserBlock.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstring>
#include <string.h>

#include "setwerk_records.h"

namespace UserBlock {

static_assert(sizeof(_USER_MANAGE_INFO) == kBlockBytes, "block size");
static_assert(offsetof(_USER_MANAGE_INFO, groupCount) == kGroupCount, "group count");
static_assert(offsetof(_USER_MANAGE_INFO, groups) == kGroups, "groups");
static_assert(offsetof(_USER_MANAGE_INFO, userCount) == kUserCount, "user count");
static_assert(offsetof(_USER_MANAGE_INFO, users) == kUsers, "users");
static_assert(sizeof(_USER_GROUP_INFO) == kGroupBytes && offsetof(_USER_GROUP_INFO, memo) == kGroupMemo &&
                  offsetof(_USER_GROUP_INFO, name) == kGroupName && offsetof(_USER_GROUP_INFO, rights) == kGroupRights,
              "group entry");
static_assert(sizeof(_USER_INFO) == kUserBytes && offsetof(_USER_INFO, group) == kUserGroup &&
                  offsetof(_USER_INFO, memo) == kUserMemo && offsetof(_USER_INFO, name) == kUserName &&
                  offsetof(_USER_INFO, password) == kUserPassword && offsetof(_USER_INFO, reserved) == kUserReserved &&
                  offsetof(_USER_INFO, sharable) == kUserSharable,
              "user entry");
static_assert(sizeof(_CONF_MODIFYUSER) == kModifyUserBytes && sizeof(_CONF_MODIFYGROUP) == kModifyGroupBytes &&
                  sizeof(_CONF_MODIFY_PSW) == kPasswordBytes,
              "change records");

void wipe(void* data, size_t size)
{
    if (data && size)
        explicit_bzero(data, size);
}

void setText(RecordView& record, int offset, const QString& value)
{
    record.setText(offset, kText, value, TextWrite::TermZeroFill);
}

void setSecret(RecordView& record, int offset, const QString& secret)
{
    if (!record.contains(offset, kText))
        return;
    QByteArray bytes = encodeDeviceText(secret, kText - 1);
    char* field = record.data() + offset;
    wipe(field, kText);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    wipe(bytes.data(), size_t(bytes.size()));
}

int findGroup(const RecordView& block, const QString& name)
{
    for (int g = 0; g < groupCount(block); ++g)
        if (text(group(block, g), kGroupName) == name)
            return g;
    return -1;
}

int findUser(const RecordView& block, const QString& name)
{
    for (int u = 0; u < userCount(block); ++u)
        if (text(user(block, u), kUserName) == name)
            return u;
    return -1;
}

QString RightNameLists::rightText(const QString& name) const
{
    const int at = rightNameIndex(name);
    return at >= 0 && at < texts.size() ? texts.at(at) : name;
}

RightNameLists makeRightNameLists()
{
    QStringList keys = {QStringLiteral("Account"),       QStringLiteral("AlarmConfig"),    QStringLiteral("AlarmIO"),
                        QStringLiteral("AutoMaintain"),  QStringLiteral("Backup"),         QStringLiteral("ChannelTitle"),
                        QStringLiteral("CommConfig"),    QStringLiteral("CtrlPanel"),      QStringLiteral("DefaultConfig"),
                        QStringLiteral("DelLog"),        QStringLiteral("EncodeConfig"),   QStringLiteral("GeneralConfig"),
                        QStringLiteral("ModifyLanguage"), QStringLiteral("ModifyVideoMode")};
    for (int i = 1; i <= 32; ++i)
        keys << QStringLiteral("Monitor_%1").arg(i, 2, 10, QLatin1Char('0'));
    keys << QStringLiteral("NetConfig") << QStringLiteral("OutputConfig") << QStringLiteral("PTZControl")
         << QStringLiteral("PtzConfig") << QStringLiteral("QueryLog") << QStringLiteral("TourConfig")
         << QStringLiteral("Record") << QStringLiteral("RecordConfig");
    for (int i = 1; i <= 32; ++i)
        keys << QStringLiteral("Replay_%1").arg(i, 2, 10, QLatin1Char('0'));
    keys << QStringLiteral("ShutDown") << QStringLiteral("StorageManager") << QStringLiteral("SysInfo")
         << QStringLiteral("SysUpgrade") << QStringLiteral("Talk_01") << QStringLiteral("VideoConfig")
         << QStringLiteral("IPCCamera") << QStringLiteral("DigitalManager") << QStringLiteral("ColorConfig")
         << QStringLiteral("TVadjustConfig") << QStringLiteral("AlarmOutConfig") << QStringLiteral("Monitor")
         << QStringLiteral("Replay") << QStringLiteral("ImExport");
    RightNameLists lists;
    for (const QString& key : keys)
        lists.texts << QCoreApplication::translate("CUserManagerConfig", key.toUtf8().constData());
    lists.keys = keys;
    return lists;
}

bool acceptableName(const QString& name)
{
    if (name.isEmpty() || name.at(0) == QLatin1Char('&'))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('.') || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('%') ||
            c == QLatin1Char('\\') || c == QLatin1Char('"'))
            return false;
    return true;
}

QString failureText(const char* context, int result, const char* otherwise, std::initializer_list<ResultText> extra,
                    bool common)
{
    static const ResultText kCommon[] = {
        {kUnknownError, QT_TRANSLATE_NOOP("UserBlock", "Unknown Error!")},
        {kUserExists, QT_TRANSLATE_NOOP("UserBlock", "The User is Existing!")},
        {kGroupExists, QT_TRANSLATE_NOOP("UserBlock", "This Group is Existing!")},
        {kNoSuchUser, QT_TRANSLATE_NOOP("UserBlock", "The User is not Existing!")},
        {kWrongPassword, QT_TRANSLATE_NOOP("UserBlock", "The Password is Error!")},
        {kReservedUser, QT_TRANSLATE_NOOP("UserBlock", "The User is Reserved!")},
    };
    const char* chosen = otherwise;
    for (const ResultText& r : kCommon)
        if (common && r.code == result)
            chosen = r.text;
    for (const ResultText& r : extra)
        if (r.code == result)
            chosen = r.text;
    return QCoreApplication::translate(context, chosen);
}

void SecretBuffer::allocate(int size)
{
    release();
    m_bytes.assign(size_t(size > 0 ? size : 0), 0);
}

void SecretBuffer::release()
{
    clear();
    std::vector<char>().swap(m_bytes);
}

void SecretBuffer::clear()
{
    wipe(m_bytes.data(), m_bytes.size());
}

void SecretBuffer::assign(const char* from, int size)
{
    allocate(size);
    if (from && size > 0)
        std::memcpy(m_bytes.data(), from, size_t(size));
}

}  // namespace UserBlock
