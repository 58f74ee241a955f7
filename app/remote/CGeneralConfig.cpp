/*
 * Puts together the tabs of the general dialog for the current device and passes the overlay
 * page's snapshot and buffer signals through. Each opening refills the tabs, while the pages and
 * their connections are made once and reused.
 */
#include "CGeneralConfig.h"

#include <QTabWidget>

#include "CResumeDefaultConfig.h"
#include "CSystemConfig.h"
#include "CurrentDevice.h"
#include "camera/CCameraParamConfig.h"
#include "camera/CEncodeOverlayConfig.h"
#include "camera/CPTZConfig.h"

CGeneralConfig::CGeneralConfig(QWidget* parent)
    : CFunctionDialog(tr("General Config"), parent)
{
    setObjectName(QStringLiteral("CGeneralConfig"));
    m_rebuildTabs = true;
    connect(tabWidget(), &QTabWidget::currentChanged, this, &CGeneralConfig::onTabChanged);
    hide();
}

void CGeneralConfig::rebuildTabs()
{
    QTabWidget* tabs = tabWidget();
    tabs->clear();
    if (!m_system)
        m_system = new CSystemConfig(this);
    tabs->addTab(m_system, tr("General"));
    if (g_currentDevice.deviceType == 2) {
        if (!m_camera)
            m_camera = new CCameraParamConfig(this);
        tabs->addTab(m_camera, tr("CameraParam"));
        if (!m_ptz)
            m_ptz = new CPTZConfig(this);
        tabs->addTab(m_ptz, tr("PTZ"));
        if (!m_overlay) {
            m_overlay = new CEncodeOverlayConfig(this);
            connect(this, &CGeneralConfig::updateCapturePic, m_overlay, &CEncodeOverlayConfig::onUpdateCapturePic);
            connect(m_overlay, &CEncodeOverlayConfig::saveBuf, this, &CGeneralConfig::saveBuf);
        }
        tabs->addTab(m_overlay, tr("Overlay"));
    }
    if (!m_resumeDefault)
        m_resumeDefault = new CResumeDefaultConfig(this);
    tabs->addTab(m_resumeDefault, tr("Resume Default"));
    tabs->setCurrentIndex(0);
}

// For type 2 the tabs are system 0, camera 1, PTZ 2, overlay 3 and resume default 4, so
// kOverlayTab must move with the order in rebuildTabs(). Other types have just tabs 0 and 1; the
// type test keeps the index tied to the layout that has an overlay.
void CGeneralConfig::onTabChanged(int index)
{
    if (index == kOverlayTab && g_currentDevice.deviceType == 2)
        emit catchPicture();
}
