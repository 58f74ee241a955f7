#pragma once
// CVideoDetectConfig: the "Alarm Config" function dialog. On every show it
// rebuilds its tabs from the bound device's capability bytes and type; a
// page is made the first time its tab is needed and lives as long as the
// dialog. Apply and OK save the current tab's page.

#include "CFunctionDialog.h"

class CAlarmInputConfig;
class CVDBlindDetect;
class CExceptionHandling;

class CVideoDetectConfig : public CFunctionDialog {
    Q_OBJECT
public:
    explicit CVideoDetectConfig(QWidget* parent = nullptr);

    CVDBlindDetect* blindPage() const { return m_blind; }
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
    CVDBlindDetect* m_blind = nullptr;
    CAlarmInputConfig* m_alarmInput = nullptr;
    CExceptionHandling* m_exception = nullptr;
};
