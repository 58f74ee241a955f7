#include "CVideoDetectConfig.h"

#include <QTabWidget>

#include "CAlarmOutputConfig.h"
#include "CVDBlindDetect.h"
#include "CVDMotionDetect.h"
#include "CVDVideoLoss.h"
#include "CurrentDevice.h"

CVideoDetectConfig::CVideoDetectConfig(QWidget* parent) : CFunctionDialog(tr("Alarm Config"), parent)
{
    m_rebuildTabs = true;
}

template <class Page>
void CVideoDetectConfig::addPage(Page*& page, bool offered, const QString& title)
{
    if (!offered)
        return;
    if (!page)
        page = new Page(this);
    tabWidget()->addTab(page, title);
}

void CVideoDetectConfig::rebuildTabs()
{
    QTabWidget* tabs = tabWidget();
    tabs->clear();
    if (!m_motion && currentDeviceOffers(kCapMotionDetect)) {
        m_motion = new CVDMotionDetect(this);
        connect(m_motion, &CVDMotionDetect::catchPicture, this, &CVideoDetectConfig::catchPicture);
        connect(this, &CVideoDetectConfig::updateCapturePic, m_motion, &CVDMotionDetect::onUpdateCapturePic);
    }
    addPage(m_motion, currentDeviceOffers(kCapMotionDetect), tr("Motion Detect"));
    addPage(m_blind, currentDeviceOffers(kCapBlindDetect), tr("Blind Detect"));
    addPage(m_videoLoss, currentDeviceOffers(kCapVideoLoss), tr("Video Loss"));
    // The alarm-input page joins here.
    const bool recorder = g_currentDevice.deviceType == 2;
    addPage(m_alarmOutput, currentDeviceOffers(kCapAlarmOutput) && recorder && g_currentDevice.alarmChannelCount > 0,
            tr("Alarm Output"));
    // The abnormal-event page joins here.
    if (tabs->count() > 0)
        tabs->setCurrentIndex(0);
}
