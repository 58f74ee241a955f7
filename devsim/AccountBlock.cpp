/*
 * Applies account edits to a device's user block, held by the caller as raw bytes.
 * ApplyAccountEdit copies the bytes into a Block, limits its counts, hands the record to the
 * handler of the command and copies the Block back only when the handler returns kOk. Handlers
 * therefore may stop at any refusal without undoing work. Users refer to their group by its name,
 * so the handlers check that name and keep it in step with the group list. The last two functions
 * read or blank passwords directly in the bytes.
 */
#include "AccountBlock.h"

#include <cstring>
#include <memory>
#include <string>

#include "DeviceProtocol.h"
#include "setwerk_records.h"

namespace devsim {
namespace {

using Block = _USER_MANAGE_INFO;

// Stops at the first zero byte or at the end of the field, so a name that fills all SETWERK_TEXT
// bytes without a terminator is still read within bounds.
std::string Text(const char* field)
{
    return std::string(field, strnlen(field, SETWERK_TEXT));
}

// With a capacity of 20, a count of -1 becomes 0 and 25 becomes 20.
int32_t Clamped(int32_t count, int32_t capacity)
{
    return count < 0 ? 0 : (count > capacity ? capacity : count);
}

// Has to run before any search or edit: the loops and RemoveAt index the arrays by these counts,
// which come from raw bytes. Rights counts inside single entries are not touched here; Cleaned
// limits those when an entry is written.
void Normalise(Block* b)
{
    b->rightCount = Clamped(b->rightCount, SETWERK_RIGHTS_MAX);
    b->groupCount = Clamped(b->groupCount, SETWERK_GROUPS_MAX);
    b->userCount = Clamped(b->userCount, SETWERK_USERS_MAX);
}

// Exact, case-sensitive comparison; gives the index of the first match, or -1.
int FindUser(const Block& b, const std::string& name)
{
    for (int i = 0; i < b.userCount; ++i)
        if (Text(b.users[i].name) == name)
            return i;
    return -1;
}

int FindGroup(const Block& b, const std::string& name)
{
    for (int i = 0; i < b.groupCount; ++i)
        if (Text(b.groups[i].name) == name)
            return i;
    return -1;
}

// Needs 0 <= index < *count. With 5 entries and index 1, entries 2 to 4 move down one place, slot
// 4 is zeroed so that no stale copy remains, and the count becomes 4. The order of the others is
// kept.
template <typename Entry>
void RemoveAt(Entry* entries, int32_t* count, int index)
{
    std::memmove(&entries[index], &entries[index + 1], sizeof(Entry) * size_t(*count - index - 1));
    std::memset(&entries[*count - 1], 0, sizeof(Entry));
    --*count;
}

// A user as the device keeps it: its rights count within capacity and a
// zero-terminated name and password.
_USER_INFO Cleaned(_USER_INFO u)
{
    u.rightCount = Clamped(u.rightCount, SETWERK_RIGHTS_MAX);
    u.name[SETWERK_TEXT - 1] = u.group[SETWERK_TEXT - 1] = u.password[SETWERK_TEXT - 1] = 0;
    return u;
}

// The group's counterpart of the function above: after it the rights count fits its array and the
// name ends in a zero.
_USER_GROUP_INFO Cleaned(_USER_GROUP_INFO g)
{
    g.rightCount = Clamped(g.rightCount, SETWERK_RIGHTS_MAX);
    g.name[SETWERK_TEXT - 1] = 0;
    return g;
}

// The checks run from name to duplicate to group to free space, and the first that fails decides
// the code the client sees. The group must already exist, so a client adds a group before its
// members.
int32_t AddUser(Block* b, _USER_INFO user)
{
    user = Cleaned(user);
    const std::string name = Text(user.name);
    if (name.empty())
        return devproto::kErrAccountName;
    if (FindUser(*b, name) >= 0)
        return devproto::kErrUserExists;
    if (FindGroup(*b, Text(user.group)) < 0)
        return devproto::kErrNoSuchGroup;
    if (b->userCount >= SETWERK_USERS_MAX)
        return devproto::kErrBadArgument;
    user.reserved = 0;  // only the device's own account is reserved
    b->users[b->userCount++] = user;
    return devproto::kOk;
}

// Same order of checks as AddUser; a full table likewise gives kErrBadArgument.
int32_t AddGroup(Block* b, _USER_GROUP_INFO group)
{
    group = Cleaned(group);
    const std::string name = Text(group.name);
    if (name.empty())
        return devproto::kErrAccountName;
    if (FindGroup(*b, name) >= 0)
        return devproto::kErrGroupExists;
    if (b->groupCount >= SETWERK_GROUPS_MAX)
        return devproto::kErrBadArgument;
    b->groups[b->groupCount++] = group;
    return devproto::kOk;
}

// Finds the entry by its current name and replaces it whole, so a rename and a change of rights or
// group arrive in one record. Two things survive from the old entry: the reserved mark and, when
// the record has none, the password.
int32_t ModifyUser(Block* b, const _CONF_MODIFYUSER& change)
{
    const int at = FindUser(*b, Text(change.currentName));
    if (at < 0)
        return devproto::kErrNoSuchUser;
    _USER_INFO user = Cleaned(change.user);
    const std::string name = Text(user.name);
    const int other = FindUser(*b, name);
    if (name.empty())
        return devproto::kErrAccountName;
    // Finding the entry itself is no clash: a user that keeps its name yields other == at.
    if (other >= 0 && other != at)
        return devproto::kErrUserExists;
    if (FindGroup(*b, Text(user.group)) < 0)
        return devproto::kErrNoSuchGroup;
    user.reserved = b->users[at].reserved;  // the device's to set
    if (user.password[0] == 0)  // the dialog never sends the password: it stays
        std::memcpy(user.password, b->users[at].password, SETWERK_TEXT);
    b->users[at] = user;
    return devproto::kOk;
}

// Members store the group's name, not its index. After a rename their copies must be rewritten, or
// they would point to a group that no longer exists.
int32_t ModifyGroup(Block* b, const _CONF_MODIFYGROUP& change)
{
    const std::string old = Text(change.currentName);
    const int at = FindGroup(*b, old);
    if (at < 0)
        return devproto::kErrNoSuchGroup;
    const _USER_GROUP_INFO group = Cleaned(change.group);
    const std::string name = Text(group.name);
    const int other = FindGroup(*b, name);
    if (name.empty())
        return devproto::kErrAccountName;
    if (other >= 0 && other != at)
        return devproto::kErrGroupExists;
    b->groups[at] = group;
    for (int i = 0; i < b->userCount; ++i)  // members follow a renamed group
        if (Text(b->users[i].group) == old)
            std::memcpy(b->users[i].group, group.name, SETWERK_TEXT);
    return devproto::kOk;
}

// The old password must match the stored one before anything is written.
int32_t ModifyPassword(Block* b, const _CONF_MODIFY_PSW& change)
{
    const int at = FindUser(*b, Text(change.name));
    if (at < 0)
        return devproto::kErrNoSuchUser;
    if (Text(b->users[at].password) != Text(change.oldPassword))
        return devproto::kErrOldPassword;
    // The field is cleared first so that a shorter password leaves no tail of the longer one; at
    // most SETWERK_TEXT - 1 bytes are copied, which keeps the final zero.
    std::memset(b->users[at].password, 0, SETWERK_TEXT);
    std::memcpy(b->users[at].password, change.newPassword, strnlen(change.newPassword, SETWERK_TEXT - 1));
    return devproto::kOk;
}

// Refuses the name "admin" and also any entry marked reserved, whatever its name.
int32_t DeleteUser(Block* b, const std::string& name)
{
    const int at = FindUser(*b, name);
    if (at < 0)
        return devproto::kErrNoSuchUser;
    if (name == "admin" || b->users[at].reserved)
        return devproto::kErrUserReserved;  // the device keeps its administrator
    RemoveAt(b->users, &b->userCount, at);
    return devproto::kOk;
}

// Looks for members before removing, since a deleted group would leave users naming a group that
// FindGroup cannot find.
int32_t DeleteGroup(Block* b, const std::string& name)
{
    const int at = FindGroup(*b, name);
    if (at < 0)
        return devproto::kErrNoSuchGroup;
    for (int i = 0; i < b->userCount; ++i)
        if (Text(b->users[i].group) == name)
            return devproto::kErrGroupHasUsers;  // a group with members stays
    RemoveAt(b->groups, &b->groupCount, at);
    return devproto::kOk;
}

// Accepts a record only at its exact size, so a short one is never read past its end. Copying also
// frees the caller from aligning the bytes.
template <typename Record>
bool Take(const uint8_t* data, size_t size, Record* out)
{
    if (size != sizeof(Record))
        return false;
    std::memcpy(out, data, sizeof(Record));
    return true;
}

}  // namespace

// Treats the command numbers from add user to delete group as one range; an edit command numbered
// outside it would not be recognised here.
bool IsAccountEdit(uint32_t command)
{
    return command >= SETWERK_CMD_ADD_USER && command <= SETWERK_CMD_DELETE_GROUP;
}

int32_t ApplyAccountEdit(uint32_t command, const uint8_t* record, size_t size, std::vector<uint8_t>* block)
{
    if (block->size() != sizeof(Block))
        return devproto::kErrBadArgument;
    // The edit works on this heap copy, and the caller's bytes stay as they were until the final
    // copy.
    auto b = std::make_unique<Block>();
    std::memcpy(b.get(), block->data(), sizeof(Block));
    Normalise(b.get());
    // Stands for a record of the wrong size and for an unknown command, as neither reaches a
    // handler.
    int32_t result = devproto::kErrBadArgument;
    switch (command) {
    case SETWERK_CMD_ADD_USER: {
        _USER_INFO u;
        if (Take(record, size, &u))
            result = AddUser(b.get(), u);
        break;
    }
    case SETWERK_CMD_ADD_GROUP: {
        _USER_GROUP_INFO g;
        if (Take(record, size, &g))
            result = AddGroup(b.get(), g);
        break;
    }
    case SETWERK_CMD_MODIFY_USER: {
        auto c = std::make_unique<_CONF_MODIFYUSER>();
        if (Take(record, size, c.get()))
            result = ModifyUser(b.get(), *c);
        break;
    }
    case SETWERK_CMD_MODIFY_GROUP: {
        auto c = std::make_unique<_CONF_MODIFYGROUP>();
        if (Take(record, size, c.get()))
            result = ModifyGroup(b.get(), *c);
        break;
    }
    case SETWERK_CMD_MODIFY_PASSWORD: {
        _CONF_MODIFY_PSW c;
        if (Take(record, size, &c))
            result = ModifyPassword(b.get(), c);
        break;
    }
    case SETWERK_CMD_DELETE_USER:
    case SETWERK_CMD_DELETE_GROUP: {
        char name[SETWERK_TEXT];
        // Record is deduced as the whole char array, so the name must arrive as exactly
        // SETWERK_TEXT bytes, padding included.
        if (Take(record, size, &name))
            result = command == SETWERK_CMD_DELETE_USER ? DeleteUser(b.get(), Text(name))
                                                        : DeleteGroup(b.get(), Text(name));
        break;
    }
    default:
        break;
    }
    // A successful edit also stores the limited counts, not just the changed entry.
    if (result == devproto::kOk)
        std::memcpy(block->data(), b.get(), sizeof(Block));
    return result;
}

// Reads the block in place without copying it. On false, *password keeps its former value.
bool FindAccountPassword(const std::vector<uint8_t>& block, const std::string& user, std::string* password)
{
    if (block.size() != sizeof(Block) || user.empty())
        return false;
    int32_t count = 0;
    // This path does not pass through Normalise, so the count is copied out and limited here.
    std::memcpy(&count, block.data() + offsetof(Block, userCount), sizeof count);
    count = Clamped(count, SETWERK_USERS_MAX);
    for (int i = 0; i < count; ++i) {
        const auto* entry = reinterpret_cast<const _USER_INFO*>(block.data() + offsetof(Block, users) +
                                                                sizeof(_USER_INFO) * size_t(i));
        if (Text(entry->name) == user) {
            password->assign(entry->password, strnlen(entry->password, SETWERK_TEXT));
            return true;
        }
    }
    return false;
}

// Takes the block by value, so the caller's own keeps its passwords. A block of another size is
// returned as it came.
std::vector<uint8_t> WithoutPasswords(std::vector<uint8_t> block)
{
    if (block.size() != sizeof(Block))
        return block;
    const size_t users = offsetof(Block, users);
    // Goes through every slot, not only the first userCount, so bytes in unused slots are blanked
    // as well.
    for (int i = 0; i < SETWERK_USERS_MAX; ++i)
        std::memset(block.data() + users + sizeof(_USER_INFO) * size_t(i) + offsetof(_USER_INFO, password), 0,
                    SETWERK_TEXT);
    return block;
}

}  // namespace devsim
