/*
 * Lays out slanted tab buttons in a row, from the first visible one onwards, and scrolls by hiding
 * or showing whole tabs at the left. The position in m_buttons, the button's own index and its id
 * in the group are the same number, which the click signals carry, so adding and removing must
 * keep the three in step. m_firstVisible and m_availableWidth drive the layout: changes to tabs or
 * size end in placing the buttons and checking whether the scroll buttons are needed.
 */
#include "ParalleTabBar.h"

#include <QButtonGroup>
#include <QIcon>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include "WidgetResources.h"

CParalleButton::CParalleButton(QWidget* parent)
    : QToolButton(parent)
{
    QFont f(QStringLiteral("Helvetica Neue"));
    f.setPointSize(12);
    setFont(f);
    setFocusPolicy(Qt::NoFocus);
}

void CParalleButton::setText(const QString& text)
{
    QToolButton::setText(text);
    fitToHeight(height());
}

void CParalleButton::fitToHeight(int h)
{
    const QFontMetrics fm(font());
    // A height too small for the font leaves the button's size as it is. Otherwise the width grows
    // with the spare height: text 60 wide, font height 15 and h = 22 give 60 + 7 + 25 = 92.
    if (h < fm.height())
        return;
    resize(fm.horizontalAdvance(text()) + (h - fm.height()) + 25, h);
}

QPolygon CParalleButton::shape() const
{
    QPolygon polygon;
    // The left edge slants from 12 at the top to 0 at the bottom, and the right edge leans the
    // same way by kOverlap.
    polygon << QPoint(12, 0) << QPoint(0, height()) << QPoint(width() - kOverlap, height()) << QPoint(width(), 0);
    return polygon;
}

void CParalleButton::mouseReleaseEvent(QMouseEvent* event)
{
    QToolButton::mouseReleaseEvent(event);
    if (event->button() == Qt::RightButton)
        emit RClicked(m_index);
}

void CParalleButton::paintEvent(QPaintEvent* event)
{
    QToolButton::paintEvent(event);
    QPainter p(this);
    p.setPen(Qt::gray);
    // Traces the left slant of shape(), so the two must change together.
    p.drawLine(QPoint(12, 0), QPoint(0, height()));
}

void CParalleButton::resizeEvent(QResizeEvent* event)
{
    QToolButton::resizeEvent(event);
    // The shape depends on the size, so it is cut again on every resize. Clicks outside the mask
    // go to whatever lies below, such as the neighbouring tab.
    setMask(QRegion(shape()));
}

CParalleTabBar::CParalleTabBar(QWidget* parent)
    : QFrame(parent)
    , m_group(new QButtonGroup(this))
{
    setSizePolicy(QSizePolicy::Expanding, sizePolicy().verticalPolicy());

    m_closeButton = new QToolButton(this);
    m_closeButton->setFixedSize(17, 16);
    m_closeButton->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    m_closeButton->setStyleSheet(QStringLiteral(
        "QToolButton{border:0px; border-radius:0px; background:transparent;}"
        "QToolButton:hover,QToolButton:pressed{border:1px solid blue; background:rgba(82,89,210,160);}"));

    auto makeScrollButton = [this](const char* icon) {
        auto* button = new QToolButton(this);
        button->setFixedWidth(15);
        button->setIcon(QIcon(QString::fromLatin1(icon)));
        button->setStyleSheet(QStringLiteral("border-radius:0px;"));
        button->hide();
        return button;
    };
    m_leftButton = makeScrollButton(WidgetResources::kScrollLeft);
    m_rightButton = makeScrollButton(WidgetResources::kScrollRight);

    connect(m_group, &QButtonGroup::idClicked, this, &CParalleTabBar::clicked);
    connect(m_closeButton, &QToolButton::clicked, this, &CParalleTabBar::closedClicked);
    connect(m_leftButton, &QToolButton::clicked, this, &CParalleTabBar::onPreOne);
    connect(m_rightButton, &QToolButton::clicked, this, &CParalleTabBar::onNxtOne);
}

CParalleButton* CParalleTabBar::button(int index) const
{
    // An index out of range gives null, which the callers use as their check.
    return index >= 0 && index < m_buttons.size() ? m_buttons.at(index) : nullptr;
}

int CParalleTabBar::totalWidth() const
{
    int total = 0;
    for (const CParalleButton* b : m_buttons)
        total += span(b);
    return total;
}

