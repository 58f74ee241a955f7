// The program-wide toast, asked for from a real second thread: it shows on
// the GUI thread with the text and size, a new text restarts it, and it is
// gone after three seconds.
#include <gtest/gtest.h>

#include <thread>

#include <QElapsedTimer>
#include <QFontMetrics>
#include <QImage>
#include <QThread>

#include "FancyMessageBox.h"
#include "WidgetTestSupport.h"

namespace {

QSize ExpectedSize(const FancyMessageBox* box, const QString& text)
{
    QFont bold = box->font();
    bold.setPointSize(10);
    bold.setWeight(QFont::Bold);
    return QSize(QFontMetrics(bold).horizontalAdvance(text) + 20, 50);
}

void ToastFromAnotherThread(const QString& text)
{
    std::thread library([text] { showFancyMessage(text); });
    library.join();
}

} // namespace

TEST(Toast, FromAnotherThreadShowsOnTheGuiThreadAndFades)
{
    FancyMessageBox* box = FancyMessageBox::instance();  // as the program does at start-up
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->thread(), QThread::currentThread());

    const QString first = QStringLiteral("The channel has no video!");
    ToastFromAnotherThread(first);
    // Queued: nothing touched the widget from the other thread.
    EXPECT_FALSE(box->isVisible());
    QElapsedTimer clock;
    clock.start();
    ASSERT_TRUE(WaitUntil([&] { return box->isVisible(); }, 2000));
    EXPECT_EQ(box->text(), first);
    EXPECT_EQ(box->size(), ExpectedSize(box, first));

    Spin(500);
    const double fadingIn = box->opacity();
    EXPECT_GT(fadingIn, 0.15);
    EXPECT_LT(fadingIn, 0.9);

    // Half a second later a second toast replaces the text and starts over.
    const QString second = QStringLiteral("No Power -- DeviceManger, a longer text");
    ToastFromAnotherThread(second);
    ASSERT_TRUE(WaitUntil([&] { return box->text() == second; }, 2000));
    clock.restart();
    EXPECT_LT(box->opacity(), 0.1);
    EXPECT_EQ(box->size(), ExpectedSize(box, second));

    Spin(1600 - int(clock.elapsed()));
    EXPECT_GT(box->opacity(), 0.95);  // fully shown between 1.2 s and 2.7 s
    EXPECT_TRUE(box->isVisible());

    ASSERT_TRUE(WaitUntil([&] { return !box->isVisible(); }, 3500 - int(clock.elapsed())));
    EXPECT_GE(clock.elapsed(), 2700);  // the second toast had its full time
}

TEST(Toast, FirstUseFromAnotherThreadCreatesItOnTheGuiThread)
{
    FancyMessageBox::destroyInstance();
    std::thread library([] { showFancyMessage(QStringLiteral("early")); });
    library.join();
    ASSERT_TRUE(WaitUntil([] { return FancyMessageBox::instance() && FancyMessageBox::instance()->isVisible(); }, 2000));
    FancyMessageBox* box = FancyMessageBox::instance();
    EXPECT_EQ(box->thread(), QThread::currentThread());
    EXPECT_EQ(box->text(), QStringLiteral("early"));
}

TEST(Toast, PostedTextAndLook)
{
    FancyMessageBox* box = FancyMessageBox::instance();
    ASSERT_NE(box, nullptr);
    postFancyMessage(QStringLiteral("posted"));
    ASSERT_TRUE(WaitUntil([&] { return box->text() == QStringLiteral("posted") && box->isVisible(); }, 2000));
    EXPECT_EQ(box->height(), 50);

    // Grey gradient plate with a border, checked once fully faded in.
    ASSERT_TRUE(WaitUntil([&] { return box->opacity() > 0.95; }, 2000));
    const QImage img = box->grab().toImage().convertToFormat(QImage::Format_ARGB32);
    const QRgb top = img.pixel(img.width() / 2, 2), bottom = img.pixel(img.width() / 2, img.height() - 3);
    EXPECT_GT(qAlpha(top), 230);
    EXPECT_GT(qGray(top), qGray(bottom) + 40);
    EXPECT_NEAR(qRed(img.pixel(0, 0)), 127, 3);  // the border
    // The light text in the middle row.
    int lightest = 0;
    for (int x = 0; x < img.width(); ++x)
        lightest = std::max(lightest, qGray(img.pixel(x, img.height() / 2)));
    EXPECT_GT(lightest, 200);
}
