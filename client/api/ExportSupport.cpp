/*
 * Backs the exported functions with three shared steps: copying a path between a caller's fixed
 * buffer and getter or setter functions, testing an operator name, and raising an event through
 * the message hub. Paths cross the border as local 8-bit text and are QString inside. The helpers
 * keep no state of their own, so what they read or change belongs to the functions passed in or to
 * the hub.
 */
#include "ExportSupport.h"

#include <cstring>

#include "AppDirs.h"
#include "FixedText.h"
#include "MessageHub.h"
#include "UserInfoManager.h"

namespace exports {

int PathGetSet(char* path, int set, const std::function<QString()>& get,
               const std::function<void(const QString&)>& store)
{
    if (!path)
        return 0;
    if (set) {
        if (!*path)
            return 0;
        store(QString::fromLocal8Bit(path));
        return 1;
    }
    // Leaves one byte for the terminator: a path of 300 bytes is cut to at most 255, and the zero
    // then lands at index 255 at the latest. The caller's buffer must really have 256 bytes, as
    // its size is not passed in.
    const QByteArray text = CutText(get().toLocal8Bit(), kPathBufferBytes - 1);
    memcpy(path, text.constData(), size_t(text.size()));
    path[text.size()] = '\0';
    return 1;
}

bool IsUsableUserName(const char* name)
{
    // Stops the build when the two name limits drift apart; otherwise a name accepted here might
    // not fit the user record.
    static_assert(kMaxOperatorNameBytes == CUserInfoManager::kMaxNameBytes, "an operator name fits the user record");
    return name && IsUsableOperatorName(QByteArray(name));
}

void Raise(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value)
{
    CMessageHub::Instance()->NotifyCaller(category, type, device, channel, value, 0, 0, 0);
}

}  // namespace exports
