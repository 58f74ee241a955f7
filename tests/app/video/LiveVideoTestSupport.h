#pragma once
// Helpers of the tests that show live video in tiles under a real X server:
// the running library (through the bridge) logged in as the administrator,
// with simulated devices added and logged in, screenshots of a tile's native
// video window, and the picture sizes the library reports.

#include <QImage>
#include <QList>
#include <QObject>
#include <QVector>

#include <gtest/gtest.h>

#include <string>

#include "DeviceSimulator.h"
#include "SiteFile.h"
#include "TestSupport.h"

class CClient;

// What the native window behind a tile handle shows now.
QImage ScreenshotOf(void* handle);
// True for a null picture or one of a single colour.
bool IsBlank(const QImage& image);
// The mean luminance (BT.601) of a picture; -1 for a null one.
double MeanLuminance(const QImage& image);
// The mean luminance of a few looks, 100 ms apart, at what the native
// window behind a tile handle shows (a moving picture varies).
double TileLuminance(void* handle);

// (window, width, height) of every picture size the library reported,
// collected on the GUI thread (the bridge emits from the library's threads).
class PictureSizes : public QObject {
    Q_OBJECT
public:
    explicit PictureSizes(CClient* client);
    struct Size {
        int wnd, width, height;
    };
    QVector<Size> sizes;
};

// The library with simulated devices: Start() makes a fresh home, starts the
// site on a loopback block of its own and logs the administrator in; Add()
// adds every device by address; WaitLoggedIn() waits for all their logins.
class LiveVideoSite {
public:
    ~LiveVideoSite();
    // False with the reason when the machine cannot run it (no display, no ICMP echo).
    bool Start(int devices, std::string* skipReason);
    void AddDevices();
    bool WaitLoggedIn(int timeoutMs);
    CClient* client() const { return m_client; }

private:
    TempHome m_home;
    devsim::DeviceSimulator m_sim;
    devsim::SiteSpec m_site;
    CClient* m_client = nullptr;
    QList<int> m_ids;
};
