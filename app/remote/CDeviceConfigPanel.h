#pragma once
// The function panel of the remote-configuration window: CButtonPanel, a row
// of large icon buttons by id, and CDeviceConfigPanel, the page of type 0
// that holds it. Binding the window to a device and channel fills
// g_currentDevice from the device record and reads the capability record.

#include <QWidget>

#include "CConfigPageBase.h"
#include "CurrentDevice.h"

class QAbstractButton;
class QButtonGroup;
class QHBoxLayout;

class CButtonPanel : public QWidget {
    Q_OBJECT
public:
    explicit CButtonPanel(QWidget* parent = nullptr);

    // Adds a button under `id` (-1: the next automatic id, shared by all
    // panels of the process and starting at 1); the id used.
    int addButton(const QString& text, const QString& helpText, const QIcon& icon, int id, int width, int height);
    void enableButton(int id, bool enabled);
    void hideButton(int id, bool hidden);
    QAbstractButton* button(int id) const;

signals:
    void btnClicked(int id);

private:
    QHBoxLayout* m_row = nullptr;
    QButtonGroup* m_group = nullptr;
};

class CDeviceConfigPanel : public CConfigPageBase {
    Q_OBJECT
public:
    static constexpr int kFunctionButtonKind = 3;
    static constexpr int kEncodeButton = 21;

    explicit CDeviceConfigPanel(QWidget* parent = nullptr);

    // Kind 3 adds a button of 80 x 85 and returns its id; any other kind adds nothing (-1).
    int addFunctionButton(int kind, const QString& text, const QString& helpText, const QIcon& icon, int id);
    CButtonPanel* buttonPanel() const { return m_buttons; }
    // The bound device left the list: g_currentDevice names no device and
    // holds no capabilities, and the buttons stay off until the next binding.
    void forgetDevice();

signals:
    void functionSelected(int id);

public slots:
    void onBindDeviceChannel(long device, int channel);

protected:
    void fillForm(const RecordView& record) override;

private:
    CButtonPanel* m_buttons = nullptr;
};
