// Frameless overlay dialogs: geometry and opacity of the overlay, the centred
// panel with round corners, dragging by empty spots.
#define QTEST_QPA_MOUSE_HANDLING  // route test mouse events through the window, as real ones
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include "CFancyDialog.h"
#include "WidgetTestSupport.h"

// Checks CFancyDialog as a pair of top-level windows: an overlay that takes the geometry of its
// parent or the screen, and a panel from fancyWindow() that is kept centred on it and shown and
// hidden with it. CWindow is then dragged with simulated mouse input from bare areas, a label and
// a button. The last test feeds raw mouse events to CMoveWndHander, which turns global pointer
// positions into steps.
TEST(FancyDialog, WithParentCoversItInvisibly)
{
    QWidget parent;
    parent.setGeometry(40, 30, 800, 600);
    CFancyDialog dialog(&parent);
    EXPECT_EQ(dialog.geometry(), parent.geometry());
    EXPECT_DOUBLE_EQ(dialog.windowOpacity(), 0.0);
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    // The panel starts at its minimum size.
    EXPECT_EQ(dialog.fancyWindow()->size(), QSize(400, 300));
    // Opacity belongs to a top-level window, so the panel needs one of its own to stay visible
    // over an overlay of opacity 0.
    EXPECT_TRUE(dialog.fancyWindow()->isWindow());
}

TEST(FancyDialog, ShownLaterItCoversWhereItsParentIsThen)
{
    QWidget parent;
    parent.setGeometry(40, 30, 800, 600);
    CFancyDialog dialog(&parent);
    // The parent takes the screen after the dialog was built.
    parent.setGeometry(0, 0, 1280, 720);
    dialog.show();
    // Matching the new rectangle means the geometry is taken again on show, not just in the
    // constructor.
    EXPECT_EQ(dialog.geometry(), parent.geometry());
    const QRect panel = dialog.fancyWindow()->geometry();
    // Integer centres can be off by one pixel on each axis, so a distance of 2 is allowed.
    EXPECT_LE((panel.center() - QRect(0, 0, 1280, 720).center()).manhattanLength(), 2)
        << "the panel is centred on the parent";
    dialog.hide();
}

TEST(FancyDialog, WithoutParentVeilsTheScreen)
{
    CFancyDialog dialog;
    EXPECT_EQ(dialog.geometry(), QGuiApplication::primaryScreen()->geometry());
    // Half of 255 is 127.5; either neighbour, 127/255 = 0.498 or 128/255 = 0.502, is within the
    // tolerance.
    EXPECT_NEAR(dialog.windowOpacity(), 0.5, 0.01);  // kept in 8 bits
}

TEST(FancyDialog, PanelStaysCentredWithRoundCorners)
{
    QWidget parent;
    parent.setGeometry(0, 0, 800, 600);
    CFancyDialog dialog(&parent);
    dialog.show();
    CWindow* panel = dialog.fancyWindow();
    ASSERT_TRUE(WaitUntil([&] { return panel->isVisible(); }, 2000));

    for (const QSize size : {QSize(500, 400), QSize(620, 330)}) {
        panel->resize(size);
        QCoreApplication::processEvents();
        // A 500 x 400 panel belongs at (150, 100), a 620 x 330 one at (90, 135).
        EXPECT_EQ(panel->pos(), QPoint((800 - size.width()) / 2, (600 - size.height()) / 2)) << size.width();
        const QRegion mask = panel->mask();
        const int w = size.width(), h = size.height();
        for (const QPoint corner : {QPoint(0, 0), QPoint(w - 1, 0), QPoint(0, h - 1), QPoint(w - 1, h - 1)})
            EXPECT_FALSE(mask.contains(corner)) << corner.x() << "," << corner.y();
        // The middles of the top and left edges must survive, and (6, 6) limits how deep the
        // rounding may cut.
        for (const QPoint inside : {QPoint(w / 2, h / 2), QPoint(w / 2, 0), QPoint(0, h / 2), QPoint(6, 6)})
            EXPECT_TRUE(mask.contains(inside)) << inside.x() << "," << inside.y();
    }

    // The dialog's own resize centres it too.
    dialog.setGeometry(100, 50, 700, 500);
    QCoreApplication::processEvents();
    // Exact equality works because both size differences are even: 700 - 620 = 80 and 500 - 330 =
    // 170.
    EXPECT_EQ(panel->geometry().center(), dialog.geometry().center());

    dialog.hide();
    EXPECT_FALSE(panel->isVisible());
}

