#pragma once
// CStreamSettings: the "Stream Channel" page of the local settings. A
// channel of the page is a live window (the device at that position of the
// device list); the page edits channel entry 0 of that device's encode
// record (configuration type 64): resolution, quality, frame rate, bit
// control and bit rate of the main and the extra stream, with the bit rates
// the configuration library offers for the chosen settings.
//
// The record comes from the device: every count and index read from it is
// held to the record's own tables (channel count 1..32, resolutions 0..31,
// frame-rate maxima 1..120), and an extra stream the budget cannot carry is
// left as it stands.

#include <QPointer>
#include <QVector>
#include <QWidget>

#include <cstdint>
#include <memory>
#include <vector>

#include "EncodeRules.h"
#include "RecordView.h"
#include "TesselTypes.h"

class QCheckBox;
class QComboBox;
class QListWidget;
class QToolButton;
class CClient;

class CStreamSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int kEncodeConfigType = 64;
    static constexpr int kEncodeConfigSize = 1294196;
    static constexpr int kStreamSettingRight = 9;
    static constexpr int kResolutionRows = 32;  // the rows of the resolution table (EncodeRules)
    static constexpr int kFrameRateLimit = 120;

    explicit CStreamSettings(QWidget* parent = nullptr);
    ~CStreamSettings() override;

    // Channel -1 counts as 0; stores the keep-on-show flag and refills the
    // channel list at once (which loads the channel).
    void setCurrentChannel(int channel, bool keepOnShow);
    int currentChannel() const { return m_currentRow; }
    bool currentFlag() const { return m_keepOnShow; }
    bool isLoaded() const { return m_loaded; }
    int32_t device() const { return m_device; }
    // The record buffer as the page holds it (tests read the stored values).
    RecordView record() const { return RecordView(m_buffers->record.data(), int(m_buffers->record.size())); }

signals:
    void getStreamConfigResult(int result);
    void getCodeStearmValue(long device, int channel, char* record, int index, int stream, int* result);
    void getCodeStreamValueByFrameChanged(long device, int channel, char* record, int index, char* format,
                                          int stream, int* result);

public slots:
    void onUpdateQualifiedRate(long device, int channel, int stream, char* data);
    void onUpdateEncodeBitRateValue(long device, int type, int stream, char* values, int target);
    void getConfig();
    void setConfig();
    void onBtnOK();
    void onBtnCancel();
    void onResponseGetConfig(long device, int channel, int type, const char* buffer, int size, int result);
    void onResponseSetConfig(long device, int channel, int type, int result);
    void onChannelChanged(int row);
    void onChangeCurrentIndexCompressionMain(int index);
    void onChangeCurrentIndexResolutionMain(int index);
    void onChangeCurrentIndexResolutionExtra(int index);
    void onChangeCurrentIndexQualityMain(int index);
    void onChangeCurrentIndexQualityExtra(int index);
    void onChangeCurrentIndexFPSMain(int index);
    void onChangeCurrentIndexFPSExtra(int index);
    void onChangeCurrentIndexStreamCtrlMain(int index);
    void onChangeCurrentIndexStreamCtrlExtra(int index);
    void onExtraVideoCheckStateChanged(int state);

protected:
    void showEvent(QShowEvent* event) override;

private:
    using StreamControls = EncodeRules::StreamControls;

    void buildForm();
    void refillChannelList();
    void setEditable(bool on);
    // Offset of a stream's format (0 main, 1 extra) in the channel entry.
    int formatOffset(int stream) const;
    int resolutionFlagsOffset(int stream) const;
    static uint32_t pixels(int resolution);
    void fillBitRates(int stream, const QVector<int>& values, int target);
    void queryBitRates(int stream);
    void applyBitControl(int stream, int bitControl);
    void changeResolution(int stream, int position);
    void recomputeExtra();
    const StreamControls& controls(int stream) const { return stream == 0 ? m_main : m_extra; }

    QListWidget* m_list = nullptr;
    StreamControls m_main, m_extra;
    QComboBox* m_compression = nullptr;
    QComboBox* m_staticEncode = nullptr;
    QToolButton* m_ok = nullptr;
    QToolButton* m_cancel = nullptr;
    QVector<QWidget*> m_staticEncodeRow;

    // The record (filled by the library after the read request returns) and
    // the reference entry (the channel entry as last loaded or saved). The
    // library's queued requests read and fill them later, so a destroyed
    // page leaves them to the bridge until the library has stopped.
    struct Buffers {
        std::vector<char> record;
        std::vector<char> reference;
    };
    std::shared_ptr<Buffers> m_buffers;
    std::vector<char>& m_record;
    std::vector<char>& m_reference;
    QPointer<CClient> m_client;
    Tessel_DeviceInfo m_deviceInfo;

    int m_currentRow = -1;
    int32_t m_device = 0;
    int m_entry = 0;
    bool m_loaded = false;
    bool m_firstFill = true;
    bool m_recomputePending = false;
    bool m_keepOnShow = true;
    bool m_savedExtraAudio = false;
};
