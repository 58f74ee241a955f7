/*
 * Fills the disk dialog's tabs for the bound device, making each page on first need and putting
 * the same page back on later calls, so its state lasts between openings.
 */
#include "CDiskSettingConfig.h"

#include <QTabWidget>

#include "CDiskConfig.h"
#include "CRecordConfig.h"
#include "CSnapConfig.h"
#include "CurrentDevice.h"

CDiskSettingConfig::CDiskSettingConfig(QWidget* parent)
    : CFunctionDialog(tr("Disk Config"), parent)
{
    setObjectName(QStringLiteral("CDiskSettingConfig"));
    m_rebuildTabs = true;
}

void CDiskSettingConfig::rebuildTabs()
{
    QTabWidget* tabs = tabWidget();
    tabs->clear();  // the pages stay alive
    if (g_currentDevice.deviceType == kStorageDeviceType) {
        if (!m_disk)
            m_disk = new CDiskConfig(this);
        tabs->addTab(m_disk, tr("Disk"));
        if (!m_record)
            m_record = new CRecordConfig(this);
        tabs->addTab(m_record, tr("Record"));
        if (!m_snap)
            m_snap = new CSnapConfig(this);
        tabs->addTab(m_snap, tr("Snap"));
    }
    // With no tabs added this changes nothing; otherwise the dialog opens on "Disk".
    tabs->setCurrentIndex(0);
}
