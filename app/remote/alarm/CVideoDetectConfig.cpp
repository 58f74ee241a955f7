#include "CVideoDetectConfig.h"

#include <QTabWidget>

#include "CAlarmInputConfig.h"
#include "CExceptionHandling.h"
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
    if (offersAlarmInput()) {
        if (!m_alarmInput)
            m_alarmInput = new CAlarmInputConfig(this);
        tabs->addTab(m_alarmInput, tr("Alarm Input"));
    }

    if (g_currentDevice.deviceType == 2) {
        if (!m_exception)
            m_exception = new CExceptionHandling(this);
        tabs->addTab(m_exception, tr("Exception Handing"));
    }
    if (tabs->count() > 0)
        tabs->setCurrentIndex(0);
    fitFrameToPages();
}

bool CVideoDetectConfig::offersAlarmInput()
{
    const CurrentDevice& d = g_currentDevice;
    const bool inputs = d.alarmInputCount > 0 || (d.alarmInputCount < 0 && d.deviceChannelCount <= 0);
    return (currentDeviceOffers(kCapAlarmOutput) || currentDeviceOffers(kCapAlarmInput)) && d.deviceType == 2 &&
           inputs;
}
