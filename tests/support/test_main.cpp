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
    TestApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
