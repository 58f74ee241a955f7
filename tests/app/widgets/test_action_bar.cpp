// The action bar's buttons: size from the font metrics, the hover fader, the
// glow's strength, visibility that follows the action.
#include <gtest/gtest.h>

#include <QAction>
#include <QEnterEvent>
#include <QHBoxLayout>
#include <QSignalSpy>
#include <QTest>

#include "FancyActionBar.h"
#include "WidgetTestSupport.h"

namespace {

// Empty texts are not set at all, so the button meets a missing property there rather than an
// empty string.
QAction* TitledAction(QObject* parent, const QString& heading, const QString& subtitle, bool titled = true)
{
    auto* action = new QAction(parent);
    action->setProperty("titledAction", titled);
    if (!heading.isEmpty())
        action->setProperty("heading", heading);
    if (!subtitle.isEmpty())
        action->setProperty("subtitle", subtitle);
    return action;
}

// The event is delivered directly, so the button has handled it on return and no real cursor has
// to move.
void SendEnter(QWidget* w)
{
    QEnterEvent e(QPointF(5, 5), QPointF(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QCoreApplication::sendEvent(w, &e);
}

void SendLeave(QWidget* w)
{
    QEvent e(QEvent::Leave);
    QCoreApplication::sendEvent(w, &e);
}

} // namespace

TEST(ActionBar, SizeHintFollowsTheFontMetrics)
{
    FancyActionBar bar;
    QFont bold = bar.font();
    // The expected sizes are computed with bold 10 point text, so they hold only while the button
    // measures with the same font.
    bold.setPointSizeF(10);
    bold.setWeight(QFont::Bold);
    const QFontMetrics fm(bold);
    const int lh = fm.height();
    const QString longSubtitle = QStringLiteral("Auto Build Net of many devices");
    // The long subtitle has to be wider than the minimum of 70, or its case below would not show
    // the width following the text.
    ASSERT_GT(fm.horizontalAdvance(longSubtitle), 70);

    struct Case { bool titled; QString heading; QString subtitle; QSize expected; };
    // A subtitle makes the width max(70, text) + 20, so "A" gives 90; without one it stays at 64,
    // even with a heading. A titled button is 38 + 10 = 48 high, plus lh + 2 for each of the two
    // texts present. An untitled one ignores its subtitle and stays at 64 x 38.
    const Case cases[] = {
        {false, {}, QStringLiteral("Capture"), QSize(64, 38)},
        {true, {}, {}, QSize(64, 48)},
        {true, {}, QStringLiteral("Capture"), QSize(std::max(70, fm.horizontalAdvance("Capture")) + 20, 38 + 10 + lh + 2)},
        {true, {}, QStringLiteral("A"), QSize(90, 38 + 10 + lh + 2)},
        {true, {}, longSubtitle, QSize(fm.horizontalAdvance(longSubtitle) + 20, 38 + 10 + lh + 2)},
        {true, QStringLiteral("Heading"), {}, QSize(64, 38 + 10 + lh + 2)},
        {true, QStringLiteral("Heading"), QStringLiteral("A"), QSize(90, 38 + 10 + 2 * (lh + 2))},
    };
    for (const Case& c : cases) {
        FancyToolButton* button = bar.appendAction(TitledAction(&bar, c.heading, c.subtitle, c.titled));
        EXPECT_EQ(button->sizeHint(), c.expected) << c.titled << " " << qPrintable(c.heading) << "/" << qPrintable(c.subtitle);
        EXPECT_EQ(button->minimumSizeHint(), QSize(8, 8));
    }
    // A bigger icon size wins over 64 x 38.
    FancyToolButton* big = bar.appendAction(TitledAction(&bar, {}, {}, false));
    big->setIconSize(QSize(80, 70));
    EXPECT_EQ(big->sizeHint(), QSize(80, 70));
    EXPECT_EQ(bar.minimumSizeHint(), bar.sizeHint());
    EXPECT_EQ(bar.objectName(), QStringLiteral("actionbar"));
}

TEST(ActionBar, FaderRisesOnEnterAndFallsOnLeave)
{
    FancyActionBar bar;
    FancyToolButton* button = bar.appendAction(TitledAction(&bar, {}, QStringLiteral("Capture")));
    bar.show();
    EXPECT_FLOAT_EQ(button->fader(), 0.f);
    // The property has to report the same value as the getter.
    EXPECT_FLOAT_EQ(button->property("fader").toFloat(), 0.f);

    QElapsedTimer clock;
    clock.start();
    SendEnter(button);
    EXPECT_LT(button->fader(), 1.f);  // an animation, not a jump
    ASSERT_TRUE(WaitUntil([&] { return button->fader() >= 1.f; }, 1000));
    // The lower bound catches a fader that jumps, the upper one a fade that drags on.
    EXPECT_GE(clock.elapsed(), 100);
    EXPECT_LE(clock.elapsed(), 400);

    // Out again half-way: the fade back starts from where it is.
    SendLeave(button);
    // Long enough for the fade to have begun and too short for it to reach 0, as the two checks
    // below require.
    Spin(60);
    const float halfway = button->fader();
    EXPECT_GT(halfway, 0.f);
    EXPECT_LT(halfway, 1.f);
    SendEnter(button);
    Spin(20);
    // A fade that started again from 0 would show here as a drop. The 0.05 allows for a small step
    // back when the direction changes.
    EXPECT_GE(button->fader(), halfway - 0.05f);
    SendLeave(button);
    ASSERT_TRUE(WaitUntil([&] { return button->fader() <= 0.f; }, 1000));
}

TEST(ActionBar, GlowNeverExceedsAlphaForty)
{
    FancyActionBar bar;
    FancyToolButton* button = bar.appendAction(TitledAction(&bar, {}, QStringLiteral("Capture")));
    bar.resize(200, 90);
    bar.show();
    // Button sizes are read on the next line, so the layout has to run first.
    QCoreApplication::processEvents();  // the bar's layout places the button
    const int midX = button->width() / 2, midY = (button->height() - 1) / 2;
    for (const float fader : {1.0f, 0.5f}) {
        // Sets the strength directly, so the picture does not depend on the timing of an
        // animation.
        button->setFader(fader);
        const QImage img = RenderAlone(button);
        // Full strength gives alpha 40 and half strength 20.
        const int expected = qRound(fader * 40);
        EXPECT_NEAR(qAlpha(img.pixel(midX, midY)), expected, 2) << fader;
        int highest = 0;
        // Inside the edge lines (which add a brighter rim).
        for (int y = 0; y < img.height(); ++y)
            for (int x = 1; x < img.width() - 1; ++x)
                highest = std::max(highest, qAlpha(img.pixel(x, y)));
        EXPECT_LE(highest, expected + 1) << fader;
        EXPECT_LT(qAlpha(img.pixel(midX, 0)), 5);  // fades out towards the top
    }
    // With the fader at 0 the centre must be fully transparent, so the alpha measured above came
    // from the glow alone.
    button->setFader(0);
    EXPECT_EQ(qAlpha(RenderAlone(button).pixel(midX, midY)), 0);
}

TEST(ActionBar, ButtonsFollowTheirActions)
{
    FancyActionBar bar;
    QAction* first = TitledAction(&bar, {}, QStringLiteral("First"));
    QAction* second = TitledAction(&bar, {}, QStringLiteral("Second"));
    QAction* inserted = TitledAction(&bar, {}, QStringLiteral("Inserted"));
    FancyToolButton* b1 = bar.appendAction(first);
    FancyToolButton* b2 = bar.appendAction(second);
    // Inserted at position 0 after two buttons were appended, so the order on the bar must differ
    // from the order of creation.
    FancyToolButton* b0 = bar.insertAction(0, inserted);
    bar.show();
    // The positions compared below are valid only once the layout has run.
    QCoreApplication::processEvents();
    EXPECT_LT(b0->x(), b1->x());
    EXPECT_LT(b1->x(), b2->x());
    EXPECT_EQ(b1->defaultAction(), first);

    QSignalSpy triggered(second, &QAction::triggered);
    QTest::mouseClick(b2, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);

    // isHidden() looks at the button's own state, whether or not its parents are on screen.
    first->setVisible(false);
    EXPECT_TRUE(b1->isHidden());
    first->setVisible(true);
    EXPECT_FALSE(b1->isHidden());

    // A forced button stays although its action is hidden. Taking the force away must apply the
    // action's current state at once, without another change of the action.
    b2->setForceVisible(true);
    second->setVisible(false);
    EXPECT_FALSE(b2->isHidden());
    b2->setForceVisible(false);
    EXPECT_TRUE(b2->isHidden());
}

TEST(ActionBar, DisabledButtonDrawsGreyText)
{
    FancyActionBar bar;
    QAction* action = TitledAction(&bar, QStringLiteral("HHHHHHHH"), {});
    FancyToolButton* button = bar.appendAction(action);
    button->resize(120, 120);  // room for the heading above the icon
    // Finds the brightest text pixel in the top 40 rows, where the heading stands. Only fully
    // opaque pixels count, which leaves out the soft edges of the letters. Red alone serves as
    // brightness because white and grey have equal channels. With no opaque pixel the result is 0,
    // and the checks below fail.
    auto brightest = [](const QImage& img) {
        int best = 0;
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < img.width(); ++x)
                if (qAlpha(img.pixel(x, y)) == 255)
                    best = std::max(best, qRed(img.pixel(x, y)));
        return best;
    };
    EXPECT_EQ(brightest(RenderAlone(button)), 255);  // white heading
    action->setEnabled(false);
    const int grey = brightest(RenderAlone(button));
    // The range lies clearly between black and white, so the exact shade may change but the text
    // must be neither gone nor still white.
    EXPECT_GT(grey, 100);
    EXPECT_LT(grey, 200);
}
