/*
 * Builds the settings window with its tabs and moves the system page's values between the widgets,
 * the client library, the ini settings and the desktop's autostart entry. loadSettings fills the
 * widgets at construction and again on every show, onOK reads them back and stores them, and edits
 * left by Cancel are overwritten at the next show. Two members carry state between calls:
 * m_loadedLanguage lets onOK tell a changed language from an untouched one, and m_streamLoad
 * allows the stream page one load from a tab change, unless setCurrentTab has cleared it first.
 */
#include "CLocalSettingsDlg.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QDesktopServices>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QSpinBox>
#include <QTabWidget>
#include <QTime>
#include <QTimeEdit>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <cstring>

#include "AboutSystem.h"
#include "Autostart.h"
#include "CAccountSettings.h"
#include "CAlarmPromptConfig.h"
#include "CAlarmSettings.h"
#include "CCheckThread.h"
#include "CClient.h"
#include "CMessageBox.h"
#include "CRecordSettings.h"
#include "CStreamSettings.h"
#include "CWizardDlg.h"
#include "FancyMessageBox.h"
#include "GuiSettings.h"
#include "OperatorSettings.h"

namespace {

// The language entries: index 0 "SimpChinese", index 1 "English".
const char* const kLanguageCodes[] = {"zh_CN", "en_us"};
// User type that, together with an ID above 0, makes the constructor add the account page.
constexpr int kAdministratorType = 0;

// Shared by all instances of the dialog; while it is empty, ChooseFolder opens the real folder
// dialog.
CLocalSettingsDlg::FolderChooser g_folderChooser;

// Both browse slots ask through here, so a chooser set by SetFolderChooser replaces the dialog for
// both. An empty result means cancelled.
QString ChooseFolder(QWidget* parent, const QString& caption)
{
    // Calling an empty std::function throws, hence the test before the call.
    if (g_folderChooser)
        return g_folderChooser(parent, caption);
    return QFileDialog::getExistingDirectory(parent, caption, QString(), QFileDialog::ShowDirsOnly);
}

// `text` is marked with QT_TRANSLATE_NOOP("LocalSettingsDlg", ...) where it is written.
QString Form(const char* text)
{
    // The form class is no QObject and has no tr() of its own, so the context is named here. It
    // must equal the one in the QT_TRANSLATE_NOOP marks, or the lookup falls back to the source
    // text.
    return QCoreApplication::translate("LocalSettingsDlg", text);
}

// Turns a stored second of the day into a time for the edits; SecondOfTime is the way back.
QTime TimeOfSecond(int second)
{
    // addSecs wraps at midnight, so without the bound a stored 90000 would show as 1:00; bounded
    // to 86399 it shows as 23:59. A negative value becomes 0:00.
    return QTime(0, 0).addSecs(qBound(0, second, 86399));
}

// Whole minutes only, matching the edits, which show no seconds: 4:30 gives 4 * 3600 + 30 * 60 =
// 16200. A stored 16215 also shows as 4:30 and is saved back as 16200.
int SecondOfTime(const QTime& time)
{
    return time.hour() * 3600 + time.minute() * 60;
}

// Sunken horizontal rule between groups of rows; the parent owns it.
QFrame* NewLine(QWidget* parent, const char* objectName)
{
    auto* line = new QFrame(parent);
    line->setObjectName(QLatin1String(objectName));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The format has no seconds field, so the operator can set hours and minutes only.
QTimeEdit* NewTimeEdit(QWidget* parent, const char* objectName)
{
    auto* edit = new QTimeEdit(parent);
    edit->setObjectName(QLatin1String(objectName));
    edit->setDisplayFormat(QStringLiteral("H:mm"));
    return edit;
}

// At most `width` wide, unless the widget's text needs more in this platform's fonts.
void CapWidth(QWidget* widget, int width)
{
    widget->setMaximumWidth(qMax(width, widget->sizeHint().width()));
}

// Made without a parent: the grid's addLayout takes ownership. Zero margins keep its widgets in
// line with those placed straight in the grid.
QHBoxLayout* NewRow()
{
    auto* row = new QHBoxLayout();
    row->setContentsMargins(0, 0, 0, 0);
    return row;
}

}  // namespace

// Creates the widgets without their texts, which retranslateUi sets at the end. Column 0 of the
// grid holds the switches and captions, column 2 the values that belong to them.
void Ui_LocalSettingsDlg::setupUi(QWidget* form)
{
    form->resize(896, 590);
    verticalLayout = new QVBoxLayout(form);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    tabWidget = new QTabWidget(form);
    tabWidget->setObjectName(QStringLiteral("tabWidget"));
    // Needs no parent here, since addTab below hands the page to the tab widget.
    SysSettings = new QWidget();
    SysSettings->setObjectName(QStringLiteral("SysSettings"));
    gridLayout = new QGridLayout(SysSettings);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    gridLayout->setContentsMargins(20, 20, 20, 20);
    gridLayout->setHorizontalSpacing(25);
    gridLayout->setVerticalSpacing(10);

    m_lbLanguage = new QLabel(SysSettings);
    m_lbLanguage->setObjectName(QStringLiteral("m_lbLanguage"));
    gridLayout->addWidget(m_lbLanguage, 0, 0);
    m_cmbLanguage = new QComboBox(SysSettings);
    m_cmbLanguage->setObjectName(QStringLiteral("m_cmbLanguage"));
    gridLayout->addWidget(m_cmbLanguage, 0, 1);
    m_ckbAutoStart = new QCheckBox(SysSettings);
    m_ckbAutoStart->setObjectName(QStringLiteral("m_ckbAutoStart"));
    gridLayout->addWidget(m_ckbAutoStart, 1, 0, 1, 2);
    m_ckbShutdown = new QCheckBox(SysSettings);
    m_ckbShutdown->setObjectName(QStringLiteral("m_ckbShutdown"));
    gridLayout->addWidget(m_ckbShutdown, 2, 0, 1, 3);
    line = NewLine(SysSettings, "line");
    gridLayout->addWidget(line, 3, 0, 1, 3);

    // Row 6 holds the automatic lock, whose four widgets the constructor hides.
    checkBox_4 = new QCheckBox(SysSettings);
    checkBox_4->setObjectName(QStringLiteral("checkBox_4"));
    gridLayout->addWidget(checkBox_4, 6, 0);
    auto* lockRow = NewRow();
    label_2 = new QLabel(SysSettings);
    label_2->setObjectName(QStringLiteral("label_2"));
    lockRow->addWidget(label_2);
    lineEdit = new QLineEdit(SysSettings);
    lineEdit->setObjectName(QStringLiteral("lineEdit"));
    lineEdit->setMaximumWidth(40);
    lockRow->addWidget(lineEdit);
    label_3 = new QLabel(SysSettings);
    label_3->setObjectName(QStringLiteral("label_3"));
    lockRow->addWidget(label_3);
    gridLayout->addLayout(lockRow, 6, 2);

    m_ckbReStart = new QCheckBox(SysSettings);
    m_ckbReStart->setObjectName(QStringLiteral("m_ckbReStart"));
    gridLayout->addWidget(m_ckbReStart, 7, 0);
    auto* restartRow = NewRow();
    m_cmbReDay = new QComboBox(SysSettings);
    m_cmbReDay->setObjectName(QStringLiteral("m_cmbReDay"));
    // Eight empty entries, every day and the seven weekdays; retranslateUi names them by index, so
    // both loops must run to the same count.
    for (int i = 0; i < 8; ++i)
        m_cmbReDay->addItem(QString());
    restartRow->addWidget(m_cmbReDay);
    m_teReTime = NewTimeEdit(SysSettings, "m_teReTime");
    restartRow->addWidget(m_teReTime);
    restartRow->addStretch();
    gridLayout->addLayout(restartRow, 7, 2);

    m_ckbReTiming = new QCheckBox(SysSettings);
    m_ckbReTiming->setObjectName(QStringLiteral("m_ckbReTiming"));
    m_ckbReTiming->setChecked(false);
    gridLayout->addWidget(m_ckbReTiming, 8, 0);
    auto* syncRow = NewRow();
    m_teReTiming = NewTimeEdit(SysSettings, "m_teReTiming");
    syncRow->addWidget(m_teReTiming);
    syncRow->addStretch();
    gridLayout->addLayout(syncRow, 8, 2);

    label = new QLabel(SysSettings);
    label->setObjectName(QStringLiteral("label"));
    gridLayout->addWidget(label, 9, 0);
    auto* stayRow = NewRow();
    m_leStayTime = new QSpinBox(SysSettings);
    m_leStayTime->setObjectName(QStringLiteral("m_leStayTime"));
    // The spin box also bounds what loadSettings puts in: an interval of 5 from the library shows
    // as 10, and OK then stores 10.
    m_leStayTime->setRange(10, 60);
    stayRow->addWidget(m_leStayTime);
    label_4 = new QLabel(SysSettings);
    label_4->setObjectName(QStringLiteral("label_4"));
    stayRow->addWidget(label_4);
    stayRow->addStretch();
    gridLayout->addLayout(stayRow, 9, 2);
    line_2 = NewLine(SysSettings, "line_2");
    gridLayout->addWidget(line_2, 10, 0, 1, 3);

    capturePathWidget = new QWidget(SysSettings);
    // The object name differs from the member's, so style sheets and findChild have to ask for
    // "widget".
    capturePathWidget->setObjectName(QStringLiteral("widget"));
    auto* pathRow = new QHBoxLayout(capturePathWidget);
    pathRow->setContentsMargins(0, 0, 0, 0);
    pathRow->setSpacing(6);
    label_5 = new QLabel(capturePathWidget);
    label_5->setObjectName(QStringLiteral("label_5"));
    pathRow->addWidget(label_5);
    CapturePath = new QLineEdit(capturePathWidget);
    CapturePath->setObjectName(QStringLiteral("CapturePath"));
    // Disabled, so the path changes only through setText. The length check in onBrowserCapture
    // therefore covers whatever the operator picks.
    CapturePath->setEnabled(false);
    CapturePath->setContextMenuPolicy(Qt::NoContextMenu);
    pathRow->addWidget(CapturePath);
    BrowserCapture = new QToolButton(capturePathWidget);
    BrowserCapture->setObjectName(QStringLiteral("BrowserCapture"));
    BrowserCapture->setMinimumHeight(27);
    pathRow->addWidget(BrowserCapture);
    JumpToCapture = new QToolButton(capturePathWidget);
    JumpToCapture->setObjectName(QStringLiteral("JumpToCapture"));
    JumpToCapture->setMinimumHeight(27);
    pathRow->addWidget(JumpToCapture);
    gridLayout->addWidget(capturePathWidget, 11, 0, 1, 3);
    // Takes up the spare height below the last row, which keeps the rows together at the top.
    gridLayout->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding), 13, 0);
    tabWidget->addTab(SysSettings, QString());
    verticalLayout->addWidget(tabWidget);

    buttonRow = new QHBoxLayout();
    buttonRow->setObjectName(QStringLiteral("horizontalLayout"));
    buttonRow->addStretch();
    OKBtn = new QToolButton(form);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    buttonRow->addWidget(OKBtn);
    ExitBtn = new QToolButton(form);
    ExitBtn->setObjectName(QStringLiteral("ExitBtn"));
    buttonRow->addWidget(ExitBtn);
    verticalLayout->addLayout(buttonRow);
    // Comes last because it uses all the widgets and looks up the tab that addTab has created.
    retranslateUi(form);
}

