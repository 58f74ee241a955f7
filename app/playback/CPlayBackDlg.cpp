/*
 * Plays the recordings of a chosen day in a grid of windows, steered from a calendar, channel
 * buttons and a time bar. Calendar and channel bar lead to updateRecord, which fills the time bar
 * and notes in m_recordRows which rows have recordings; a seek through onPosTheTime stops the
 * windows and starts those rows. Positions come back from CClient to onCurTime, which moves the
 * cursor. m_playing is compared with m_channel so that a channel change restarts just the windows
 * that differ. Live decoding is suspended on showing and handed back by releaseForClose, which
 * both ways of closing go through.
 */
#include "CPlayBackDlg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QSlider>
#include <QStyle>
#include <QTextCodec>
#include <QTime>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "CCalendar.h"
#include "CChannelBar.h"
#include "CPlaybackRecordListDlg.h"
#include "CTimeBar.h"
#include "CVideoWnd.h"
#include "GuiSettings.h"
#include "TesselClient.h"

namespace {

constexpr int kPlaybackKind = 1;
constexpr int kLastSecond = 86399;
constexpr int kNoRange = -1;

// Gives the CClient member function the shape of a plain function pointer, as LibraryCalls stores
// it; the client is looked up at each call.
int PlaybackByTimeOfBridge(int wnd, const QDateTime& start, int32_t device, int channel)
{
    return CClient::instance()->playbackByTime(wnd, start, device, channel);
}

// Shared by all dialogs of the process. A replacement has to be set before a dialog is made,
// because the constructor already calls changedDecodePort and createPlayWindow.
CPlayBackDlg::LibraryCalls g_calls;

// Valid for 0 to 86399: 3725 gives 01:02:05, while 86400 would give hour 24 and so an invalid
// QTime.
QTime TimeOfSecond(int second)
{
    return QTime(second / 3600, (second % 3600) / 60, second % 60);
}

int SecondOf(const QTime& time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

// An empty widget that holds space in a layout; a negative width or height leaves that direction
// to the layout.
QWidget* Spacer(QWidget* parent, int width, int height)
{
    auto* w = new QWidget(parent);
    if (width >= 0)
        w->setFixedWidth(width);
    if (height >= 0)
        w->setFixedHeight(height);
    return w;
}

QString Skinned(const char* sheet)
{
    return QString::fromLatin1(sheet).arg(skinPath());
}

// A fixed size that grows where this platform's font needs more room for the text.
void FitFixedSize(QToolButton* button, int width, int height)
{
    // Measures the text the button has now, so the text must be set first. A text 70 wide needs 78
    // and overrides a width of 60.
    const int needed = button->fontMetrics().horizontalAdvance(button->text()) + 8;
    button->setFixedSize(std::max(width, needed), height);
}

bool ByStart(const RecordTimeMark& a, const RecordTimeMark& b)
{
    return a.start < b.start;
}

}  // namespace

CPlayBackDlg::LibraryCalls::LibraryCalls()
    : changedDecodePort(&Tessel_Client_ChangedDecodePort),
      createPlayWindow(&Tessel_Client_CreatePlayWindow),
      stopPlayback(&Tessel_Client_StopPlayback),
      pausePlayback(&Tessel_Client_PausePlayback),
      fastPlayback(&Tessel_Client_FastPlayback),
      slowPlayback(&Tessel_Client_SlowPlayback),
      playbackByTime(&PlaybackByTimeOfBridge)
{
}

void CPlayBackDlg::SetLibraryCalls(const LibraryCalls& calls)
{
    g_calls = calls;
}

CPlayBackDlg::CPlayBackDlg(QWidget* parent)
    : QFrame(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("CPlayBackDlg"));
    QPalette p = palette();
    p.setColor(QPalette::All, QPalette::Window, QColor(QRgb(0xff2d3f5b)));
    setPalette(p);
    setAutoFillBackground(true);
    setStyleSheet(QStringLiteral("CTimeBar{border:0px;}"));

