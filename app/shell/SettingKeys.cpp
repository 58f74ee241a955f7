/*
 * Reads and writes single ini keys, opening the file afresh for each access. Reads by the typed
 * settings and the password meet in readValue; changes meet in ChangeFile, which makes the save
 * and turns the ini status into the answer.
 */
#include "SettingKeys.h"

#include <QFile>
#include <QSettings>

#include "AppDirs.h"
#include "PasswordCodec.h"

namespace {

// Opens the file, lets `change` act on it and writes it at once. The file is
// private before the first byte is written and after the save replaced it.
template <class Change>
bool ChangeFile(const QString& path, const Change& change)
{
    if (path.isEmpty())
        return false;
    EnsurePrivateFile(path);
    QSettings::Status status;
    {
        QSettings ini(path, QSettings::IniFormat);
        change(ini);
        // Without sync() the write would wait for the destructor, and status() could not yet
        // report it.
        ini.sync();
        status = ini.status();
    }
    EnsurePrivateFile(path);
    if (status != QSettings::NoError) {
        qWarning("Config.ini: %s cannot be written", QFile::encodeName(path).constData());
        return false;
    }
    return true;
}

}  // namespace

bool SettingKey::isStored() const
{
    const QString path = filePath();
    return !path.isEmpty() && QSettings(path, QSettings::IniFormat).contains(key());
}

bool SettingKey::remove() const
{
    return ChangeFile(filePath(), [this](QSettings& ini) { ini.remove(key()); });
}

QVariant SettingKey::readValue(const QString& path, const QVariant& absent) const
{
    if (path.isEmpty())
        return absent;
    return QSettings(path, QSettings::IniFormat).value(key(), absent);
}

bool SettingKey::writeValue(const QString& path, const QVariant& value) const
{
    return ChangeFile(path, [&](QSettings& ini) { ini.setValue(key(), value); });
}

QString PasswordSetting::read(const QString& path) const
{
    const QByteArray stored = readValue(path, QString()).toString().toLatin1();
    QByteArray clear;
    if (stored.isEmpty() || !DecodePassword(stored, &clear))
        return QString();
    // Read only up to the first zero byte, which cuts off any zero padding left after decoding.
    return QString::fromLocal8Bit(clear.constData());
}

bool PasswordSetting::write(const QString& path, const QString& clear) const
{
    const QByteArray encoded = EncodePassword(clear.toLocal8Bit());
    // Counted in hex digits: 9 bytes of clear text pad to 16 and take 32 digits.
    if (encoded.size() > int(kMaxEncodedPasswordDigits)) {
        // Removing the key keeps the previous password from staying in the file after a refused
        // change.
        ChangeFile(path, [this](QSettings& ini) { ini.remove(key()); });
        return false;
    }
    return writeValue(path, QString::fromLatin1(encoded));
}