// Sets every text of the form from the translators installed at the moment of the call. The
// constructor afterwards copies the window title from the form to the dialog.
void Ui_LocalSettingsDlg::retranslateUi(QWidget* form)
{
    form->setWindowTitle(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "System Settings")));
    tabWidget->setTabText(tabWidget->indexOf(SysSettings),
                          Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "System Environment")));
    m_lbLanguage->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "Language")));
    m_ckbAutoStart->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "Start up after computer boot")));
    m_ckbShutdown->setText(
        Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "Shut down the computer after quit application")));
    checkBox_4->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "Enable Auto Lock ")));
    // The escaped bytes at the end are part of the lookup key; changing them would lose the
    // translation.
    label_2->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "Waiting Time\xef\xbc\x9a")));
    label_3->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "(Minute)")));
    m_ckbReStart->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "Enable Scheduled reboot")));
    // The order carries meaning: onOK stores the index of a weekday as its day number, Monday 1 to
    // Sunday 7, and treats index 0 as every day.
    const char* const days[] = {
        QT_TRANSLATE_NOOP("LocalSettingsDlg", "Every Day"), QT_TRANSLATE_NOOP("LocalSettingsDlg", "Monday"),
        QT_TRANSLATE_NOOP("LocalSettingsDlg", "Tuesday"),   QT_TRANSLATE_NOOP("LocalSettingsDlg", "Wednesday"),
        QT_TRANSLATE_NOOP("LocalSettingsDlg", "Thursday"),  QT_TRANSLATE_NOOP("LocalSettingsDlg", "Friday"),
        QT_TRANSLATE_NOOP("LocalSettingsDlg", "Saturday"),  QT_TRANSLATE_NOOP("LocalSettingsDlg", "Sunday")};
    for (int i = 0; i < 8; ++i)
        m_cmbReDay->setItemText(i, Form(days[i]));
    m_ckbReTiming->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "Enable Scheduled timeing")));
    label->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "Rotation Interval:")));
    label_4->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "10-60(Second)")));
    label_5->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "Snapshot Path:")));
    BrowserCapture->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "Browse")));
    JumpToCapture->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "Goto")));
    OKBtn->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "OK")));
    ExitBtn->setText(Form(QT_TRANSLATE_NOOP("LocalSettingsDlg", "Cancel")));
    // The caps follow the texts because CapWidth compares with the size hint, which grows with the
    // entries. A hint of 120 against a cap of 100 gives 120.
    CapWidth(m_cmbReDay, 100);
    CapWidth(m_teReTime, 100);
    CapWidth(m_teReTiming, 100);
    CapWidth(m_leStayTime, 40);
}

