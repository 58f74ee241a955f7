#include "WidgetTestSupport.h"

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
    QObject::connect(poll, &QTimer::timeout, [poll, work] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible())
            return;
        poll->stop();
        poll->deleteLater();
        work(modal);
    });
    poll->start();
    QTimer::singleShot(giveUpMs, qApp, [] {
        while (QWidget* modal = QApplication::activeModalWidget())
            if (auto* dialog = qobject_cast<QDialog*>(modal))
                dialog->done(-100);
            else
                break;
    });
}

bool ClickWithMouse(QWidget* widget)
{
    if (!widget || !widget->isVisible())
        return false;
    QWidget* top = widget->window();
    const QPoint at = widget->mapTo(top, widget->rect().center());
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
