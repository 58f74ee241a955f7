// The parallelogram tab strip, the floating side strip and the coloured menu
// entry.
#include <gtest/gtest.h>

#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QSignalSpy>
#include <QTest>

#include "FancyTabBar.h"
#include "MyAction.h"
#include "ParalleTabBar.h"
#include "WidgetTestSupport.h"

namespace {

// Lays out real widgets and compares their geometry, visibility and signals with worked-out
// values. For CParalleTabBar the tests cover the overlap of the slanted buttons, the width at
// which scroll buttons appear, and the renumbering after a removal. CFancyTabBar is taken through
// expanding, fading and collapsing at the edge of a target widget, with pinning as the exception.
// Events are processed after a show or resize so that positions are settled before they are read.
void ShowBar(CParalleTabBar& bar, int width, int height = 24)
{
    bar.resize(width, height);
    bar.show();
    QCoreApplication::processEvents();
}

} // namespace

TEST(ParalleTabBar, ButtonsOverlapByElevenPixels)
{
    CParalleTabBar bar;
    ShowBar(bar, 600);
    for (const char* text : {"Live", "Playback", "Configuration"})
        bar.addTab(QString::fromLatin1(text));
    ASSERT_EQ(bar.count(), 3);
    // Measured with the button's own font, so the expected widths hold whatever font the machine
    // has.
    const QFontMetrics fm(bar.button(0)->font());
    for (int i = 0; i < 3; ++i) {
        CParalleButton* b = bar.button(i);
        EXPECT_EQ(b->index(), i);
        EXPECT_EQ(b->height(), 24);
        // With a text 40 wide and a font 16 high this is 40 + 8 + 25 = 73, and the next button
        // then starts at 73 - 11 = 62.
        EXPECT_EQ(b->width(), fm.horizontalAdvance(b->text()) + (24 - fm.height()) + 25);
        if (i > 0) {
            EXPECT_EQ(b->x(), bar.button(i - 1)->x() + bar.button(i - 1)->width() - 11);
        }
        // The parallelogram: top-left corner cut away, bottom-left kept.
        EXPECT_FALSE(b->mask().contains(QPoint(0, 0)));
        // The left side slants out towards the bottom and the right side slants in, so the
        // bottom-left is kept while the bottom-right is cut.
        EXPECT_TRUE(b->mask().contains(QPoint(1, 23)));
        EXPECT_FALSE(b->mask().contains(QPoint(b->width() - 1, 23)));
    }
    EXPECT_EQ(bar.button(0)->x(), 0);
    EXPECT_TRUE(bar.leftButton()->isHidden());
    EXPECT_TRUE(bar.rightButton()->isHidden());
}

TEST(ParalleTabBar, ScrollButtonsShowWhenTheTabsDoNotFit)
{
    CParalleTabBar bar;
    ShowBar(bar, 600);
    for (int i = 0; i < 5; ++i)
        bar.addTab(QStringLiteral("Channel %1").arg(i + 1));
    const int total = bar.totalWidth();

    struct Case { int width; bool scroll; };
    // 70 pixels are reserved beside the tabs. At total + 70 the tabs fit exactly, one pixel less
    // brings the scroll buttons, and the last case shows that they go away again.
    const Case cases[] = {{total + 70, false}, {total + 69, true}, {150, true}, {total + 200, false}};
    for (const Case& c : cases) {
        bar.resize(c.width, 24);
        QCoreApplication::processEvents();
        EXPECT_EQ(bar.availableWidth(), c.width - 70);
        EXPECT_EQ(!bar.leftButton()->isHidden(), c.scroll) << c.width;
        EXPECT_EQ(!bar.rightButton()->isHidden(), c.scroll) << c.width;
        // The close button keeps its distance from the right edge: at width 150 it sits at x =
        // 127.
        EXPECT_EQ(bar.closeButton()->x(), c.width - 1 - 17 - 5);
    }

    // Narrow: scroll right hides the first tab and moves the others up.
    bar.resize(200, 24);
    QCoreApplication::processEvents();
    const int secondWidth = bar.button(1)->width();
    bar.onNxtOne();
    EXPECT_EQ(bar.firstVisibleIndex(), 1);
    EXPECT_TRUE(bar.button(0)->isHidden());
    EXPECT_EQ(bar.button(1)->x(), 0);
    // With the first tab hidden, the second starts at 0 and the third overlaps it by the usual 11
    // pixels.
    EXPECT_EQ(bar.button(2)->x(), secondWidth - 11);
    bar.onPreOne();
    EXPECT_EQ(bar.firstVisibleIndex(), 0);
    EXPECT_FALSE(bar.button(0)->isHidden());
    EXPECT_EQ(bar.button(0)->x(), 0);
    // Scrolling back at the start must leave the index at 0 and not take it to -1.
    bar.onPreOne();  // already at the start
    EXPECT_EQ(bar.firstVisibleIndex(), 0);
}

