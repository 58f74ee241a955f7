#pragma once
// CNetPMSConfig: the "PMS" tab of the network dialog (record type 22): the
// device's push-message service (on/off, the push server's address and
// port, the device's box identifier there) and the number of phones that
// subscribe to its messages, which "Clear" resets (a write of type 23).

#include <cstdint>

#include "CConfigPageBase.h"

class CNetPMSConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 22;
    static constexpr int kClearType = 23;

    explicit CNetPMSConfig(QWidget* parent = nullptr);

signals:
    void emitclearPhoneInfoNum(int type, char* buffer, int size);

public slots:
    void onbtnClear();
    void onUpdateNetPMSClearPhoneInfoNum(int result);

protected:
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;

private:
    void showSubscribers(int32_t count);

    // The record of every clear request: the device reads an int 0.
    int32_t m_clearValue = 0;
};
