// Under a private X server without a window manager: the toast is stacked
// above the window that asked for it, also when that window was made after
// the toast's own window.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QTest>

#include "FancyMessageBox.h"
#include "WidgetTestSupport.h"
#include "XStacking.h"

TEST(ToastStacking, ShowsAboveEveryWindowThatAsksForIt)
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";

    FancyMessageBox* box = FancyMessageBox::instance();
    ASSERT_NE(box, nullptr);
    QWidget first;
    first.setGeometry(100, 100, 600, 400);
    first.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&first));
    showFancyMessage(QStringLiteral("Save Sucess!"));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(box));
    EXPECT_TRUE(WaitUntil([&] { return StackedAbove(box, &first); }, 3000));

    // Windows made after the toast's window lie above it in the X stack
    // until the toast is raised; a modal dialog over a second window, as the
    // configuration windows and their save results are.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round == 0 ? "while the first toast is still shown" : "after it faded");
        if (round == 1)
            ASSERT_TRUE(WaitUntil([&] { return !box->isVisible(); }, 5000));
        QWidget later;
        later.setGeometry(150, 150, 700, 500);
        later.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&later));
        QDialog dialog(&later);
        dialog.setGeometry(200, 200, 500, 300);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ASSERT_TRUE(StackedAbove(&dialog, box)) << "the fixture: the later window starts above the toast";

        showFancyMessage(QStringLiteral("The number of Playback Channel is 4!"));
        ASSERT_TRUE(WaitUntil([&] { return box->isVisible(); }, 3000));
        EXPECT_TRUE(WaitUntil([&] { return StackedAbove(box, &dialog) && StackedAbove(box, &later); }, 3000));
    }
}
