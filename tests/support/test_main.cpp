// Test entry point: a Qt application object first, so code that asks for the
// application directory or loads Qt plug-ins behaves as in the program.
#include <gtest/gtest.h>

#ifdef HALVEX_TEST_GUI
#include <QApplication>
using TestApplication = QApplication;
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