// Takes effect from the next browse click, also in dialogs that already exist.
void CLocalSettingsDlg::SetFolderChooser(FolderChooser chooser)
{
    g_folderChooser = std::move(chooser);
}

// Builds the form and the pages, loads the values and only then connects the buttons and the tab
// change.
CLocalSettingsDlg::CLocalSettingsDlg(QWidget* parent)
    : CFancyDialog(parent)
{
    setObjectName(QStringLiteral("CLocalSettingsDlg"));
    // The form goes onto the content window of the base class, so the title set there has to be
    // copied to the dialog two lines below.
    setupUi(m_window);
    m_window->setObjectName(QStringLiteral("LocalSettingsDlg"));
    setWindowTitle(m_window->windowTitle());

    // Created once, owned by the dialog and shown again by onShowWizard. Its actions leave through
    // this dialog's own sig_action.
    m_wizard = new CWizardDlg(operatorConfigPath(), this);
    connect(m_wizard, &CWizardDlg::sig_action, this, &CLocalSettingsDlg::sig_action);
    connect(m_wizard, &CWizardDlg::sig_addNearbyDevices, this, [] { CClient::instance()->addSearchedDevices(-1); });

    // Never used: the automatic lock.
    for (QWidget* w : std::initializer_list<QWidget*>{checkBox_4, label_2, lineEdit, label_3})
        w->hide();

    // The order of the addTab calls must match kRecordTab to kAlarmPromptTab (1 to 4), which the
    // slots and setCurrentTab rely on.
    m_recordPage = new CRecordSettings(this);
    tabWidget->addTab(m_recordPage, tr("Record"));
    m_streamPage = new CStreamSettings(this);
    tabWidget->addTab(m_streamPage, tr("Stream Channel"));
    m_alarmPage = new CAlarmSettings(this);
    tabWidget->addTab(m_alarmPage, tr("AlarmSettings"));
    m_alarmPromptPage = new CAlarmPromptConfig(this);
    tabWidget->addTab(m_alarmPromptPage, tr("Alarm Prompt"));
    Tessel_UserInfo user;
    // A cleared record has type 0, the administrator's number, so the type alone proves nothing;
    // the test for an ID above 0 rules out a record left empty.
    std::memset(&user, 0, sizeof user);
    // The optional page comes after the tabs with fixed numbers, so its absence shifts only the
    // about page.
    if (Tessel_Client_GetLoginedUser(&user) == 1 && user.Type == kAdministratorType && user.ID > 0) {
        m_accountPage = new CAccountSettings(this);
        tabWidget->addTab(m_accountPage, tr("Account"));
    }
    tabWidget->addTab(new AboutSystem(this), tr("AboutSystem"));

    // Entry positions must match kLanguageCodes, because onOK uses the current index to pick the
    // code it stores.
    m_cmbLanguage->clear();
    m_loadedLanguage = 0;
    m_cmbLanguage->addItem(tr("SimpChinese"), 0);
    m_cmbLanguage->addItem(tr("English"), 1);
    // The skin's frame leaves the combo box's own hint short of its longest entry.
    int widest = 0;
    // Measures the longest entry in the box's own font; 40 pixels are then added for frame and
    // arrow. With a text of 70 and a hint of 90 the minimum becomes 110.
    for (int i = 0; i < m_cmbLanguage->count(); ++i)
        widest = qMax(widest, m_cmbLanguage->fontMetrics().horizontalAdvance(m_cmbLanguage->itemText(i)));
    m_cmbLanguage->setMinimumWidth(qMax(m_cmbLanguage->sizeHint().width(), widest + 40));

    // Runs after the language entries exist, since it selects one of them.
    loadSettings();
    connect(OKBtn, &QToolButton::clicked, this, &CLocalSettingsDlg::onOK);
    connect(ExitBtn, &QToolButton::clicked, this, &CLocalSettingsDlg::onClose);
    connect(BrowserCapture, &QToolButton::clicked, this, &CLocalSettingsDlg::onBrowserCapture);
    connect(JumpToCapture, &QToolButton::clicked, this, &CLocalSettingsDlg::onJumpToCapture);
    connect(tabWidget, &QTabWidget::currentChanged, this, &CLocalSettingsDlg::onCurrentIndex);
    // Null when the platform has no screen; the dialog then keeps its default place. On a screen
    // 1920 wide a dialog of 900 gets x = 510.
    const QScreen* desktop = QGuiApplication::primaryScreen();
    if (desktop)
        move((desktop->geometry().width() - width()) / 2, (desktop->geometry().height() - height()) / 2);
}

