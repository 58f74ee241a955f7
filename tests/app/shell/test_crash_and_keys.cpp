// The crash report of a process that crashes (a forked child: the report is
// written by its own signal handler) and the keys the program keeps from its
// windows.

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTest>

#include <signal.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include "CKeyFilter.h"
#include "CMainFrame.h"
#include "CrashHandler.h"
#include "GuiSettings.h"
#include "Startup.h"
#include "TestSupport.h"

namespace {

// Never inlined, so the crash happens in a frame of its own: a store to a
// page that may not be touched, a real fault rather than undefined behaviour
// (which the undefined-behaviour sanitizer would stop at first).
__attribute__((noinline)) void CrashHere()
{
    void* page = ::mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    *static_cast<volatile int*>(page) = 1;
}

// Forks a child that installs the handler for `report` and dies of `how`;
// the signal that ended it (0 when it exited).
int CrashChild(const QString& report, const std::function<void()>& how)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (!InstallCrashHandler(report))
            ::_exit(3);
        how();
        ::_exit(4);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
}

TEST(CrashReport, ACrashingChildLeavesAPrivateBacktraceAndDiesOfItsSignal)
{
    TempHome home;
    const QString report = home.file(QLatin1String(kCrashReportName));
    // A report left by an earlier crash, readable by all: replaced and made private.
    ASSERT_TRUE(ReplaceFileContent(report, QByteArray(100000, 'x')));
    QFile::setPermissions(report, QFile::ReadOwner | QFile::WriteOwner | QFile::ReadOther);

    const struct {
        int signal;
        std::function<void()> how;
    } cases[] = {
        {SIGSEGV, [] { CrashHere(); }},
        {SIGABRT, [] { ::abort(); }},
        {SIGFPE, [] { ::raise(SIGFPE); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.signal);
        ASSERT_EQ(c.signal, CrashChild(report, c.how)) << "the handler let the signal end the child";
        QFile file(report);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.startsWith("Fatal Error\nsignal " + QByteArray::number(c.signal) + " in process "));
        const int at = text.indexOf("backtrace:\n");
        ASSERT_GE(at, 0);
        const QList<QByteArray> frames = text.mid(at + 11).trimmed().split('\n');
        EXPECT_GE(frames.size(), 3) << text.constData();
        for (const QByteArray& frame : frames)
            EXPECT_TRUE(frame.contains("[0x")) << frame.constData();
        EXPECT_LT(text.size(), 16384) << "a backtrace, no memory";
        EXPECT_EQ(QFile::ReadOwner | QFile::WriteOwner,
                  QFileInfo(report).permissions() & (QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup |
                                                     QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther));
    }
}

TEST(CrashReport, APathThatDoesNotFitIsRefused)
{
    EXPECT_FALSE(InstallCrashHandler(QString()));
    EXPECT_FALSE(InstallCrashHandler(QString(5000, QLatin1Char('a'))));
}

// Counts the presses of one key that reach it (a click with modifiers also
// presses the modifier keys).
class KeyCounter : public QLineEdit {
public:
    int key = 0;
    int presses = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == key)
            ++presses;
        QLineEdit::keyPressEvent(event);
    }
};

TEST(KeyFilter, KeysThatLeaveTheProgramNeverReachItsWindows)
{
    CKeyFilter filter;
    qApp->installEventFilter(&filter);
    KeyCounter edit;
    edit.show();
    const struct {
        Qt::Key key;
        Qt::KeyboardModifiers mods;
        bool swallowed;
    } cases[] = {
        {Qt::Key_Super_L, Qt::NoModifier, true},
        {Qt::Key_Super_R, Qt::NoModifier, true},
        {Qt::Key_Meta, Qt::MetaModifier, true},
        {Qt::Key_Tab, Qt::AltModifier, true},
        {Qt::Key_Backtab, Qt::AltModifier | Qt::ShiftModifier, true},
        {Qt::Key_Escape, Qt::AltModifier, true},
        {Qt::Key_Escape, Qt::ControlModifier, true},
        {Qt::Key_F4, Qt::AltModifier, true},
        {Qt::Key_Tab, Qt::NoModifier, false},
        {Qt::Key_Escape, Qt::NoModifier, false},
        {Qt::Key_F4, Qt::NoModifier, false},
        {Qt::Key_F4, Qt::ControlModifier, false},
        {Qt::Key_Delete, Qt::ControlModifier | Qt::AltModifier, false},
        {Qt::Key_A, Qt::AltModifier, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(QKeySequence(int(c.key) | int(c.mods)).toString().toStdString());
        edit.key = c.key;
        edit.presses = 0;
        QTest::keyClick(&edit, c.key, c.mods);
        EXPECT_EQ(c.swallowed ? 0 : 1, edit.presses);
    }
    qApp->removeEventFilter(&filter);
    edit.key = Qt::Key_F4;
    edit.presses = 0;
    QTest::keyClick(&edit, Qt::Key_F4, Qt::AltModifier);
    EXPECT_EQ(1, edit.presses) << "without the filter the key arrives";
}

TEST(MainFrameMode, TheLargeModeNeedsAtLeast1200By715)
{
    const struct {
        QSize desktop;
        bool large;
    } cases[] = {
        {{1200, 715}, true}, {{1199, 715}, false}, {{1200, 714}, false},
        {{1920, 1080}, true}, {{800, 600}, false}, {{1280, 800}, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.large, CMainFrame::isLargeMode(c.desktop)) << c.desktop.width() << "x" << c.desktop.height();
}

}  // namespace

namespace {

TEST(StartupSteps, TheSkinsStyleSheetAndTheCataloguesOfTheLanguageOrNone)
{
    QApplication* app = static_cast<QApplication*>(QCoreApplication::instance());
    const QString theme = g_theme, language = g_language;
    g_theme = QStringLiteral("default");
    ApplyStyleSheet(*app);
    EXPECT_FALSE(app->styleSheet().isEmpty()) << "the default skin's style.ss";
    g_theme = QStringLiteral("no-such-skin");
    ApplyStyleSheet(*app);
    EXPECT_TRUE(app->styleSheet().isEmpty()) << "a skin without style.ss gives none";

    g_language = QStringLiteral("zh_CN");
    {
        const auto translators = LoadTranslators();
        EXPECT_EQ(2u, translators.size()) << "the program's and Qt's catalogues";
        EXPECT_NE(QStringLiteral("Cancel"), QCoreApplication::translate("QPlatformTheme", "Cancel"));
    }
    EXPECT_EQ(QStringLiteral("Cancel"), QCoreApplication::translate("QPlatformTheme", "Cancel")) << "uninstalled with the list";
    g_language = QStringLiteral("xx_XX");
    EXPECT_TRUE(LoadTranslators().empty()) << "missing catalogues are skipped";
    g_theme = theme;
    g_language = language;
}

}  // namespace
