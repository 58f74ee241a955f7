#pragma once
// CDeviceConfigWidget: the remote-configuration window. A strip of function
// buttons (the function panel) bound to one device, one channel and the play
// window it was opened from; the hub through which every configuration page
// reaches the device. It turns the pages' getConfig/saveConfig into library
// calls, checks each answer against its binding and the size table and
// signals it on to the pages, and handles the save results that need more
// than a toast (the restart question, two messages, the network and user
// relays). Pages reach it through current(), never through the main window.
//
// The binding names a device of the library's list, and the window keeps to
// that device (its identifier "serial_MAC"), not to the list ID: when the list
// changes (a swap of tiles gives each ID the other device, a removal moves
// the later devices up a window, a network save moves the device to another
// address) it follows the device to its new ID and window and the pages read
// again, closes its dialogs after an address change, and closes altogether
// when the device left the list.

#include <QPointer>
#include <QWidget>

#include <QByteArray>

#include <cstdint>
#include <deque>
#include <functional>
#include <map>

#include "TesselClient.h"

class CDeviceConfigPanel;
class QDialog;

class CDeviceConfigWidget : public QWidget {
    Q_OBJECT
public:
    // Function ids (the panel's buttons, the main window's modify-IP action).
    enum Function {
        kGeneralFunction = 18,
        kNetworkFunction = 19,
        kModifyIpFunction = 20,
        kEncodeFunction = 21,
        kAlarmFunction = 26,
        kDiskFunction = 28,
        kSystemFunction = 31,
        kUserFunction = 33,
        kDropOutFunction = 34,
    };

    // The library calls of the window and its panel; tests wrap them.
    struct LibraryCalls {
        std::function<int(int32_t, int, int, char*, int, int)> getDeviceConfig = Tessel_Client_GetDeviceConfig;
        std::function<int(int32_t, int, int, const char*, int)> setDeviceConfig = Tessel_Client_SetDeviceConfig;
        std::function<int(int32_t)> rebootDevice = Tessel_Client_RebootDevice;
        std::function<int(int32_t, Tessel_DeviceInfo*)> getDeviceInfo = Tessel_Client_GetDeviceInfo;
        std::function<int(int, int, char*, int)> devSetConfig = Tessel_Client_DevSetConfig;
    };
    // The access-point list a Wi-Fi search answers.
    static constexpr int kWifiSearchType = 20;

    static const LibraryCalls& libraryCalls();
    // Replaces the calls (tests); the calls before.
    static LibraryCalls setLibraryCalls(LibraryCalls calls);

    explicit CDeviceConfigWidget(QWidget* parent = nullptr);
    ~CDeviceConfigWidget() override;

    // The one window of the program; null before the main window made it.
    static CDeviceConfigWidget* current();

    CDeviceConfigPanel* panel() const { return m_panel; }
    long boundDevice() const { return m_device; }
    int boundChannel() const { return m_channel; }
    int boundWnd() const { return m_wnd; }
    // The dialog of a function id once it was first selected; null before.
    QDialog* functionDialog(int id) const;
    // True when the last getConfig or saveConfig reached the library.
    bool lastRequestSent() const { return m_lastRequestSent; }