// Opens a tab from code without the stream page's automatic load.
void CLocalSettingsDlg::setCurrentTab(int index)
{
    // Must precede setCurrentIndex, which emits currentChanged at once and so runs onCurrentIndex
    // before returning. Nothing in this class sets the flag again.
    m_streamLoad = false;
    tabWidget->setCurrentIndex(index);
}

int CLocalSettingsDlg::currentTab() const
{
    return tabWidget->currentIndex();
}

// Loads before the base class handles the event, so the dialog comes up with the stored values and
// not with edits left from a cancelled visit.
void CLocalSettingsDlg::showEvent(QShowEvent* event)
{
    loadSettings();
    CFancyDialog::showEvent(event);
}

void CLocalSettingsDlg::loadSettings()
{
    // The library's get is bounded: a longer folder comes back cut to the buffer.
    char folder[kMaxCapturePathBytes + 1];
    // Cleared first, so a call that writes nothing leaves an empty path.
    std::memset(folder, 0, sizeof folder);
    // With false the call fills the buffer; onOK passes true to store the folder.
    Tessel_Client_SetCapturePath(folder, false);
    // Ends the text even if all 255 bytes before it are used.
    folder[kMaxCapturePathBytes] = 0;
    CapturePath->setText(QString::fromLocal8Bit(folder));
    m_leStayTime->setValue(Tessel_Client_GetRoundRobinTime());

    // Only the operator's own entry counts, and only if it starts this very program. An entry for
    // all users does not tick the box.
    m_ckbAutoStart->setChecked(
        platform::IsAutostartEntryOf(platform::AutostartScope::CurrentUser, QCoreApplication::applicationFilePath()));

    // The stored code the next start takes; without one of the two codes the
    // dialog writes, the language the program runs in (the system locale's
    // when no key is stored). Only those two codes select an entry.
    QString language = AppConfig::Language.read();
    // The stored code goes first: after a saved change with the restart declined, g_language still
    // names the old language while the box has to show the new one.
    if (language != QLatin1String(kLanguageCodes[0]) && language != QLatin1String(kLanguageCodes[1]))
        language = g_language;
    // Records the match in m_loadedLanguage as well, the value onOK compares with. Without a match
    // both stay as they were.
    for (int i = 0; i < 2; ++i) {
        if (language == QLatin1String(kLanguageCodes[i])) {
            m_cmbLanguage->setCurrentIndex(i);
            m_loadedLanguage = i;
        }
    }

    m_ckbShutdown->setChecked(OperatorConfig::Shutdown.read());
    // Reads the file into the shared schedule, and the widgets below are filled from that.
    g_checkSchedule.load(operatorConfigPath());
    const int day = g_checkSchedule.restartDay;
    m_ckbReStart->setChecked(day != 0);
    // Maps any stored number into 0 to 7, also a negative one, for which % alone gives a negative
    // rest: 3 stays 3 (Wednesday), 8 gives 0 (every day) and -1 gives 7 (Sunday).
    m_cmbReDay->setCurrentIndex(((day % 8) + 8) % 8);
    m_teReTime->setTime(TimeOfSecond(g_checkSchedule.restartSecond));
    m_ckbReTiming->setChecked(g_checkSchedule.syncOn);
    m_teReTiming->setTime(TimeOfSecond(g_checkSchedule.syncSecond));
}

