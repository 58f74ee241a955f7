// The record list dialog on a real X server, filled from recordings that
// simulated devices' live windows made, one of them converted to AVI: the
// screen shows its rows and the finished row's full progress bar.
#include <QComboBox>
#include <QDir>
#include <QTest>

#include <cstdlib>

#include "CPlaybackRecordListDlg.h"
#include "LiveVideoTestSupport.h"
#include "RecordListTestSupport.h"

using RecordListScreenTest = RecordingSiteTest;

TEST_F(RecordListScreenTest, TheDialogShowsTheRecordingsOfTheDay)
{
    if (!std::getenv("DISPLAY"))
        GTEST_SKIP() << "no X display";
    OpenTodaysList();
    if (HasFatalFailure())
        return;
    CPlaybackRecordList& list = *dlg->recordList();
    ASSERT_EQ(list.model()->rowCount(), 2);

    const QString folder = home.file(QStringLiteral("avi"));
    ASSERT_TRUE(QDir().mkpath(folder));
    services->answers = QStringList{folder + "/shown.avi"};
    Click(list.rowButton(0, CPlaybackRecordList::kToAvi));
    ASSERT_TRUE(WaitUntil([&] { return RowState(list, 0) >= 1000; }, 20000));

    // The finished row's bar is drawn in pure green across its cell.
    QImage shot;
    auto greenPixels = [](const QImage& image) {
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                n += image.pixel(x, y) == qRgb(0, 255, 0);
        return n;
    };
    // Every row's buttons are drawn in their own "Operation" cell.
    auto buttonsDrawn = [&](const QImage& image) {
        for (int row = 0; row < 2; ++row)
            for (int action : {CPlaybackRecordList::kGoToFile, CPlaybackRecordList::kToAvi}) {
                const QWidget* button = list.rowButton(row, action);
                const QRect rect(button->mapTo(dlg.get(), QPoint(0, 0)), button->size());
                if (IsBlank(image.copy(rect)))
                    return false;
            }
        return true;
    };
    ASSERT_TRUE(WaitUntil([&] {
        shot = ScreenshotOf(reinterpret_cast<void*>(dlg->winId()));
        return !IsBlank(shot) && greenPixels(shot) > 100 * 15 && buttonsDrawn(shot);
    }, 10000)) << "green pixels: " << greenPixels(shot);
    EXPECT_EQ(shot.size(), dlg->size());
    if (const char* dir = std::getenv("HALVEX_SCREENSHOT_DIR")) {
        QDir().mkpath(QString::fromLocal8Bit(dir));
        shot.save(QString::fromLocal8Bit(dir) + QStringLiteral("/record_list.png"));
    }
}
