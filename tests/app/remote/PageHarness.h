#pragma once
// Test harness for configuration pages: binds g_currentDevice for the test,
// fills a page from a record as the answer road does, saves it untouched and
// reports which bytes the save changed. The strongest check of a page: every
// field is read from and written to the same offset, and nothing else moves.

#include <gtest/gtest.h>

#include <QByteArray>
#include <QVector>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>

#include "CConfigPageBase.h"
#include "CurrentDevice.h"

// Binds g_currentDevice to a device and channel for its lifetime.
class ScopedBinding {
public:
    ScopedBinding(int32_t device, int channel, int deviceType = 2);
    ~ScopedBinding();

private:
    CurrentDevice m_before;
};

// A record of `size` bytes whose every byte is drawn from `seed` (never all zero).
QByteArray PatternRecord(int size, uint32_t seed);

// The little-endian int32 at `offset` of `bytes` (0 outside it).
int32_t Int32At(const QByteArray& bytes, int offset);

// Writes the little-endian int32 `value` at `offset` of `bytes`.
void PutInt32(QByteArray& bytes, int offset, int32_t value);
// Writes `text` into the field of `width` bytes at `offset`, the rest of the field zeroed.
void PutFieldText(QByteArray& bytes, int offset, int width, const QByteArray& text);

// The offsets at which `a` and `b` differ (a shorter array differs in every byte beyond it).
QVector<int> ChangedOffsets(const QByteArray& a, const QByteArray& b);

struct SaveResult {
    bool sent = false;   // the page emitted saveConfig
    int type = -1;
    QByteArray record;   // the bytes the save carried
    QVector<int> changed;  // offsets where they differ from the record the page was filled from
};

// The child of `form` of type T named `name` (a test failure when there is none).
template <class T>
T* NamedChild(QWidget& form, const char* name)
{
    T* child = form.findChild<T*>(QLatin1String(name));
    EXPECT_NE(nullptr, child) << name;
    return child;
}

// Fills `page` from `record` for the bound device (g_currentDevice must name
// one), then saves it without any edit.
SaveResult SaveUntouched(CConfigPageBase& page, const QByteArray& record);
// Saves `page` as it stands (after edits a test made), compared with `record`.
SaveResult SaveAgainst(CConfigPageBase& page, const QByteArray& record);

// Fills a fresh Page from pattern records of each seed and saves it
// untouched: every field is bound, the save is of `type` and changes only
// offsets that `writes(offset)` allows.
template <class Page, class Writes>
void ExpectPatternSavesWriteOnly(int type, int size, Writes writes, std::initializer_list<uint32_t> seeds = {1, 2, 3})
{
    for (uint32_t seed : seeds) {
        Page page;
        EXPECT_TRUE(page.unboundFields().isEmpty());
        const SaveResult r = SaveUntouched(page, PatternRecord(size, seed));
        ASSERT_TRUE(r.sent);
        EXPECT_EQ(type, r.type);
        for (int offset : r.changed)
            EXPECT_TRUE(writes(offset)) << "seed " << seed << " offset " << offset;
    }
}

// The widget `name` of the form `form`; a test failure when the form has none of that kind.
template <typename W>
W* Child(const QWidget* form, const char* name)
{
    W* w = form->findChild<W*>(QLatin1String(name));
    EXPECT_NE(nullptr, w) << name;
    return w;
}
template <typename W>
W* Child(const QWidget& form, const char* name)
{
    return Child<W>(&form, name);
}
