#pragma once
// CSystemInfoConfig: the system-information function dialog, "System
// Config": the device's log ("Device Log") and its version ("System
// Version"). Its tabs are rebuilt on every show, so it always opens on the
// log; "Apply" and "OK" are hidden while the log, which saves nothing, is on
// top.

#include "CFunctionDialog.h"

class CLogInfoDevice;
class CSystemVersion;

class CSystemInfoConfig : public CFunctionDialog {
    Q_OBJECT
public:
    explicit CSystemInfoConfig(QWidget* parent = nullptr);

    CLogInfoDevice* logPage() const { return m_logPage; }
    CSystemVersion* versionPage() const { return m_versionPage; }

signals:
    // Relayed from the window to the log page: empties the log table.
    void clearLogInfo();

public slots:
    void onTabChanged(int index);

protected:
    void rebuildTabs() override;

private:
    CLogInfoDevice* m_logPage = nullptr;
    CSystemVersion* m_versionPage = nullptr;
};