TEST(ParalleTabBar, ClicksCurrentTabAndRemoval)
{
    CParalleTabBar bar;
    ShowBar(bar, 600);
    for (const char* text : {"A", "B", "C"})
        bar.addTab(QString::fromLatin1(text));
    QSignalSpy clicked(&bar, &CParalleTabBar::clicked);
    QSignalSpy right(&bar, &CParalleTabBar::RClicked);
    QSignalSpy closed(&bar, &CParalleTabBar::closedClicked);

    QTest::mouseClick(bar.button(2), Qt::LeftButton, Qt::NoModifier, bar.button(2)->rect().center());
    ASSERT_EQ(clicked.count(), 1);
    // takeFirst() also empties the spy, so the later count of 1 refers to the new click alone.
    EXPECT_EQ(clicked.takeFirst().at(0).toInt(), 2);
    QTest::mouseClick(bar.button(1), Qt::RightButton, Qt::NoModifier, bar.button(1)->rect().center());
    ASSERT_EQ(right.count(), 1);
    EXPECT_EQ(right.takeFirst().at(0).toInt(), 1);
    bar.closeButton()->click();
    EXPECT_EQ(closed.count(), 1);

    // An index outside the tabs is refused with false. The valid calls below also show that the
    // close button is hidden on tab 0 and shown on tab 1.
    EXPECT_FALSE(bar.setCurrentIndex(7));
    EXPECT_TRUE(bar.setCurrentIndex(0));
    EXPECT_TRUE(bar.button(0)->isChecked());
    EXPECT_TRUE(bar.closeButton()->isHidden());
    EXPECT_TRUE(bar.setCurrentIndex(1));
    EXPECT_FALSE(bar.closeButton()->isHidden());
    EXPECT_FALSE(bar.button(0)->isChecked());

    // Removing the first tab: the others move up and take its numbers.
    bar.removeTab(0);
    ASSERT_EQ(bar.count(), 2);
    EXPECT_EQ(bar.button(0)->text(), QStringLiteral("B"));
    EXPECT_EQ(bar.button(0)->x(), 0);
    QTest::mouseClick(bar.button(1), Qt::LeftButton, Qt::NoModifier, bar.button(1)->rect().center());
    ASSERT_EQ(clicked.count(), 1);
    // This button was number 2 before the removal; reporting 1 shows that the signal uses the new
    // numbering.
    EXPECT_EQ(clicked.takeFirst().at(0).toInt(), 1);
    bar.removeTab(5);  // no such tab
    EXPECT_EQ(bar.count(), 2);
}

TEST(ParalleTabBar, WndTabBarIsTwentyTwoHigh)
{
    CWndTabBar bar;
    EXPECT_EQ(bar.height(), 22);
    // Equal minimum and maximum heights keep a layout from stretching or squeezing the bar.
    EXPECT_EQ(bar.minimumHeight(), 22);
    EXPECT_EQ(bar.maximumHeight(), 22);
}

