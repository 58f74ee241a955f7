/*
 * Chooses the alarm tabs that suit the bound device and passes snapshots between the motion page
 * and the window. Pages are cached in members, so rebuilding removes and adds tabs without making
 * a page twice.
 */
#include "CVideoDetectConfig.h"

#include <QTabWidget>

#include "CAlarmInputConfig.h"
#include "CAlarmOutputConfig.h"
#include "CExceptionHandling.h"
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
    // QTabWidget::clear() takes the pages out without deleting them, so the cached pointers stay
    // valid.
    tabs->clear();
    // The motion page is made here and not in addPage() so that its signals are connected exactly
    // once; addPage() then finds it and only adds the tab.
    if (!m_motion && currentDeviceOffers(kCapMotionDetect)) {
        m_motion = new CVDMotionDetect(this);
        connect(m_motion, &CVDMotionDetect::catchPicture, this, &CVideoDetectConfig::catchPicture);
        connect(this, &CVideoDetectConfig::updateCapturePic, m_motion, &CVDMotionDetect::onUpdateCapturePic);
    }
    addPage(m_motion, currentDeviceOffers(kCapMotionDetect), tr("Motion Detect"));
    addPage(m_blind, currentDeviceOffers(kCapBlindDetect), tr("Blind Detect"));
    addPage(m_videoLoss, currentDeviceOffers(kCapVideoLoss), tr("Video Loss"));
    addPage(m_alarmInput, offersAlarmInput(), tr("Alarm Input"));
    const bool recorder = g_currentDevice.deviceType == 2;
    addPage(m_alarmOutput, currentDeviceOffers(kCapAlarmOutput) && recorder && g_currentDevice.alarmChannelCount > 0,
            tr("Alarm Output"));
    addPage(m_exception, recorder, tr("Exception Handing"));
    if (tabs->count() > 0)
        tabs->setCurrentIndex(0);
    fitFrameToPages();
}

bool CVideoDetectConfig::offersAlarmInput()
{
    const CurrentDevice& d = g_currentDevice;
    // A negative input count is accepted only without channels: -1 with 0 channels passes, -1 with
    // 4 does not.
    const bool inputs = d.alarmInputCount > 0 || (d.alarmInputCount < 0 && d.deviceChannelCount <= 0);
    return (currentDeviceOffers(kCapAlarmOutput) || currentDeviceOffers(kCapAlarmInput)) && d.deviceType == 2 &&
           inputs;
}
