/*
 * Brings up the library against simulated devices and measures what the native video windows show
 * on screen. Start() writes the settings, runs the simulator and logs in; AddDevices() and then
 * WaitLoggedIn() must follow in that order, since the wait covers only the devices added so far.
 * The picture helpers work on screenshots and keep no state.
 */
#include "LiveVideoTestSupport.h"

#include <QGuiApplication>
#include <QPixmap>
#include <QScreen>
#include <QSettings>

#include <cstdlib>

#include "CClient.h"
#include "FancyMessageBox.h"
#include "InstallSettings.h"
#include "Ping.h"
#include "SimTestSite.h"
#include "WidgetTestSupport.h"

namespace {
constexpr char kAdminPassword[] = "live-video-admin";
}

QImage ScreenshotOf(void* handle)
{
    // The handle is the native window id in pointer form. The conversion gives the pixel readers
    // below one format whatever the depth of the screen.
    return QGuiApplication::primaryScreen()
        ->grabWindow(WId(reinterpret_cast<quintptr>(handle)))
        .toImage()
        .convertToFormat(QImage::Format_RGB32);
}

bool IsBlank(const QImage& image)
{
    if (image.isNull())
        return true;
    const QRgb first = image.pixel(0, 0);
    // Looks at every third pixel both ways, which is quick but can miss a detail smaller than
    // that.
    for (int y = 0; y < image.height(); y += 3)
        for (int x = 0; x < image.width(); x += 3)
            if (image.pixel(x, y) != first)
                return false;
    return true;
}

double MeanLuminance(const QImage& image)
{
    if (image.isNull())
        return -1;
    double sum = 0;
    int n = 0;
    for (int y = 0; y < image.height(); y += 2)
        for (int x = 0; x < image.width(); x += 2) {
            const QRgb c = image.pixel(x, y);
            // The weights add up to 1, so the result stays between 0 for black and 255 for white.
            sum += 0.299 * qRed(c) + 0.587 * qGreen(c) + 0.114 * qBlue(c);
            ++n;
        }
    return n ? sum / n : -1;
}

double TileLuminance(void* handle)
{
    double sum = 0;
    for (int i = 0; i < 4; ++i) {
        sum += MeanLuminance(ScreenshotOf(handle));
        Spin(100);
    }
    return sum / 4;
}

PictureSizes::PictureSizes(CClient* client)
{
    // With this object as context, a signal from another thread is queued to this object's thread,
    // so the list is changed there only.
    connect(client, &CClient::resolutionChanged, this,
            [this](int wnd, int width, int height) { sizes.append({wnd, width, height}); });
}

LiveVideoSite::~LiveVideoSite()
{
    // Null when Start() gave up early. The library is shut down before the simulator, while its
    // devices still exist.
    if (m_client)
        CClient::destroyInstance();
    m_sim.Stop();
}

// A false return with skipReason left untouched is a real failure, already recorded, and not a
// reason to skip.
bool LiveVideoSite::Start(int devices, std::string* skipReason)
{
    if (!std::getenv("DISPLAY")) {
        *skipReason = "no X display";
        return false;
    }
    WriteLoopbackOnlyInstallSettings(m_home.path());
    {
        // The inner block ends the life of the QSettings object, which writes the file before the
        // library starts and needs the password.
        QSettings ini(InstallSettings::filePath(), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Security/InitialAdminPassword"), QString::fromLatin1(kAdminPassword));
    }
    m_site = devsim::MakeSite(devices, std::string());
    // Set before the simulator starts; AddDevices() later logs in with the same values.
    for (devsim::DeviceSpec& d : m_site.devices)
        d.password = "pw" + std::to_string(d.index);
    std::string error;
    if (!StartOnOwnLoopback(m_sim, m_site, &error)) {
        ADD_FAILURE() << error;
        return false;
    }
    if (!PingHost(m_site.devices[0].address.c_str(), 1000)) {
        *skipReason = "no ICMP echo on this machine: the library cannot see the devices";
        return false;
    }
    FancyMessageBox::instance();
    m_client = CClient::instance();
    if (Tessel_Client_UserLogin("admin", kAdminPassword, 0) != 1) {
        ADD_FAILURE() << "the administrator did not log in";
        return false;
    }
    return true;
}

void LiveVideoSite::AddDevices()
{
    for (const devsim::DeviceSpec& d : m_site.devices) {
        const int id =
            Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), d.password.c_str(), 0, d.address.c_str(), 0);
        EXPECT_GE(id, 1);
        m_ids << id;
    }
}

bool LiveVideoSite::WaitLoggedIn(int timeoutMs)
{
    return WaitUntil(
        [&] {
            // With no devices added, the loop is empty and the wait succeeds at once.
            for (int id : m_ids) {
                Tessel_DeviceInfo info{};
                if (Tessel_Client_GetDeviceInfo(id, &info) != 1 || info.LoginState != LOGIN_STATE_LOGGED_IN)
                    return false;
            }
            return true;
        },
        timeoutMs);
}
