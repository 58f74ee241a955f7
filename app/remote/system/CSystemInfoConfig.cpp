/*
 * Creates the log and version pages once, puts them back into the tab bar on each rebuild, and
 * shows the save buttons only when the log page is not current.
 */
#include "CSystemInfoConfig.h"

#include <QTabWidget>
#include <QToolButton>

#include "CLogInfoDevice.h"
#include "CSystemVersion.h"

CSystemInfoConfig::CSystemInfoConfig(QWidget* parent)
    : CFunctionDialog(tr("System Config"), parent)
{
    setObjectName(QStringLiteral("CSystemInfoConfig"));
    m_rebuildTabs = true;
    connect(tabWidget(), &QTabWidget::currentChanged, this, &CSystemInfoConfig::onTabChanged);
}

void CSystemInfoConfig::rebuildTabs()
{
    // Clearing drops the tabs but does not delete their pages, so the kept pages can be added
    // again.
    tabWidget()->clear();
    if (!m_logPage) {
        m_logPage = new CLogInfoDevice(this);
        connect(this, &CSystemInfoConfig::clearLogInfo, m_logPage, &CLogInfoDevice::onClearLogInfo);
    }
    tabWidget()->addTab(m_logPage, tr("Device Log"));
    if (!m_versionPage)
        m_versionPage = new CSystemVersion(this);
    tabWidget()->addTab(m_versionPage, tr("System Version"));
    tabWidget()->setCurrentIndex(0);
    // Called directly because currentChanged stays silent if the index does not change.
    onTabChanged(tabWidget()->currentIndex());
}

void CSystemInfoConfig::onTabChanged(int)
{
    const bool logOnTop = m_logPage && tabWidget()->currentWidget() == m_logPage;
    okButton()->setVisible(!logOnTop);
    applyButton()->setVisible(!logOnTop);
}
