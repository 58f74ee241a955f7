#pragma once
// CNoPictureWatch: the live grid's watchdog for streams that bring no
// picture. Once a second it reads, for every shown live window whose stream
// is open (and whose device, for the device windows, is logged in), when the
// player last showed a picture there. A window that has shown none for more
// than kNoPictureLimitMs (the streams' keep-alive time) shows the status
// text "No Video" by then; the next picture puts back the text it covered.

#include <QObject>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <map>

class CVideoWnd;

class CNoPictureWatch : public QObject {
    Q_OBJECT
public:
    static constexpr int kNoPictureLimitMs = 20000;
    static constexpr int kCheckMs = 1000;

    // `windows`: the live windows 0..windows-1; `firstRobinWnd`: the first
    // window of the tour, whose windows belong to no one device.
    CNoPictureWatch(CVideoWnd* grid, int windows, int firstRobinWnd, QObject* parent = nullptr);

    static QString noPictureText();
    // Whether a window that showed its last picture at `lastNs` says so at
    // the pass at `nowNs`: the pass after would come later than the
    // keep-alive time, so the window says it at the last pass within it.
    static bool showsNoPicture(int64_t nowNs, int64_t lastNs);

    // The live windows the grid shows (the decode range).
    void setShownRange(int first, int last);
    void start() { m_timer.start(); }
    void stop() { m_timer.stop(); }

private:
    struct Watched {
        int64_t sinceNs = 0;     // watched since (no picture yet counts from here)
        int64_t pictures = 0;    // the player's count and last time at the last pass
        int64_t lastShownNs = 0;
        bool stalled = false;
        QString covered;         // the status text the "No Video" text covers
    };
    // One pass; `nowNs` on CLOCK_MONOTONIC, the player's clock.
    void check(int64_t nowNs);
    bool watchable(int wnd) const;
    void release(int wnd, Watched& watched);

    CVideoWnd* m_grid;
    int m_windows;
    int m_firstRobinWnd;
    int m_first = 0;
    int m_last = -1;
    QTimer m_timer;
    std::map<int, Watched> m_watched;
};
