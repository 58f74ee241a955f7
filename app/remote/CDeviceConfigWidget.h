#pragma once
// CDeviceConfigWidget: the remote configuration window of a device channel.
// The main window binds it to the device and channel of a live window; its
// functions are opened by number (20: change the device's IP address).

#include <QWidget>

#include <cstdint>

class QDialog;
class QLabel;

class CDeviceConfigWidget : public QWidget {
    Q_OBJECT
public:
    static constexpr int kModifyIpFunction = 20;

    explicit CDeviceConfigWidget(QWidget* parent = nullptr);

    int boundWnd() const { return m_wnd; }
    int32_t boundDevice() const { return m_device; }
    int boundChannel() const { return m_channel; }
    // The dialog of the last opened function; null before.
    QDialog* functionDialog() const { return m_functionDialog; }

public slots:
    void onBindDeviceChannel(int wnd, long device, int channel);
    void onFunctionSelected(int function);

private:
    int m_wnd = -1;
    int32_t m_device = 0;
    int m_channel = 0;
    QLabel* m_title = nullptr;
    QDialog* m_functionDialog = nullptr;
};
