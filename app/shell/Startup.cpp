/*
 * Carries the program from its log and crash handler through login and event loop to its exit
 * code. RunProgram holds the order: the pid file and the client bridge exist before the login is
 * asked for, and both ways out take the bridge down again, directly after a cancelled login or in
 * FinishProgram after the event loop. The event loop's exit code then decides between a restart
 * and a plain end, which may power the computer off.
 */
#include "Startup.h"

#include <QApplication>
#include <QFile>
#include <QSaveFile>
#include <QTranslator>

#include "AppDirs.h"
#include "CCheckThread.h"
#include "CClient.h"
#include "CKeyFilter.h"
#include "CLocalSettingsDlg.h"
#include "CLoginDlg.h"
#include "CMainFrame.h"
#include "CSqlPtzManager.h"
#include "CrashHandler.h"
#include "FancyMessageBox.h"
#include "FramelessPanel.h"
#include "GuiSettings.h"
#include "OperatorSettings.h"
#include "ProgramLog.h"
#include "ProgramRunner.h"
#include "RestartToken.h"

QStringList ShutdownArguments()
{
    return {QStringLiteral("poweroff")};
}

void ProtectProgram(QApplication& app)
{
    const QString log = ApplicationHomeDir() + QLatin1Char('/') + QLatin1String(kProgramLogName);
    // A log or crash handler that fails costs only a warning; the start goes on.
    if (!InstallProgramLog(log))
        qWarning("The log file %s does not open; tracing stays on the terminal", qUtf8Printable(log));
    if (!InstallCrashHandler(ApplicationHomeDir() + QLatin1Char('/') + QLatin1String(kCrashReportName)))
        qWarning("The crash report handler could not be installed");
    app.installEventFilter(new CKeyFilter(&app));
}

void AddPluginPath()
{
    QCoreApplication::addLibraryPath(ProgramDir() + QStringLiteral("/plugins"));
}

std::vector<std::unique_ptr<QTranslator>> LoadTranslators()
{
    std::vector<std::unique_ptr<QTranslator>> out;
    for (const char* base : {"/translations/halvex_", "/translations/qt_"}) {
        auto translator = std::make_unique<QTranslator>();
        if (translator->load(ProgramDir() + QLatin1String(base) + g_language)) {
            QCoreApplication::installTranslator(translator.get());
            // Moving the unique_ptr leaves the translator at the address Qt was given, even when
            // the vector grows.
            out.push_back(std::move(translator));
        }
    }
    return out;
}

void ApplyStyleSheet(QApplication& app)
{
    QFile file(skinPath() + QStringLiteral("/style.ss"));
    app.setStyleSheet(file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString());
}

bool LogInOperator()
{
    CLoginDlg dialog;
    dialog.setMode(CLoginDlg::kLoginMode);
    const bool save = AppConfig::SaveLogin.read();
    // Without SaveLogin neither AutoLogin nor a token can make the login automatic.
    bool automatic = save && AppConfig::AutoLogin.read();
    // A scheduled restart logs the operator it names in once, in place of
    // a lasting automatic login. The token is used up either way.
    QString tokenUser;
    // consume() must stand first: behind the other conditions, && would skip it and leave the
    // token in place for a later start.
    if (RestartToken::consume(&tokenUser) && save && tokenUser == AppConfig::LoginUser.read())
        automatic = true;
    if (automatic) {
        dialog.onAccept();
        if (dialog.loginResult() > 0)
            return true;
        qWarning("The automatic login failed (%d); asking for the login", dialog.loginResult());
    }
    return dialog.exec() == QDialog::Accepted;
}

QString InstancePidFilePath()
{
    return ApplicationHomeDir() + QLatin1Char('/') + QLatin1String(kInstancePidFile);
}

void WriteInstancePidFile()
{
    QSaveFile file(InstancePidFilePath());
    // QSaveFile writes to a temporary file and commit() renames it, so a reader finds the old pid
    // or the new one, not half a number.
    if (!file.open(QIODevice::WriteOnly) ||
        file.write(QByteArray::number(QCoreApplication::applicationPid()) + '\n') < 0 || !file.commit()) {
        qWarning("The pid file could not be written");
        return;
    }
    QFile::setPermissions(InstancePidFilePath(), QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

void RemoveInstancePidFile()
{
    QFile file(InstancePidFilePath());
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Text that is no number converts to 0, which cannot equal this pid, so such a file stays, as
    // does one a successor has already overwritten.
    const bool ours = file.readAll().trimmed().toLongLong() == QCoreApplication::applicationPid();
    file.close();
    if (ours)
        file.remove();
}

int FinishProgram(int exitCode, CMainFrame* frame)
{
    const bool restart = exitCode == kScheduledRestartExitCode || exitCode == kLanguageChangeExitCode;
    // Read before the library writes its files; the key is the program's own.
    const bool shutdown = !restart && OperatorConfig::Shutdown.read();
    if (frame) {
        // The workers stop first, so none of them runs while the bridge and the frame are taken
        // down.
        frame->stopRecordStateReader();
        frame->stopWorkers();
    }
    CClient::destroyInstance();
    delete frame;
    // The PTZ store belongs to the operator of this run.
    CSqlPtzManager::destroyInstance();
    // The successor overwrites the pid file; without one the file goes.
    if (!restart || !platform::RestartProgram())
        RemoveInstancePidFile();
    // Only an end that asked for no restart gets here with shutdown set. Exit code 0 reads the
    // setting; 774 leaves it false unread, so even a restart that fails does not power off.
    if (shutdown)
        platform::StartDetached(QLatin1String(kShutdownProgram), ShutdownArguments());
    return exitCode;
}

int RunProgram(QApplication& app)
{
    AddPluginPath();
    loadGuiSettings();
    // The list must live until this function returns: destroying a QTranslator also removes it
    // from the application.
    const auto translators = LoadTranslators();
    ApplyStyleSheet(app);
    // The toast exists on the GUI thread before the library can report anything.
    FancyMessageBox::instance();
    WriteInstancePidFile();
    CClient::instance();
    // A cancelled login has no frame and skips FinishProgram, so the power-off setting is not
    // consulted.
    if (!LogInOperator()) {
        CClient::destroyInstance();
        RemoveInstancePidFile();
        return 0;
    }

    CClient::instance()->loadDevices();
    auto* frame = new CMainFrame();
    FramelessPanel::showFullScreen(frame);
    frame->initStartup();
    // app.exec() is an argument, so the event loop has ended before FinishProgram begins.
    return FinishProgram(app.exec(), frame);
}
