#pragma once
// The alarm linkage block: what a device does when an alarm source fires
// (channels to record, snapshot and tour, alarm outputs, delays, PTZ
// actions, the weekly schedule, six on/off actions). The motion, blind,
// video-loss, alarm-input and abnormal-event records all carry it; the
// detection records also share a 20-byte head with the support flags and
// counts that decide which controls show.
//
// LinkageBlockController makes the linkage controls on a page (object names
// and texts of the detection pages, with the few names a page changes),
// fills them from a block, stores them into it, and owns the page's
// schedule editor. A page lays the controls out and binds the block with
//     m_linkage = new LinkageBlockController(this, names);   // constructor
//     m_linkage->fill(LinkageHead::detection(record), record.sub(at, kBlockBytes));  // fillForm
//     m_linkage->store(record.sub(at, kBlockBytes));   // storeForm

#include <QObject>
#include <QString>
#include <QVector>

#include <initializer_list>

#include "RecordView.h"
#include "WeeklySchedule.h"

class CAlarmPeriod;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QToolButton;
class QWidget;

namespace AlarmLinkage {
constexpr int kBlockBytes = 1552;
constexpr int kMaxChannels = 32;  // the masks are 32-bit, ptzLinks holds 32 entries
constexpr int kRecordMask = 0, kRecordDelay = 4, kTourMask = 8, kSnapshotMask = 12, kAlarmOutMask = 16;
constexpr int kInterval = 24, kAlarmOutDelay = 28, kPtzLinks = 32, kPtzLinkBytes = 8;
constexpr int kSchedule = 288, kScheduleBytes = WeeklySchedule::kScheduleBytes;
constexpr int kRecordEnable = 1464, kTourEnable = 1465, kSnapshotEnable = 1466, kAlarmOutEnable = 1467;
constexpr int kLinkFlag = 1468, kShowMessage = 1469, kSendEmail = 1470, kPhoneReport = 1471, kBuzzer = 1472;
constexpr int kFtpUpload = 1474, kWriteLog = 1476, kMobileMsg = 1548, kMultiMedia = 1549;
// The head of the motion, blind and video-loss records (20 bytes at offset 0).
constexpr int kDetectionHeadBytes = 20;
} // namespace AlarmLinkage

// What decides the linkage controls: support flags and counts.
struct LinkageHead {
    bool phoneReport = false, record = false, snapshot = false, ftp = false, ptz = false, writeLog = false;
    int channels = 0;     // listed channels, at most 32
    int alarmOuts = 0;    // listed alarm outputs, at most 32

    // From the head of a detection record (its first 20 bytes).
    static LinkageHead detection(const RecordView& record);
};

// Object names a page gives the linkage controls where they differ.
struct LinkageNames {
    const char* periodButton = "toolButtonPeriodSetting";
    const char* periodLabel = "label_2";
    const char* secondsAlarmOut = "labelSecondsAlarmOut";
    const char* secondsRecord = "labelSecondsRecord";
    bool interval = false;  // the "Interval" field (motion and alarm-input pages)
    const char* intervalLabel = "label_4";
    const char* intervalSeconds = "label_5";
    // The translation context of the texts; null: the page's class name.
    const char* context = nullptr;
    bool sensitivity = false;  // "Sensitivity" (`label`) and its levels (motion and blind pages)

    // The names of the pages whose "Seconds" labels are labelSecondAlarmOut
    // and labelSecondRecord, texts in `context`.
    static LinkageNames withSecondLabels(const char* context);
};

class LinkageBlockController : public QObject {
    Q_OBJECT
public:
    // Makes the controls as children of `page` (texts in the page's
    // translation context) and the page's schedule editor.
    LinkageBlockController(QWidget* page, const LinkageNames& names = LinkageNames());

