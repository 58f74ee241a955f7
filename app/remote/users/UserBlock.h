#pragma once
// The device's accounts as they travel: the users-and-groups block
// (_USER_MANAGE_INFO, read with types 50 and 58), its group and user entries,
// and the account records the user dialogs write (types 51 to 57), by byte
// offset; the right names every user dialog shows; the results of account
// writes; the account name check; and the buffers that hold account bytes
// (passwords among them), zeroed whenever they are let go.

#include <QString>
#include <QStringList>

#include <vector>

#include "RecordView.h"

namespace UserBlock {

constexpr int kText = 32;  // every text field: at most 31 bytes and a zero
constexpr int kRightsMax = 128;
constexpr int kGroupsMax = 50;
constexpr int kUsersMax = 60;

// _USER_MANAGE_INFO
constexpr int kBlockBytes = 466228;
constexpr int kRightCount = 0;
constexpr int kRights = 4;
constexpr int kGroupCount = 4100;
constexpr int kGroups = 4104;
constexpr int kUserCount = 212304;
constexpr int kUsers = 212308;

// _USER_GROUP_INFO (types 52 and 57)
constexpr int kGroupBytes = 4164;
constexpr int kGroupRightCount = 0;
constexpr int kGroupMemo = 4;
constexpr int kGroupName = 36;
constexpr int kGroupRights = 68;

// _USER_INFO (types 51 and 56)
constexpr int kUserBytes = 4232;
constexpr int kUserRightCount = 0;
constexpr int kUserRights = 4;
constexpr int kUserGroup = 4100;
constexpr int kUserMemo = 4132;
constexpr int kUserName = 4164;
constexpr int kUserPassword = 4196;
constexpr int kUserReserved = 4228;
constexpr int kUserSharable = 4229;

// _CONF_MODIFYUSER (type 53): the current name, then a _USER_INFO.
constexpr int kModifyUserBytes = 4264;
// _CONF_MODIFYGROUP (type 54): the current name, then a _USER_GROUP_INFO.
constexpr int kModifyGroupBytes = 4196;
// _CONF_MODIFY_PSW (type 55): name, old and new password.
constexpr int kPasswordBytes = 96;

enum Type {
    kReadOnShow = 50,
    kAddUser = 51,
    kAddGroup = 52,
    kModifyUser = 53,
    kModifyGroup = 54,
    kModifyPassword = 55,
    kDeleteUser = 56,
    kDeleteGroup = 57,
    kReadAgain = 58,
};

// Account write results the dialogs name (AccountWriteResult); above 0 is success.
enum Result {
    kUnknownError = -1,
    kUserExists = -1006,
    kGroupExists = -1007,
    kNoSuchUser = -1008,
    kWrongPassword = -1009,
    kNoSuchGroup = -1010,
    kReservedUser = -1011,
    kGroupHasUsers = -1013,
    kBadName = -10009,
};

// The block's parts, bounded by the block's capacity.
inline int rightCount(const RecordView& block) { return block.count(kRightCount, kRightsMax); }
inline int groupCount(const RecordView& block) { return block.count(kGroupCount, kGroupsMax); }
inline int userCount(const RecordView& block) { return block.count(kUserCount, kUsersMax); }
inline RecordView group(const RecordView& block, int g) { return block.entry(kGroups, kGroupBytes, g, kGroupsMax); }
inline RecordView user(const RecordView& block, int u) { return block.entry(kUsers, kUserBytes, u, kUsersMax); }

// The index of the first group (user) of the block with that name, or -1.
int findGroup(const RecordView& block, const QString& name);
int findUser(const RecordView& block, const QString& name);

// A rights list: `count` names of kText bytes from `at` (a count clamped to 0..128 first).
struct RightsList {
    RecordView record;
    int at = 0;
    int count = 0;
    RecordView entry(int i) const { return record.entry(at, kText, i, count); }
    QString name(int i) const { return entry(i).text(0, kText); }
};
inline RightsList blockRights(const RecordView& block) { return {block, kRights, rightCount(block)}; }
inline RightsList groupRights(const RecordView& group)
{
    return {group, kGroupRights, group.count(kGroupRightCount, kRightsMax)};
}
inline RightsList userRights(const RecordView& user)
{
    return {user, kUserRights, user.count(kUserRightCount, kRightsMax)};
}

// A text field of an account record: read up to its zero, written as at most
// 31 bytes (cut at a character boundary) and a zero, the rest of the field zeroed.
inline QString text(const RecordView& record, int offset) { return record.text(offset, kText); }
void setText(RecordView& record, int offset, const QString& text);
// As setText, for a password: the bytes made on the way are zeroed.
void setSecret(RecordView& record, int offset, const QString& secret);

// The right keys and their texts (translated in the context CUserManagerConfig).
struct RightNameLists {
    QStringList keys;
    QStringList texts;
    // The text to show for a right as the device names it: its translation
    // when the name is one of the keys (exact comparison), else the name.
    QString rightText(const QString& name) const;
    // Index of the first key equal to `name`, or -1.
    int rightNameIndex(const QString& name) const { return keys.indexOf(name); }
};
// The 100 keys, built once by the user manager.
RightNameLists makeRightNameLists();

// The account name check: refused when empty, beginning with '&', or holding
// any of . [ ] % \ ".
bool acceptableName(const QString& name);

// The failure text of an account write result, in the translation context
// `context`; `otherwise` for codes the dialog does not name. `extra` holds
// the codes only some dialogs name (-10009, -1010, -1013).
struct ResultText {
    int code;
    const char* text;
};
QString failureText(const char* context, int result, const char* otherwise, std::initializer_list<ResultText> extra = {},
                    bool common = true);
// The -10009 "ErrorName!" entry, named by the add-user and add-group dialogs.
constexpr ResultText kBadNameText{kBadName, "ErrorName!"};

// Overwrites `size` bytes with zeros in a way the compiler keeps.
void wipe(void* data, size_t size);

// Bytes of account records: zeroed on reset, on replace and when destroyed.
class SecretBuffer {
public:
    SecretBuffer() = default;
    explicit SecretBuffer(int size) { allocate(size); }
    ~SecretBuffer() { release(); }
    SecretBuffer(const SecretBuffer&) = delete;
    SecretBuffer& operator=(const SecretBuffer&) = delete;
    SecretBuffer(SecretBuffer&& other) noexcept { m_bytes.swap(other.m_bytes); }
    SecretBuffer& operator=(SecretBuffer&& other) noexcept
    {
        if (this != &other) {
            release();
            m_bytes.swap(other.m_bytes);
        }
        return *this;
    }

    // A new buffer of `size` zero bytes in place of the old (which is zeroed).
    void allocate(int size);
    // Zeroes and frees the bytes.
    void release();
    // Zeroes the bytes, keeping the buffer.
    void clear();
    // A copy of `size` bytes of `from` in place of the old bytes.
    void assign(const char* from, int size);

    char* data() { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    const char* data() const { return m_bytes.empty() ? nullptr : m_bytes.data(); }
    int size() const { return int(m_bytes.size()); }
    bool isNull() const { return m_bytes.empty(); }
    RecordView view() { return RecordView(data(), size()); }

private:
    std::vector<char> m_bytes;
};

}  // namespace UserBlock
