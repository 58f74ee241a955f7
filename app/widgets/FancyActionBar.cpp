/*
 * Builds a row of buttons that each draw one QAction, with a hover glow, a pressed band, a
 * shadowed icon and optional text lines. The bar creates a button per action and connects the
 * action's changed() signal to it, so that visibility follows the action. Titles are read from the
 * action's dynamic properties whenever a button is measured or painted. Hovering starts an
 * animation of the fader property, and each step of it schedules a repaint that turns the value
 * into the glow's strength.
 */
#include "FancyActionBar.h"

#include <algorithm>
#include <cmath>

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLinearGradient>
#include <QPainter>
#include <QPropertyAnimation>

#include "PaintStyle.h"

namespace {

// sizeHint() and paintEvent() both take their line height from the bold form, so the room asked
// for and the room used follow the same font.
QFont titleFont(const QFont& base, bool bold)
{
    QFont f = base;
    f.setPointSizeF(PaintStyle::titleFontSize());
    if (bold)
        f.setWeight(QFont::Bold);
    return f;
}

// A band that is transparent at the top and bottom and `middle` halfway.
QLinearGradient band(const QRect& r, const QColor& middle)
{
    QLinearGradient grad(r.topLeft(), r.bottomLeft());
    // The ends keep the middle colour and drop only its alpha: a middle alpha of 50 is about 25 a
    // quarter of the way down.
    QColor clear = middle;
    clear.setAlpha(0);
    grad.setColorAt(0, clear);
    grad.setColorAt(0.5, middle);
    grad.setColorAt(1, clear);
    return grad;
}

} // namespace