    // The alarm-input kind a read of type 46 asks for: 0 when the device
    // record counts alarm inputs (byte 324), -1 for a local channel (or a
    // device without digital channels), 1 for a digital channel.
    static int alarmInputFlag(const Tessel_DeviceInfo& device, int channel);

signals:
    void updateConfig(int type, long device, int channel);
    void updateEncodeBitRateValue(int value, char* data, int extra);
    void updateQualifiedRate(int value, char* data);
    void emitbindDeviceChannel(long device, int channel);
    void notifySaveConfigResult(int type, int result);
    void notifyUpdateConfigResult(int type, int result);
    void getSeviceWifiDevices(char* data);
    void updateCapturePic(QString path);
    void updateNetPMSClearPhoneInfoNum(int result);
    void updateUserManagerResult(long device, int channel, int type, int result);
    void updateUserManagerConfig(int type, long device, int channel);
    void updateUserManagerInfo(long device, int channel, int type, char* data, int result);
    void updateNetEmailTestResult(long device, int channel, int result);
    void updateDigRemoteChannelConfig(long device, int channel, int type, char* data, int result);
    void clearLogInfo();
    // Every read answer and every save result as it arrives, before the window
    // checks it and before the signals above: the pages match it with their
    // own requests (buffer, device and channel).
    void configReadAnswered(int type, long device, int channel, const char* data, int size, int result);
    void configSaveAnswered(int type, long device, int channel, int result);
    // The bound device is held under another list ID now, or left the list:
    // nothing read before is this binding's record.
    void boundDeviceChanged();

public slots:
    void onFunctionSelected(int id);
    void onReturnMainPanel();
    void onGetDeviceConfig(int type, char* buffer, int size);
    void onSaveDeviceConfig(int type, char* buffer, int size);
    void onDeviceConfigUpdate(long device, int channel, int type, const char* data, int size, int result);
    void onDeviceConfigSaved(long device, int channel, int type, int rawResult);
    void onBindDeviceChannel(int wnd, long device, int channel);
    void onDeviceConfigGetEncodeBitRateValue(long device, int channel, int value, char* data, int extra);
    void onUpdateCurrentConfigPage();
    void ongetCodeStearmValue(char* record, int pageChannel, int stream, int* resultArea);
    void ongetCodeStearmValueByFrameChanged(char* record, int pageChannel, char* previousFormat, int stream,
                                            int* resultArea);
    void onSearchWifiDevices(char* data);
    void onClearPboneInfoNum(int type, char* buffer, int size);
    void onCatchPicture();
    void onCapturePictureByDeviceConfig(long device, int channel, int value, QString path);
    void onSaveBuf(int command, char* buffer, int size);
    void onUpdateQualifiedRate(long device, int channel, int value, char* data);

private:
    // The dialog of a function id, made with its connections on first use;
    // null for an id without one.
    QDialog* createFunctionDialog(int id);
    void askToReboot(long device);
    // The device the binding names, as the list holds it at binding.
    void noteBoundDevice();
    // Looks the bound device up in the library's list again and follows it;
    // after every change the library reports, from the event loop.
    void scheduleFollow();
    void followBoundDevice();
    // True when the bound ID still names the bound device.
    bool idHoldsBoundDevice() const;
    // The bound device left the list: dialogs and window close, nothing is bound.
    void leaveRemovedDevice();
    void closeFunctionDialogs();
    // A save result as the operator reads it: a write that reached no device
    // (switched off, removed) is answered 0 by the library; a read says "Offline".
    int shownSaveResult(long device, int result) const;

    // The records and formats of the bit-rate questions the library has not
    // answered yet: it reads these copies on its own thread, never the page's
    // record, which the operator goes on editing. Answers come in the order
    // of the questions; each frees the oldest copy.
    struct RateQuestion {
        QByteArray record;
        QByteArray format;
    };
    const RateQuestion& keepRateQuestion(const char* record, const char* format);
    std::deque<RateQuestion> m_rateQuestions;

    static CDeviceConfigWidget* s_current;
    CDeviceConfigPanel* m_panel = nullptr;
    std::map<int, QPointer<QDialog>> m_dialogs;
    long m_device = 0;
    int m_channel = 0;
    int m_wnd = -1;
    bool m_lastRequestSent = false;
    struct BoundDevice {
        QByteArray serial;   // empty: the bound ID names no device of the list
        QByteArray mac;
        QByteArray address;
        int port = 0;
        bool wndIsPlace = false;  // the bound window is the device's place in the list
    };
    BoundDevice m_bound;
    bool m_followPending = false;
};
