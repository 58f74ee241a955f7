#pragma once
// CPlayBackDlg: the full-screen window in which the operator plays back the
// local recordings of one day in up to four playback tiles. The day comes
// from the record calendar, the channels from the channel bar and the moment
// from the time bar, whose rows show each window's recorded spans and the
// motion and sensor alarm marks inside them. The library plays the files;
// position and speed come back through the bridge's signals.
//
// While the window is shown the live grid decodes nothing: every showing
// narrows the library's decode range to -1..-1, and closing gives back the
// range the main window wrote into it before showing it.

#include <QDate>
#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QSet>

#include <array>
#include <cstdint>

#include "CClient.h"

class CCalendar;
class CChannelBar;
class CPlaybackRecordListDlg;
class CTimeBar;
class CVideoWnd;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QSlider;
class QToolButton;

class CPlayBackDlg : public QFrame {
    Q_OBJECT
public:
    static constexpr int kPlaybackWindows = 25;   // playback windows 0-24 are registered
    static constexpr int kGridMaximum = 36;
    static constexpr int kRows = 4;               // windows with a channel of the channel bar
    static constexpr int kFirstWindowCount = 4;
    // Record types of the time bar.
    enum RecordType { kGeneralRecord = 0, kSensorAlarm = 1, kMotionAlarm = 2 };
    static constexpr unsigned kSpanColor = 0xff1ed2a8;
    static constexpr unsigned kSensorColor = 0xff1a27d7;
    static constexpr unsigned kMotionColor = 0xffe60a12;
    // Log types of the local alarm log.
    static constexpr int kSensorLog = 1;
    static constexpr int kMotionLog = 2;
    static constexpr int kNormalSpeed = 1024;

    // The library calls through which the window plays; default-made they
    // are the library's exports and the bridge's playbackByTime. Tests wrap
    // them to see the calls and forward to the library.
    struct LibraryCalls {
        int (*changedDecodePort)(int flag, int firstWnd, int lastWnd);
        int (*createPlayWindow)(int wnd, uintptr_t handle, int kind);
        int (*stopPlayback)(int wnd, int release);
        int (*pausePlayback)(int wnd, int pause);
        int (*fastPlayback)(int wnd);
        int (*slowPlayback)(int wnd);
        int (*playbackByTime)(int wnd, const QDateTime& start, int32_t device, int channel);
        LibraryCalls();
    };
    static void SetLibraryCalls(const LibraryCalls& calls);

    explicit CPlayBackDlg(QWidget* parent = nullptr);
    ~CPlayBackDlg() override;

    // The decode range to give back on closing: the first and last live
    // window on display. The main window writes it before every showing.
    void setLiveWindows(int first, int last)
    {
        m_firstLiveWnd = first;
        m_lastLiveWnd = last;
    }
    int firstLiveWnd() const { return m_firstLiveWnd; }
    int lastLiveWnd() const { return m_lastLiveWnd; }

    // The marks that lie inside a span (ends included), in start order.
    // Both lists are sorted by start first, as the index and the log
    // database give them in their own order.
    static QList<RecordTimeMark> marksInSpans(QList<RecordTimeMark> spans, QList<RecordTimeMark> marks);

    // State, for the windows around and for tests.
    int channelOf(int wnd) const { return wnd >= 0 && wnd < kRows ? m_channel[wnd] : -1; }
    int playingOf(int wnd) const { return wnd >= 0 && wnd < kRows ? m_playing[wnd] : -1; }
    QSet<int> recordRows() const { return m_recordRows; }
    int windowCount() const { return m_windowCount; }
    int deviceCount() const { return m_deviceCount; }
    QDate currentDate() const { return m_currentDate; }
    bool isFirstShow() const { return m_firstShow; }
    bool hasPosition() const { return !m_noPositionYet; }
    QDateTime lastPosition() const { return m_lastPosition; }
    bool motionMarksOn() const { return m_motionMarks; }
    bool sensorMarksOn() const { return m_sensorMarks; }
    bool isFast() const { return m_fast; }
    bool isSlow() const { return m_slow; }
    bool isPaused() const { return m_pause; }

