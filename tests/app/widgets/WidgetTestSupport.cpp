/*
 * Lets tests work on widgets without an operator: it runs the event loop for a time, paints a
 * widget into an image, clicks through the top-level window and answers modal dialogs. A dialog's
 * exec() blocks its caller, so WhenModalShown has to be called before the step that opens the
 * dialog; its timers then fire inside the dialog's event loop. The other helpers keep no state
 * between calls.
 */
#include "WidgetTestSupport.h"

#include <memory>

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QPainter>
#include <QPointer>
#include <QTest>
#include <QWindow>
#include <QThread>
#include <QTimer>
#include <QWidget>

void Spin(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        // Keeps the wait from using a whole processor core while no events come.
        QThread::msleep(1);
    }
}

QImage RenderAlone(QWidget* widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image.convertToFormat(QImage::Format_ARGB32);
}

QString DefaultSkinDir()
{
    return QCoreApplication::applicationDirPath() + QStringLiteral("/skin/default");
}

void WhenModalShown(const std::function<void(QWidget*)>& work, int giveUpMs)
{
    auto* poll = new QTimer(qApp);
    poll->setInterval(10);
    // The modal this call handed to `work`: giving up closes that one only,
    // never a modal a later step opened meanwhile.
    auto handed = std::make_shared<QPointer<QWidget>>();
    QObject::connect(poll, &QTimer::timeout, [poll, work, handed] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        // Stopped before `work` runs: `work` may process events itself, and a further tick would
        // call it a second time.
        poll->stop();
        poll->deleteLater();
        *handed = modal;
        work(modal);
    });
    poll->start();
    // Goes null once a found modal has had the timer deleted, which is how the give-up step tells
    // the two cases apart.
    QPointer<QTimer> stillPolling(poll);
    QTimer::singleShot(giveUpMs, qApp, [stillPolling, handed] {
        if (stillPolling) {
            // No modal came: stop looking (a late one must not run `work`,
            // whose captures are gone by then) and close what hangs.
            stillPolling->deleteLater();
            while (QWidget* modal = QApplication::activeModalWidget())
                if (auto* dialog = qobject_cast<QDialog*>(modal))
                    dialog->done(-100);
                else
                    break;
        } else if (auto* dialog = qobject_cast<QDialog*>(handed->data())) {
            if (dialog->isVisible())
                dialog->done(-100);
        }
    });
}

bool ClickWithMouse(QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return false;
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, widget->rect().center());
    // A child of the widget at that point counts as a hit as well; a sibling lying over it does
    // not.
    QWidget* under = top->childAt(at);
    if (!top->windowHandle() || (under != widget && !widget->isAncestorOf(under)))
        return false;
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier, at);
    return true;
}

QWidget* TitleBarClose(QWidget* window)
{
    return window ? window->findChild<QWidget*>(QStringLiteral("titleBarClose")) : nullptr;
}