// Writes or removes the operator's autostart entry, sets two ini switches to the same value and
// then, where permitted, does the same with the entry for all users.
void CLocalSettingsDlg::saveAutostart(bool on)
{
    using platform::AutostartScope;
    const QString program = QCoreApplication::applicationFilePath();
    // The operator's own session.
    if (on)
        platform::WriteAutostartEntry(AutostartScope::CurrentUser, program);
    else
        platform::RemoveAutostartEntry(AutostartScope::CurrentUser);
    AppConfig::AutoLogin.write(on);
    OperatorConfig::ShowWizard.write(on);
    // Every user's session: only with the rights for the system's folder.
    if (!platform::CanWriteAutostartEntry(AutostartScope::AllUsers))
        return;
    const bool written = on ? platform::WriteAutostartEntry(AutostartScope::AllUsers, program)
                            : platform::RemoveAutostartEntry(AutostartScope::AllUsers);
    // Only logged: onOK goes on saving the other settings.
    if (!written)
        qDebug() << "error";
}

// Stores the whole page, reports success or offers the restart, and closes the dialog.
void CLocalSettingsDlg::onOK()
{
    // The array has to be a named variable, since the pointer passed to the library is valid only
    // while it lives.
    const QByteArray folder = CapturePath->text().toLocal8Bit();
    Tessel_Client_SetCapturePath(const_cast<char*>(folder.constData()), true);
    Tessel_Client_SetRoundRobinTime(m_leStayTime->value());

    saveAutostart(m_ckbAutoStart->isChecked());
    OperatorConfig::Shutdown.write(m_ckbShutdown->isChecked());

    // Day 0 means no scheduled restart, which is how loadSettings decides on the tick. With the
    // box off the time is dropped too, so the next show starts at 0:00.
    int day = 0, second = 0;
    if (m_ckbReStart->isChecked()) {
        // Index 0 cannot be stored as it is, because 0 already means off. Thursday at 4:30 gives
        // day 4 and second 16200.
        day = m_cmbReDay->currentIndex() == 0 ? CheckSchedule::kEveryDay : m_cmbReDay->currentIndex();
        second = SecondOfTime(m_teReTime->time());
    }
    // Set in memory for the running check thread and in the ini settings for the next load; both
    // need the same values.
    g_checkSchedule.restartDay = day;
    g_checkSchedule.restartSecond = second;
    OperatorConfig::RebootDay.write(day);
    OperatorConfig::RebootSecond.write(second);

    const bool sync = m_ckbReTiming->isChecked();
    // As with the restart, switching it off stores second 0.
    const int syncSecond = sync ? SecondOfTime(m_teReTiming->time()) : 0;
    g_checkSchedule.syncOn = sync;
    g_checkSchedule.syncSecond = syncSecond;
    OperatorConfig::ClockSync.write(sync);
    OperatorConfig::ClockSyncSecond.write(syncSecond);

    const int language = m_cmbLanguage->currentIndex();
    // A box without a selection has index -1, which must not reach kLanguageCodes. An unchanged
    // language needs no restart, so only the success message appears.
    if (language == m_loadedLanguage || language < 0) {
        showFancyMessage(tr("Save Success!"));
    } else {
        AppConfig::Language.write(QLatin1String(kLanguageCodes[language]));
        // Answer 0 leads to the restart. The new code is already stored by then, so with any other
        // answer it waits for the next start.
        if (CMessageBox::question(this, tr("Reboot System"), tr("Whether to restart the system?"), tr("Yes"),
                                  tr("No"), QString(), 0, 1)
            == 0)
            QCoreApplication::exit(kLanguageChangeExitCode);
    }
    // Reached after the exit request as well: exit() only tells the event loop to return, and this
    // slot runs to its end.
    m_window->hide();
    accept();
}

