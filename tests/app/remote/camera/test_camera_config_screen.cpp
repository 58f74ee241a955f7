// Under a real X server: the overlay page of a simulated camera of type 2
// with the camera's snapshot behind its editors, and the camera's live tile,
// grabbed before and after a saved channel title: the tile shows the title
// where the operator put it. The grabs are written as PNG files.

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QGuiApplication>
#include <QLineEdit>
#include <QTest>

#include "CCameraParamConfig.h"
#include "CEncodeOverlayConfig.h"
#include "CPTZConfig.h"
#include "COverplayOSDWidget.h"
#include "CFancyDialog.h"
#include "CFunctionDialog.h"
#include "CameraSiteTest.h"
#include "CutTexts.h"
#include "PageHarness.h"
#include "ScreenShots.h"

namespace {

class CameraScreen : public CameraSiteTest {
protected:
    void SetUp() override
    {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
        CameraSiteTest::SetUp();
    }
    void TearDown() override
    {
        qApp->setStyleSheet(QString());
        if (QGuiApplication::platformName() == QLatin1String("xcb"))
            CameraSiteTest::TearDown();
    }
    // The host (the main window's place) and the configuration window over
    // it, and the live tile on top at `tileArea`, all frameless, as the
    // program shows them.
    void ShowWindowsAndTile(const QRect& hostArea, Tile& tile, const QRect& tileArea)
    {
        host->setWindowFlags(Qt::FramelessWindowHint);
        host->setGeometry(hostArea);
        host->show();
        window->move(40, 40);
        window->show();
        tile.setWindowFlags(Qt::FramelessWindowHint);
        tile.setGeometry(tileArea);
        tile.show();
        tile.raise();
    }
};

// Pixels of the middle band of `a` and `b` (fractions of the width and height) that differ clearly.
int Differing(const QImage& a, const QImage& b, const QRectF& area)
{
    int n = 0;
    for (int y = int(area.top() * a.height()); y < int(area.bottom() * a.height()); ++y)
        for (int x = int(area.left() * a.width()); x < int(area.right() * a.width()); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            n += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 150;
        }
    return n;
}

TEST_F(CameraScreen, OverlayPageOnTheCamerasSnapshotAndTheTitleInTheLiveTile)
{
    ASSERT_TRUE(UseSkin());
    Tile tile;
    ShowWindowsAndTile(QRect(0, 0, 900, 600), tile, QRect(990, 550, 280, 240));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
    LiveCamera(&tile);
    ASSERT_TRUE(WaitForCapabilities());
    QTest::qWait(1000);
    const QImage before = Grab(&tile);
    SaveShot(before, QStringLiteral("camera_tile_before_title.png"));
    int black = 0;
    ASSERT_GT(Colours(before, qRgb(0, 0, 0), &black), 6) << "the live picture is on the tile";

    CGeneralConfig* dialog = OpenGeneral(kCameraTab);
    ASSERT_NE(nullptr, dialog);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog->frame()));
    // The camera and PTZ tabs filled from the device.
    const struct {
        int tab;
        CConfigPageBase* page;
        const char* shot;
    } tabs[] = {{kCameraTab, dialog->cameraPage(), "camera_param_page.png"}, {kPtzTab, dialog->ptzPage(), "ptz_page.png"}};
    for (const auto& t : tabs) {
        dialog->tabWidget()->setCurrentIndex(t.tab);
        ASSERT_TRUE(WaitUntil([&] { return t.page->isRecordLoaded(); }, 10000)) << t.shot;
        QTest::qWait(300);
        const QImage shot = Grab(dialog->frame());
        SaveShot(shot, QLatin1String(t.shot));
        int ground = 0;
        EXPECT_GT(Colours(shot, qRgb(0xF4, 0xF4, 0xF4), &ground), 20) << t.shot;
        for (QWidget* w : t.page->findChildren<QWidget*>())
            if (w->isVisible() && (qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w) ||
                                   qobject_cast<QLabel*>(w)))
                EXPECT_GE(w->width(), w->minimumSizeHint().width()) << qPrintable(w->objectName()) << " " << t.shot;
    }
    dialog->tabWidget()->setCurrentIndex(kOverlayTab);
    CEncodeOverlayConfig* page = dialog->overlayPage();
    ASSERT_TRUE(WaitUntil([&] { return page->isRecordLoaded(); }, 10000));
    ASSERT_TRUE(WaitUntil([&] { return !page->preview()->pixmap(Qt::ReturnByValue).isNull(); }, 15000))
        << "no snapshot";
    Child<QLineEdit>(page, "lineEditChannelName")->setText(QStringLiteral("GATE"));
    Child<QCheckBox>(page, "checkBoxEnableChannel")->setChecked(true);
    COverplayOSDWidget* title = page->titleLabel(kChannelTitleLabel);
    const QRect p = page->previewRect();
    DragBy(title, QPoint(p.x() + p.width() * 40 / 100, p.y() + p.height() * 45 / 100) - title->pos());
    QTest::qWait(300);
    for (QWidget* w : {static_cast<QWidget*>(dialog->cameraPage()), static_cast<QWidget*>(dialog->ptzPage()),
                       static_cast<QWidget*>(page)})
        EXPECT_LE(w->minimumSizeHint().width(), dialog->tabWidget()->width() - 8)
            << qPrintable(w->objectName()) << " fits the 700-pixel frame";
    EXPECT_EQ(QSize(700, 500), dialog->frame()->size());
    const QImage shot = Grab(dialog->frame());
    SaveShot(shot, QStringLiteral("overlay_page_on_snapshot.png"));
    int light = 0;
    EXPECT_GT(Colours(shot, qRgb(0xF4, 0xF4, 0xF4), &light), 40) << "the snapshot's colours behind the editors";
    const QRect preview(page->mapTo(dialog->frame(), p.topLeft()), p.size());
    int inPreview = 0;
    EXPECT_GT(Colours(shot.copy(preview), qRgb(0xF4, 0xF4, 0xF4), &inPreview), 6) << "the snapshot is shown";

    dialog->okButton()->click();
    ASSERT_TRUE(WaitUntil([] { return Toast() == QStringLiteral(" Save Config Success"); }, 10000))
        << Toast().toStdString();
    // The device draws the title into its stream: the tile shows it where it was placed.
    const QRectF titleArea(0.40, 0.45, 0.15, 0.07);
    QImage after;
    EXPECT_TRUE(WaitUntil([&] {
        after = Grab(&tile);
        return Differing(before, after, titleArea) > 20;
    }, 20000)) << "the title shows in the live tile";
    SaveShot(after, QStringLiteral("camera_tile_with_title.png"));
    EXPECT_LT(Differing(before, after, QRectF(0.05, 0.45, 0.3, 0.1)), 5) << "left of the title nothing changed";
}

