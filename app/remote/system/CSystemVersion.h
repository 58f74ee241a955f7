#pragma once
// CSystemVersion: the "System Version" tab of the system-information dialog:
// what the device reports about itself (software version, cloud identifier,
// build time, running time, channel counts, NAT state), read from its
// version record every time the tab is shown. The page is read-only.

#include "CConfigPageBase.h"

class CSystemVersion : public CConfigPageBase {
    Q_OBJECT
public:
    explicit CSystemVersion(QWidget* parent = nullptr);

    // The text of a NAT state (0-3); empty for any other value.
    static QString natStateText(int state);

protected:
    void fillForm(const RecordView& record) override;
};
