/*
 * Counts seconds down with a QObject timer and shows the count in a label. startCountdown() resets
 * the count and starts the timer, and timerEvent() takes one off per tick until it hides the
 * dialog and emits sig_timeout(). Stopping or cancelling kills the timer without the signal. A
 * non-zero m_timerId marks a running timer.
 */
#include "CWaitingWidget.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimerEvent>

namespace {
constexpr int kTickMs = 1000;
}  // namespace

CWaitingWidget::CWaitingWidget(int seconds, const QString& text, QWidget* parent)
    : QDialog(parent), m_totalSeconds(seconds), m_remainingSeconds(seconds)
{
    setObjectName(QStringLiteral("CWaitingWidget"));
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint);
    resize(409, 66);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(99, 99, 99));
    setPalette(palette);
    setAutoFillBackground(true);

    m_cancel = new QPushButton(tr("Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("pushButtonCancel"));
    m_cancel->setGeometry(320, 40, 75, 23);
    m_cancel->setFocusPolicy(Qt::NoFocus);
    m_cancel->setAutoFillBackground(true);
    m_cancel->setStyleSheet(QStringLiteral(
        "color:rgb(250,250,250);background:rgb(26, 37, 43);border:2px solid rgb(16, 18, 23)"));

    const QString labelStyle = QStringLiteral("color:rgb(250, 250, 250)");
    m_content = new QLabel(text, this);
    m_content->setObjectName(QStringLiteral("labelContent"));
    m_content->setGeometry(10, 10, 301, 31);
    m_content->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_content->setWordWrap(true);
    m_content->setStyleSheet(labelStyle);

    m_timer = new QLabel(this);
    m_timer->setObjectName(QStringLiteral("labelTimer"));
    m_timer->setGeometry(340, 10, 41, 16);
    m_timer->setStyleSheet(labelStyle);
    showRemaining();

    // Half the dialog's size is taken off the screen's centre: a 1920x1080 screen at the origin
    // puts the 409x66 dialog at (755, 507).
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->geometry().center() - rect().center());
    connect(m_cancel, &QPushButton::clicked, this, &CWaitingWidget::onCancel);
}

bool CWaitingWidget::startCountdown()
{
    if (m_timerId)
        killTimer(m_timerId);   // a second start never leaves a second timer ticking
    m_remainingSeconds = m_totalSeconds;
    showRemaining();
    m_timerId = startTimer(kTickMs);
    return true;
}

bool CWaitingWidget::stopCountdown()
{
    // The label is not refreshed here, so it keeps the last number until the next start.
    m_remainingSeconds = kStoppedCount;
    if (m_timerId)
        killTimer(m_timerId);
    m_timerId = 0;
    return true;
}

void CWaitingWidget::onCancel()
{
    stopCountdown();
    hide();
}

void CWaitingWidget::timerEvent(QTimerEvent* event)
{
    if (event->timerId() != m_timerId) {
        QDialog::timerEvent(event);
        return;
    }
    // A total of 3 shows 2, 1, 0 and times out on the third tick; a total of 0 or less ends on the
    // first.
    --m_remainingSeconds;
    showRemaining();
    if (m_remainingSeconds <= 0) {
        // The timer is cleared before the signal goes out, so a slot may call startCountdown()
        // again without its new timer being killed here.
        killTimer(m_timerId);
        m_timerId = 0;
        hide();
        emit sig_timeout();
    }
}

void CWaitingWidget::showRemaining()
{
    m_timer->setText(QStringLiteral("%1(s)").arg(m_remainingSeconds));
}
