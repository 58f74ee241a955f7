#include "FancyMessageBox.h"

#include <atomic>

#include <QCoreApplication>
#include <QGraphicsOpacityEffect>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>
#include <QScreen>
#include <QThread>

namespace {

std::atomic<FancyMessageBox*> g_instance{nullptr};

bool onGuiThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// Runs `work` on the GUI thread later (queued on the application object).
template <typename Work>
void onGuiThreadLater(Work work)
{
    if (QCoreApplication* app = QCoreApplication::instance())
        QMetaObject::invokeMethod(app, work, Qt::QueuedConnection);
}

} // namespace

FancyMessageBox::FancyMessageBox(QWidget* parent)
    : QLabel(parent)
{
    init();
}

FancyMessageBox::FancyMessageBox(const QString& text, QWidget* parent)
    : QLabel(text, parent)
{
    init();
}

void FancyMessageBox::init()
{
    setWindowFlags(Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    setAttribute(Qt::WA_TranslucentBackground);
    setFixedHeight(50);

    m_effect = new QGraphicsOpacityEffect(this);
    setGraphicsEffect(m_effect);

    // Fade in over 1.2 s, stay until 2.7 s, fade out over 0.3 s.
    m_animation = new QPropertyAnimation(this, "opacity", this);
    m_animation->setDuration(kDurationMs);
    m_animation->setStartValue(0.0);
    m_animation->setKeyValueAt(0.4, 1.0);
    m_animation->setKeyValueAt(0.9, 1.0);
    m_animation->setEndValue(0.0);
    connect(m_animation, &QPropertyAnimation::finished, this, &QWidget::hide);

    connect(this, &FancyMessageBox::signal_message, this, &FancyMessageBox::slot_message);
}

FancyMessageBox* FancyMessageBox::instance()
{
    FancyMessageBox* box = g_instance.load();
    if (box || !QCoreApplication::instance())
        return box;
    if (!onGuiThread()) {
        onGuiThreadLater([] { FancyMessageBox::instance(); });
        return nullptr;
    }
    box = new FancyMessageBox();
    g_instance.store(box);
    return box;
}

void FancyMessageBox::destroyInstance()
{
    delete g_instance.exchange(nullptr);
}

double FancyMessageBox::opacity() const
{
    return m_effect->opacity();
}

void FancyMessageBox::setOpacity(double opacity)
{
    m_effect->setOpacity(opacity);
}

QFont FancyMessageBox::toastFont(const QFont& base)
{
    QFont f = base;
    f.setPointSize(10);
    f.setWeight(QFont::Bold);
    return f;
}

void FancyMessageBox::slot_message(const QString& text)
{
    setText(text);
    resize(QFontMetrics(toastFont(font())).horizontalAdvance(text) + 20, 50);
    // The toast sits centred in the lower third of the screen.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect s = screen->availableGeometry();
        move(s.x() + (s.width() - width()) / 2, s.y() + s.height() * 2 / 3);
    }
    replay();
}

void FancyMessageBox::replay()
{
    if (m_animation->state() == QAbstractAnimation::Running)
        m_animation->stop();
    show();
    // Windows made after the toast's own window lie above it, and without a
    // window manager the stay-on-top hint does nothing: raise it each time.
    raise();
    setOpacity(0);
    m_animation->start();
}

void FancyMessageBox::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(127, 127, 127));
    QLinearGradient grad(0, 0, 0, height());
    grad.setColorAt(0, QColor(170, 170, 170));
    grad.setColorAt(1, QColor(100, 100, 100));
    p.setBrush(grad);
    p.drawRect(0, 0, width() - 1, height() - 1);
    p.setPen(QColor(222, 222, 222));
    p.setFont(toastFont(font()));
    p.drawText(rect(), Qt::AlignCenter, text());
}

void FancyMessageBox::showEvent(QShowEvent*)
{
}

namespace {

// The toast, created here when this is the GUI thread. On another thread
// before it exists: null, and `retry` runs on the GUI thread later.
template <typename Retry>
FancyMessageBox* toastOrRetry(Retry retry)
{
    if (FancyMessageBox* box = g_instance.load())
        return box;
    if (onGuiThread())
        return FancyMessageBox::instance();
    onGuiThreadLater(retry);
    return nullptr;
}

} // namespace

void showFancyMessage(const QString& text)
{
    FancyMessageBox* box = toastOrRetry([text] { showFancyMessage(text); });
    if (!box)
        return;
    if (QThread::currentThread() == box->thread())
        box->slot_message(text);
    else
        emit box->signal_message(text);
}

void postFancyMessage(const QString& text)
{
    if (FancyMessageBox* box = toastOrRetry([text] { postFancyMessage(text); }))
        emit box->signal_message(text);
}