// Stores nothing. It ends with accept() just as onOK does, so the dialog's result does not tell
// Cancel from OK.
void CLocalSettingsDlg::onClose()
{
    m_window->hide();
    accept();
}

// Changes only the shown path; the library gets it when OK is pressed.
void CLocalSettingsDlg::onBrowserCapture()
{
    const QString folder = ChooseFolder(this, tr("Select a path for capture"));
    if (folder.isEmpty())
        return;
    // The limit counts encoded bytes, not characters: in a UTF-8 locale 100 Chinese characters
    // take 300 bytes and are refused, while 255 Latin letters just fit.
    if (folder.toLocal8Bit().size() > kMaxCapturePathBytes) {
        showFancyMessage(tr("The path is too long!"));
        return;
    }
    CapturePath->setText(folder);
}

void CLocalSettingsDlg::onBrowserRecord()
{
    ChooseFolder(this, tr("Select a path for capture"));
}

// Opens the path shown in the field, including one just picked and not yet saved. fromLocalFile
// turns it into a proper file URL.
void CLocalSettingsDlg::onJumpToCapture()
{
    QDesktopServices::openUrl(QUrl::fromLocalFile(CapturePath->text()));
}

void CLocalSettingsDlg::onJumpToRecord()
{
}

void CLocalSettingsDlg::onShowWizard()
{
    m_wizard->setSubWidgetVisible(false);
    m_wizard->show();
}

// Runs on each change of tab, whether by click or by setCurrentTab.
void CLocalSettingsDlg::onCurrentIndex(int index)
{
    // OK stores the system page only, so it is hidden on the other tabs.
    OKBtn->setVisible(index == kSystemTab);
    // Without the right the flag stays set, so a later visit after the right is granted still
    // loads the channel.
    if (index == kStreamTab && m_streamLoad && CClient::instance()->getUserRightByType(kStreamSettingRight)) {
        m_streamPage->setCurrentChannel(m_streamPage->currentChannel(), false);
        m_streamLoad = false;
    }
}

// Does nothing unless the stream tab is in front. It selects the page's current channel again,
// with true where onCurrentIndex passes false.
void CLocalSettingsDlg::onSetLocalSettingOfStream()
{
    if (currentTab() == kStreamTab)
        m_streamPage->setCurrentChannel(m_streamPage->currentChannel(), true);
}
