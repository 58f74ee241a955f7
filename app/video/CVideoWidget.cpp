/*
 * Builds a tile from a title bar and a video surface and passes signals between that surface and
 * the grid. Events on the surface go up to the grid with the handle taken in the constructor,
 * which tells the grid which tile is meant. Grid messages come down through the sig_ signals into
 * virtual slots that a subclass may override. The tile does not activate itself: a press is only
 * reported, and m_active changes in setActive alone.
 */
#include "CVideoWidget.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QRegion>
#include <QVBoxLayout>

#include "CVideoFrame.h"
#include "GuiSettings.h"
#include "QSubWidget.h"
#include "TileWiring.h"

namespace {
const char kLabelStyle[] = "QLabel{color:rgb(23,226,11);background:rgba(0,0,0,0)}";
}

CVideoWidget::CVideoWidget(QWidget* grid, int index, int, int surfaceFlags)
    : QFrame(grid), m_index(index)
{
    RegisterVideoTypes();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setObjectName(QStringLiteral("CVideoWidget"));

    m_outerLayout = new QVBoxLayout(this);
    m_outerLayout->setSpacing(0);
    m_outerLayout->setContentsMargins(0, 0, 0, 0);

    m_surface = new QSubWidget(this, index, surfaceFlags);
    m_titleBar = m_surface->titleBar();
    m_titleBar->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    m_titleBarLayout = new QHBoxLayout(m_titleBar);
    m_titleBarLayout->setSpacing(2);
    m_titleBarLayout->setContentsMargins(2, 0, 2, 0);

    m_alarmLabel = new QLabel(m_titleBar);
    m_alarmLabel->hide();
    m_alarmMovie = new QMovie(skinPath() + QStringLiteral("/button/alarmtip.gif"), QByteArray(), m_alarmLabel);
    // Starting the movie loads its first frame, so currentPixmap() has a picture to give.
    m_alarmMovie->start();
    m_alarmLabel->setPixmap(m_alarmMovie->currentPixmap());
    // The movie then rests until WND_MSG_ALARM starts it, so a tile without an alarm runs no
    // animation.
    m_alarmMovie->stop();
    m_alarmLabel->setMovie(m_alarmMovie);
    m_alarmLabel->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);

    // Titles count from 1 with at least two digits: index 0 gives "Chl:01", index 11 gives
    // "Chl:12".
    m_titleLabel = new QLabel(tr("Chl:%1").arg(index + 1, 2, 10, QLatin1Char('0')), m_titleBar);
    m_infoLabel = new QLabel(m_titleBar);
    // Hidden and put in no layout here; setInfoText changes only its text, so whoever wants it
    // seen must place and show it.
    m_infoLabel->hide();
    m_titleBarLayout->addWidget(m_alarmLabel);
    m_titleBarLayout->addWidget(m_titleLabel);
    m_titleLabel->setStyleSheet(QLatin1String(kLabelStyle));
    m_infoLabel->setStyleSheet(QLatin1String(kLabelStyle));

    m_innerLayout = new QVBoxLayout;
    // The 1-pixel margin stays free for the active border, which the children would otherwise
    // cover.
    m_innerLayout->setContentsMargins(1, 1, 1, 1);
    m_innerLayout->addWidget(m_titleBar);
    m_innerLayout->addWidget(m_surface);
    // Joining the outer layout makes this tile the parent widget of the title bar and the surface.
    m_outerLayout->addLayout(m_innerLayout);

    // winId() creates the native window if there is none yet. The value is taken once and not
    // refreshed, so the video frame must keep this window for the tile's lifetime.
    m_handle = reinterpret_cast<void*>(m_surface->videoFrame()->winId());

    connect(m_surface, &QSubWidget::action, this, &CVideoWidget::slot_onMousePress);
    connect(m_surface, &QSubWidget::sig_rightBtnClick, this, &CVideoWidget::slot_OnMouseRightClick);
    connect(m_surface, &QSubWidget::sig_rightBtnMenuSelect, this, &CVideoWidget::slot_RightMouseBtnMenuSelect);
    // Through the meta-object, so the subclasses' overrides of the virtual slots answer.
    connect(this, SIGNAL(sig_setBtnCheck(Btn_Type_EX, bool)), this, SLOT(slot_setBtnCheck(Btn_Type_EX, bool)));
    connect(this, SIGNAL(sig_resetWnd()), this, SLOT(slot_resetWnd()));
    connect(this, SIGNAL(sig_wndMesInfo(WndMessage_type, int, QString)), this,
            SLOT(slot_wndMesInfo(WndMessage_type, int, QString)));
    connect(m_surface, &QSubWidget::sig_switchWindow, this, &CVideoWidget::sig_switchWindow);
    connect(m_surface, &QSubWidget::sig_setDisplayRegion, this, &CVideoWidget::sig_setDisplayRegion);
    connect(this, &CVideoWidget::emitSetDisplayLevel, m_surface, &QSubWidget::onSetDisplayLevel);

    // The grid is known only as a QWidget, so these links go by signature text. The compiler does
    // not notice when a signal or slot is renamed on one side only.
    if (grid) {
        ConnectWhenPresent(this, SIGNAL(sig_activWnd(void*)), grid, SLOT(slot_setActiveWnd(void*)));
        ConnectWhenPresent(this, SIGNAL(sig_OnRightMouseBtnMenuSelect(void*)), grid,
                           SIGNAL(sig_OnRightMouseBtnMenuSelect(void*)));
        ConnectWhenPresent(this, SIGNAL(sig_OnBtnClick(void*, Btn_Type_EX)), grid,
                           SLOT(slot_OnWndBtnClicked(void*, Btn_Type_EX)));
        ConnectWhenPresent(this, SIGNAL(sig_dbWndclick(void*)), grid, SLOT(slot_dbWndClick(void*)));
        ConnectWhenPresent(this, SIGNAL(sig_OnMouseRightBtnClick(void*)), grid, SLOT(slot_OnRightMouseClick(void*)));
        ConnectWhenPresent(this, SIGNAL(sig_switchWindow(int, int)), grid, SIGNAL(sig_switchWindow(int, int)));
        ConnectWhenPresent(this, SIGNAL(sig_setDisplayRegion(int, QPoint, QPoint, bool)), grid,
                           SIGNAL(sig_setDisplayRegion(int, QPoint, QPoint, bool)));
        // These two run the other way, from the grid down to the tile; the display level travels
        // on to the surface through the connection above.
        ConnectWhenPresent(grid, SIGNAL(emitSetDisplayLevel(int)), this, SIGNAL(emitSetDisplayLevel(int)));
        ConnectWhenPresent(grid, SIGNAL(sig_updateDbkClickedResult(bool, int)), this,
                           SIGNAL(sig_updateDbkClickedResult(bool, int)));
    }
}

