#pragma once
// CUserManagerConfig: the device-user function dialog (function 33). It reads
// the device's users (type 50) through the window; the window passes it the
// answers of types 50 and 58 and the results of the account edits 51-57. Its
// pages are not written yet: the frame opens with no tab.

#include "CFunctionDialog.h"

class CUserManagerConfig : public CFunctionDialog {
    Q_OBJECT
public:
    explicit CUserManagerConfig(QWidget* parent = nullptr);

signals:
    void getConfig(int type, char* buffer, int size);

public slots:
    void onUpdateConfig(int type, long device, int channel);
    void onUpdateUserManagerResult(long device, int channel, int type, int result);
    void onUpdateUserManagerInfo(long device, int channel, int type, char* data, int result);
};
