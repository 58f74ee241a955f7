// Showing a file in the desktop's file manager: the ShowItems call on a
// private session bus of the test's own (a dbus-daemon with no service
// files, so nothing is ever started), the xdg-open fallback through the
// program runner, and the replaceable shower.
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "ProgramRunner.h"
#include "ShowFile.h"
#include "TestSupport.h"

namespace {

// The file manager's object on the test bus.
class FakeFileManager : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")
public:
    // Holds one entry per ShowItems call, so its size also shows whether a later request reached
    // this object.
    QList<QStringList> calls;

public slots:
    void ShowItems(const QStringList& uris, const QString& startupId)
    {
        calls << uris;
        EXPECT_TRUE(startupId.isEmpty());
    }
};

// A dbus-daemon of this test: its own configuration, no service directories.
class PrivateBus {
public:
    // Returns false when the daemon is not installed and also when it fails to start; the caller
    // skips the test in either case.
    bool start()
    {
        if (QStandardPaths::findExecutable(QStringLiteral("dbus-daemon")).isEmpty())
            return false;
        const QString config = m_dir.filePath(QStringLiteral("bus.conf"));
        // With unix:dir the daemon picks a socket name inside the temporary folder, so the address
        // is known only from its output. The own rule is what lets the test claim the file
        // manager's name.
        if (!ReplaceFileContent(config, QByteArray("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus "
                                                   "Configuration 1.0//EN\" "
                                                   "\"http://www.freedesktop.org/standards/dbus/1.0/"
                                                   "busconfig.dtd\">\n<busconfig><type>session</type>"
                                                   "<listen>unix:dir=") +
                                            m_dir.path().toUtf8() +
                                            "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                            "<allow send_destination=\"*\" eavesdrop=\"true\"/>"
                                            "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n"))
            return false;
        // Without forking, the daemon stays this QProcess's child, so the destructor can kill it;
        // its address goes to standard output.
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {QStringLiteral("--config-file=") + config, QStringLiteral("--nofork"),
                        QStringLiteral("--print-address=1")});
        if (!m_daemon.waitForStarted(5000))
            return false;
        // Also ends when the daemon exits, so a bad start does not use up the full ten seconds.
        // The line read next is then empty and start() returns false.
        if (!WaitUntil([&] { return m_daemon.canReadLine() || m_daemon.state() != QProcess::Running; }, 10000))
            return false;
        address = QString::fromUtf8(m_daemon.readLine()).trimmed();
        return !address.isEmpty();
    }
    ~PrivateBus()
    {
        // These names must match the ones the test passes to connectToBus. The connections are
        // dropped before the daemon they talk to is killed.
        QDBusConnection::disconnectFromBus(QStringLiteral("service"));
        QDBusConnection::disconnectFromBus(QStringLiteral("caller"));
        if (m_daemon.state() != QProcess::NotRunning) {
            m_daemon.kill();
            m_daemon.waitForFinished(5000);
        }
    }
    QString address;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

class ShowFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Records the program and its arguments as one list and reports success without launching
        // anything. The lambda holds this, so TearDown must remove it before the fixture goes
        // away.
        platform::SetProgramRunner([this](const QString& program, const QStringList& arguments) {
            started << (QStringList{program} + arguments);
            return true;
        });
    }
    void TearDown() override { platform::SetProgramRunner(nullptr); }
    QList<QStringList> started;
};

}  // namespace

TEST_F(ShowFileTest, TheFileManagerIsAskedOverTheBusAndTheFolderOpensWhenItDoesNotAnswer)
{
    // Declared before the connections and the manager, so it is destroyed after them and the
    // daemon outlives their use.
    PrivateBus bus;
    if (!bus.start())
        GTEST_SKIP() << "no dbus-daemon";
    QDBusConnection service = QDBusConnection::connectToBus(bus.address, QStringLiteral("service"));
    QDBusConnection caller = QDBusConnection::connectToBus(bus.address, QStringLiteral("caller"));
    ASSERT_TRUE(service.isConnected() && caller.isConnected());
    FakeFileManager manager;
    ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &manager,
                                       QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));

    // A name with blanks and shell characters travels as one encoded URI.
    const QString file = QStringLiteral("/srv/rec ords/a;b $(x).avi");
    ASSERT_TRUE(platform::ShowFileInFolderOnBus(caller, file));
    ASSERT_TRUE(WaitUntil([&] { return !manager.calls.isEmpty(); }, 10000));
    // Blanks become %20, while the semicolon, dollar sign and parentheses stay as they are.
    EXPECT_EQ(manager.calls[0], QStringList{QStringLiteral("file:///srv/rec%20ords/a;b%20$(x).avi")});
    // The condition is never true, so this just lets 200 ms pass for a late fallback to show
    // itself.
    WaitUntil([] { return false; }, 200);
    EXPECT_TRUE(started.isEmpty()) << "no fallback after an answer";

    // Without the service the bus answers with an error: the folder opens instead.
    ASSERT_TRUE(service.unregisterService(QStringLiteral("org.freedesktop.FileManager1")));
    ASSERT_TRUE(platform::ShowFileInFolderOnBus(caller, file));
    ASSERT_TRUE(WaitUntil([&] { return !started.isEmpty(); }, 10000));
    // The fallback gets the containing folder as a plain path, not a URI; as an argument of its
    // own, its blank needs no quoting.
    EXPECT_EQ(started[0], (QStringList{QStringLiteral("xdg-open"), QStringLiteral("/srv/rec ords")}));
    EXPECT_EQ(manager.calls.size(), 1);
}

TEST_F(ShowFileTest, WithoutABusTheFolderOpensAtOnceAndAShowerReplacesEverything)
{
    // No connection was ever opened under this name, so the object is a disconnected one.
    const QDBusConnection none(QStringLiteral("not-connected"));
    ASSERT_FALSE(none.isConnected());
    EXPECT_TRUE(platform::ShowFileInFolderOnBus(none, QStringLiteral("relative/clip.avi")));
    // No wait is needed, because without a bus the fallback runs inside the call itself.
    ASSERT_EQ(started.size(), 1);
    EXPECT_EQ(started[0][0], QStringLiteral("xdg-open"));
    // The relative path is made absolute first, so the opened folder starts with a slash and ends
    // in /relative.
    EXPECT_TRUE(started[0][1].endsWith(QStringLiteral("/relative"))) << started[0][1].toStdString();
    EXPECT_TRUE(started[0][1].startsWith(QLatin1Char('/')));
    EXPECT_FALSE(platform::ShowFileInFolderOnBus(none, QString())) << "an empty path shows nothing";
    EXPECT_EQ(started.size(), 1);

    QStringList shown;
    // Returning false shows that the shower's answer is passed on as the result and that a refusal
    // does not start xdg-open: started still has one entry at the end.
    platform::SetFileShower([&](const QString& f) {
        shown << f;
        return false;
    });
    EXPECT_FALSE(platform::ShowFileInFolder(QStringLiteral("/x/y.h264")));
    EXPECT_EQ(shown, QStringList{QStringLiteral("/x/y.h264")});
    // The lambda refers to the local list shown, so it must not stay installed after this test.
    platform::SetFileShower(nullptr);
    EXPECT_EQ(started.size(), 1);
}

#include "test_show_file.moc"