void CVideoWidget::setActive(bool active, bool show)
{
    // A repeated call with the same state ends here, so a different `show` alone has no effect.
    if (active == m_active)
        return;
    m_active = active;
    m_surface->setActive(active, show);
    // Only the border ring needs repainting: for a 100 x 80 tile, the inner 98 x 78 pixels are
    // taken out of the region.
    update(QRegion(rect()).subtracted(QRegion(rect().adjusted(1, 1, -1, -1))));
}

void CVideoWidget::setVideoAcceptDrops(bool accept) { m_surface->videoFrame()->setAcceptDrops(accept); }

// The filter sees the events of the video frame, not those of the tile or its title bar.
void CVideoWidget::installVideoEventFilter(QObject* filter) { m_surface->videoFrame()->installEventFilter(filter); }

// The base keeps no stream type: it answers -1 and ignores setStreamType.
int CVideoWidget::getStreamType() { return -1; }

void CVideoWidget::setStreamType(int, bool) {}

void CVideoWidget::setInfoText(const QString& text) { m_infoLabel->setText(text); }

void CVideoWidget::setTitleBarVisible(bool visible) { m_titleBar->setVisible(visible); }

void CVideoWidget::repaintVideo() { m_surface->repaint(); }

void CVideoWidget::setKeepProportion(bool keep) { m_surface->setKeepProportion(keep); }
void CVideoWidget::setAspectRatio(double ratio) { m_surface->setAspectRatio(ratio); }
void CVideoWidget::setSourceAspectRatio(double ratio) { m_surface->setSourceAspectRatio(ratio); }
void CVideoWidget::setAutoAspect(bool on) { m_surface->setAutoAspect(on); }

void CVideoWidget::slot_setBtnCheck(Btn_Type_EX, bool) {}

// Only the info text is cleared; the title, the alarm display and the active state stay as they
// are.
void CVideoWidget::slot_resetWnd()
{
    m_surface->repaint();
    m_infoLabel->setText(QString());
}

void CVideoWidget::slot_wndMesInfo(WndMessage_type kind, int value, QString text)
{
    switch (kind) {
    case WND_MSG_INFO_TEXT:
        m_infoLabel->setText(text);
        break;
    case WND_MSG_STATUS_TEXT:
        // The surface is repainted at once to bring up the new text, whereas a QLabel updates
        // itself.
        m_surface->setStatusText(text);
        m_surface->repaint();
        break;
    case WND_MSG_ALARM:
        // Here `value` is a switch: 1 shows and starts the animation, 0 or less stops and hides
        // it. The text is not used.
        if (value > 0) {
            m_alarmLabel->show();
            m_alarmMovie->start();
        } else {
            m_alarmMovie->stop();
            m_alarmLabel->hide();
        }
        break;
    default:
        break;  // kinds a tile does not know are ignored
    }
}

void CVideoWidget::slot_onMousePress(QSubWidget*) { emit sig_activWnd(m_handle); }

void CVideoWidget::slot_OnMouseRightClick()
{
    // Activation goes out first, so over direct connections the grid has dealt with it before the
    // right click arrives.
    emit sig_activWnd(m_handle);
    emit sig_OnMouseRightBtnClick(m_handle);
}

void CVideoWidget::slot_RightMouseBtnMenuSelect() { emit sig_OnRightMouseBtnMenuSelect(m_handle); }

void CVideoWidget::slot_dbVideoWidget() { emit sig_dbWndclick(m_handle); }

void CVideoWidget::slot_OnChangeProtortion(int choice)
{
    emit sig_activWnd(m_handle);
    // The constructor does not link this signal to the grid; a receiver has to connect to it
    // itself.
    emit sig_ChangeProtortion(m_handle, choice);
}

void CVideoWidget::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    if (!m_active)
        return;
    QPainter painter(this);
    painter.setPen(QColor(255, 255, 0));
    // drawRect's outline reaches one pixel beyond the given size, so a 100-pixel width needs 99 to
    // cover columns 0 to 99.
    painter.drawRect(0, 0, width() - 1, height() - 1);
}
