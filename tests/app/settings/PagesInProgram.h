#pragma once
// The started program on the real library with three simulated one-channel
// cameras (windows 0-2), a spare record volume with plenty of room beside
// the system volume, and a sound player that notes what it was asked to play.

#include <QDirIterator>
#include <QTemporaryDir>

#include "CLocalSettingsDlg.h"
#include "CMonitorWidget.h"
#include "CVideoWnd.h"
#include "DiskSpace.h"
#include "NotingPlayer.h"
#include "StartupTestSupport.h"
#include "Volumes.h"

class PagesInProgram : public StartupSite {
protected:
    void SetUp() override
    {
        StartupSite::SetUp();
        spare = volumes.filePath(QStringLiteral("spare")) + '/';
        QDir().mkpath(spare);
        platform::SetVolumeLister([this] {
            return QList<platform::MountedVolume>{{volumes.filePath(QStringLiteral("sys")) + '/', true},
                                                  {spare, false}};
        });
        platform::SetDiskSpaceQuery([](const std::string&, platform::DiskSpace* out) {
            out->totalBytes = 1ull << 40;
            out->freeBytes = 1ull << 39;
            return true;
        });
        setSoundPlayer(&player);
        RememberLogin(kStartupAdminPassword, true, true);
    }
    void TearDown() override
    {
        setSoundPlayer(nullptr);
        platform::SetVolumeLister({});
        platform::SetDiskSpaceQuery({});
        StartupSite::TearDown();
    }
    devsim::SiteSpec TestSite() const override { return devsim::MakeSite(3, std::string()); }

    // Shows the local settings dialog of the main window at tab `tab`.
    static CLocalSettingsDlg* ShowSettings(CMainFrame* frame, int tab)
    {
        frame->onAction(5);
        CLocalSettingsDlg* dialog = frame->localSettingsDlg();
        dialog->setCurrentTab(tab);
        return dialog;
    }
    static CMonitorWidget* TileOf(CMainFrame* frame, int wnd)
    {
        return qobject_cast<CMonitorWidget*>(frame->videoWnd()->tileAt(wnd));
    }
    static bool LoggedIn(int wnd)
    {
        Tessel_DeviceInfo info{};
        return Tessel_Client_GetDeviceInfo(Tessel_Client_GetDeviceIDByWnd(wnd), &info) == 1 && info.LoginHandle > 0;
    }
    // The recordings written under the spare volume.
    QStringList RecordFiles() const
    {
        QStringList files;
        QDirIterator it(spare, {QStringLiteral("*.h264")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << it.next();
        return files;
    }

    QTemporaryDir volumes;
    QString spare;
    NotingPlayer player;
};
