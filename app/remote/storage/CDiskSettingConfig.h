#pragma once
// CDiskSettingConfig: the disk function dialog (function 28). Its pages are
// not written yet: the frame opens with no tab.

#include "CFunctionDialog.h"

class CDiskSettingConfig : public CFunctionDialog {
    Q_OBJECT
public:
    explicit CDiskSettingConfig(QWidget* parent = nullptr);
};
