#pragma once
// CVideoDetectConfig: the "Alarm Config" function dialog. On every show it
// rebuilds its tabs from the bound device's capability bytes and type; a
// page is made the first time its tab is needed and lives as long as the
// dialog. Apply and OK save the current tab's page.

#include "CFunctionDialog.h"

class CAlarmInputConfig;
class CAlarmOutputConfig;
class CExceptionHandling;
class CVDBlindDetect;
class CVDMotionDetect;
class CVDVideoLoss;

class CVideoDetectConfig : public CFunctionDialog {
    Q_OBJECT
public:
    explicit CVideoDetectConfig(QWidget* parent = nullptr);

    CVDMotionDetect* motionPage() const { return m_motion; }
    CVDBlindDetect* blindPage() const { return m_blind; }
    CVDVideoLoss* videoLossPage() const { return m_videoLoss; }
    CAlarmOutputConfig* alarmOutputPage() const { return m_alarmOutput; }
    CAlarmInputConfig* alarmInputPage() const { return m_alarmInput; }
    // The "Alarm Input" tab: a device of type 2 with alarm inputs or outputs.
    static bool offersAlarmInput();
    CExceptionHandling* exceptionPage() const { return m_exception; }

signals:
    // Relays between the motion page and the window (a device snapshot for the region editor).
    void catchPicture();
    void updateCapturePic(QString path);

protected:
    void rebuildTabs() override;

private:
    // Adds the tab of `page` (made on first need) when `offered`.
    template <class Page>
    void addPage(Page*& page, bool offered, const QString& title);

    CVDMotionDetect* m_motion = nullptr;
    CVDBlindDetect* m_blind = nullptr;
    CVDVideoLoss* m_videoLoss = nullptr;
    CAlarmOutputConfig* m_alarmOutput = nullptr;
    CAlarmInputConfig* m_alarmInput = nullptr;
    CExceptionHandling* m_exception = nullptr;
};