int CParalleTabBar::visibleWidth() const
{
    int visible = 0;
    for (int i = m_firstVisible; i < m_buttons.size(); ++i)
        visible += span(m_buttons.at(i));
    return visible;
}

int CParalleTabBar::addTab(const QString& text)
{
    auto* b = new CParalleButton(this);
    b->setCheckable(true);
    // The qualified call skips the resizing in CParalleButton::setText(), as the next line does
    // it.
    b->QToolButton::setText(text);
    b->fitToHeight(height());
    const int index = count();
    m_group->addButton(b, index);
    // The new button is not in m_buttons yet, so visibleWidth() is exactly where the row ends.
    // Appending it first would push it too far right.
    b->move(visibleWidth(), 0);
    b->show();
    b->setIndex(index);
    connect(b, &CParalleButton::RClicked, this, &CParalleTabBar::RClicked);
    m_buttons.append(b);

    // A new child is stacked above its older siblings and could cover the close button.
    m_closeButton->raise();
    updateScrollButtons();
    return index;
}

void CParalleTabBar::removeTab(int index)
{
    CParalleButton* b = button(index);
    if (!b)
        return;
    m_group->removeButton(b);
    m_buttons.removeAt(index);
    delete b;
    // When a hidden tab on the left goes, the first visible one moves down by one place and has to
    // stay the same tab.
    if (index < m_firstVisible)
        --m_firstVisible;
    // Later tabs move up by one; their numbers follow.
    for (int i = index; i < m_buttons.size(); ++i) {
        m_buttons.at(i)->setIndex(i);
        m_group->setId(m_buttons.at(i), i);
    }
    // Brings hidden tabs back while the shown ones fit, and may go one too far: with 300 available
    // and 280 shown, a hidden tab of 90 still appears and ends the loop at 370.
    while (visibleWidth() <= m_availableWidth && m_firstVisible > 0) {
        --m_firstVisible;
        m_buttons.at(m_firstVisible)->show();
    }
    layoutButtons();
    updateScrollButtons();
}

bool CParalleTabBar::setCurrentIndex(int index)
{
    CParalleButton* b = button(index);
    if (!b)
        return false;
    // Checking a button from code does not send the group's idClicked, so clicked() is not emitted
    // here. The first tab has no close button.
    b->setChecked(true);
    m_closeButton->setVisible(index != 0);
    return true;
}

void CParalleTabBar::layoutButtons()
{
    int x = 0;
    for (int i = m_firstVisible; i < m_buttons.size(); ++i) {
        CParalleButton* b = m_buttons.at(i);
        b->fitToHeight(height());
        b->move(x, 0);
        x += span(b);
    }
}

void CParalleTabBar::updateScrollButtons()
{
    // Hidden tabs count too. The scroll buttons therefore stay while the bar is scrolled, and
    // scrolling itself needs no update of them.
    const bool overflow = m_availableWidth < totalWidth();
    for (QToolButton* b : {m_leftButton, m_rightButton}) {
        b->setVisible(overflow);
        if (overflow)
            b->raise();
    }
}

void CParalleTabBar::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    // The last 70 pixels are kept for the close and scroll buttons. At a width of 400 the tabs get
    // 330, and the left, right and close buttons start at 352, 366 and 377.
    m_availableWidth = width() - 70;
    layoutButtons();
    m_closeButton->move(width() - 1 - m_closeButton->width() - 5, (height() - m_closeButton->height()) / 2);
    m_rightButton->setFixedHeight(height());
    m_leftButton->setFixedHeight(height());
    m_rightButton->move(width() - 1 - m_closeButton->width() - 16, 0);
    m_leftButton->move(width() - 1 - m_closeButton->width() - 30, 0);
    updateScrollButtons();
}

void CParalleTabBar::onPreOne()
{
    if (m_firstVisible <= 0)
        return;
    --m_firstVisible;
    m_buttons.at(m_firstVisible)->show();
    layoutButtons();
}

void CParalleTabBar::onNxtOne()
{
    // Scrolling on stops once the remaining tabs fit, and at least one tab stays shown even if it
    // is wider than the bar.
    if (m_availableWidth >= visibleWidth() || m_firstVisible >= m_buttons.size() - 1)
        return;
    m_buttons.at(m_firstVisible)->hide();
    ++m_firstVisible;
    layoutButtons();
}

CWndTabBar::CWndTabBar(QWidget* parent)
    : CParalleTabBar(parent)
{
    // Tabs take their height and part of their width from the bar, so this fixes their size as
    // well.
    setFixedHeight(22);
}
