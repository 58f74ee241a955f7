/*
 * Reads and writes little-endian integers and fixed-width text in a raw record buffer. Access goes
 * through a bounds check: a refused read logs a warning and gives zero or an empty result, and a
 * refused write logs and changes nothing. Views of entries are made from a pointer into the same
 * buffer, so it must outlive them.
 */
#include "RecordView.h"

#include <QTextCodec>
#include <QtEndian>
#include <QDebug>

#include <cstring>

QTextCodec* deviceTextCodec(TextCodec codec)
{
    if (codec == TextCodec::Latin1)
        return QTextCodec::codecForName("ISO-8859-1");
    return QTextCodec::codecForLocale();
}

int toNetworkByteOrder(int value)
{
    uchar bytes[4];
    // Writing big-endian and reading little-endian reverses the bytes on any host: 0x01020304
    // becomes 0x04030201, which setI32() then lays down as 01 02 03 04.
    qToBigEndian(quint32(value), bytes);
    return int(qFromLittleEndian<quint32>(bytes));
}

bool RecordView::check(int offset, int width, bool write) const
{
    if (contains(offset, width))
        return true;
    qWarning("record of %d bytes: %s of %d bytes at %d refused", m_size, write ? "write" : "read", width,
             offset);
    return false;
}

uint8_t RecordView::u8(int offset) const
{
    return check(offset, 1, false) ? uint8_t(m_data[offset]) : 0;
}

int32_t RecordView::i32(int offset) const
{
    return check(offset, 4, false) ? qFromLittleEndian<qint32>(m_data + offset) : 0;
}

uint32_t RecordView::u32(int offset) const
{
    return check(offset, 4, false) ? qFromLittleEndian<quint32>(m_data + offset) : 0;
}

void RecordView::setU8(int offset, uint8_t value)
{
    if (check(offset, 1, true))
        m_data[offset] = char(value);
}

void RecordView::setI32(int offset, int32_t value)
{
    if (check(offset, 4, true))
        qToLittleEndian<qint32>(value, m_data + offset);
}

void RecordView::setU32(int offset, uint32_t value)
{
    if (check(offset, 4, true))
        qToLittleEndian<quint32>(value, m_data + offset);
}

int RecordView::count(int offset, int capacity) const
{
    const int32_t n = i32(offset);
    // The count comes from the record, so it is held to 0..capacity before it can drive a loop:
    // with capacity 16, 20 gives 16 and -1 gives 0.
    return n < 0 ? 0 : (n > capacity ? capacity : int(n));
}

QString RecordView::text(int offset, int width, TextCodec codec) const
{
    if (width <= 0 || !check(offset, width, false))
        return QString();
    const char* field = m_data + offset;
    // Stops at the field's end, so a text that fills the whole width without a terminating zero is
    // read correctly.
    const int n = int(strnlen(field, size_t(width)));
    return deviceTextCodec(codec)->toUnicode(field, n);
}

QByteArray encodeDeviceText(const QString& text, int maxBytes, TextCodec codec)
{
    if (maxBytes <= 0)
        return QByteArray();
    QTextCodec* c = deviceTextCodec(codec);
    QByteArray bytes = c->fromUnicode(text);
    if (bytes.size() <= maxBytes)
        return bytes;
    // Cut at a character boundary: the longest prefix of whole characters
    // whose bytes fit.
    int chars = text.size();
    while (chars > 0) {
        --chars;
        // The unit at this index is the first one dropped; if it is a low surrogate, cutting here
        // would split a pair.
        if (chars > 0 && text.at(chars).isLowSurrogate())
            continue;
        bytes = c->fromUnicode(text.left(chars));
        if (bytes.size() <= maxBytes)
            return bytes;
    }
    return QByteArray();
}

void RecordView::setText(int offset, int width, const QString& text, TextWrite policy, TextCodec codec)
{
    if (width <= 0 || !check(offset, width, true))
        return;
    char* field = m_data + offset;
    // With a width of 1, a terminated policy leaves no room and only the zero is written.
    const int room = policy == TextWrite::Pad ? width : width - 1;
    const QByteArray bytes = encodeDeviceText(text, room, codec);
    std::memcpy(field, bytes.constData(), size_t(bytes.size()));
    switch (policy) {
    case TextWrite::Pad:
    case TextWrite::TermZeroFill:
        // Clears the rest of the field so that no bytes of a longer earlier text remain.
        std::memset(field + bytes.size(), 0, size_t(width - bytes.size()));
        break;
    case TextWrite::TermKeepTail:
        field[bytes.size()] = 0;
        break;
    }
}

RecordView RecordView::sub(int offset, int size) const
{
    if (size <= 0 || !check(offset, size, false))
        return RecordView();
    return RecordView(m_data + offset, size);
}

RecordView RecordView::entry(int offset, int entrySize, int index, int capacity) const
{
    if (!validIndex(index, capacity) || entrySize <= 0)
        return RecordView();
    // With offset 8 and entries of 20 bytes, index 2 starts at 48. sub() still checks that the
    // entry lies within the record.
    return sub(offset + index * entrySize, entrySize);
}
