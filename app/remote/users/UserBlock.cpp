/*
 * Holds what the user dialogs share for working on the raw users-and-groups block: layout checks,
 * text and password writing, lookups by name, the list of right names, the rule for names, failure
 * texts and a buffer that wipes itself. The code reaches fields by byte offset through RecordView,
 * so the checks at the top tie those offsets to the record structs at compile time. Whatever may
 * hold a password goes through wipe(), both the single field in setSecret() and the whole buffer
 * in SecretBuffer.
 */
#include "UserBlock.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstring>
#include <string.h>

#include "setwerk_records.h"

namespace UserBlock {

// A change of a struct or of its packing stops the build here; without these checks the offsets
// would silently read and write the wrong fields.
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
// Only the sizes are checked for the change records; their inner offsets are set in the dialogs
// that fill them.
static_assert(sizeof(_CONF_MODIFYUSER) == kModifyUserBytes && sizeof(_CONF_MODIFYGROUP) == kModifyGroupBytes &&
                  sizeof(_CONF_MODIFY_PSW) == kPasswordBytes,
              "change records");

// explicit_bzero() is used because a compiler may drop a plain memset() on memory that is not read
// again. Null or zero size does nothing, so an empty buffer may be passed.
void wipe(void* data, size_t size)
{
    if (data && size)
        explicit_bzero(data, size);
}

// The offset must be the start of a field of kText bytes, since that whole width is handed on.
void setText(RecordView& record, int offset, const QString& value)
{
    record.setText(offset, kText, value, TextWrite::TermZeroFill);
}

// Writes a password like setText(), but leaves no encoded copy behind in the temporary bytes. A
// field that does not fit the record is left out without a report.
void setSecret(RecordView& record, int offset, const QString& secret)
{
    if (!record.contains(offset, kText))
        return;
    // The limit of kText - 1 bytes keeps the copy inside the field and leaves its last byte for
    // the terminator.
    QByteArray bytes = encodeDeviceText(secret, kText - 1);
    char* field = record.data() + offset;
    // Zeroes the full width first, so a shorter password leaves no tail of a longer one and ends
    // in a zero byte.
    wipe(field, kText);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    wipe(bytes.data(), size_t(bytes.size()));
}

// Compares exactly, case included, and returns the first match, or -1 when no group has the name.
// Callers must test for -1 before they use the index.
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

// A name without an index, or with one beyond the list, is shown as it stands, so a right unknown
// here still appears. Empty lists, as a dialog has when given no names, show every right by its
// raw name.
QString RightNameLists::rightText(const QString& name) const
{
    const int at = rightNameIndex(name);
    return at >= 0 && at < texts.size() ? texts.at(at) : name;
}

// Keys and texts are filled in step, so one index serves both. rightText() takes its index from
// rightNameIndex(), so the order of this table must match that function: index 14 has to be
// "Monitor_01", and a name put in before it would shift every later text.
RightNameLists makeRightNameLists()
{
    // The device's right names in the order of the lists, each shown as its
    // text in the context "CUserManagerConfig".
    static const char* const kRightNames[] = {
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Account"), QT_TRANSLATE_NOOP("CUserManagerConfig", "AlarmConfig"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "AlarmIO"), QT_TRANSLATE_NOOP("CUserManagerConfig", "AutoMaintain"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Backup"), QT_TRANSLATE_NOOP("CUserManagerConfig", "ChannelTitle"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "CommConfig"), QT_TRANSLATE_NOOP("CUserManagerConfig", "CtrlPanel"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "DefaultConfig"), QT_TRANSLATE_NOOP("CUserManagerConfig", "DelLog"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "EncodeConfig"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "GeneralConfig"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "ModifyLanguage"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "ModifyVideoMode"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_01"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_02"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_03"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_04"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_05"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_06"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_07"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_08"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_09"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_10"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_11"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_12"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_13"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_14"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_15"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_16"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_17"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_18"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_19"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_20"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_21"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_22"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_23"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_24"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_25"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_26"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_27"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_28"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_29"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_30"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_31"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor_32"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "NetConfig"), QT_TRANSLATE_NOOP("CUserManagerConfig", "OutputConfig"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "PTZControl"), QT_TRANSLATE_NOOP("CUserManagerConfig", "PtzConfig"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "QueryLog"), QT_TRANSLATE_NOOP("CUserManagerConfig", "TourConfig"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Record"), QT_TRANSLATE_NOOP("CUserManagerConfig", "RecordConfig"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_01"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_02"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_03"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_04"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_05"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_06"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_07"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_08"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_09"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_10"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_11"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_12"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_13"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_14"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_15"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_16"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_17"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_18"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_19"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_20"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_21"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_22"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_23"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_24"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_25"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_26"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_27"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_28"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_29"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_30"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_31"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay_32"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "ShutDown"), QT_TRANSLATE_NOOP("CUserManagerConfig", "StorageManager"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "SysInfo"), QT_TRANSLATE_NOOP("CUserManagerConfig", "SysUpgrade"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Talk_01"), QT_TRANSLATE_NOOP("CUserManagerConfig", "VideoConfig"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "IPCCamera"), QT_TRANSLATE_NOOP("CUserManagerConfig", "DigitalManager"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "ColorConfig"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "TVadjustConfig"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "AlarmOutConfig"), QT_TRANSLATE_NOOP("CUserManagerConfig", "Monitor"),
        QT_TRANSLATE_NOOP("CUserManagerConfig", "Replay"), QT_TRANSLATE_NOOP("CUserManagerConfig", "ImExport"),
    };
    RightNameLists lists;
    for (const char* name : kRightNames) {
        lists.keys << QLatin1String(name);
        // QT_TRANSLATE_NOOP above only marks the names; the translation happens here, so lists
        // made before a change of language keep their old texts.
        lists.texts << QCoreApplication::translate("CUserManagerConfig", name);
    }
    return lists;
}