// Fixture with a shown 400 x 300 CWindow holding a label and a button at the top and bare space
// below them.
class CWindowDrag : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.setWindowTitle(QStringLiteral("Drag me"));
        auto* layout = new QVBoxLayout(&window);
        label = new QLabel(QStringLiteral("a label"), &window);
        button = new QPushButton(QStringLiteral("a button"), &window);
        layout->addWidget(label);
        layout->addWidget(button);
        layout->addStretch();
        window.setGeometry(100, 100, 400, 300);
        window.show();
        // A fatal failure in SetUp keeps the test body from running, so no drag is tried on an
        // unexposed window.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    }

    // Presses at `at` (in `target`), moves by `by`, releases; returns how far
    // the window went.
    QPoint drag(QWidget* target, QPoint at, QPoint by)
    {
        const QPoint before = window.pos();
        // Taken before the press, since the window moves during the drag. From (200, 280) by (50,
        // 30) the pointer ends at local (250, 310); once the window has followed, the same global
        // point is (200, 280) again.
        const QPoint pointer = target->mapToGlobal(at + by);
        QTest::mousePress(target, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(target, at + by);
        // Released where the pointer is, which is elsewhere in the window now.
        QTest::mouseRelease(target, Qt::LeftButton, Qt::NoModifier, target->mapFromGlobal(pointer));
        QCoreApplication::processEvents();
        return window.pos() - before;
    }

    CWindow window;
    QLabel* label = nullptr;
    QPushButton* button = nullptr;
};

TEST_F(CWindowDrag, EmptySpotAndTitleBarDragTheWindow)
{
    const QPoint emptySpot(200, 280);
    // A child at this spot would receive the press instead and the drag would test something else.
    ASSERT_EQ(window.childAt(emptySpot), nullptr);
    EXPECT_EQ(drag(&window, emptySpot, QPoint(50, 30)), QPoint(50, 30));
    EXPECT_EQ(drag(&window, QPoint(200, 15), QPoint(-20, 10)), QPoint(-20, 10));  // title bar
}

TEST_F(CWindowDrag, LabelPassesThePressOn)
{
    EXPECT_EQ(drag(label, label->rect().center(), QPoint(30, 40)), QPoint(30, 40));
}

TEST_F(CWindowDrag, ButtonKeepsThePress)
{
    QSignalSpy clicked(button, &QPushButton::clicked);
    // A drag by nothing is a plain click: press and release both fall inside the button.
    EXPECT_EQ(drag(button, button->rect().center(), QPoint(0, 0)), QPoint(0, 0));
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(drag(button, button->rect().center(), QPoint(60, 20)), QPoint(0, 0));
}

TEST(MoveWndHander, ReportsChangesSinceTheLastMove)
{
    CMoveWndHander handle;
    handle.resize(100, 20);
    QSignalSpy moves(&handle, &CMoveWndHander::toMove);
    // The local position stays at (5, 5) throughout, so the expected steps can come only from the
    // global one.
    auto send = [&](QEvent::Type type, QPoint global, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(5, 5), QPointF(global), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(&handle, &e);
    };
    send(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(110, 105), Qt::LeftButton);
    send(QEvent::MouseMove, QPoint(113, 101), Qt::LeftButton);
    send(QEvent::MouseButtonRelease, QPoint(113, 101), Qt::NoButton);
    // A move with no button held, after the release, must add no signal; the count stays at 2.
    send(QEvent::MouseMove, QPoint(150, 150), Qt::NoButton);
    ASSERT_EQ(moves.count(), 2);
    EXPECT_EQ(moves.at(0), (QList<QVariant>{10, 5}));
    // 113 - 110 = 3 and 101 - 105 = -4, measured from the previous move. Measured from the press
    // it would be 13 and 1.
    EXPECT_EQ(moves.at(1), (QList<QVariant>{3, -4}));
}