// Every page of every function dialog of a camera of type 2 (its general
// dialog's camera, PTZ and overlay tabs among them) stands whole in its
// frame, every text of it whole, whatever the screen's size.
TEST_F(CameraScreen, EveryPageOfEveryFunctionFitsItsFrame)
{
    ASSERT_TRUE(UseSkin());
    // The main window's place: the whole screen, which the dialogs centre on.
    Tile tile;
    ShowWindowsAndTile(QGuiApplication::primaryScreen()->geometry(), tile, QRect(0, 0, 160, 120));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tile));
    LiveCamera(&tile);
    ASSERT_TRUE(WaitForCapabilities());
    auto shownDialog = [this]() -> CFunctionDialog* {
        for (CFunctionDialog* d : window->findChildren<CFunctionDialog*>())
            if (d->frame()->isVisible())
                return d;
        return nullptr;
    };
    // The overlay's titles are drawn as the device's title bitmap in a font
    // of their own: not a text of the form.
    auto titles = [](QWidget* w) { return qobject_cast<COverplayOSDWidget*>(w) != nullptr; };
    auto expectWithinFrame = [&](CFunctionDialog* dialog, const QString& what) {
        QApplication::processEvents();
        const QStringList past = PastWindowEdge(dialog->frame(), titles);
        EXPECT_TRUE(past.isEmpty()) << qPrintable(what) << " clips:\n  " << qPrintable(past.join(QStringLiteral("\n  ")));
        const QStringList cut = CutTexts(dialog->frame(), titles);
        EXPECT_TRUE(cut.isEmpty()) << qPrintable(what) << " shows texts cut:\n  " << qPrintable(cut.join(QStringLiteral("\n  ")));
    };
    QStringList walked;
    CButtonPanel* panel = window->panel()->buttonPanel();
    for (QAbstractButton* button : panel->findChildren<QAbstractButton*>()) {
        // The functions this device offers; the last one closes the window.
        if (button == panel->button(CDeviceConfigWidget::kDropOutFunction) || !button->isVisibleTo(panel) ||
            !button->isEnabled())
            continue;
        const QString name = button->text().isEmpty() ? button->toolTip() : button->text();
        SCOPED_TRACE(qPrintable(name));
        button->click();
        CFunctionDialog* dialog = nullptr;
        ASSERT_TRUE(WaitUntil([&] { return (dialog = shownDialog()) != nullptr; }, 10000)) << "no dialog";
        QTabWidget* tabs = dialog->tabWidget();
        if (!tabs) {
            expectWithinFrame(dialog, name);
            walked << name;
        }
        for (int tab = 0; tabs && tab < tabs->count(); ++tab) {
            const QString what = name + QStringLiteral(" / ") + tabs->tabText(tab);
            tabs->setCurrentIndex(tab);
            auto* page = qobject_cast<CConfigPageBase*>(tabs->widget(tab));
            if (page)
                EXPECT_TRUE(WaitUntil([&] { return !page->isLoading(); }, 10000)) << qPrintable(what);
            expectWithinFrame(dialog, what);
            walked << tabs->tabText(tab);
        }
        if (QAbstractButton* cancel = dialog->cancelButton())
            cancel->click();
        else
            dialog->frame()->findChild<QAbstractButton*>(QStringLiteral("btnCancel"))->click();
        EXPECT_TRUE(WaitUntil([&] { return shownDialog() == nullptr; }, 10000)) << "the dialog stayed open";
    }
    std::printf("%s\n", qPrintable(walked.join(QStringLiteral(", "))));
    for (const char* tab : {"CameraParam", "PTZ", "Overlay", "TCP/IP", "Motion Detect"})
        EXPECT_TRUE(walked.contains(QLatin1String(tab))) << tab;
}

}  // namespace
