#include "CVideoDetectConfig.h"

#include <QTabWidget>

#include "CVDBlindDetect.h"
#include "CurrentDevice.h"

CVideoDetectConfig::CVideoDetectConfig(QWidget* parent) : CFunctionDialog(tr("Alarm Config"), parent)
{
    m_rebuildTabs = true;
}

void CVideoDetectConfig::rebuildTabs()
{
    QTabWidget* tabs = tabWidget();
    tabs->clear();
    // The motion, video-loss, alarm-input, alarm-output and abnormal-event
    // pages join here, in that order around this one, as they are made.
    if (currentDeviceOffers(kCapBlindDetect)) {
        if (!m_blind)
            m_blind = new CVDBlindDetect(this);
        tabs->addTab(m_blind, tr("Blind Detect"));
    }
    if (tabs->count() > 0)
        tabs->setCurrentIndex(0);
}