FancyToolButton::FancyToolButton(QWidget* parent)
    : QToolButton(parent)
{
    setAttribute(Qt::WA_Hover, true);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void FancyToolButton::setFader(float value)
{
    m_fader = value;
    update();
}

void FancyToolButton::fadeTo(float end)
{
    // A finished animation deletes itself, which clears the QPointer, so this touches only one
    // that still exists. Without the stop, two animations would write the fader at once.
    if (m_fade)
        m_fade->stop();
    // No start value is set, so the fade begins at the current fader: leaving the button at 0.5
    // fades from 0.5 to 0 without a jump.
    auto* animation = new QPropertyAnimation(this, "fader");
    animation->setDuration(kFadeMs);
    animation->setEndValue(end);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
    m_fade = animation;
}

bool FancyToolButton::event(QEvent* e)
{
    switch (e->type()) {
    // Enter and Leave end here, so QToolButton's own handlers for them do not run.
    case QEvent::Enter:
        fadeTo(1.0f);
        return false;
    case QEvent::Leave:
        fadeTo(0.0f);
        return false;
    default:
        return QToolButton::event(e);
    }
}

bool FancyToolButton::isTitled() const
{
    const QAction* action = defaultAction();
    return action && action->property("titledAction").toBool();
}

QString FancyToolButton::actionText(const char* property) const
{
    // A button without an action, or an action without the property, gives an empty string, which
    // the callers treat as no such line.
    const QAction* action = defaultAction();
    return action ? action->property(property).toString() : QString();
}

QSize FancyToolButton::sizeHint() const
{
    // With a 24x24 icon, a line height of 15, a heading and a subtitle 90 wide, the result is 110
    // wide and 38 + 10 + 17 + 17 = 82 high. The heading never widens the button; it is elided when
    // painted.
    QSizeF size = QSizeF(iconSize()).expandedTo(QSize(64, 38));
    if (isTitled()) {
        const QFontMetrics fm(titleFont(font(), true));
        const qreal lineHeight = fm.height();
        size.rheight() += 10;
        if (!actionText("heading").isEmpty())
            size.rheight() += lineHeight + 2;
        const QString subtitle = actionText("subtitle");
        if (!subtitle.isEmpty()) {
            size.setWidth(std::max(70, fm.horizontalAdvance(subtitle)) + 20);
            size.rheight() += lineHeight + 2;
        }
    }
    return size.toSize();
}

QSize FancyToolButton::minimumSizeHint() const
{
    // Far below sizeHint(), so a layout may squeeze a button when room is short.
    return QSize(8, 8);
}

void FancyToolButton::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();

    // Hover glow.
    if (m_fader > 0 && isEnabled() && !isDown() && !isChecked()) {
        painter.save();
        // The alpha follows the fade up to 40; at a fader of 0.5 it is 20.
        const QLinearGradient grad = band(r, QColor(255, 255, 255, int(std::lround(m_fader * 40))));
        painter.fillRect(r, grad);
        painter.setPen(QPen(QBrush(grad), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.restore();
    }
    // Pressed or checked: a darker band.
    if (isDown() || isChecked()) {
        painter.save();
        const QLinearGradient grad = band(r, QColor(0, 0, 0, 50));
        painter.fillRect(r, grad);
        painter.setPen(QPen(QBrush(grad), 1.0, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin));
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.drawLine(r.topRight(), r.bottomRight());
        painter.drawLine(r.topLeft() + QPoint(1, 0), r.bottomLeft() + QPoint(1, 0));
        painter.drawLine(r.topRight() - QPoint(1, 0), r.bottomRight() - QPoint(1, 0));
        painter.restore();
    }

    const bool titled = isTitled();
    const QString heading = actionText("heading");
    const QString subtitle = actionText("subtitle");
    const QFont normalFont = titleFont(painter.font(), false);
    const QFont boldFont = titleFont(painter.font(), true);
    const int lineHeight = QFontMetrics(boldFont).height();

    // The text lines take their room first and the icon is centred in what is left. In a button
    // 102 high with a line height of 15 and both lines, the space runs from 19 to 82 and the icon
    // from 20 to 81; the heading then starts at 0 and the subtitle at 85.
    QRect iconRect(0, 0, 62, 62);
    QRect space = r;
    if (titled) {
        if (!heading.isEmpty())
            space.setTop(space.top() + lineHeight + 4);
        if (!subtitle.isEmpty())
            space.setBottom(space.bottom() - lineHeight - 4);
    }
    iconRect.moveCenter(space.center());
    PaintStyle::drawIconWithShadow(icon(), iconRect, &painter, isEnabled() ? QIcon::Normal : QIcon::Disabled,
                                   3, QColor(0, 0, 0, 130), QPoint(1, -2));

    if (!titled)
        return;
    const QColor textColor = isEnabled() ? QColor(Qt::white) : QColor(Qt::gray);
    const QColor shadowColor(30, 30, 30, 80);
    auto drawLine = [&](const QRect& line, const QString& text, const QFont& f) {
        painter.setFont(f);
        // The shadow goes one pixel lower and is drawn first so that the text covers it; a
        // disabled button has none.
        if (isEnabled()) {
            painter.setPen(shadowColor);
            painter.drawText(line.translated(0, 1), Qt::AlignCenter, text);
        }
        painter.setPen(textColor);
        painter.drawText(line, Qt::AlignCenter, text);
    };
    const int centreY = iconRect.center().y();
    if (!heading.isEmpty()) {
        const QString elided = QFontMetrics(normalFont).elidedText(heading, Qt::ElideMiddle, width() - 6);
        drawLine(QRect(0, centreY - iconRect.height() / 2 - lineHeight - 4, width(), lineHeight), elided, normalFont);
    }
    // The subtitle needs an icon to be drawn, but its room above is kept either way.
    if (!subtitle.isEmpty() && !icon().isNull()) {
        const QString elided = QFontMetrics(boldFont).elidedText(subtitle, Qt::ElideMiddle, width() - 6);
        // Right under the icon, in the room kept for it above.
        drawLine(QRect(0, centreY + iconRect.height() / 2 + 4, width(), lineHeight), elided, boldFont);
    }
}

void FancyToolButton::actionChanged()
{
    // While the button is forced visible, a hidden action cannot hide it.
    if (m_forceVisible)
        return;
    if (QAction* action = defaultAction())
        setVisible(action->isVisible());
}

void FancyToolButton::setForceVisible(bool visible)
{
    m_forceVisible = visible;
    setVisible(visible);
}

FancyActionBar::FancyActionBar(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("actionbar"));
    // The buttons have a layout of their own, so insertAction()'s index counts buttons only and
    // the 8-pixel gap stays at the right end.
    m_actionsLayout = new QHBoxLayout;
    auto* layout = new QHBoxLayout(this);
    layout->addLayout(m_actionsLayout);
    layout->addSpacing(8);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 2, 0, 0);
}

FancyToolButton* FancyActionBar::makeButton(QAction* action)
{
    auto* button = new FancyToolButton(this);
    button->setDefaultAction(action);
    // The text form of connect is needed because actionChanged() is private to the button; a
    // member pointer to it would not compile here.
    connect(action, SIGNAL(changed()), button, SLOT(actionChanged()));
    return button;
}

FancyToolButton* FancyActionBar::appendAction(QAction* action)
{
    FancyToolButton* button = makeButton(action);
    m_actionsLayout->addWidget(button);
    return button;
}

FancyToolButton* FancyActionBar::insertAction(int index, QAction* action)
{
    FancyToolButton* button = makeButton(action);
    m_actionsLayout->insertWidget(index, button);
    return button;
}

QSize FancyActionBar::minimumSizeHint() const
{
    // Keeps an outer layout from squeezing the row down to the buttons' tiny minimum.
    return sizeHint();
}

void FancyActionBar::paintEvent(QPaintEvent*)
{
}
