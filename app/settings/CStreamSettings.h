#pragma once
// CStreamSettings: the "Stream Channel" page of the local settings. A
// channel of the page is a live window (the device at that position of the
// device list); selecting one asks the device for its encode record, and
// the answer's result is reported by getStreamConfigResult.

#include <QByteArray>
#include <QWidget>

#include <cstdint>

class QLabel;

class CStreamSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEncodeConfigType = 64;
    static constexpr int kEncodeConfigSize = 1294196;

    explicit CStreamSettings(QWidget* parent = nullptr);

    // Stores the channel (-1 counts as 0) and the flag and asks the device again.
    void setCurrentChannel(int channel, bool flag);
    int currentChannel() const { return m_channel; }
    bool currentFlag() const { return m_flag; }

signals:
    // The result of the device's answer (above 0 on success; -2 when no
    // device is at the channel).
    void getStreamConfigResult(int result);

private slots:
    void onConfigRead(long device, int channel, int type, const char* data, int size, int result);

private:
    void refresh();

    int m_channel = 0;
    bool m_flag = false;
    int32_t m_device = 0;
    QByteArray m_record;   // kept alive until the library has filled it
    QLabel* m_state = nullptr;
};
