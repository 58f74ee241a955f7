#pragma once
// CLocalSettingsDlg: the local settings of the program. Tab 0, the system
// page, holds start at log-in (the desktop session's autostart entry),
// language, shut-down after quitting, a scheduled restart, a daily
// synchronisation of the devices' clocks, the round-robin interval and the
// snapshot folder; then come the record page (1), the stream page (2), the
// alarm page (3), the account page (only for the built-in administrator) and
// the about page. Every show reloads the system page from the library, the
// autostart entry and the two "Config.ini" files (OperatorSettings.h,
// GuiSettings.h); OK writes it back, the schedule also into g_checkSchedule,
// which the check thread reads. A saved language change offers the restart
// (exit code 775) into the new language.

#include <functional>

#include "CFancyDialog.h"

class AboutSystem;
class CAccountSettings;
class CAlarmPromptConfig;
class CAlarmSettings;
class CRecordSettings;
class CStreamSettings;
class CWizardDlg;
class QCheckBox;
class QComboBox;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QSpinBox;
class QTabWidget;
class QTimeEdit;
class QToolButton;
class QVBoxLayout;

// Exit code of the event loop after a language change: main starts anew.
constexpr int kLanguageChangeExitCode = 775;

// The form "LocalSettingsDlg" (896 x 590), built on the dialog's content window.
class Ui_LocalSettingsDlg {
public:
    QVBoxLayout* verticalLayout = nullptr;
    QTabWidget* tabWidget = nullptr;
    QWidget* SysSettings = nullptr;
    QGridLayout* gridLayout = nullptr;
    QLabel* m_lbLanguage = nullptr;
    QComboBox* m_cmbLanguage = nullptr;
    QCheckBox* m_ckbAutoStart = nullptr;
    QCheckBox* m_ckbShutdown = nullptr;
    QFrame* line = nullptr;
    QCheckBox* checkBox_4 = nullptr;
    QLabel* label_2 = nullptr;
    QLineEdit* lineEdit = nullptr;
    QLabel* label_3 = nullptr;
    QCheckBox* m_ckbReStart = nullptr;
    QComboBox* m_cmbReDay = nullptr;
    QTimeEdit* m_teReTime = nullptr;
    QCheckBox* m_ckbReTiming = nullptr;
    QTimeEdit* m_teReTiming = nullptr;
    QLabel* label = nullptr;
    QSpinBox* m_leStayTime = nullptr;
    QLabel* label_4 = nullptr;
    QFrame* line_2 = nullptr;
    QWidget* capturePathWidget = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* CapturePath = nullptr;
    QToolButton* BrowserCapture = nullptr;
    QToolButton* JumpToCapture = nullptr;
    QHBoxLayout* buttonRow = nullptr;
    QToolButton* OKBtn = nullptr;
    QToolButton* ExitBtn = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

class CLocalSettingsDlg : public CFancyDialog, public Ui_LocalSettingsDlg {
    Q_OBJECT
public:
    static constexpr int kSystemTab = 0;
    static constexpr int kRecordTab = 1;
    static constexpr int kStreamTab = 2;
    static constexpr int kAlarmTab = 3;
    static constexpr int kAlarmPromptTab = 4;
    static constexpr int kStreamSettingRight = 9;
    // Longest snapshot folder the library takes, in local 8-bit bytes.
    static constexpr int kMaxCapturePathBytes = 255;

    explicit CLocalSettingsDlg(QWidget* parent = nullptr);

    // Clears the stream-load flag and selects the tab.
    void setCurrentTab(int index);
    int currentTab() const;
    CStreamSettings* streamPage() const { return m_streamPage; }
    CRecordSettings* recordPage() const { return m_recordPage; }
    CAlarmSettings* alarmPage() const { return m_alarmPage; }
    CAlarmPromptConfig* alarmPromptPage() const { return m_alarmPromptPage; }
    // Null unless the built-in administrator is logged in.
    CAccountSettings* accountPage() const { return m_accountPage; }
    CWizardDlg* wizard() const { return m_wizard; }
    bool streamLoadPending() const { return m_streamLoad; }
    int loadedLanguageIndex() const { return m_loadedLanguage; }

    // Reads the system page from the library, the autostart entry and the
    // ini files; the schedule also into g_checkSchedule.
    void loadSettings();

    // Asks for a folder (parent, caption); empty when cancelled.
    using FolderChooser = std::function<QString(QWidget*, const QString&)>;
    // Replaces the folder dialog, for tests; an empty function restores it.
    static void SetFolderChooser(FolderChooser chooser);

signals:
    // An action of the main window by its number (the wizard's).
    void sig_action(int action);

public slots:
    void onBrowserCapture();
    void onBrowserRecord();
    void onJumpToCapture();
    void onJumpToRecord();
    void onShowWizard();
    void onOK();
    void onClose();
    void onCurrentIndex(int index);
    void onSetLocalSettingOfStream();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void saveAutostart(bool on);

    CRecordSettings* m_recordPage = nullptr;
    CStreamSettings* m_streamPage = nullptr;
    CAlarmSettings* m_alarmPage = nullptr;
    CAlarmPromptConfig* m_alarmPromptPage = nullptr;
    CAccountSettings* m_accountPage = nullptr;
    CWizardDlg* m_wizard = nullptr;
    bool m_streamLoad = true;
    int m_loadedLanguage = 0;
};