    auto* main = new QVBoxLayout(this);
    main->setContentsMargins(0, 0, 0, 0);
    main->setSpacing(0);

    // The playback grid.
    auto* gridRow = new QHBoxLayout;
    m_videoWnd = new CVideoWnd(this);
    m_videoWnd->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    m_videoWnd->initWnds(CVideoWnd::kPlaybackMode, kGridMaximum, 5, false);
    m_videoWnd->SetShowWndNum(kFirstWindowCount, false, -1, false);
    gridRow->addWidget(m_videoWnd);
    main->addLayout(gridRow, 1);
    suspendLiveDecoding();

    // The lower part: time field and calendar; control row over channels and time bar.
    auto* lower = new QHBoxLayout;
    auto* left = new QGridLayout;
    left->setContentsMargins(0, 2, 2, 0);
    left->setSpacing(5);
    left->addWidget(Spacer(this, 0, 25), 0, 0);
    m_timeField = new QLineEdit(QStringLiteral("00:00:00"), this);
    m_timeField->setObjectName(QStringLiteral("timeField"));
    m_timeField->setFixedSize(150, 25);
    m_timeField->setReadOnly(true);
    m_timeField->setAlignment(Qt::AlignCenter);
    QFont timeFont(QApplication::font().family(), 14);
    timeFont.setBold(true);
    m_timeField->setFont(timeFont);
    m_timeField->setStyleSheet(QStringLiteral(
        "color:rgb(230,230,230);background:rgb(0, 26, 48);border:1px solid rgb(79, 92, 108)"));
    left->addWidget(m_timeField, 0, 1);
    left->addWidget(Spacer(this, 36, 25), 0, 2);
    m_calendar = new CCalendar(this);
    m_calendar->setFixedSize(m_calendar->fittedSize());
    left->addWidget(m_calendar, 1, 0, 1, 3);
    lower->addLayout(left);

    auto* right = new QVBoxLayout;
    // Makes m_zoomSlider, which is connected further down, but runs before m_timeBar exists. No
    // slot may therefore fire during the build, since onTimeZoom and updateRecord use the time
    // bar.
    right->addWidget(buildControlRow());
    auto* panels = new QHBoxLayout;
    auto* channelColumn = new QVBoxLayout;
    channelColumn->setContentsMargins(5, 0, 5, 0);
    channelColumn->setSpacing(6);
    channelColumn->addWidget(Spacer(this, 0, 2));
    m_channelGroup = new QGroupBox(this);
    auto* inGroup = new QVBoxLayout(m_channelGroup);
    inGroup->setContentsMargins(2, 2, 2, 2);
    inGroup->setSpacing(3);
    m_channelBar = new CChannelBar(m_channelGroup, CChannelBar::kButtons);
    inGroup->addWidget(m_channelBar);
    channelColumn->addWidget(m_channelGroup);
    panels->addLayout(channelColumn);
    auto* barBox = new QHBoxLayout;
    barBox->setContentsMargins(0, 0, 0, 0);
    barBox->setSpacing(0);
    m_timeBar = new CTimeBar(this);
    m_timeBar->setFixedHeight(148);
    m_timeBar->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    barBox->addWidget(m_timeBar);
    panels->addLayout(barBox, 1);
    right->addLayout(panels);
    lower->addLayout(right, 1);
    main->addLayout(lower);
    m_timeBar->setItemCount(kRows);
    // Indexed by segment type, so the order must follow the type constants from kGeneralRecord to
    // kMotionAlarm.
    const QColor colors[] = {QColor(QRgb(kSpanColor)), QColor(QRgb(kSensorColor)), QColor(QRgb(kMotionColor))};
    // Colours are set for kPlaybackWindows rows, not just for kRows, so they are there when
    // onLayout raises the count.
    for (int row = 0; row < kPlaybackWindows; ++row)
        for (int type = kGeneralRecord; type <= kMotionAlarm; ++type)
            m_timeBar->setTrackColor(row, type, colors[type]);

    m_recordListDlg = new CPlaybackRecordListDlg(this);
    m_recordListDlg->resize(780, 400);

