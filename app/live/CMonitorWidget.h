#pragma once
// CMonitorWidget: the tile of the live grid. Its title bar carries the live
// controls of one play window (proportion and stream selectors, stream
// setting, record, audio, PTZ and colour buttons); each turns an operator
// action into a signal with the tile's handle, which the grid relays to the
// main window. The tile keeps only the stream type its selector shows and the
// checked state of its record and audio buttons.

#include "CVideoWidget.h"

class QComboBox;
class QToolButton;

class CMonitorWidget : public CVideoWidget {
    Q_OBJECT
public:
    // The stream a window starts with: main for windows 0-3 and the
    // round-robin windows 36-39, sub for the others.
    static int initialStreamType(int wnd);

    CMonitorWidget(QWidget* grid, int index, int spare, int surfaceFlags);

    void setActive(bool active, bool show) override;
    int getStreamType() override;
    // Sets the selector to `type` (0 main, 1 sub, 2 closed); `lock` disables
    // the selector and the audio, PTZ, colour and stream-setting buttons,
    // an unlocked call enables them. A changed index travels on as the
    // operator's choice would.
    void setStreamType(int type, bool lock) override;

    QToolButton* audioButton() const { return m_audio; }
    QToolButton* recordButton() const { return m_record; }
    QToolButton* ptzButton() const { return m_ptz; }
    QToolButton* colorButton() const { return m_color; }
    QComboBox* streamSelector() const { return m_stream; }
    QComboBox* proportionSelector() const { return m_proportion; }
    QToolButton* streamSettingButton() const { return m_streamSetting; }

signals:
    void sig_ChangeStream(void* handle, int streamType);
    void sig_StreamSetting(void* handle);
    void sig_PtzSetting(void* handle);
    void sig_ColorSetting(void* handle);
    void sig_AlarmSetting(void* handle);

public slots:
    void slot_setBtnCheck(Btn_Type_EX button, bool on) override;
    void slot_resetWnd() override;

    void slot_onStreamChange(int index);
    void slot_onRecordClick();
    void slot_onAudioClick();
    void slot_onPtzClick();
    void slot_onColorClick();
    void slot_onStreamSettingClick();
    void slot_onStopClick();
    void slot_onCaptureClick();
    void slot_onAlarmSettingClick();

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    QToolButton* m_audio = nullptr;
    QToolButton* m_record = nullptr;
    QToolButton* m_ptz = nullptr;
    QToolButton* m_color = nullptr;
    QComboBox* m_stream = nullptr;
    int m_streamType = 0;
    QComboBox* m_proportion = nullptr;
    QToolButton* m_streamSetting = nullptr;
};
