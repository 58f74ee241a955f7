#include "ExportSupport.h"

#include <cstring>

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
    const QByteArray text = CutText(get().toLocal8Bit(), kPathBufferBytes - 1);
    memcpy(path, text.constData(), size_t(text.size()));
    path[text.size()] = '\0';
    return 1;
}

bool IsUsableUserName(const char* name)
{
    if (!name)
        return false;
    const QByteArray text(name);
    if (text.isEmpty() || text.size() > CUserInfoManager::kMaxNameBytes)
        return false;
    if (text.startsWith('.') || text.contains("..") || text.contains('/') || text.contains('\\'))
        return false;
    for (const char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x20 || u == 0x7f)
            return false;
    }
    return true;
}

void Raise(int32_t category, int32_t type, int32_t device, int32_t channel, int32_t value)
{
    CMessageHub::Instance()->NotifyCaller(category, type, device, channel, value, 0, 0, 0);
}

}  // namespace exports
