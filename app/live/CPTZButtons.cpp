/*
 * Builds a round pad from nine full-size buttons stacked at the same spot, each cut to its own
 * polygon by a mask. The mask decides which button gets the mouse and which part of the shared
 * background picture it paints. Presses and releases of the left button leave as clicked(code,
 * state), which the pad passes on as its own signal of the same form.
 */
#include "CPTZButtons.h"

#include <QMouseEvent>
#include <QPolygon>
#include <QRegion>

#include <cmath>

#include "GuiSettings.h"

namespace {

constexpr int kCentre = 46;
constexpr int kOuterRadius = 46;
constexpr int kInnerRadius = 20;
constexpr int kPoints = 16;

// Point k of a circle: angle k * 22.5 degrees clockwise from 12 o'clock.
QPoint CirclePoint(int radius, int k)
{
    // The double modulo folds negative steps into 0-15: the first sector asks for k = -1 and gets
    // point 15, at 337.5 degrees.
    const double theta = ((k % kPoints + kPoints) % kPoints) * M_PI / 8.0;
    return QPoint(kCentre + int(std::lround(radius * std::sin(theta))),
                  kCentre - int(std::lround(radius * std::cos(theta))));
}

// Direction codes by sector, clockwise from 12 o'clock (45 degrees each).
constexpr int kSectorCodes[8] = {0, 6, 3, 7, 1, 5, 2, 4};

}  // namespace

CCommandButton::CCommandButton(QWidget* parent) : QToolButton(parent)
{
    setStyleSheet(QStringLiteral("border-radius:0px;"));
}

void CCommandButton::mousePressEvent(QMouseEvent* event)
{
    QToolButton::mousePressEvent(event);
    // A press with another button starts nothing: its release would send no stop.
    if (event->button() == Qt::LeftButton)
        emit clicked(m_code, 1);
}

void CCommandButton::mouseReleaseEvent(QMouseEvent* event)
{
    // The base class goes first because it toggles a checkable button; the line below must see the
    // new state. Such a button reports 1 on the release that checks it and 0 on the one that
    // unchecks it.
    QToolButton::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton)
        emit clicked(m_code, isCheckable() && isChecked() ? 1 : 0);
}

CPTZButtons::CPTZButtons(QWidget* parent) : QFrame(parent)
{
    setFixedSize(kWidth, kHeight);
    auto makeButton = [this](int code, const QPolygon& mask) {
        auto* button = new CCommandButton(this);
        button->setObjectName(QStringLiteral("PtzButtons"));
        button->setCode(code);
        button->setFixedSize(kWidth, kHeight);
        button->move(0, 0);
        button->setMask(QRegion(mask, Qt::OddEvenFill));
        button->setFocusPolicy(Qt::NoFocus);
        connect(button, &CCommandButton::clicked, this, &CPTZButtons::clicked);
        return button;
    };
    for (int s = 0; s < 8; ++s) {
        // Sector 2 has its centre at point 4, which is 3 o'clock, and spans points 3 to 5; its
        // code is 3.
        const int k = 2 * s;  // the sector's centre point
        QPolygon hexagon;
        hexagon << CirclePoint(kOuterRadius, k - 1) << CirclePoint(kOuterRadius, k)
                << CirclePoint(kOuterRadius, k + 1) << CirclePoint(kInnerRadius, k + 1)
                << CirclePoint(kInnerRadius, k) << CirclePoint(kInnerRadius, k - 1);
        m_sectors[s] = makeButton(kSectorCodes[s], hexagon);
    }
    QPolygon inner;
    for (int k = 0; k < kPoints; ++k)
        inner << CirclePoint(kInnerRadius, k);
    m_centre = makeButton(0, inner);
    // The centre shares code 0 with the top sector, so it must stay disabled or a press on it
    // would report that direction.
    m_centre->setEnabled(false);

    const QString skin = skinPath();
    setStyleSheet(
        QStringLiteral("QToolButton{border:0px;background-image:url(%1/button/ptz_btn_normal.png);}").arg(skin) +
        QStringLiteral("QToolButton:hover{background-image:url(%1/button/ptz_btn_over.png);}").arg(skin) +
        QStringLiteral("QToolButton:pressed,QPushButton:checked{background-image:url(%1/button/ptz_btn_over.png);}")
            .arg(skin));
}

CCommandButton* CPTZButtons::button(int code) const
{
    // The centre is reached by a negative code, as code 0 finds the top sector.
    if (code < 0)
        return m_centre;
    for (int s = 0; s < 8; ++s)
        if (kSectorCodes[s] == code)
            return m_sectors[s];
    return nullptr;
}