    CClient* client = CClient::instance();
    // Bar and slider set each other, as the slider leads back to setZoom through onTimeZoom;
    // QSlider emits valueChanged for a new value only, which ends the circle.
    connect(m_timeBar, &CTimeBar::zoomChanged, m_zoomSlider, &QSlider::setValue);
    connect(m_calendar, &CCalendar::clicked, this, &CPlayBackDlg::updateRecord);
    connect(m_timeBar, &CTimeBar::posTheTime, this, &CPlayBackDlg::onPosTheTime);
    connect(client, &CClient::playbackTimePos, this, &CPlayBackDlg::onCurTime);
    connect(m_channelBar, &CChannelBar::emitPlaybackChannel, this, &CPlayBackDlg::onPlaybackChannel);
    connect(m_channelBar, &CChannelBar::emitPlaybackFirstChannel, this, &CPlayBackDlg::onPlaybackFirstChannel);
    connect(client, &CClient::updatePlayBackStatue, this, &CPlayBackDlg::onUpdatePlayBackStatue);
    connect(m_recordListDlg, &QDialog::rejected, this, &CPlayBackDlg::onCloseListDlg);

    // Playback windows 0-24 draw into the grid's tiles.
    for (int wnd = 0; wnd < kPlaybackWindows; ++wnd)
        g_calls.createPlayWindow(wnd, reinterpret_cast<uintptr_t>(m_videoWnd->getWndHandleAt(wnd)), kPlaybackKind);
}

CPlayBackDlg::~CPlayBackDlg() = default;

// The button starts as a child of the dialog and moves to the control row when the grid there
// takes it in. A null tip means no tooltip. Tips are translated at run time, so their literals
// must be marked for translation somewhere: "Slow" and "Fast" are, by the tr calls in
// onUpdatePlayBackStatue.
QToolButton* CPlayBackDlg::mediaButton(int icon, const char* tip, int width, int height)
{
    auto* button = new QToolButton(this);
    button->setIcon(style()->standardIcon(QStyle::StandardPixmap(icon)));
    if (tip)
        button->setToolTip(tr(tip));
    button->setFixedSize(width, height);
    return button;
}

