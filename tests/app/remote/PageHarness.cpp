/*
 * Runs a configuration page through one fill and save and diffs the bytes it emits against the
 * record it was given. SaveUntouched applies the record and hands over to SaveAgainst, which
 * captures the saveConfig emission and passes both byte arrays to ChangedOffsets. The byte helpers
 * build and edit such records, and a write that would not fit is dropped silently.
 */
#include "PageHarness.h"

#include <algorithm>
#include <cstring>

ScopedBinding::ScopedBinding(int32_t device, int channel, int deviceType)
    : m_before(g_currentDevice)
{
    g_currentDevice.deviceId = device;
    g_currentDevice.boundChannel = channel;
    g_currentDevice.deviceType = deviceType;
}

ScopedBinding::~ScopedBinding()
{
    g_currentDevice = m_before;
}

QByteArray PatternRecord(int size, uint32_t seed)
{
    QByteArray bytes(size, 0);
    // The added 1 gives seed 0 a nonzero state; from zero, the shifts and xors would yield only
    // zeros.
    uint32_t x = seed * 2654435761u + 1u;
    for (int i = 0; i < size; ++i) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        bytes[i] = char(x & 0xFF);
    }
    return bytes;
}

int32_t Int32At(const QByteArray& bytes, int offset)
{
    int32_t v = 0;
    if (offset >= 0 && offset + 4 <= bytes.size())
        memcpy(&v, bytes.constData() + offset, 4);
    return v;
}

QVector<int> ChangedOffsets(const QByteArray& a, const QByteArray& b)
{
    QVector<int> changed;
    const int n = qMax(a.size(), b.size());
    for (int i = 0; i < n; ++i)
        if (i >= a.size() || i >= b.size() || a[i] != b[i])
            changed.append(i);
    return changed;
}

SaveResult SaveAgainst(CConfigPageBase& page, const QByteArray& record)
{
    SaveResult result;
    // The lambda writes to the local result, so the connection must end before this function
    // returns.
    const auto connection = QObject::connect(&page, &CConfigPageBase::saveConfig, [&](int type, char* data, int size) {
        result.sent = true;
        result.type = type;
        result.record = QByteArray(data, size);  // the bytes as they are at the moment of the save
    });
    page.onSaveConfig();
    QObject::disconnect(connection);
    // Without an emission, changed stays empty just as for an identical save, so callers must
    // check sent first.
    if (result.sent)
        result.changed = ChangedOffsets(record, result.record);
    return result;
}

SaveResult SaveUntouched(CConfigPageBase& page, const QByteArray& record)
{
    page.applyRecord(record.constData(), record.size());
    return SaveAgainst(page, record);
}

void PutInt32(QByteArray& bytes, int offset, int32_t value)
{
    if (offset >= 0 && offset + 4 <= bytes.size())
        std::memcpy(bytes.data() + offset, &value, 4);
}

void PutFieldText(QByteArray& bytes, int offset, int width, const QByteArray& text)
{
    if (offset < 0 || width < 0 || offset + width > bytes.size())
        return;
    std::memset(bytes.data() + offset, 0, size_t(width));
    // Longer text is cut without a terminator: "abcdef" in width 4 leaves "abcd".
    std::memcpy(bytes.data() + offset, text.constData(), size_t(std::min(width, int(text.size()))));
}
