#pragma once
// Recordings made the way an operator makes them: a live window's record
// switch turns on its whole-day plan, the library's record module writes the
// window's stream to the record disk, indexes the file at its opening and
// completes its row once the plan is switched off. Used by the tests that fill the playback window's calendar
// and time bar from the real recording index.

#include <QCalendarWidget>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QWidget>

#include "CCalendar.h"
#include "CClient.h"
#include "CTimeBar.h"
#include "TesselClient.h"
#include "TestSupport.h"

namespace playback_test {

// A native window the library's decoder draws into (a headless sink offscreen).
class LiveTile : public QWidget {
public:
    LiveTile()
    {
        resize(320, 240);
        show();
    }
    uintptr_t handle() { return uintptr_t(winId()); }
};

// The time bar's colours of the playback window, by record type.
constexpr unsigned kSpanColor = 0xff1ed2a8;
constexpr unsigned kSensorColor = 0xff1a27d7;
constexpr unsigned kMotionColor = 0xffe60a12;

// Makes `disk` the only record disk.
inline bool UseRecordDisk(const QString& disk)
{
    if (!QDir().mkpath(disk))
        return false;
    RecordSettings settings;
    settings.LeaveSpace = 1;
    settings.PackageTime = 10;
    settings.IsCover = true;
    settings.Disks << disk;
    return Tessel_Client_SetRecordSettings(&settings) == 1;
}

// Waits until the bridge's record flag of `wnd` reads `on`, asking the
// library for the window's state every 250 ms.
inline bool WaitRecordFlag(CClient* client, int wnd, bool on, int timeoutMs = 20000)
{
    QElapsedTimer asked;
    return WaitUntil(
        [&] {
            if (client->isWndRecording(wnd) == on)
                return true;
            if (!asked.isValid() || asked.elapsed() >= 250) {
                Tessel_Client_isRecording(wnd);
                asked.start();
            }
            return false;
        },
        timeoutMs);
}

// Switches window `wnd`'s recording on or off and waits until the library
// reports it so.
inline bool SwitchRecording(CClient* client, int wnd, bool on)
{
    return client->setWndRecord(wnd, on) == 1 && WaitRecordFlag(client, wnd, on);
}

// Lets `ms` milliseconds pass with events delivered.
inline void Pass(int ms)
{
    WaitUntil([] { return false; }, ms);
}

// True once the index holds `count` recordings of the day and every one is
// complete: a file is indexed from its opening and gets its size at its close.
inline bool RecordingsClosed(const QDate& day, int count)
{
    Tessel_RecordInfo* records = nullptr;
    const int n = Tessel_Client_QureyRecordByDate(day.year() * 10000 + day.month() * 100 + day.day(), &records);
    bool closed = n == count;
    for (int i = 0; i < n; ++i)
        closed = closed && records[i].FileSize > 0;
    if (n > 0)
        delete[] records;
    return closed;
}

// Live windows 0 and 1 record together; window 1 stops after about three
// seconds, window 0 some six seconds later. True once both files are in the
// index of `day`.
inline bool RecordTwoWindows(CClient* client, const QDate& day)
{
    if (!SwitchRecording(client, 0, true) || !SwitchRecording(client, 1, true))
        return false;
    Pass(3000);
    if (!SwitchRecording(client, 1, false))
        return false;
    Pass(6000);
    return SwitchRecording(client, 0, false) &&
           WaitUntil([&] { return RecordingsClosed(day, 2); }, 15000);
}

// Fills the bar's rows as the playback window does: every span of the day
// whose channel is channels[row] becomes a recorded segment of that row.
inline void FillFromIndex(CClient* client, CTimeBar* bar, const QDate& day, const QList<int>& channels)
{
    bar->clearSegments();
    QList<RecordTimeMark> spans;
    client->queryRecordsOfDay(day, &spans);
    for (int row = 0; row < channels.size(); ++row)
        for (const RecordTimeMark& s : spans)
            if (s.channel == channels[row])
                bar->addSegment(row, 0, int(s.start), int(s.end));
    bar->viewport()->update();
}

// Gives rows 0-24 the playback window's colours.
inline void UsePlaybackColors(CTimeBar* bar)
{
    for (int row = 0; row < 25; ++row) {
        bar->setTrackColor(row, 0, QColor(QRgb(kSpanColor)));
        bar->setTrackColor(row, 1, QColor(QRgb(kSensorColor)));
        bar->setTrackColor(row, 2, QColor(QRgb(kMotionColor)));
    }
}

// True when the calendar marks `day` as a day with recordings.
inline bool IsMarked(const CCalendar& calendar, const QDate& day)
{
    const QTextCharFormat format = calendar.calendar()->dateTextFormat(day);
    return format.background().style() == Qt::SolidPattern &&
           format.background().color() == CCalendar::kRecordDayColor;
}

// The days of `month` that the calendar marks.
inline QList<QDate> MarkedDays(const CCalendar& calendar, const QDate& month)
{
    QList<QDate> days;
    for (int d = 1; d <= month.daysInMonth(); ++d)
        if (IsMarked(calendar, QDate(month.year(), month.month(), d)))
            days << QDate(month.year(), month.month(), d);
    return days;
}

}  // namespace playback_test
