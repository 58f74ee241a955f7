#pragma once
// RecordView: bounded little-endian access to a device-configuration record
// (a page's record buffer). Every read outside the record gives 0 or an empty
// text and every write outside it is dropped with a warning, so a device's
// counts and indexes can never make a page read or write past its record.
//
// Device texts: every text of a device record is in the device text codec,
// the local 8-bit codec (QTextCodec::codecForLocale(), UTF-8 on this
// platform), unless its field says Latin-1; a field is written back in the
// codec it was read with, so an untouched text survives a save byte for byte.
// A text is read up to its first zero byte and never past its field; a text
// cut to a field is cut at a character boundary.

#include <QString>

#include <cstdint>

// The codec of one text field.
enum class TextCodec {
    Local,   // the local 8-bit codec (the device text codec)
    Latin1,  // one byte per character; characters above U+00FF become '?'
};

// How a text is written into its field. The policies differ on purpose:
// each field keeps the one its record was made with.
enum class TextWrite {
    // Cut to the field's width, the rest of the field zeroed; a text of the
    // full width has no terminating zero.
    Pad,
    // At most width - 1 bytes, then one zero byte; the bytes after that zero
    // keep what the record held.
    TermKeepTail,
    // At most width - 1 bytes, the rest of the field zeroed (always terminated).
    TermZeroFill,
};

// The text codec for device texts of this codec kind.
class QTextCodec;
QTextCodec* deviceTextCodec(TextCodec codec = TextCodec::Local);

// The value with its four bytes in reverse order (IPv4 addresses and masks
// between an address edit's value and the record).
int toNetworkByteOrder(int value);

class RecordView {
public:
    RecordView() = default;
    RecordView(char* data, int size) : m_data(data), m_size(data && size > 0 ? size : 0) {}

    char* data() const { return m_data; }
    int size() const { return m_size; }
    bool isNull() const { return m_size == 0; }
    // True when [offset, offset + width) lies inside the record.
    bool contains(int offset, int width) const
    {
        return offset >= 0 && width >= 0 && offset <= m_size && width <= m_size - offset;
    }

    uint8_t u8(int offset) const;
    int32_t i32(int offset) const;
    uint32_t u32(int offset) const;
    // A one-byte flag: true when the byte is not 0.
    bool flag(int offset) const { return u8(offset) != 0; }
    void setU8(int offset, uint8_t value);
    void setI32(int offset, int32_t value);
    void setU32(int offset, uint32_t value);
    void setFlag(int offset, bool on) { setU8(offset, on ? 1 : 0); }

    // An IPv4 address held first octet lowest, as the address edit's 32-bit
    // value (first octet highest), and back.
    uint32_t ipv4(int offset) const { return uint32_t(toNetworkByteOrder(int(u32(offset)))); }
    void setIpv4(int offset, uint32_t value) { setU32(offset, uint32_t(toNetworkByteOrder(int(value)))); }

    // A count held at `offset`, clamped to 0..capacity.
    int count(int offset, int capacity) const;
    // True when 0 <= index < capacity.
    static bool validIndex(int index, int capacity) { return index >= 0 && index < capacity; }

    // The text of a field of `width` bytes: up to its first zero byte.
    QString text(int offset, int width, TextCodec codec = TextCodec::Local) const;
    void setText(int offset, int width, const QString& text, TextWrite policy,
                 TextCodec codec = TextCodec::Local);

    // A view of `size` bytes at `offset` (a sub-record, one entry of a table);
    // a null view when it does not lie inside this record.
    RecordView sub(int offset, int size) const;
    // Entry `index` of a table of `capacity` entries of `entrySize` bytes at
    // `offset`; a null view for an index outside the table.
    RecordView entry(int offset, int entrySize, int index, int capacity) const;

private:
    bool check(int offset, int width, bool write) const;

    char* m_data = nullptr;
    int m_size = 0;
};

// The bytes of `text` in `codec`, cut to at most `maxBytes` at a character
// boundary.
QByteArray encodeDeviceText(const QString& text, int maxBytes, TextCodec codec = TextCodec::Local);
