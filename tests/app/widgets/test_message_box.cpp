// The modal frameless message box: which number each way of closing it
// returns, and how its panel sits over the parent.
#include <gtest/gtest.h>

#include <cstdlib>

#include <QApplication>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QTest>

#include "CMessageBox.h"
#include "WidgetTestSupport.h"

namespace {

// Drives CMessageBox through its static question and warning calls, through exec and through a
// plain show. The modal calls block until the box closes, so each test first registers a callback
// with WhenModalShown; the callback gets the open box, casts it, presses a button or Escape, and
// the blocked call then returns the number to compare. Static calls are expected to return button
// positions, exec the standard button's value.
CMessageBox* AsBox(QWidget* modal)
{
    auto* box = qobject_cast<CMessageBox*>(modal);
    // A non-fatal check, because gtest's ASSERT macros need a function returning void; callers
    // test the pointer themselves.
    EXPECT_NE(box, nullptr);
    return box;
}

} // namespace

TEST(MessageBox, QuestionReturnsTheNumberOfTheClickedButton)
{
    QWidget parent;
    parent.setGeometry(0, 0, 800, 600);
    for (int clicked = 0; clicked < 3; ++clicked) {
        // Fresh for each pass, so the comparison below sees the texts of one box only.
        QStringList shown;
        WhenModalShown([&](QWidget* modal) {
            CMessageBox* box = AsBox(modal);
            if (!box) return;
            for (QAbstractButton* b : box->customButtons())
                shown << b->text();
            // The button at position 0, 1 or 2 is clicked, and the same number must come back from
            // question.
            QTest::mouseClick(box->customButtons().at(clicked), Qt::LeftButton);
        });
        const int result = CMessageBox::question(&parent, QStringLiteral("Prompt"),
                                                 QStringLiteral("Do you want to go on?"),
                                                 QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C"));
        EXPECT_EQ(result, clicked);
        EXPECT_EQ(shown, (QStringList{"A", "B", "C"}));
    }
}

TEST(MessageBox, EscapeReturnsTheEscapeValueNeverTheFirstButton)
{
    struct Case { int escapeNumber; int expected; };
    // An escape number naming a button is returned as it is, including 0. -1 stays -1, and 5,
    // which names no button, also gives -1.
    const Case cases[] = {{1, 1}, {-1, -1}, {0, 0}, {5, -1}};
    for (const Case& c : cases) {
        WhenModalShown([](QWidget* modal) {
            CMessageBox* box = AsBox(modal);
            if (!box) return;
            // Escape where the operator is: on a button inside the panel.
            QTest::keyClick(box->customButtons().at(0), Qt::Key_Escape);
        });
        const int result = CMessageBox::question(nullptr, QStringLiteral("Prompt"),
                                                 QStringLiteral("Do you want to delete the record plan?"),
                                                 QStringLiteral("Yes"), QStringLiteral("No"), QString(), 0,
                                                 c.escapeNumber);
        EXPECT_EQ(result, c.expected) << "escape number " << c.escapeNumber;
    }
}

TEST(MessageBox, EmptyFirstTextBecomesOk)
{
    QString text;
    WhenModalShown([&](QWidget* modal) {
        CMessageBox* box = AsBox(modal);
        if (!box) return;
        ASSERT_EQ(box->customButtons().size(), 1);
        text = box->customButtons().at(0)->text();
        box->customButtons().at(0)->click();
    });
    // The sole button has position 0. The callback has already run when warning returns, so text
    // is filled for the next check.
    EXPECT_EQ(CMessageBox::warning(nullptr, QStringLiteral("Title"), QStringLiteral("Text")), 0);
    EXPECT_EQ(text, QStringLiteral("OK"));
}

TEST(MessageBox, StandardButtonsReturnTheirValue)
{
    CMessageBox box(4, QStringLiteral("Title"), QStringLiteral("Sure?"),
                    QDialogButtonBox::Yes | QDialogButtonBox::No);
    WhenModalShown([](QWidget* modal) {
        auto* b = qobject_cast<CMessageBox*>(modal);
        if (!b) return;
        // The search starts at the panel, where the buttons live. Matching with contains also
        // accepts a mnemonic, as in "&No".
        for (QPushButton* button : b->panel()->findChildren<QPushButton*>())
            if (button->text().contains(QStringLiteral("No")))
                button->click();
    });
    // The result is the enum value of No, 65536, and not the button's position.
    EXPECT_EQ(box.exec(), int(QDialogButtonBox::No));
    EXPECT_NE(box.clickedButton(), nullptr);
    EXPECT_FALSE(box.panel()->isVisible());
}

TEST(MessageBox, PanelIsCentredRoundAndFramelessOverTheParent)
{
    QWidget parent;
    parent.setGeometry(0, 0, 800, 600);
    CMessageBox box(1, QStringLiteral("Title"), QStringLiteral("Some information"),
                    QDialogButtonBox::Ok, &parent);
    EXPECT_EQ(box.geometry(), parent.geometry());
    // The overlay is half opaque even with a parent, unlike CFancyDialog, which is fully
    // transparent in that case.
    EXPECT_NEAR(box.windowOpacity(), 0.5, 0.01);
    EXPECT_TRUE(box.isModal());
    box.show();
    QFrame* panel = box.panel();
    // The checks on size, position and mask need the panel on screen, so showing it is awaited
    // first.
    ASSERT_TRUE(WaitUntil([&] { return panel->isVisible(); }, 2000));
    QCoreApplication::processEvents();
    EXPECT_GE(panel->width(), 250);
    // One pixel of slack covers an odd difference in width: a 251-pixel panel cannot sit exactly
    // in the middle of 800.
    EXPECT_LE(std::abs(panel->geometry().center().x() - box.geometry().center().x()), 1);
    EXPECT_LE(std::abs(panel->geometry().center().y() - box.geometry().center().y()), 1);
    EXPECT_FALSE(panel->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(panel->mask().contains(panel->rect().center()));
    // Both labels are looked up by object name, so renaming them in the box breaks this test.
    auto* label = panel->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->text(), QStringLiteral("Some information"));
    auto* icon = panel->findChild<QLabel*>(QStringLiteral("msgboxex_icon_label"));
    ASSERT_NE(icon, nullptr);
    // ReturnByValue picks the overload that returns a pixmap rather than a pointer to one.
    EXPECT_FALSE(icon->pixmap(Qt::ReturnByValue).isNull());
    box.hide();
}
