/*
 * Keeps an INI file of installation settings and fills in what is missing. passwordKey and value
 * hold FileMutex throughout and may call ensureFile under it, so ensureFile must not call them
 * back: the mutex is not recursive. ensureFile writes only absent entries, apart from a key that
 * does not parse, which it replaces. Each access opens its own QSettings.
 */
#include "InstallSettings.h"

#include <algorithm>
#include <cstdio>
#include <mutex>

#include <QDir>
#include <QFile>
#include <QSettings>

#include "AppDirs.h"

namespace {

const char kKeyPasswordKey[] = "Security/PasswordKey";
const char kKeyAdminPassword[] = "Security/InitialAdminPassword";

std::mutex& FileMutex()
{
    static std::mutex mutex;
    return mutex;
}

// 16 hex digits, either case.
bool ParseKey(const QString& text, PasswordKey* key)
{
    // Characters outside Latin-1 do not turn into hex digits here, so the check below refuses
    // them. fromHex skips what is not a hex digit, hence the test of length and digits before it.
    // key is written only on success.
    const QByteArray hex = text.toLatin1().toUpper();
    if (hex.size() != int(2 * key->size()))
        return false;
    for (const char c : hex)
        if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')))
            return false;
    const QByteArray bytes = QByteArray::fromHex(hex);
    std::copy(bytes.begin(), bytes.end(), key->begin());
    return true;
}

QString NewKeyText()
{
    PasswordKey key{};
    QFile random(QStringLiteral("/dev/urandom"));
    if (!random.open(QIODevice::ReadOnly) ||
        random.read(reinterpret_cast<char*>(key.data()), qint64(key.size())) != qint64(key.size())) {
        std::fprintf(stderr, "install.ini: cannot read /dev/urandom for a new password key\n");
        return QString();
    }
    return QString::fromLatin1(
        QByteArray(reinterpret_cast<const char*>(key.data()), int(key.size())).toHex().toUpper());
}

// The shipped credentials per device type.
struct ShippedCredentials {
    int type;
    const char* user;
    const char* password;
};
const ShippedCredentials kShipped[] = {
    {0, "admin", ""},
    {1, "admin", ""},
    {5, "abc", "947"},
};

}  // namespace

QString InstallSettings::filePath()
{
    return ApplicationHomeDir() + QStringLiteral("/install.ini");
}

void InstallSettings::ensureFile()
{
    const QString path = filePath();
    EnsurePrivateFile(path);

    QSettings ini(path, QSettings::IniFormat);
    PasswordKey key{};
    if (!ParseKey(ini.value(kKeyPasswordKey).toString(), &key)) {
        if (ini.contains(kKeyPasswordKey))
            std::fprintf(stderr, "install.ini: the password key is not 16 hex digits; a new key is drawn\n");
        const QString fresh = NewKeyText();
        if (!fresh.isEmpty())
            ini.setValue(kKeyPasswordKey, fresh);
    }
    // Presence is tested, not content, so an entry that an installation has set is kept.
    if (!ini.contains(kKeyAdminPassword))
        ini.setValue(kKeyAdminPassword, QString());
    for (const ShippedCredentials& c : kShipped) {
        const QString group = QStringLiteral("DeviceCredentials/Type%1").arg(c.type);
        // Only User is tested: a group that has a User but no Password is left as it is.
        if (!ini.contains(group + "/User")) {
            ini.setValue(group + "/User", QString::fromLatin1(c.user));
            ini.setValue(group + "/Password", QString::fromLatin1(c.password));
        }
    }
    ini.sync();
    // Set after sync() so that the mode applies to the file QSettings has just written.
    QFile::setPermissions(path, QFile::ReadOwner | QFile::WriteOwner);
}

PasswordKey InstallSettings::passwordKey()
{
    std::lock_guard<std::mutex> lock(FileMutex());
    PasswordKey key{};
    {
        QSettings ini(filePath(), QSettings::IniFormat);
        if (ParseKey(ini.value(kKeyPasswordKey).toString(), &key))
            return key;
    }
    // The QSettings that read the key has gone out of scope by now; the file is read again
    // afterwards.
    ensureFile();
    QSettings ini(filePath(), QSettings::IniFormat);
    ParseKey(ini.value(kKeyPasswordKey).toString(), &key);
    return key;
}

QString InstallSettings::initialAdminPassword()
{
    return value(kKeyAdminPassword, QString()).toString();
}

DeviceCredentials InstallSettings::defaultCredentials(int deviceType)
{
    const QString group = QStringLiteral("DeviceCredentials/Type%1").arg(deviceType);
    return {value(group + "/User", QString()).toString(),
            value(group + "/Password", QString()).toString()};
}

QVariant InstallSettings::value(const QString& key, const QVariant& defaultValue)
{
    // A file that exists is not checked further: a key that does not parse is replaced by the next
    // passwordKey(), not here.
    std::lock_guard<std::mutex> lock(FileMutex());
    if (!QFile::exists(filePath()))
        ensureFile();
    QSettings ini(filePath(), QSettings::IniFormat);
    return ini.value(key, defaultValue);
}
