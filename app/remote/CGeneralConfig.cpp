#include "CGeneralConfig.h"

#include <QTabWidget>

#include "CResumeDefaultConfig.h"
#include "CSystemConfig.h"
#include "CurrentDevice.h"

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
    // Devices of type 2 add "CameraParam", "PTZ" and "Overlay" here once those pages exist.
    if (!m_resumeDefault)
        m_resumeDefault = new CResumeDefaultConfig(this);
    tabs->addTab(m_resumeDefault, tr("Resume Default"));
    tabs->setCurrentIndex(0);
}

void CGeneralConfig::onTabChanged(int index)
{
    if (index == kOverlayTab && g_currentDevice.deviceType == 2)
        emit catchPicture();
}
