#pragma once
// One key of the program's two ini files, as a typed constant: the file it
// lives in, its name ("Group/key") and its value when absent. Every access
// opens the file by its path, reads or writes the one key and closes it
// again, so the library's keys in the operator's file are never overwritten
// from a stale copy. A write first makes the file private (mode 0600, created
// when missing) and keeps it so; a read creates nothing. Without a file (no
// operator logged in) a read gives the value when absent and a write stores
// nothing and answers false.
//
// The keys themselves are listed where their file is: GuiSettings.h (the
// application's "Config.ini") and OperatorSettings.h (the operator's).

#include <QString>
#include <QVariant>

class SettingKey {
public:
    // The path of the key's file now; empty when there is none.
    using FileOf = QString (*)();

    constexpr SettingKey(FileOf file, const char* name) : m_file(file), m_name(name) {}

    const char* name() const { return m_name; }
    QString key() const { return QLatin1String(m_name); }
    QString filePath() const { return m_file(); }

    // Whether the file holds the key at all.
    bool isStored() const;
    // Removes the key; false when the file could not be written.
    bool remove() const;

protected:
    QVariant readValue(const QString& path, const QVariant& absent) const;
    bool writeValue(const QString& path, const QVariant& value) const;

private:
    FileOf m_file;
    const char* m_name;
};

// A key whose value is read and written as one QVariant type: `Value` in the
// program, `Stored` in the file; `Absent` holds the value when absent in a
// form a constant can keep.
template <class Value, class Absent = Value, class Stored = Value>
class TypedSetting : public SettingKey {
public:
    constexpr TypedSetting(FileOf file, const char* name, Absent absent = Absent())
        : SettingKey(file, name), m_absent(absent) {}
    Value absent() const { return Value(m_absent); }
    Value read() const { return read(filePath()); }
    Value read(const QString& path) const
    {
        return readValue(path, QVariant::fromValue(absent())).template value<Value>();
    }
    bool write(const Value& value) const { return write(filePath(), value); }
    bool write(const QString& path, const Value& value) const
    {
        return writeValue(path, QVariant::fromValue(Stored(value)));
    }

private:
    Absent m_absent;
};

// A bool written as a bool ("true" / "false").
using BoolSetting = TypedSetting<bool>;
// A flag written as an integer (1 / 0); "true" and "false" read as well.
using FlagSetting = TypedSetting<bool, bool, int>;
// An integer as decimal text; text that is no number reads as 0.
using IntSetting = TypedSetting<int>;
// A text as written (absent: empty unless given).
using TextSetting = TypedSetting<QString, const char*>;

// A password kept in the system's password encoding (the installation key's
// Blowfish, zero padding to the next multiple of 8 bytes, upper-case hex);
// the clear text is never written. Absent: empty.
class PasswordSetting : public SettingKey {
public:
    constexpr PasswordSetting(FileOf file, const char* name) : SettingKey(file, name) {}
    // The clear text; empty when the stored text does not decode (odd length,
    // a character outside 0-9 and A-F, not whole blocks, too long).
    QString read() const { return read(filePath()); }
    QString read(const QString& path) const;
    // Stores the encoded text. A password too long to be decoded again is not
    // kept at all: the key is removed and the answer is false.
    bool write(const QString& clear) const { return write(filePath(), clear); }
    bool write(const QString& path, const QString& clear) const;
};