    CTimeBar* timeBar() const { return m_timeBar; }
    QLineEdit* timeField() const { return m_timeField; }
    CVideoWnd* videoWnd() const { return m_videoWnd; }
    CCalendar* calendar() const { return m_calendar; }
    QSlider* zoomSlider() const { return m_zoomSlider; }
    QComboBox* layoutBox() const { return m_layoutBox; }
    CChannelBar* channelBar() const { return m_channelBar; }
    QGroupBox* channelGroup() const { return m_channelGroup; }
    QCheckBox* recordBox() const { return m_recordBox; }
    QCheckBox* motionBox() const { return m_motionBox; }
    QCheckBox* sensorBox() const { return m_sensorBox; }
    QToolButton* openFileButton() const { return m_openFileBtn; }
    QToolButton* pauseButton() const { return m_pauseBtn; }
    QToolButton* stopButton() const { return m_stopBtn; }
    QToolButton* playButton() const { return m_playBtn; }
    QToolButton* slowButton() const { return m_slowBtn; }
    QToolButton* fastButton() const { return m_fastBtn; }
    QToolButton* zoomNarrowButton() const { return m_narrowBtn; }
    QToolButton* zoomWideButton() const { return m_wideBtn; }
    QToolButton* backupButton() const { return m_backupBtn; }
    QToolButton* hideButton() const { return m_hideBtn; }
    QToolButton* closeButton() const { return m_closeBtn; }
    // The day's record list, shown by the Backup button.
    CPlaybackRecordListDlg* recordListDlg() const { return m_recordListDlg; }

signals:
    void emitsetCurrentDate(QDate date);

public slots:
    void updateRecord(const QDate& date);
    void onCurTime(long wnd, long time);
    void onPosTheTime(int second);
    void onPosPlayTheTime(int second);
    void onOpenRecordFile();
    void onStop();
    void onPause();
    void onPlay();
    void onFast();
    void onSlow();
    void onLayout(int index);
    void onOpertion();
    void onHideBtn(bool checked);
    void onBtnClose();
    void onTimeZoom(int level);
    void onZoomNarrow();
    void onZoomWide();
    void onPlaybackChannel(int first, int second, int third, int fourth);
    void onPlaybackFirstChannel(int first, int second, int third, int fourth);
    void onUpdatePlayBackStatue(int speed);
    void onAlarmMotionStateChange(int state);
    void onAlarmSensorStateChange(int state);
    void onCloseListDlg();

protected:
    void showEvent(QShowEvent* event) override;
    // A close that does not come from the Close button (the window manager)
    // takes the same way, so the live grid always gets its range back.
    void closeEvent(QCloseEvent* event) override;

private:
    QWidget* buildControlRow();
    QToolButton* mediaButton(int icon, const char* tip, int width, int height);
    // Narrows the live decode range so that the live grid decodes nothing.
    void suspendLiveDecoding();
    // The marks of one type of a row's channel inside its spans, as segments.
    void addMarks(int row, int logType, int segmentType, const QList<RecordTimeMark>& spans);
    // Starts window `wnd` on its channel at second `second` of the calendar's day.
    void startWindow(int wnd, int second);
    void repaintGrid();
    void setMarkStyle(QCheckBox* box, bool on, const char* checkedImage, const char* uncheckedImage);

    // The steps of closing before the window hides; false (nothing done
    // but clearing the speed flags) while the record list is open.
    bool releaseForClose();

    int m_firstLiveWnd = 0;
    int m_lastLiveWnd = 4;
    int m_deviceCount = 0;
    QSet<int> m_recordRows;
    int m_windowCount = kFirstWindowCount;

    CTimeBar* m_timeBar = nullptr;
    QLineEdit* m_timeField = nullptr;
    CVideoWnd* m_videoWnd = nullptr;
    CCalendar* m_calendar = nullptr;
    QSlider* m_zoomSlider = nullptr;
    QComboBox* m_layoutBox = nullptr;
    CChannelBar* m_channelBar = nullptr;
    QGroupBox* m_channelGroup = nullptr;
    QToolButton* m_fastBtn = nullptr;
    QToolButton* m_slowBtn = nullptr;
    QToolButton* m_pauseBtn = nullptr;
    QToolButton* m_stopBtn = nullptr;
    QToolButton* m_playBtn = nullptr;
    QToolButton* m_openFileBtn = nullptr;
    QToolButton* m_narrowBtn = nullptr;
    QToolButton* m_wideBtn = nullptr;
    QToolButton* m_hideBtn = nullptr;
    QToolButton* m_closeBtn = nullptr;

    std::array<int, kRows> m_channel{{-1, -1, -1, -1}};
    std::array<int, kRows> m_playing{{-1, -1, -1, -1}};
    QDate m_currentDate;
    bool m_firstShow = true;
    bool m_noPositionYet = true;
    CPlaybackRecordListDlg* m_recordListDlg = nullptr;
    QCheckBox* m_recordBox = nullptr;
    QCheckBox* m_motionBox = nullptr;
    QCheckBox* m_sensorBox = nullptr;
    bool m_motionMarks = true;
    bool m_sensorMarks = true;
    QToolButton* m_backupBtn = nullptr;
    QDateTime m_lastPosition;
    bool m_fast = false;
    bool m_slow = false;
    bool m_pause = false;
    bool m_closing = false;
};
