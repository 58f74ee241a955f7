// halvex-demo-home --site FILE: prepares the application directory
// (HALVEX_HOME) for the demo run: the LAN search goes to the site's loopback
// addresses only (never by broadcast or multicast), the administrator has
// every device of the site, and the program logs the administrator in by
// itself. The administrator's password is drawn at the first preparation and
// kept in "install.ini" (owner-only, "Security/InitialAdminPassword"); it is
// never printed. Running it again adds only the devices that are missing.

#include <QCoreApplication>
#include <QFile>
#include <QLoggingCategory>
#include <QRandomGenerator>
#include <QSettings>
#include <QStringList>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "AppDirs.h"
#include "InstallSettings.h"
#include "PasswordCodec.h"
#include "SiteFile.h"
#include "TesselClient.h"

namespace {

const char kAdmin[] = "admin";
const char kAdminPasswordKey[] = "Security/InitialAdminPassword";

int IgnoreEvents(int32_t, int32_t, int32_t, int32_t, int32_t, intptr_t, intptr_t, int32_t, void*)
{
    return 0;
}

QString RandomPassword()
{
    static const char kLetters[] = "abcdefghijkmnopqrstuvwxyzACDEFGHJKLMNPQRSTUVWXYZ23456789";
    QString out;
    for (int i = 0; i < 10; ++i)
        out += QLatin1Char(kLetters[QRandomGenerator::system()->bounded(int(sizeof kLetters - 1))]);
    return out;
}

void SetInstallValue(const QString& key, const QVariant& value)
{
    InstallSettings::value(key);   // creates the file (owner-only) first
    QSettings ini(InstallSettings::filePath(), QSettings::IniFormat);
    ini.setValue(key, value);
    ini.sync();
}

// The first device of each family first, so that the first four windows show
// every family the site has; then the others in site order.
std::vector<devsim::DeviceSpec> InShowOrder(const std::vector<devsim::DeviceSpec>& devices)
{
    std::vector<devsim::DeviceSpec> first, rest;
    std::vector<int> families;
    for (const devsim::DeviceSpec& d : devices) {
        if (std::find(families.begin(), families.end(), d.family) == families.end()) {
            families.push_back(d.family);
            first.push_back(d);
        } else {
            rest.push_back(d);
        }
    }
    first.insert(first.end(), rest.begin(), rest.end());
    return first;
}

bool HasDevice(const Tessel_DeviceInfo* list, int count, const devsim::DeviceSpec& d)
{
    for (int i = 0; i < count; ++i)
        if (d.address == list[i].Adress && d.port == list[i].Port)
            return true;
    return false;
}

}  // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    // The library's tracing of the logins and the device list stays off the
    // terminal; its warnings and this program's own messages show.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));
    const QStringList args = app.arguments();
    if (args.size() != 3 || args[1] != QLatin1String("--site")) {
        std::fprintf(stderr, "usage: halvex-demo-home --site FILE   (prepares HALVEX_HOME)\n");
        return 2;
    }
    devsim::SiteSpec site;
    std::string error;
    if (!devsim::LoadSiteFile(args[2].toStdString(), &site, &error)) {
        std::fprintf(stderr, "halvex-demo-home: %s\n", error.c_str());
        return 1;
    }

    QStringList targets;
    for (const devsim::DeviceSpec& d : site.devices)
        targets << QString::fromStdString(d.address);
    SetInstallValue(QStringLiteral("LanSearch/Broadcast"), false);
    SetInstallValue(QStringLiteral("LanSearch/Multicast"), false);
    SetInstallValue(QStringLiteral("LanSearch/Targets"), targets.join(QLatin1Char(' ')));
    const bool firstTime = !QFile::exists(ApplicationHomeDir() + QStringLiteral("/User/users.db"));
    if (firstTime && InstallSettings::initialAdminPassword().isEmpty())
        SetInstallValue(QLatin1String(kAdminPasswordKey), RandomPassword());
    const QString password = InstallSettings::initialAdminPassword();

    Tessel_Client_Init(0, &IgnoreEvents, nullptr);
    const QByteArray clear = password.toUtf8();
    if (Tessel_Client_UserLogin(kAdmin, clear.constData(), 0) != 1) {
        std::fprintf(stderr, "halvex-demo-home: the administrator's password of install.ini no longer logs in\n");
        Tessel_Client_UnInit();
        return 1;
    }
    Tessel_DeviceInfo known[36];
    int count = 0;
    Tessel_Client_GetDeviceList(1, known, &count);
    int added = 0;
    for (const devsim::DeviceSpec& d : InShowOrder(site.devices)) {
        if (HasDevice(known, count, d))
            continue;
        const int id = Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), d.password.c_str(), d.family,
                                                   d.address.c_str(), 0);
        if (id < 1)
            std::fprintf(stderr, "halvex-demo-home: %s was not added (%d)\n", d.address.c_str(), id);
        else
            ++added;
    }
    Tessel_Client_UnInit();   // writes the operator's device list

    const QString config = ApplicationHomeDir() + QStringLiteral("/Config.ini");
    {
        QSettings ini(config, QSettings::IniFormat);
        ini.setValue(QStringLiteral("Login/User"), QLatin1String(kAdmin));
        ini.setValue(QStringLiteral("Login/Password"), QString::fromLatin1(EncodePassword(clear)));
        ini.setValue(QStringLiteral("Login/Save"), true);
        ini.setValue(QStringLiteral("Login/AutoLogin"), true);
        ini.sync();
    }
    QFile::setPermissions(config, QFile::ReadOwner | QFile::WriteOwner);
    std::printf("Demo home %s: %d devices added; the operator \"admin\" logs in by itself.\n"
                "Closing the program asks for the password: \"Security/InitialAdminPassword\" of %s\n",
                qPrintable(ApplicationHomeDir()), added, qPrintable(InstallSettings::filePath()));
    return 0;
}
