#pragma once
// CEncodeMediaConfig: the "Media" tab of the encode dialog. Edits the video
// encoding of the bound channel in the encode record (type 37): for the main
// and the sub ("Extra") stream compression, resolution, quality, frame rate,
// bit-rate control, bit rate, I-frame interval and the video and audio
// switches, and the H.264 profile of the channel or of the device.
//
// Every list edit writes its value into the record at once and asks the
// library which bit rates fit (getCodeStearmValue, or after a frame-rate
// edit getCodeStreamValueByFrameChanged with the format as last loaded or
// saved); each answer refills the bit-rate list of the stream it names.
// After a main-resolution change the next answer limits the sub stream's
// resolutions and frame rates to what the device's encoding power leaves it
// (refreshExtraStreamChoices, EncodeRules).

#include <QByteArray>

#include "CConfigPageBase.h"
#include "EncodeRules.h"

class QLabel;

class CEncodeMediaConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 37;

    explicit CEncodeMediaConfig(QWidget* parent = nullptr);

    // The channel of the last load; its block is the one the page edits.
    int pageChannel() const { return m_channel; }
    // Set at the end of a load, cleared on every show: until then edits change nothing.
    bool isReady() const { return m_ready; }
    // The channel block as last loaded or saved (396 bytes).
    const QByteArray& savedChannelBlock() const { return m_savedBlock; }

    // Shows or hides the sub stream's lists and check boxes.
    void setExtraStreamVisible(bool show);
    // Limits the sub stream's resolutions and frame rates to what the
    // device's power leaves the channel beside its main stream.
    void refreshExtraStreamChoices();

signals:
    void getCodeStearmValue(char* record, int channel, int stream, int* resultArea);
    void getCodeStreamValueByFrameChanged(char* record, int channel, char* previousFormat, int stream,
                                          int* resultArea);

public slots:
    void onUpdateQualifiedRate(int stream, char* list);
    void onUpdateEncodeBitRateValue(int stream, char* list, int target);
    void onChangeCurrentIndexResolutionMain(int index);
    void onChangeCurrentIndexQualityMain(int index);
    void onChangeCurrentIndexFPSMain(int index);
    void onChangeCurrentIndexStreamCtrlMain(int index);
    void onChangeCurrentIndexResolutionExtra(int index);
    void onChangeCurrentIndexQualityExtra(int index);
    void onChangeCurrentIndexFPSExtra(int index);
    void onChangeCurrentIndexStreamCtrlExtra(int index);
    void onExtraVideoCheckStateChanged(int state);

protected:
    void showEvent(QShowEvent* event) override;
    void prepareForm(const RecordView& record) override;
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;

private:
    using Stream = EncodeRules::StreamControls;
    RecordView block(int stream);
    int resolutionFlags(int stream) const;
    void applyStreamControl(int stream, int index);
    void changeResolution(int stream, int position);
    void changeQuality(int stream, int position);
    void changeFrameRate(int stream, int position);
    void changeStreamControl(int stream, int position);
    void requestBitRates(int stream);
    void fillProfile(const RecordView& record);

    Stream m_streams[2];
    QLabel* m_profileLabel = nullptr;
    QComboBox* m_profile = nullptr;
    QByteArray m_savedBlock;
    int m_resultArea[32] = {};
    int m_channel = 0;
    bool m_ready = false;
    bool m_firstAnswer = true;
    bool m_reevaluate = false;
    bool m_profileShown = false;
    bool m_subAudioBefore = false;
};
