#pragma once
// CDiskSettingConfig: the disk function dialog (function 28) with the tabs
// "Disk" (CDiskConfig), "Record" (CRecordConfig) and "Snap" (CSnapConfig).
// The tabs are there only for a bound device of type 2, decided afresh on
// every opening; without them the dialog opens empty, and Apply and OK save
// nothing. Each page is made when first needed and kept for the dialog's life.

#include "CFunctionDialog.h"

class CDiskConfig;
class CRecordConfig;
class CSnapConfig;

class CDiskSettingConfig : public CFunctionDialog {
    Q_OBJECT
public:
    // The device type whose storage the dialog shows.
    static constexpr int kStorageDeviceType = 2;

    explicit CDiskSettingConfig(QWidget* parent = nullptr);

    // The pages; null until first needed.
    CDiskConfig* diskPage() const { return m_disk; }
    CRecordConfig* recordPage() const { return m_record; }
    CSnapConfig* snapPage() const { return m_snap; }

protected:
    void rebuildTabs() override;

private:
    // Children of the dialog, made once.
    CDiskConfig* m_disk = nullptr;
    CRecordConfig* m_record = nullptr;
    CSnapConfig* m_snap = nullptr;
};