QWidget* CPlayBackDlg::buildControlRow()
{
    auto* row = new QWidget(this);
    auto* grid = new QGridLayout(row);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(10);
    int column = 0;
    // Each call takes the next column, so the order of the calls below is the order in the row.
    auto add = [&](QWidget* w) { grid->addWidget(w, 0, column++); };
    auto zoomButton = [&](const char* icon, const QString& tip) {
        auto* button = new QToolButton(row);
        button->setFixedSize(23, 20);
        button->setToolTip(tip);
        button->setIcon(QIcon(QString::fromLatin1(icon)));
        button->setStyleSheet(QStringLiteral("QToolButton{border:0px;}"));
        return button;
    };

    add(Spacer(row, -1, 5));
    m_recordBox = new QCheckBox(tr("General_Record"), row);
    // Serves as a legend for general records: it cannot be toggled and has no slot.
    m_recordBox->setCheckable(false);
    m_recordBox->setStyleSheet(Skinned("QCheckBox::indicator:unchecked{image:url(%1/button/recordSignUnCheck.png)};"));
    add(m_recordBox);
    m_motionBox = new QCheckBox(tr("AlarmType_Motion"), row);
    // Checked before the connection, so that stateChanged does not run updateRecord while the time
    // bar is still missing. The sensor box below keeps the same order.
    m_motionBox->setChecked(true);
    m_motionBox->setStyleSheet(Skinned("QCheckBox::indicator:checked{image:url(%1/button/alarmMotionCheck.png)};"));
    connect(m_motionBox, &QCheckBox::stateChanged, this, &CPlayBackDlg::onAlarmMotionStateChange);
    add(m_motionBox);
    m_sensorBox = new QCheckBox(tr("AlarmType_Sensor"), row);
    m_sensorBox->setChecked(true);
    m_sensorBox->setStyleSheet(Skinned("QCheckBox::indicator:checked{image:url(%1/button/alarmSensorCheck.png)};"));
    connect(m_sensorBox, &QCheckBox::stateChanged, this, &CPlayBackDlg::onAlarmSensorStateChange);
    add(m_sensorBox);

    m_layoutBox = new QComboBox(row);
    m_layoutBox->setFixedSize(120, 25);
    // The count is stored as item data because the text is translated; onLayout reads the data.
    for (int count : {4, 6, 8, 9, 13, 16, 22, 25, 36})
        m_layoutBox->addItem(QString::number(count) + tr("Window"), count);
    m_layoutBox->setCurrentIndex(0);
    m_layoutBox->hide();
    connect(m_layoutBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &CPlayBackDlg::onLayout);
    add(m_layoutBox);
    add(Spacer(row, 75, 25));
    add(Spacer(row, -1, 25));

    m_openFileBtn = mediaButton(QStyle::SP_MediaSkipForward, nullptr, 30, 20);
    m_openFileBtn->hide();
    connect(m_openFileBtn, &QToolButton::clicked, this, &CPlayBackDlg::onOpenRecordFile);
    add(m_openFileBtn);
    m_pauseBtn = mediaButton(QStyle::SP_MediaPause, QT_TRANSLATE_NOOP("CPlayBackDlg", "Pause"), 30, 20);
    connect(m_pauseBtn, &QToolButton::clicked, this, &CPlayBackDlg::onPause);
    add(m_pauseBtn);
    m_stopBtn = mediaButton(QStyle::SP_MediaStop, QT_TRANSLATE_NOOP("CPlayBackDlg", "Stop"), 30, 20);
    connect(m_stopBtn, &QToolButton::clicked, this, &CPlayBackDlg::onStop);
    add(m_stopBtn);
    m_playBtn = mediaButton(QStyle::SP_MediaPlay, QT_TRANSLATE_NOOP("CPlayBackDlg", "Play"), 30, 20);
    connect(m_playBtn, &QToolButton::clicked, this, &CPlayBackDlg::onPlay);
    add(m_playBtn);
    m_slowBtn = mediaButton(QStyle::SP_MediaSkipBackward, "Slow", 30, 20);
    connect(m_slowBtn, &QToolButton::clicked, this, &CPlayBackDlg::onSlow);
    add(m_slowBtn);
    m_fastBtn = mediaButton(QStyle::SP_MediaSkipForward, "Fast", 30, 20);
    connect(m_fastBtn, &QToolButton::clicked, this, &CPlayBackDlg::onFast);
    add(m_fastBtn);

    QWidget* stretch = Spacer(row, -1, 25);
    stretch->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    add(stretch);
    m_narrowBtn = zoomButton(":/Resources/narrow.png", tr("Time Narrow"));
    connect(m_narrowBtn, &QToolButton::clicked, this, &CPlayBackDlg::onZoomNarrow);
    add(m_narrowBtn);
    m_zoomSlider = new QSlider(Qt::Horizontal, row);
    m_zoomSlider->setFixedSize(85, 20);
    m_zoomSlider->setRange(0, CTimeBar::kMaxZoom);
    connect(m_zoomSlider, &QSlider::valueChanged, this, &CPlayBackDlg::onTimeZoom);
    add(m_zoomSlider);
    m_wideBtn = zoomButton(":/Resources/wide.png", tr("Time Wide"));
    connect(m_wideBtn, &QToolButton::clicked, this, &CPlayBackDlg::onZoomWide);
    add(m_wideBtn);
    QWidget* stretch2 = Spacer(row, -1, 25);
    stretch2->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    add(stretch2);

    m_backupBtn = new QToolButton(row);
    m_backupBtn->setCheckable(true);
    m_backupBtn->setText(tr("Backup"));
    m_backupBtn->setToolTip(tr("Backup"));
    FitFixedSize(m_backupBtn, 60, 20);
    connect(m_backupBtn, &QToolButton::clicked, this, &CPlayBackDlg::onOpertion);
    add(m_backupBtn);
    m_hideBtn = new QToolButton(row);
    m_hideBtn->setCheckable(true);
    m_hideBtn->setFixedSize(23, 20);
    m_hideBtn->setToolTip(tr("Full Screen"));
    m_hideBtn->setStyleSheet(Skinned("QToolButton{border:0px;background:url(%1/button/down.png)}"
                                     "QToolButton:checked{background:url(%1/button/up.png)}"));
    connect(m_hideBtn, &QToolButton::clicked, this, &CPlayBackDlg::onHideBtn);
    add(m_hideBtn);
    m_closeBtn = new QToolButton(row);
    m_closeBtn->setFixedSize(23, 20);
    m_closeBtn->setToolTip(tr("Close PlayBack"));
    m_closeBtn->setStyleSheet(Skinned("QToolButton{border:0px;background:url(%1/button/close.png)}"
                                      "QToolButton:checked{border:1px outset gray;}"));
    connect(m_closeBtn, &QToolButton::clicked, this, &CPlayBackDlg::onBtnClose);
    add(m_closeBtn);
    return row;
}

