#include "CLocalSettingsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <QVBoxLayout>

#include "AboutSystem.h"
#include "CAlarmSettings.h"
#include "CCheckThread.h"
#include "CClient.h"
#include "CRecordSettings.h"
#include "CStreamSettings.h"
#include "CWizardDlg.h"
#include "GuiSettings.h"
#include "OperatorSettings.h"

namespace {

const char* const kLanguages[] = {"zh_CN", "en_us"};

QTime TimeOfSecond(int second)
{
    return QTime(0, 0).addSecs(qBound(0, second, 86399));
}

int SecondOfTime(const QTime& time)
{
    return time.hour() * 3600 + time.minute() * 60;
}

}  // namespace

CLocalSettingsDlg::CLocalSettingsDlg(QWidget* parent)
    : CFancyDialog(parent)
{
    setObjectName(QStringLiteral("CLocalSettingsDlg"));
    m_window->setWindowTitle(tr("Local Settings"));
    m_window->resize(760, 520);

    auto* system = new QWidget;
    auto* form = new QFormLayout(system);
    m_restartOn = new QCheckBox(tr("Restart the program"), system);
    m_restartDay = new QComboBox(system);
    m_restartDay->addItems({tr("Every Day"), tr("Monday"), tr("Tuesday"), tr("Wednesday"), tr("Thursday"),
                            tr("Friday"), tr("Saturday"), tr("Sunday")});
    m_restartTime = new QTimeEdit(system);
    m_restartTime->setDisplayFormat(QStringLiteral("hh:mm"));
    auto* restart = new QHBoxLayout;
    restart->addWidget(m_restartOn);
    restart->addWidget(m_restartDay);
    restart->addWidget(m_restartTime);
    form->addRow(restart);
    m_syncOn = new QCheckBox(tr("Synchronise the device clocks daily at"), system);
    m_syncTime = new QTimeEdit(system);
    m_syncTime->setDisplayFormat(QStringLiteral("hh:mm"));
    auto* sync = new QHBoxLayout;
    sync->addWidget(m_syncOn);
    sync->addWidget(m_syncTime);
    form->addRow(sync);
    m_showWizard = new QCheckBox(tr("Show the wizard at start-up"), system);
    m_shutdown = new QCheckBox(tr("Shut the computer down when the program ends"), system);
    m_autoLogin = new QCheckBox(tr("Log in automatically"), system);
    form->addRow(m_showWizard);
    form->addRow(m_shutdown);
    form->addRow(m_autoLogin);
    m_language = new QComboBox(system);
    m_language->addItems({tr("Chinese"), tr("English")});
    form->addRow(tr("Language"), m_language);
    auto* wizard = new QPushButton(tr("Wizard"), system);
    wizard->setObjectName(QStringLiteral("wizardBtn"));
    auto* ok = new QPushButton(tr("OK"), system);
    ok->setObjectName(QStringLiteral("OKBtn"));
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(wizard);
    buttons->addStretch();
    buttons->addWidget(ok);
    form->addRow(buttons);

    m_tabs = new QTabWidget(m_window);
    m_tabs->addTab(system, tr("System Environment"));
    m_recordPage = new CRecordSettings(this);
    m_tabs->addTab(m_recordPage, tr("Record"));
    m_streamPage = new CStreamSettings(this);
    m_tabs->addTab(m_streamPage, tr("Stream Channel"));
    m_alarmPage = new CAlarmSettings(this);
    m_tabs->addTab(m_alarmPage, tr("AlarmSettings"));
    m_tabs->addTab(new AboutSystem(this), tr("AboutSystem"));
    auto* layout = new QVBoxLayout(m_window);
    layout->addWidget(m_tabs);

    m_wizard = new CWizardDlg(operatorConfigPath(), this);
    connect(m_wizard, &CWizardDlg::sig_action, this, &CLocalSettingsDlg::sig_action);
    connect(m_wizard, &CWizardDlg::sig_addNearbyDevices, this, [] { CClient::instance()->addSearchedDevices(-1); });
    connect(wizard, &QPushButton::clicked, this, &CLocalSettingsDlg::onShowWizard);
    connect(ok, &QPushButton::clicked, this, &CLocalSettingsDlg::saveSettings);
    loadSettings();
}

void CLocalSettingsDlg::setCurrentTab(int index)
{
    if (index >= 0 && index < m_tabs->count())
        m_tabs->setCurrentIndex(index);
}

int CLocalSettingsDlg::currentTab() const
{
    return m_tabs->currentIndex();
}

void CLocalSettingsDlg::loadSettings()
{
    g_checkSchedule.load(operatorConfigPath());
    const int day = g_checkSchedule.restartDay;
    m_restartOn->setChecked(day != 0);
    m_restartDay->setCurrentIndex(day >= 1 && day <= 7 ? day : 0);
    m_restartTime->setTime(TimeOfSecond(g_checkSchedule.restartSecond));
    m_syncOn->setChecked(g_checkSchedule.syncOn);
    m_syncTime->setTime(TimeOfSecond(g_checkSchedule.syncSecond));
    m_showWizard->setChecked(OperatorConfig::ShowWizard.read());
    m_shutdown->setChecked(OperatorConfig::Shutdown.read());
    m_autoLogin->setChecked(AppConfig::AutoLogin.read());
    m_language->setCurrentIndex(g_language == QLatin1String(kLanguages[0]) ? 0 : 1);
}

void CLocalSettingsDlg::saveSettings()
{
    const int dayIndex = m_restartDay->currentIndex();
    OperatorConfig::RebootDay.write(m_restartOn->isChecked() ? (dayIndex == 0 ? CheckSchedule::kEveryDay : dayIndex)
                                                             : 0);
    OperatorConfig::RebootSecond.write(SecondOfTime(m_restartTime->time()));
    OperatorConfig::ClockSync.write(m_syncOn->isChecked());
    OperatorConfig::ClockSyncSecond.write(SecondOfTime(m_syncTime->time()));
    OperatorConfig::ShowWizard.write(m_showWizard->isChecked());
    OperatorConfig::Shutdown.write(m_shutdown->isChecked());
    g_checkSchedule.load(operatorConfigPath());

    // Read by start-up from the application directory's file.
    AppConfig::AutoLogin.write(m_autoLogin->isChecked());
    const QString language = QLatin1String(kLanguages[m_language->currentIndex() == 0 ? 0 : 1]);
    if (language != g_language) {
        AppConfig::Language.write(language);
        QCoreApplication::exit(kLanguageChangeExitCode);
    }
}

void CLocalSettingsDlg::onSetLocalSettingOfStream()
{
    if (currentTab() == kStreamTab)
        m_streamPage->setCurrentChannel(m_streamPage->currentChannel(), true);
}

void CLocalSettingsDlg::onShowWizard()
{
    m_wizard->setSubWidgetVisible(false);
    m_wizard->show();
}