// Refuses an empty name, a leading '&' and six characters anywhere: "a&b" passes, "&ab" and "a.b"
// do not. Length and spaces are not checked.
bool acceptableName(const QString& name)
{
    // The empty test must come first, as at(0) needs at least one character.
    if (name.isEmpty() || name.at(0) == QLatin1Char('&'))
        return false;
    for (const QChar c : name)
        if (c == QLatin1Char('.') || c == QLatin1Char('[') || c == QLatin1Char(']') || c == QLatin1Char('%') ||
            c == QLatin1Char('\\') || c == QLatin1Char('"'))
            return false;
    return true;
}

// Picks the text for a failed result and translates it in the given context. The texts must come
// in untranslated, marked with QT_TR_NOOP, because they serve as the lookup keys. A code found in
// neither list gives `otherwise`.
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
    // Runs after the common texts, so a dialog's own text for the same code replaces the common
    // one.
    for (const ResultText& r : extra)
        if (r.code == result)
            chosen = r.text;
    return QCoreApplication::translate(context, chosen);
}

// Leaves a zeroed buffer of the given size; zero or a negative size leaves it empty.
void SecretBuffer::allocate(int size)
{
    // The old bytes are wiped before assign(), which may move to new storage and free the old one
    // with its contents still in it.
    release();
    m_bytes.assign(size_t(size > 0 ? size : 0), 0);
}

void SecretBuffer::release()
{
    clear();
    // Swapping with an empty vector gives the storage back; the vector's own clear() would keep
    // the capacity. The wipe has to come before it, while the bytes are still owned.
    std::vector<char>().swap(m_bytes);
}

// Zeroes the contents but keeps the size, unlike clear() of a standard container, so pointers into
// the buffer stay valid.
void SecretBuffer::clear()
{
    wipe(m_bytes.data(), m_bytes.size());
}

// The source must not lie inside this buffer, because allocate() wipes and frees the old bytes
// before the copy. A null source with a positive size gives a zeroed buffer of that size.
void SecretBuffer::assign(const char* from, int size)
{
    allocate(size);
    if (from && size > 0)
        std::memcpy(m_bytes.data(), from, size_t(size));
}

}  // namespace UserBlock