void CPlayBackDlg::suspendLiveDecoding()
{
    // Both ends are -1 here, where releaseForClose later passes m_firstLiveWnd and m_lastLiveWnd.
    g_calls.changedDecodePort(0, kNoRange, kNoRange);
}

void CPlayBackDlg::showEvent(QShowEvent* event)
{
    QFrame::showEvent(event);
    // Every showing, not only the first: closing gave the live grid its range back.
    suspendLiveDecoding();
    int count = 0;
    Tessel_Client_GetDeviceList(1, nullptr, &count);
    m_deviceCount = count;
    // setDeviceCount emits emitPlaybackFirstChannel before it returns, so the channels and the
    // time bar are already set up when the calendar is marked. m_firstShow stays true until the
    // first successful close; after that the operator's selection is kept.
    m_channelBar->setDeviceCount(count, m_firstShow);
    m_calendar->updateRecord();
}

// ---- The time bar ------------------------------------------------------------

QList<RecordTimeMark> CPlayBackDlg::marksInSpans(QList<RecordTimeMark> spans, QList<RecordTimeMark> marks)
{
    // Walks both sorted lists together and keeps the marks that start inside a span. With spans
    // 100-200 and 300-400 and marks at 50, 150, 250 and 350, it keeps 150 and 350. A mark's end is
    // not tested: one from 190 to 260 is kept whole. Without the sorting, j could pass a span that
    // a later mark still needs.
    std::stable_sort(spans.begin(), spans.end(), ByStart);
    std::stable_sort(marks.begin(), marks.end(), ByStart);
    QList<RecordTimeMark> kept;
    int j = 0;
    for (const RecordTimeMark& mark : marks) {
        while (j < spans.size()) {
            if (mark.start < spans[j].start)
                break;  // before this span: skipped
            if (mark.start <= spans[j].end) {
                kept.append(mark);
                break;
            }
            // Marks ascend, so a span that ended before this mark cannot hold a later one and j
            // need not go back.
            ++j;  // after this span's end: try the next one
        }
        if (j >= spans.size())
            break;
    }
    return kept;
}

// logType selects the log to query, segmentType the kind of segment to draw. The row indexes
// m_channel, so it must be below kRows.
void CPlayBackDlg::addMarks(int row, int logType, int segmentType, const QList<RecordTimeMark>& spans)
{
    QList<RecordTimeMark> marks;
    CClient::instance()->queryLocalLogMarks(m_channel[row], logType, m_currentDate, &marks);
    for (const RecordTimeMark& mark : marksInSpans(spans, marks))
        m_timeBar->addSegment(row, segmentType, int(mark.start), int(mark.end));
}

