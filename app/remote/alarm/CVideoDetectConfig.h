#pragma once
// CVideoDetectConfig: the "Alarm Config" function dialog. On every show it
// rebuilds its tabs from the bound device's capability bytes and type; a
// page is made the first time its tab is needed and lives as long as the
// dialog. Apply and OK save the current tab's page.

#include "CFunctionDialog.h"

class CVDBlindDetect;

class CVideoDetectConfig : public CFunctionDialog {
    Q_OBJECT
public:
    explicit CVideoDetectConfig(QWidget* parent = nullptr);

    CVDBlindDetect* blindPage() const { return m_blind; }

signals:
    // Relays between the motion page and the window (a device snapshot for the region editor).
    void catchPicture();
    void updateCapturePic(QString path);

protected:
    void rebuildTabs() override;

private:
    CVDBlindDetect* m_blind = nullptr;
};
