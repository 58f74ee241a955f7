#pragma once
// CCameraParamConfig: the "CameraParam" tab of the general dialog (devices of
// type 2). Edits the image-sensor record (type 41) of the bound channel:
// exposure (automatic with a time range, or one of the camera's shutter
// times), day/night and scene modes, video profile, NT levels, AGC and wide
// dynamic range with their levels, slow shutter, AE reference and
// sensitivity, the day/night threshold, IR-cut and the on/off switches.

#include <QVector>

#include "CConfigPageBase.h"

class CCameraParamConfig : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kType = 41;
    static constexpr int kWideDynamicLevel = 4, kWideDynamicMode = 8, kVideoProfile = 12;
    static constexpr int kSceneMode = 8452, kDayNightMode = 8456, kAeReference = 8460, kAutoIris = 8464;
    static constexpr int kBacklight = 8468, kExposureMode = 8472, kExposureTimeMin = 8476, kExposureTimeMax = 8480;
    static constexpr int kAgcLevel = 8484, kAgcMode = 8488, kFlip = 8492, kMirror = 8496, kAntiFlashing = 8500;
    static constexpr int kSlowShutter = 8504, kIrCutMode = 8508, kDncThreshold = 8512, kAeSensitivity = 8516;
    static constexpr int kDayNtLevel = 8520, kNightNtLevel = 8524, kIrSwap = 8528;
    static constexpr int kShutterCount = 11012, kShutterTimes = 11016, kShutterRoom = 43;

    explicit CCameraParamConfig(QWidget* parent = nullptr);

    // The exposure item text of a shutter time in microseconds: "HandOper_1/25" for 40,000
    // (a time of 0 or above a second gives "HandOper_1/0").
    static QString shutterText(uint32_t microseconds);

public slots:
    void onSliderValueChangedDNCT(int value);
    void onSliderValueChangedAE(int value);
    // The time range is shown only for automatic exposure (index 0).
    void onCurrentIndexChangedScene(int index);
    void onCurrentIndexAGC(int index);
    void onCurrentIndexWideDynamic(int index);

protected:
    void prepareForm(const RecordView& record) override;
    void fillForm(const RecordView& record) override;
    void storeForm(RecordView& record) override;

private:
    QVector<uint32_t> m_shutters;  // the device's shutter times, longest first
};
