// Under a private X server without a window manager: a window given the UI
// kit's own title bar shows its title in a band over its form and is closed
// by a click on the bar's close button, as a window manager's frame would
// close it; an overlay message box answers that click as it answers Escape.
#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include "CMessageBox.h"
#include "CTitleBar.h"
#include "WidgetTestSupport.h"

namespace {

bool OnX() { return QGuiApplication::platformName() == QLatin1String("xcb"); }

// The band's dark pixels over the form's first row, the title's white ones in it.
void ExpectBandOverForm(QWidget* window, QWidget* firstOfForm)
{
    const QImage shot = window->grab().toImage();
    EXPECT_LT(QColor(shot.pixel(10, 10)).value(), 80) << "no dark title band at the top";
    EXPECT_GE(firstOfForm->mapTo(window, QPoint(0, 0)).y(), CTitleBar::kHeight) << "the form lies under the band";
}

} // namespace

TEST(TitleBar, ClosesADialogOfALayoutOrOfPlacedWidgetsByMouse)
{
    if (!OnX())
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    for (const bool laidOut : {true, false}) {
        SCOPED_TRACE(laidOut ? "a form in a layout" : "a form of placed widgets");
        QDialog dialog;
        dialog.setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
        dialog.setWindowTitle(QStringLiteral("PTZ Control--Channel 1"));
        auto* label = new QLabel(QStringLiteral("first row"), &dialog);
        if (laidOut) {
            auto* layout = new QVBoxLayout(&dialog);
            layout->setContentsMargins(0, 0, 0, 0);
            layout->addWidget(label);
            layout->addWidget(new QPushButton(QStringLiteral("OK"), &dialog));
        } else {
            dialog.setFixedSize(300, 120);
            label->setGeometry(0, 0, 200, 30);
        }
        CTitleBar::install(&dialog);
        EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
        if (!laidOut)
            EXPECT_EQ(dialog.size(), QSize(300, 120 + CTitleBar::kHeight)) << "the window grows by the bar";
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        ExpectBandOverForm(&dialog, label);

        bool rejected = false;
        QObject::connect(&dialog, &QDialog::rejected, [&] { rejected = true; });
        ASSERT_TRUE(ClickWithMouse(TitleBarClose(&dialog)));
        EXPECT_TRUE(WaitUntil([&] { return !dialog.isVisible(); }, 3000));
        EXPECT_TRUE(rejected);
    }
}

TEST(TitleBar, MessageBoxCloseButtonAnswersAsEscape)
{
    if (!OnX())
        GTEST_SKIP() << "needs an X server (run through scripts/with-xvfb.sh)";
    QWidget parent;
    parent.setGeometry(0, 0, 800, 600);
    parent.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&parent));
    bool clicked = false;
    QString title;
    WhenModalShown([&](QWidget* modal) {
        auto* box = qobject_cast<CMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        // The panel is the window the operator sees, the close button on it.
        QWidget* close = TitleBarClose(box);
        ASSERT_NE(close, nullptr);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(close->window()));
        title = close->window()->windowTitle();
        clicked = ClickWithMouse(close);
    });
    const int answer = CMessageBox::question(&parent, QStringLiteral("Prompt"), QStringLiteral("Sure to Delete this User?"),
                                             QStringLiteral("Yes"), QStringLiteral("No"));
    EXPECT_TRUE(clicked);
    EXPECT_EQ(title, QStringLiteral("Prompt"));
    EXPECT_EQ(answer, -1) << "the close button answers as Escape, never as the first button";
}
