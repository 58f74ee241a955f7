#pragma once
// CGeneralConfig: the function dialog behind the window's "General" button.
// Its tabs follow the bound device and are made again on every opening: the
// system page and the resume-default page for every device, and between them
// the camera, PTZ and overlay pages for devices of type 2. The pages are made
// when first needed and kept for the dialog's life.

#include "CFunctionDialog.h"

class CCameraParamConfig;
class CEncodeOverlayConfig;
class CPTZConfig;
class CResumeDefaultConfig;
class CSystemConfig;

class CGeneralConfig : public CFunctionDialog {
    Q_OBJECT
public:
    // The tab whose selection asks for a fresh snapshot (the overlay page of type-2 devices).
    static constexpr int kOverlayTab = 3;

    explicit CGeneralConfig(QWidget* parent = nullptr);

    CSystemConfig* systemPage() const { return m_system; }
    CResumeDefaultConfig* resumeDefaultPage() const { return m_resumeDefault; }
    CCameraParamConfig* cameraPage() const { return m_camera; }
    CPTZConfig* ptzPage() const { return m_ptz; }
    CEncodeOverlayConfig* overlayPage() const { return m_overlay; }

signals:
    void catchPicture();
    void updateCapturePic(QString path);
    void saveBuf(int command, char* buffer, int size);

public slots:
    void onTabChanged(int index);

protected:
    void rebuildTabs() override;

private:
    CSystemConfig* m_system = nullptr;
    CResumeDefaultConfig* m_resumeDefault = nullptr;
    CCameraParamConfig* m_camera = nullptr;
    CPTZConfig* m_ptz = nullptr;
    CEncodeOverlayConfig* m_overlay = nullptr;
};
