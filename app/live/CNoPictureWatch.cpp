/*
 * Compares the time of each window's last picture with the clock on a timer, and swaps the status
 * text in and out. The pass in check asks watchable first, keeps one Watched entry for as long as
 * a window's stream stays open, and lets showsNoPicture decide. The text is undone by release,
 * which reads the covered text from the entry and so has to run before the entry is erased. The
 * shown range starts out empty, so no window is watched until setShownRange is called.
 */
#include "CNoPictureWatch.h"

#include "CVideoWidget.h"
#include "CVideoWnd.h"
#include "QSubWidget.h"
#include "TesselClient.h"
#include "tovarin.h"

#include <algorithm>
#include <chrono>
#include <cstring>

namespace {

int64_t MonotonicNowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

constexpr int64_t kNsPerMs = 1000000;

}  // namespace

CNoPictureWatch::CNoPictureWatch(CVideoWnd* grid, int windows, int firstRobinWnd, QObject* parent)
    : QObject(parent), m_grid(grid), m_windows(windows), m_firstRobinWnd(firstRobinWnd)
{
    m_timer.setInterval(kCheckMs);
    connect(&m_timer, &QTimer::timeout, this, [this] { check(MonotonicNowNs()); });
}

QString CNoPictureWatch::noPictureText()
{
    return tr("No Video");
}

bool CNoPictureWatch::showsNoPicture(int64_t nowNs, int64_t lastNs)
{
    // One check interval is added ahead of time. At exactly 19000 ms without a picture the sum is
    // 20000 and not yet over the limit; the first pass after that shows the text.
    return nowNs - lastNs + int64_t(kCheckMs) * kNsPerMs > int64_t(kNoPictureLimitMs) * kNsPerMs;
}

void CNoPictureWatch::setShownRange(int first, int last)
{
    m_first = first;
    m_last = last;
}

bool CNoPictureWatch::watchable(int wnd) const
{
    if (wnd < m_first || wnd > m_last || !m_grid->tileAt(wnd))
        return false;
    if (wnd >= m_firstRobinWnd)
        return true;
    // A device that is not logged in shows its login state instead.
    Tessel_DeviceInfo info;
    std::memset(&info, 0, sizeof info);
    return Tessel_Client_GetDeviceInfo(Tessel_Client_GetDeviceIDByWnd(wnd), &info) == 1 && info.LoginHandle > 0;
}

void CNoPictureWatch::release(int wnd, Watched& watched)
{
    if (!watched.stalled)
        return;
    watched.stalled = false;
    // Put back what the text covered, unless another status came meanwhile.
    CVideoWidget* tile = m_grid->tileAt(wnd);
    if (tile && tile->surface()->statusText() == noPictureText())
        m_grid->setWndStatusText(wnd, watched.covered);
}

void CNoPictureWatch::check(int64_t nowNs)
{
    for (int wnd = 0; wnd < m_windows; ++wnd) {
        Tovarin_ShownTimes times{};
        // A closed port: no stream in the window (nothing to wait for).
        if (!watchable(wnd) || !Tovarin_GetShownTimes(wnd, &times)) {
            const auto it = m_watched.find(wnd);
            if (it != m_watched.end()) {
                release(wnd, it->second);
                m_watched.erase(it);
            }
            continue;
        }
        auto inserted = m_watched.emplace(wnd, Watched{});
        Watched& watched = inserted.first->second;
        // A port opened again (a stream change) counts from now, not from
        // the pictures of the stream before.
        if (inserted.second || times.pictures < watched.pictures || times.lastShownNs < watched.lastShownNs)
            watched.sinceNs = nowNs;
        watched.pictures = times.pictures;
        watched.lastShownNs = times.lastShownNs;
        // Taking the later time gives a newly opened stream its full waiting time, even when the
        // player reports no picture or a very old one.
        const int64_t lastNs = std::max(watched.sinceNs, times.lastShownNs);
        if (!showsNoPicture(nowNs, lastNs)) {
            release(wnd, watched);
            continue;
        }
        // The covered text is read once, when the stall begins. Reading it again on the next pass
        // would save the "No Video" text itself, and release would put that back.
        if (watched.stalled)
            continue;
        CVideoWidget* tile = m_grid->tileAt(wnd);
        watched.covered = tile->surface()->statusText();
        watched.stalled = true;
        m_grid->setWndStatusText(wnd, noPictureText());
    }
}
