// Test entry point: a Qt application object first, so code that asks for the
// application directory or loads Qt plug-ins behaves as in the program.
#include <gtest/gtest.h>

#ifdef HALVEX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
#if defined(__SANITIZE_ADDRESS__)
// Qt's offscreen plug-in never frees its screen objects, and the D-Bus
// and GL libraries (probed by the X11 plug-in) keep their buffers. Full stacks
// let the leak checker tell those apart from ours.
extern "C" const char* __lsan_default_options() { return "fast_unwind_on_malloc=0"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen.so\nleak:libdbus-1.so\nleak:libGLX_mesa.so\n"; }
#endif
#else
#include <QCoreApplication>
using TestApplication = QCoreApplication;
#endif

int main(int argc, char** argv)
{
    // Headless unless a platform was chosen (the Xvfb runner picks xcb). CTest
    // also runs the program without its test environment to list the tests.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