// Rebuilds the time bar for the date and the channels in m_channel. An invalid date or a day
// without records leaves the bar and m_recordRows empty, so a later seek starts no window. Running
// playback is not touched.
void CPlayBackDlg::updateRecord(const QDate& date)
{
    m_currentDate = date;
    m_timeBar->clearSegments();
    m_recordRows.clear();
    QList<RecordTimeMark> spans;
    if (date.isValid() && CClient::instance()->queryRecordsOfDay(date, &spans) > 0) {
        for (int row = 0; row < kRows; ++row) {
            QList<RecordTimeMark> rowSpans;
            for (const RecordTimeMark& span : spans) {
                if (span.channel != m_channel[row])
                    continue;
                m_timeBar->addSegment(row, kGeneralRecord, int(span.start), int(span.end));
                m_recordRows.insert(row);
                rowSpans.append(span);
            }
            // A row without spans gets no alarm marks, because marksInSpans keeps nothing for an
            // empty span list.
            if (m_motionMarks)
                addMarks(row, kMotionLog, kMotionAlarm, rowSpans);
            if (m_sensorMarks)
                addMarks(row, kSensorLog, kSensorAlarm, rowSpans);
        }
    }
    // The bar paints on its viewport, so the repaint has to be asked of the viewport and not of
    // the bar.
    m_timeBar->viewport()->update();
}

void CPlayBackDlg::onTimeZoom(int level)
{
    m_timeBar->setZoom(level);
}

void CPlayBackDlg::onZoomNarrow()
{
    // The slider clamps the value, so a click at 0 changes nothing.
    m_zoomSlider->setValue(m_zoomSlider->value() - 1);
}

void CPlayBackDlg::onZoomWide()
{
    m_zoomSlider->setValue(m_zoomSlider->value() + 1);
}

void CPlayBackDlg::setMarkStyle(QCheckBox* box, bool on, const char* checkedImage, const char* uncheckedImage)
{
    // The sheet styles just the indicator state the box is in now, so it must be set again at each
    // toggle.
    const QString sheet = on ? QStringLiteral("QCheckBox::indicator:checked{image:url(%1/button/%2)};")
                             : QStringLiteral("QCheckBox::indicator:unchecked{image:url(%1/button/%2)};");
    box->setStyleSheet(sheet.arg(skinPath(), QLatin1String(on ? checkedImage : uncheckedImage)));
}

void CPlayBackDlg::onAlarmMotionStateChange(int state)
{
    m_motionMarks = state == Qt::Checked;
    setMarkStyle(m_motionBox, m_motionMarks, "alarmMotionCheck.png", "unalarmMotionCheck.png");
    updateRecord(m_currentDate);
}

void CPlayBackDlg::onAlarmSensorStateChange(int state)
{
    m_sensorMarks = state == Qt::Checked;
    setMarkStyle(m_sensorBox, m_sensorMarks, "alarmSensorCheck.png", "unalarmSensorCheck.png");
    updateRecord(m_currentDate);
}

// ---- Channels and seeking ----------------------------------------------------

void CPlayBackDlg::onPlaybackFirstChannel(int first, int second, int third, int fourth)
{
    m_channel = {{first, second, third, fourth}};
    // Nothing is started here. Counting these channels as playing makes a later onPlaybackChannel
    // leave the unchanged windows alone.
    m_playing = m_channel;
    updateRecord(m_calendar->selectedDate());
}

void CPlayBackDlg::repaintGrid()
{
    m_videoWnd->update();
}

// Plays the window's channel from that second of the calendar's selected day. wnd indexes
// m_channel, so callers pass windows below kRows or rows found in m_recordRows.
void CPlayBackDlg::startWindow(int wnd, int second)
{
    const QDateTime start(m_calendar->selectedDate(), TimeOfSecond(second));
    g_calls.playbackByTime(wnd, start, 0, m_channel[wnd]);
}

