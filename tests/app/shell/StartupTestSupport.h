#pragma once
// The whole program's start on the real library against the in-process
// simulator: an application directory whose administrator has the four
// simulated devices, a remembered login, a recording program runner (no
// test ever starts a real program or powers anything off), and a run of
// RunProgram that does what a test asks once the main window is up.

#include <gtest/gtest.h>

#include <QApplication>
#include <QSettings>
#include <QTimer>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "../widgets/MouseWindow.h"
#include "CClient.h"
#include "CLoginDlg.h"
#include "CMainFrame.h"
#include "DeviceSimulator.h"
#include "GuiSettings.h"
#include "InstallSettings.h"
#include "OperatorSettings.h"
#include "PasswordCodec.h"
#include "ProgramRunner.h"
#include "SimTestSite.h"
#include "Startup.h"
#include "TestSupport.h"

constexpr char kStartupAdminPassword[] = "startup-admin";

struct StartedProgram {
    QString program;
    QStringList arguments;
};

class StartupSite : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteLoopbackOnlyInstallSettings(home.path());
        SetInstallValue(QStringLiteral("Security/InitialAdminPassword"), QString::fromLatin1(kStartupAdminPassword));
        site = TestSite();
        std::string error;
        ASSERT_TRUE(StartOnOwnLoopback(sim, site, &error)) << error;
        WriteSearchTargets(sim);
        platform::SetProgramRunner([this](const QString& program, const QStringList& arguments) {
            std::lock_guard<std::mutex> lock(m_startedMutex);
            started.push_back({program, arguments});
            if (onStart)
                onStart();
            return true;
        });
        PrepareOperator();
    }
    void TearDown() override
    {
        platform::SetProgramRunner({});
        CMainFrame::SetLibraryCalls(CMainFrame::LibraryCalls());
        qApp->setStyleSheet(QString());
        sim.Stop();
    }

    // The devices of the site (a fixture may want others).
    virtual devsim::SiteSpec TestSite() const { return FourDeviceSite(std::string()); }

    // The administrator logs in once and adds the site's devices; the library
    // ends and writes them into the operator's device list.
    void PrepareOperator()
    {
        CClient* client = CClient::instance();
        ASSERT_EQ(1, client->userLogin(QStringLiteral("admin"), QString::fromLatin1(kStartupAdminPassword), 0));
        for (int i = 0; i < sim.deviceCount(); ++i) {
            const devsim::DeviceSpec d = sim.device(i);
            ASSERT_GE(Tessel_Client_AddDeviceByIP(0, d.port, d.user.c_str(), d.password.c_str(), d.family,
                                                  d.address.c_str(), 0),
                      1);
        }
        CClient::destroyInstance();
        g_currentUserName.clear();
    }

    // The application directory's remembered login.
    void RememberLogin(const char* password, bool save, bool autoLogin)
    {
        QSettings ini(home.file(QStringLiteral("Config.ini")), QSettings::IniFormat);
        ini.setValue(QStringLiteral("Login/User"), QStringLiteral("admin"));
        ini.setValue(QStringLiteral("Login/Password"), QString::fromLatin1(EncodePassword(QByteArray(password))));
        ini.setValue(QStringLiteral("Login/Save"), save);
        ini.setValue(QStringLiteral("Login/AutoLogin"), autoLogin);
    }

    QString OperatorIni() const { return home.file(QStringLiteral("User/admin/Config.ini")); }
    void SetOperatorValue(const QString& key, const QVariant& value)
    {
        QSettings ini(OperatorIni(), QSettings::IniFormat);
        if (value.isValid())
            ini.setValue(key, value);
        else
            ini.remove(key);
    }

    // The visible login dialog, if any.
    static CLoginDlg* ShownLoginDialog()
    {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<CLoginDlg*>(w))
                if (dialog->isVisible())
                    return dialog;
        return nullptr;
    }

    // Runs the program from its plug-in path to its end. Every 20 ms until the
    // program ends: `onLoginDialog` for a shown login dialog (once), and once
    // the main window is shown `whenUp`, after which the event loop ends with
    // `exitCode` (a negative one leaves the end to the program). The
    // program's exit code.
    int Run(int exitCode, const std::function<void(CMainFrame*)>& whenUp = {},
            const std::function<void(CLoginDlg*)>& onLoginDialog = {})
    {
        bool upHandled = false;
        bool dialogHandled = false;
        QTimer poll;
        poll.setInterval(20);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            if (CLoginDlg* dialog = ShownLoginDialog()) {
                if (!dialogHandled) {
                    dialogHandled = true;
                    loginDialogShown = true;
                    if (onLoginDialog)
                        onLoginDialog(dialog);
                    else
                        dialog->onCancel();
                }
                return;
            }
            if (!upHandled && g_mainFrame && g_mainFrame->isVisible()) {
                upHandled = true;
                if (whenUp)
                    whenUp(g_mainFrame);
                if (exitCode >= 0)
                    QCoreApplication::exit(exitCode);
            }
        });
        poll.start();
        const int code = RunProgram(*static_cast<QApplication*>(QCoreApplication::instance()));
        ForgetDeletedMouseWindow();
        return code;
    }

    void ClearStarted()
    {
        std::lock_guard<std::mutex> lock(m_startedMutex);
        started.clear();
    }
    std::vector<StartedProgram> Started()
    {
        std::lock_guard<std::mutex> lock(m_startedMutex);
        return started;
    }

    TempHome home;
    devsim::DeviceSimulator sim;
    devsim::SiteSpec site;
    std::vector<StartedProgram> started;
    std::function<void()> onStart;   // runs inside the recording runner
    bool loginDialogShown = false;

private:
    std::mutex m_startedMutex;
};