TEST(FancyTabBar, ExpandsOnMouseMoveAndCollapsesAfterTheFade)
{
    QWidget target;
    target.setGeometry(50, 50, 600, 400);
    target.show();
    CFancyTabBar strip;
    EXPECT_TRUE(strip.isCollapsed());
    EXPECT_EQ(strip.size(), QSize(12, 200));
    strip.setTarget(&target);
    strip.setCollapsed(true, false);
    strip.show();
    QCoreApplication::processEvents();
    // At the target's right edge, vertically centred.
    EXPECT_EQ(strip.pos(), target.mapToGlobal(QPoint(600 - 12, (400 - 200) / 2)));

    // Collapsed, it shows the arrow picture.
    const QImage collapsed = RenderAlone(&strip);
    // Counts the pixels that are not fully transparent in a 10 x 16 patch; more than 10 of the 160
    // must be drawn.
    int visible = 0;
    for (int y = 100; y < 116; ++y)
        for (int x = 1; x < 11; ++x)
            visible += qAlpha(collapsed.pixel(x, y)) > 0;
    EXPECT_GT(visible, 10);

    QSignalSpy entered(&strip, &CFancyTabBar::mouseEnter);
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 50), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    // Sent straight to the strip, so the result does not depend on where the real pointer is.
    QCoreApplication::sendEvent(&strip, &move);
    EXPECT_EQ(entered.count(), 1);
    EXPECT_FALSE(strip.isCollapsed());
    EXPECT_EQ(strip.size(), QSize(80, 200));
    // The right edge stays in place while the strip grows to the left, from x = 588 to x = 520 in
    // the target.
    EXPECT_EQ(strip.pos(), target.mapToGlobal(QPoint(600 - 80, 100)));

    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&strip, &leave);
    Spin(300);
    // After 300 ms the fade is under way but the strip is still open; it collapses only later.
    EXPECT_LT(strip.fader(), 1.f);
    EXPECT_FALSE(strip.isCollapsed());
    ASSERT_TRUE(WaitUntil([&] { return strip.isCollapsed(); }, 2000));
    // The fader is back at full once collapsed, so the next expansion does not start half faded.
    EXPECT_FLOAT_EQ(strip.fader(), 1.f);
    EXPECT_EQ(strip.size(), QSize(12, 200));
}

TEST(FancyTabBar, PinnedStripNeverCollapses)
{
    CFancyTabBar strip;
    // A new strip starts collapsed, so it is opened before being pinned.
    strip.setCollapsed(false, false);
    EXPECT_FALSE(strip.isCollapsed());
    strip.setPinned(true);
    strip.setCollapsed(true, false);
    EXPECT_FALSE(strip.isCollapsed());
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(&strip, &leave);
    // Long enough for a fade to show, as the unpinned strip above is already fading after 300 ms.
    Spin(1200);
    EXPECT_FALSE(strip.isCollapsed());
    EXPECT_FLOAT_EQ(strip.fader(), 1.f);
}

TEST(MyAction, MenuEntryWithColourSquareAndText)
{
    QMenu menu;
    auto* action = new CMyAction(QStringLiteral("Motion"), &menu);
    menu.addAction(action);
    menu.show();  // the menu asks the action for its widget
    QCoreApplication::processEvents();
    CMyWidget* entry = action->entryWidget();
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->parentWidget(), &menu);
    // findChildren returns children in the order they were added, so the checks by position also
    // fix that order.
    const QList<QLabel*> labels = entry->findChildren<QLabel*>();
    ASSERT_EQ(labels.size(), 3);  // "test", the square and the text
    EXPECT_EQ(labels.at(0)->text(), QStringLiteral("test"));
    EXPECT_EQ(labels.at(1)->size(), QSize(18, 18));
    EXPECT_EQ(labels.at(2)->text(), QStringLiteral("Motion"));
    EXPECT_FALSE(labels.at(2)->isEnabled());
    menu.hide();
}