void CPlayBackDlg::onPlaybackChannel(int first, int second, int third, int fourth)
{
    m_channel = {{first, second, third, fourth}};
    updateRecord(m_currentDate);
    // Before the first onCurTime no playback is moved over to the new channels; just the time bar
    // is refreshed.
    if (m_noPositionYet)
        return;
    // The changed windows are all stopped before the first one restarts. From {0, 2, 5, 7} to {0,
    // 5, 7, -1}, window 0 runs on, 1 and 2 restart with channels 5 and 7, and 3 stays stopped.
    for (int wnd = 0; wnd < kRows; ++wnd)
        if (m_channel[wnd] != m_playing[wnd])
            g_calls.stopPlayback(wnd, 0);
    repaintGrid();
    const int cursor = m_timeBar->cursorTime();
    for (int wnd = 0; wnd < kRows; ++wnd) {
        if (m_channel[wnd] == m_playing[wnd])
            continue;
        if (m_channel[wnd] != -1)
            startWindow(wnd, cursor);
        m_playing[wnd] = m_channel[wnd];
    }
}

void CPlayBackDlg::onPosTheTime(int second)
{
    // The day has no second 86400 (the cursor may stand at 24:00).
    second = std::clamp(second, 0, kLastSecond);
    // Windows are stopped whether or not their row has recordings, so one that is not restarted
    // below does not play on from the old position.
    for (int wnd = 0; wnd < m_windowCount; ++wnd)
        g_calls.stopPlayback(wnd, 0);
    repaintGrid();
    m_timeBar->setPlayTime(second);
    for (int row = 0; row < m_windowCount; ++row)
        if (m_recordRows.contains(row))
            startWindow(row, second);
}

void CPlayBackDlg::onPosPlayTheTime(int second)
{
    Q_UNUSED(second);
    for (int row = 0; row < m_windowCount; ++row)
        if (m_recordRows.contains(row))
            Tessel_Client_GetWndPlayState(row);
}

void CPlayBackDlg::onCurTime(long wnd, long time)
{
    Q_UNUSED(wnd);
    m_noPositionYet = false;
    // Going through quint32 keeps the value positive where long has 32 bits and the time lies past
    // 2038. The text and the cursor below use local time.
    m_lastPosition = QDateTime::fromSecsSinceEpoch(qint64(quint32(time)));
    m_timeField->setText(m_lastPosition.toString(QStringLiteral("hh:mm:ss")));
    m_timeBar->setPlayTime(SecondOf(m_lastPosition.time()));
    emit emitsetCurrentDate(m_currentDate);
}

// ---- Transport ---------------------------------------------------------------

void CPlayBackDlg::onPause()
{
    // onPlay reads this flag, like m_fast and m_slow, to tell a resume from a new start.
    m_pause = true;
    for (int wnd = 0; wnd < m_windowCount; ++wnd)
        g_calls.pausePlayback(wnd, 1);
}

void CPlayBackDlg::onFast()
{
    m_fast = true;
    for (int wnd = 0; wnd < m_windowCount; ++wnd)
        g_calls.fastPlayback(wnd);
}

void CPlayBackDlg::onSlow()
{
    m_slow = true;
    for (int wnd = 0; wnd < m_windowCount; ++wnd)
        g_calls.slowPlayback(wnd);
}

void CPlayBackDlg::onStop()
{
    // With the flags cleared, the next onPlay seeks to m_lastPosition, which is kept, instead of
    // merely resuming.
    m_fast = m_slow = m_pause = false;
    for (int wnd = 0; wnd < m_windowCount; ++wnd)
        g_calls.stopPlayback(wnd, 1);
    // No window counts as playing now, so once a position is known the next channel change starts
    // each window that has a channel.
    m_playing.fill(-1);
    repaintGrid();
}

// Before the first position this just lifts the pause. After a pause, fast or slow it also clears
// the flags and leaves the position alone. Otherwise, as after onStop, it seeks: a last position
// of 10:15:00 restarts the windows at second 36900.
void CPlayBackDlg::onPlay()
{
    for (int wnd = 0; wnd < m_windowCount; ++wnd)
        g_calls.pausePlayback(wnd, 0);
    if (m_noPositionYet)
        return;
    if (m_fast || m_slow || m_pause) {
        m_fast = m_slow = m_pause = false;
        return;
    }
    onPosTheTime(SecondOf(m_lastPosition.time()));
}

