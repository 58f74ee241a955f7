/*
 * Asks the desktop's file manager over D-Bus to show a file and opens the folder when that fails.
 * ShowFileInFolder calls an installed shower, copied under the mutex and run unlocked, else
 * ShowFileInFolderOnBus with the session bus. OpenFolderOf is the fallback both for a missing bus
 * and for an error reply.
 */
#include "ShowFile.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDebug>
#include <QFileInfo>
#include <QUrl>

#include <mutex>

#include "ProgramRunner.h"

namespace platform {

namespace {

constexpr char kService[] = "org.freedesktop.FileManager1";
constexpr char kPath[] = "/org/freedesktop/FileManager1";
constexpr char kInterface[] = "org.freedesktop.FileManager1";
constexpr int kCallTimeoutMs = 5000;

std::mutex g_showerMutex;
FileShower g_shower;

}  // namespace

bool OpenFolderOf(const QString& file)
{
    // "/home/a/b.txt" gives "/home/a"; a relative name is first resolved against the current
    // directory.
    const QString folder = QFileInfo(file).absolutePath();
    return StartDetached(QStringLiteral("xdg-open"), {folder});
}

bool ShowFileInFolderOnBus(const QDBusConnection& bus, const QString& file)
{
    if (file.isEmpty())
        return false;
    if (!bus.isConnected())
        return OpenFolderOf(file);
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(kService), QLatin1String(kPath),
                                                       QLatin1String(kInterface), QStringLiteral("ShowItems"));
    const QString uri = QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded);
    call << QStringList{uri} << QString();
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kCallTimeoutMs), QCoreApplication::instance());
    // Runs from the event loop once the reply or the timeout arrives, after this function has
    // returned, so true means asked, not shown. file is captured by copy because the caller's
    // string may be gone by then.
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [file](QDBusPendingCallWatcher* w) {
        const QDBusPendingReply<> reply = *w;
        if (reply.isError()) {
            qDebug() << "ShowFileInFolder: file manager did not answer:" << reply.error().name();
            OpenFolderOf(file);
        }
        w->deleteLater();
    });
    return true;
}

bool ShowFileInFolder(const QString& file)
{
    FileShower shower;
    {
        std::lock_guard<std::mutex> lock(g_showerMutex);
        shower = g_shower;
    }
    if (shower)
        return shower(file);
    return ShowFileInFolderOnBus(QDBusConnection::sessionBus(), file);
}

void SetFileShower(FileShower shower)
{
    std::lock_guard<std::mutex> lock(g_showerMutex);
    g_shower = std::move(shower);
}

}  // namespace platform
