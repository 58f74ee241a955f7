#pragma once
// CNetEmailConfig: the "Email" tab of the network dialog, the device's
// outgoing mail (record type 5): SMTP server, port, safe connection,
// account, sender, recipient and subject. "Test" hands the values on screen
// to the device as a test mail (type 6, the same bytes); the device's answer
// comes back through the dialog's updateNetEmailTestResult relay.

#include "CConfigPageBase.h"

class QLabel;
class QPushButton;

class CNetEmailConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 5;
    static constexpr int kTestType = 6;

    explicit CNetEmailConfig(QWidget* parent = nullptr);

public slots:
    void onbtnTest();
    void onUpdateNetEmailTestResult(long device, int channel, int result);

protected:
    void prepareForm(const RecordView& record) override;
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;
    QString formRefusal() const override;

private:
    QPushButton* m_test = nullptr;
    QLabel* m_status = nullptr;
    // The device and channel of the record last shown: what a test addresses.
    long m_device = 0;
    int m_channel = 0;
};