void CPlayBackDlg::onUpdatePlayBackStatue(int speed)
{
    // Both tips are rebuilt from the plain words, so going from 2048 to 512 turns "Fast1" back
    // into "Fast" and sets "Slow1". A speed outside the list leaves both as they are.
    QString slow = tr("Slow");
    QString fast = tr("Fast");
    switch (speed) {
    case 128: slow += QLatin1Char('3'); break;
    case 256: slow += QLatin1Char('2'); break;
    case 512: slow += QLatin1Char('1'); break;
    case kNormalSpeed: break;
    case 2048: fast += QLatin1Char('1'); break;
    case 4096: fast += QLatin1Char('2'); break;
    case 8192: fast += QLatin1Char('3'); break;
    default: return;
    }
    m_slowBtn->setToolTip(slow);
    m_fastBtn->setToolTip(fast);
}

// ---- Layout, panels, record list, closing --------------------------------------

void CPlayBackDlg::onLayout(int index)
{
    const int n = m_layoutBox->itemData(index).toInt();
    if (n <= 0 || n == m_windowCount)
        return;
    m_videoWnd->SetShowWndNum(n, false, -1, false);
    m_timeBar->setItemCount(n);
    const int cursor = m_timeBar->cursorTime();
    // m_windowCount still holds the old count and is replaced last: going from 9 to 4 stops
    // windows 4 to 8, while growing stops none.
    for (int wnd = n; wnd < m_windowCount; ++wnd)
        g_calls.stopPlayback(wnd, 0);
    repaintGrid();
    for (int row = 0; row < m_windowCount; ++row)
        if (m_recordRows.contains(row))
            startWindow(row, cursor);
    m_windowCount = n;
}

void CPlayBackDlg::onHideBtn(bool checked)
{
    // The control row stays visible, as it holds the button that brings these back. The grid has
    // the stretch and takes the freed height.
    for (QWidget* w : {static_cast<QWidget*>(m_timeBar), static_cast<QWidget*>(m_channelBar),
                       static_cast<QWidget*>(m_calendar), static_cast<QWidget*>(m_channelGroup)})
        w->setVisible(!checked);
}

void CPlayBackDlg::onOpertion()
{
    m_recordListDlg->loadChannels(m_currentDate);
    m_recordListDlg->show();
    // The click has toggled the checkable button; setting it again keeps it down while the list is
    // open, even after a second click. onCloseListDlg releases it.
    m_backupBtn->setChecked(true);
}

void CPlayBackDlg::onCloseListDlg()
{
    if (m_backupBtn->isChecked())
        m_backupBtn->setChecked(false);
}

bool CPlayBackDlg::releaseForClose()
{
    m_fast = m_slow = m_pause = false;
    // An open record list blocks the closing; callers must then leave the window open.
    if (m_recordListDlg->isVisible())
        return false;
    // From here on showEvent brings back the operator's channels instead of the first four.
    m_firstShow = false;
    onStop();
    g_calls.changedDecodePort(0, m_firstLiveWnd, m_lastLiveWnd);
    return true;
}

void CPlayBackDlg::onBtnClose()
{
    if (!releaseForClose())
        return;
    // close() calls closeEvent before it returns; the flag tells it that the release is done and
    // must not be repeated.
    m_closing = true;
    close();
    m_closing = false;
}

// A close from the window system arrives here without onBtnClose and does the release itself.
// Ignoring the event keeps the window open.
void CPlayBackDlg::closeEvent(QCloseEvent* event)
{
    if (m_closing || releaseForClose())
        QFrame::closeEvent(event);
    else
        event->ignore();
}

void CPlayBackDlg::onOpenRecordFile()
{
    const QString name = QFileDialog::getOpenFileName(this, tr("Open File"), QString(),
                                                      tr("H264 Record File") + QStringLiteral("(*.h264)"));
    if (name.isEmpty())
        return;
    // The button is hidden and a single file is not played: the name is only taken.
    const QByteArray local = QTextCodec::codecForLocale()->fromUnicode(name);
    Q_UNUSED(local);
}
