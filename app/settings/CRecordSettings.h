#pragma once
// CRecordSettings: the "Record" page of the local settings. Channel by
// channel (row r is live window r) it edits one record-plan span, and it
// edits how the local recorder uses the disks: which volumes take recordings,
// the space kept free, the length of one file and what happens when the disks
// are full. The page only edits: Apply hands every plan it holds and the
// storage settings to the library, whose schedule acts on them.
//
// The volumes offered are those of the record-partition probe: every
// writable volume but the system volume, else the application directory's
// volume. Without right 11 the page shows the right tip and stays disabled.

#include <QFrame>
#include <QMap>

#include "TesselClient.h"

class QCheckBox;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimeEdit;
class QToolButton;
class QWidget;

// The form of the page (object name "CRecordSettings").
class Ui_CRecordSettings {
public:
    QGridLayout* gridLayout = nullptr;
    QGroupBox* groupBox = nullptr;
    QGroupBox* gridGroupBox = nullptr;
    QGridLayout* diskGrid = nullptr;   // the disk check boxes, nine to a row
    QLabel* label = nullptr;
    QSpinBox* m_sbLeaveSpace = nullptr;
    QLabel* labelReseveSpace = nullptr;
    QLabel* label_2 = nullptr;
    QSpinBox* m_sbPackageTime = nullptr;
    QLabel* labelPacketTime = nullptr;
    QLabel* labelRecordPath = nullptr;
    QLineEdit* lineEditRecordPaths = nullptr;
    QPushButton* pushButtonBrowse = nullptr;
    QPushButton* pushButtonGoto = nullptr;
    QGroupBox* groupBox_2 = nullptr;
    QRadioButton* m_rbRecover = nullptr;
    QRadioButton* m_rbStopRec = nullptr;
    QGroupBox* groupBox_3 = nullptr;
    QListWidget* listWidget = nullptr;
    QWidget* left = nullptr;
    QCheckBox* m_ckbEnable = nullptr;
    QCheckBox* m_ckbAll = nullptr;
    QCheckBox* m_ckbMon = nullptr;
    QCheckBox* m_ckbTues = nullptr;
    QCheckBox* m_ckbWedn = nullptr;
    QCheckBox* m_ckbThur = nullptr;
    QCheckBox* m_ckbFri = nullptr;
    QCheckBox* m_ckbSat = nullptr;
    QCheckBox* m_ckbSun = nullptr;
    QLabel* label_6 = nullptr;
    QTimeEdit* m_teStart = nullptr;
    QLabel* label_5 = nullptr;
    QTimeEdit* m_teEnd = nullptr;
    QWidget* qqq = nullptr;
    QToolButton* m_btnCopy = nullptr;
    QToolButton* m_btnPaste = nullptr;
    QToolButton* m_btnCopyALL = nullptr;
    QToolButton* m_btnDefault = nullptr;
    QToolButton* m_btnApply = nullptr;

    void setupUi(QFrame* form);
    void retranslateUi(QFrame* form);
};

class CRecordSettings : public QFrame {
    Q_OBJECT
public:
    static constexpr int kRecordRight = 11;
    static constexpr int kDisksPerRow = 9;
    // The storage settings "Restore Default" stores.
    static constexpr int kDefaultLeaveSpace = 5000;
    static constexpr int kDefaultPackageTime = 10;

    explicit CRecordSettings(QWidget* parent = nullptr);

    const Ui_CRecordSettings& form() const { return m_ui; }
    // The disk check boxes by root path.
    const QMap<QString, QCheckBox*>& diskBoxes() const { return m_diskBoxes; }
    // The plans the page holds, by window number.
    const QMap<int, RecordPlanSection>& plans() const { return m_plans; }
    int currentChannel() const { return m_currentChannel; }
    // A plan as it stands before anything was stored: disabled, every day, the whole day.
    static RecordPlanSection initialPlan(int wnd);

public slots:
    // Fills the channel list again while the page is shown.
    void onUpdateDevices();
    void onCurrentChannel(int row);
    void onApply();
    void onCopy();
    void onPaste();
    void onCopyAll();
    void onDefault();
    void onEnabled(bool on);
    void onEveryDay(bool on);
    void onMonday(bool on);
    void onTuesday(bool on);
    void onWednesday(bool on);
    void onThursday(bool on);
    void onFriday(bool on);
    void onSaturday(bool on);
    void onSunday(bool on);
    void onBeginTime(const QTime& time);
    void onEndTime(const QTime& time);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildDiskList();
    void loadStorageSettings();
    void fillChannelList();
    // The plan of a window, created (initial values, filled from the library) on first need.
    RecordPlanSection& planOf(int wnd, bool fromLibrary);
    void onWeekday(int day, bool on);
    int deviceCount() const;

    Ui_CRecordSettings m_ui;
    QMap<QString, QCheckBox*> m_diskBoxes;
    RecordPlanSection m_copyBuffer;
    bool m_copied = false;
    QMap<int, RecordPlanSection> m_plans;
    int m_currentChannel = 0;
    bool m_updating = false;
};
