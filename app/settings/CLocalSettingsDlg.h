#pragma once
// CLocalSettingsDlg: the local settings of the program. Tab 0 holds the
// system page (scheduled restart, daily clock synchronisation, wizard,
// shut-down, automatic login, language), tab 1 the record page, tab 2 the
// stream page, tab 3 the alarm page, the last tab the about page. Its values live in the two
// "Config.ini" files (OperatorSettings.h, GuiSettings.h); the restart and
// synchronisation schedule also in g_checkSchedule, which the check thread
// reads. A saved language change ends the event loop with 775.

#include "CFancyDialog.h"

class CAlarmSettings;
class CRecordSettings;
class CStreamSettings;
class CWizardDlg;
class QCheckBox;
class QComboBox;
class QTabWidget;
class QTimeEdit;

// Exit code of the event loop after a language change: main starts anew.
constexpr int kLanguageChangeExitCode = 775;

class CLocalSettingsDlg : public CFancyDialog {
    Q_OBJECT
public:
    static constexpr int kRecordTab = 1;
    static constexpr int kStreamTab = 2;
    static constexpr int kAlarmTab = 3;

    explicit CLocalSettingsDlg(QWidget* parent = nullptr);

    void setCurrentTab(int index);
    int currentTab() const;
    CStreamSettings* streamPage() const { return m_streamPage; }
    CRecordSettings* recordPage() const { return m_recordPage; }
    CAlarmSettings* alarmPage() const { return m_alarmPage; }
    CWizardDlg* wizard() const { return m_wizard; }

    // Reads the operator's keys into the page and into g_checkSchedule.
    void loadSettings();
    // Writes the page's values; ends the event loop with 775 when the language changed.
    void saveSettings();

signals:
    // An action of the main window by its number (the wizard's too).
    void sig_action(int action);

public slots:
    // The main window shows the dialog: the stream page reads its channel again.
    void onSetLocalSettingOfStream();
    // Shows the wizard without its "Do not show next time".
    void onShowWizard();

private:
    QTabWidget* m_tabs = nullptr;
    CRecordSettings* m_recordPage = nullptr;
    CStreamSettings* m_streamPage = nullptr;
    CAlarmSettings* m_alarmPage = nullptr;
    CWizardDlg* m_wizard = nullptr;
    QCheckBox* m_restartOn = nullptr;
    QComboBox* m_restartDay = nullptr;
    QTimeEdit* m_restartTime = nullptr;
    QCheckBox* m_syncOn = nullptr;
    QTimeEdit* m_syncTime = nullptr;
    QCheckBox* m_showWizard = nullptr;
    QCheckBox* m_shutdown = nullptr;
    QCheckBox* m_autoLogin = nullptr;
    QComboBox* m_language = nullptr;
};