    // The controls, for the page's layout.
    QLabel *labelAlarmOut, *labelDelayAlarmOut, *labelSecondsAlarmOut;
    QComboBox* comboBoxAlarmOutChannel;
    QCheckBox* checkBoxEnableAlarmOut;
    QLineEdit* lineEditAlarmOutDelay;
    QLabel *labelRecord, *labelDelayRecord, *labelSecondsRecord;
    QComboBox* comboBoxRecordChannel;
    QCheckBox* checkBoxEnableRecord;
    QLineEdit* lineEditRecordDelay;
    QLabel* labelSnapshot;
    QComboBox* comboBoxSnapshotChannel;
    QCheckBox* checkBoxEnableSnapshot;
    QLabel* labelTour;
    QComboBox* comboBoxTourChannel;
    QCheckBox* checkBoxEnableTour;
    QLabel* labelPTZLink;
    QComboBox *comboBoxPTZActivitionChannel, *comboBoxPTZActionOpr;
    QLineEdit* lineEditPTZActivitionParam;
    QLabel* labelPeriod;
    QToolButton* toolButtonPeriodSetting;
    QLabel *labelInterval = nullptr, *labelIntervalSeconds = nullptr;  // with names.interval only
    QLineEdit* lineEditInterval = nullptr;
    QLabel* labelSensitivity = nullptr;  // with names.sensitivity only
    QComboBox* comboBoxSensitivity = nullptr;  // "Lowest" .. "Highest": level = index + 1
    // The on/off pairs: show message, send email, write log, buzzer, FTP, phone report.
    enum OnOff { ShowMessage, SendEmail, WriteLog, Buzzer, Ftp, PhoneReport, kOnOffCount };
    QLabel* onOffLabel[kOnOffCount];
    QComboBox* onOffCombo[kOnOffCount];

    CAlarmPeriod* schedule() const { return m_schedule; }

    // Lays the channel rows (alarm output, record, snapshot, tour, PTZ) into
    // `grid`, one a row from `row` on, over columns 0-5.
    void addChannelRows(QGridLayout* grid, int row) const;
    // Lays `rows` into `grid` from row `firstRow`, each widget in its own column.
    static void addRows(QGridLayout* grid, const QVector<QVector<QWidget*>>& rows, int firstRow = 0);
    // Lays the on/off pairs `pairs` into `grid` at `row` (columns 0-5) as one
    // horizontal layout named `name`, closed by a stretch.
    void addOnOffRow(QGridLayout* grid, int row, const char* name, std::initializer_list<OnOff> pairs) const;

    // Fills the controls from `block` (kBlockBytes) as `head` allows and hands
    // its schedule to the editor. The block stays the one the editor's OK
    // writes into, so it must be the page's own record.
    void fill(const LinkageHead& head, RecordView block);
    // Writes masks and enables, delays, PTZ links, linkFlag, on/off bytes (and the interval).
    // Writes what the operator changed since the filling (or the last store) into `block`.
    void store(RecordView block);

public slots:
    void onAlarmOutChannelSelected(int index);
    void onRecordChannelSelected(int index);
    void onSnapshotChannelSelected(int index);
    void onTourChannelSelected(int index);
    void onAlarmOutEnableStatusChanged(int state);
    void onRecordEnableStatusChanged(int state);
    void onSnapshotEnableStatusChanged(int state);
    void onTourEnableStatusChanged(int state);
    void onPTZActiveOprSelected(int kind);
    void onPTZActivitionChannelSelected(int index);
    void onPTZActivitionParamEdit(const QString& text);
    void onBtnPeriodSetting();
    void onGetAlarmPeriod();

private:
    QString text(const char* source) const;
    QString channelText(int index, bool selected) const;
    QString kindText(int kind) const;
    QString ptzText(int index, int kind, const QString& number) const;
    void fillMaskList(QComboBox* list, uint32_t mask, int count);
    void selectChannel(QComboBox* list, QCheckBox* box, int index);
    void markChannel(QComboBox* list, int state);
    static uint32_t storeMask(const QComboBox* list);

    QWidget* m_page;
    QString m_context;
    bool m_ptzShown = false;
    RecordView m_block;
    // What the filling showed of what the untouched rule cannot see through
    // a widget's state: the masks of the record, tour, snapshot and
    // alarm-output lists and the PTZ links. A store leaves what still matches as read.
    uint32_t m_filledMasks[4] = {0, 0, 0, 0};
    QVector<uint32_t> m_filledPtz;
    bool m_scheduleTaken = false;
    // Notes what the controls show now as what the block holds.
    void noteShown();  // the editor's OK put a schedule into the block since the filling
    CAlarmPeriod* m_schedule;
};
