#pragma once
// The settings of the installation: "install.ini" in the application
// directory, mode 0600, shared by the program and the library. It holds the
// password key, the initial administrator password and the default device
// credentials per device type. The file is created with fresh values at first
// use. None of these values is ever logged.

#include <array>
#include <cstdint>

#include <QString>
#include <QVariant>

// The 8-byte key of the password encoding.
using PasswordKey = std::array<uint8_t, 8>;

struct DeviceCredentials {
    QString user;
    QString password;
};

class InstallSettings {
public:
    static QString filePath();

    // The 8-byte key of the password encoding (16 hex digits in the file).
    static PasswordKey passwordKey();
    // Password of the built-in administrator of a new user store; empty unless set.
    static QString initialAdminPassword();
    // Credentials given to a device found on the LAN, by device type.
    static DeviceCredentials defaultCredentials(int deviceType);

    // Any other value an installation may set ("Group/Key").
    static QVariant value(const QString& key, const QVariant& defaultValue = QVariant());

private:
    static void ensureFile();
};
