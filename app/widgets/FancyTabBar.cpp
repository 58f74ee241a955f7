/*
 * Keeps a frameless strip at the right edge of its target and switches it between a narrow and a
 * wide size. Mouse movement expands it at once; leaving it runs the fader down, and the end of
 * that animation collapses it. Both paths end in onAnimationFinished(bool), which resets the
 * fader, resizes and repositions the strip.
 */
#include "FancyTabBar.h"

#include <algorithm>

#include <QEvent>
#include <QPainter>
#include <QPixmap>
#include <QPropertyAnimation>

#include "WidgetResources.h"

CFancyTabBar::CFancyTabBar(QWidget* parent)
    : QFrame(parent, Qt::Window | Qt::FramelessWindowHint)
{
    // Without tracking, moves arrive only while a button is held, and hovering would not expand
    // the strip.
    setMouseTracking(true);
    setAttribute(Qt::WA_NoSystemBackground);
    m_animation = new QPropertyAnimation(this, "fader", this);
    m_animation->setDuration(kFadeMs);
    m_animation->setEndValue(0.0f);
    connect(m_animation, &QPropertyAnimation::finished, this,
            static_cast<void (CFancyTabBar::*)()>(&CFancyTabBar::onAnimationFinished));
    resize(sizeHint());
}

void CFancyTabBar::setFader(float value)
{
    m_fader = value;
    update();
}

void CFancyTabBar::setTarget(QWidget* target)
{
    m_target = target;
    if (!target)
        return;
    if (!m_pinned)
        setParent(target, windowFlags());  // stays a frameless window, owned by the target
    else
        move(target->mapToGlobal(QPoint(0, 0)));
}

void CFancyTabBar::setPinned(bool pinned)
{
    m_pinned = pinned;
}

bool CFancyTabBar::isCollapsed() const
{
    return m_pinned ? false : m_collapsed;
}

void CFancyTabBar::setCollapsed(bool collapse, bool animate)
{
    if (collapse && m_pinned)
        return;
    // Only the fade starts here; m_collapsed changes when it finishes. Expanding is immediate even
    // with `animate` set.
    if (animate && collapse) {
        m_animation->setStartValue(m_fader);
        m_animation->start();
        return;
    }
    m_animation->stop();
    m_fader = 1.0f;
    m_collapsed = collapse;
    onAnimationFinished(false);
}

QSize CFancyTabBar::sizeHint() const
{
    return isCollapsed() ? QSize(12, 200) : QSize(80, 200);
}

QSize CFancyTabBar::minimumSizeHint() const
{
    return sizeHint();
}

void CFancyTabBar::onAnimationFinished()
{
    onAnimationFinished(true);
}

void CFancyTabBar::onAnimationFinished(bool bAuto)
{
    // Must come before the fader is reset: a fade that ran to 0 means collapsed.
    if (bAuto)
        m_collapsed = qFuzzyIsNull(m_fader);
    m_fader = 1.0f;
    resize(sizeHint());
    if (m_target) {
        // An expanded strip on an 800x600 target sits at (720, 200); a target smaller than the
        // strip gives 0 instead of a negative offset.
        const QPoint corner(std::max(0, m_target->width() - width()),
                            std::max(0, m_target->height() - height()) / 2);
        move(m_target->mapToGlobal(corner));
    }
    update();
}

bool CFancyTabBar::event(QEvent* e)
{
    switch (e->type()) {
    case QEvent::MouseMove:
        // Stopping midway does not emit finished(), so the interrupted fade cannot collapse the
        // strip later.
        m_animation->stop();
        m_fader = 1.0f;
        update();
        m_collapsed = false;
        onAnimationFinished(false);
        emit mouseEnter();
        return false;
    case QEvent::Leave:
        if (!m_pinned) {
            m_animation->setStartValue(1.0f);
            m_animation->start();
        }
        return false;
    default:
        return QFrame::event(e);
    }
}

void CFancyTabBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setOpacity(m_fader);
    if (isCollapsed()) {
        p.drawPixmap(1, height() / 2, QPixmap(WidgetResources::kStripArrow));
    } else {
        // The fader counts twice, in the opacity and in the alpha: at 0.5 an alpha of 40 is
        // painted at half strength.
        p.fillRect(rect(), QColor(100, 100, 100, int(m_fader * 80)));
    }
}
