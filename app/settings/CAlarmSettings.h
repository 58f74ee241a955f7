#pragma once
// CAlarmSettings: the "AlarmSettings" page of the local settings. Channel by
// channel (row r is live window r, the key of its reactions) the operator
// decides how the program reacts to a device alarm of each type: shown at
// all, a sound and which file, the window maximised. The page reads a
// channel's reactions from the library and hands edited ones to the client
// bridge through setAlarmSetting, which stores them at once. The type box
// offers five of the seven types; the other two keep what the record holds.
// A default sound path shown in the file field is never stored as a file.
// Without right 4 the page shows the right tip and stays disabled.

#include <QWidget>

#include <functional>

#include "TesselClient.h"

class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QToolButton;

// The form of the page (object name "CAlarmSettings").
class Ui_CAlarmSettings {
public:
    QLabel* label = nullptr;
    QListWidget* listWidget = nullptr;
    QLabel* label_2 = nullptr;
    QComboBox* comboBoxAlarmType = nullptr;
    QWidget* horizontalLayoutWidget_4 = nullptr;
    QLabel* label_3 = nullptr;
    QCheckBox* checkBoxAlarmEnable = nullptr;
    QWidget* horizontalLayoutWidget_2 = nullptr;
    QLabel* label_4 = nullptr;
    QCheckBox* checkBoxAlarmSound = nullptr;
    QWidget* horizontalLayoutWidget_3 = nullptr;
    QLabel* label_5 = nullptr;
    QLineEdit* lineEditSoundFile = nullptr;
    QToolButton* toolButtonBrowse = nullptr;
    QWidget* horizontalLayoutWidget = nullptr;
    QLabel* label_6 = nullptr;
    QCheckBox* checkBoxMaxWindow = nullptr;
    QPushButton* pushButtonApply = nullptr;
    QPushButton* pushButtonAllApply = nullptr;

    void setupUi(QWidget* form);
    void retranslateUi(QWidget* form);
};

class CAlarmSettings : public QWidget {
    Q_OBJECT
public:
    static constexpr int kAlarmLinkRight = 4;

    explicit CAlarmSettings(QWidget* parent = nullptr);

    const Ui_CAlarmSettings& form() const { return m_ui; }
    // The reactions being shown and edited.
    const AlarmSettings& record() const { return m_record; }
    int currentChannel() const { return m_currentChannel; }
    int channelCount() const { return m_channelCount; }
    // The default sound file of a type in the language's sound folder beside the program.
    static QString defaultSoundPath(int type);

    // Asks for a sound file (parent, caption, filter); empty when cancelled.
    using FileChooser = std::function<QString(QWidget*, const QString&, const QString&)>;
    // Replaces the file dialog, for tests; an empty function restores it.
    static void SetFileChooser(FileChooser chooser);
    // Reads the reactions of a key (Tessel_Client_GetAlarmSettings by default);
    // tests put answers in its place that the library never gives.
    using SettingsReader = std::function<int(int32_t, AlarmSettings*)>;
    static void SetSettingsReader(SettingsReader reader);

signals:
    void setAlarmSetting(int key, AlarmSettings settings);

public slots:
    void onUpdateDevices();
    void onCurrentChannel(int row);
    void onCurrentType(int index);
    void onEnableChanged(int state);
    void onSoundEnableChanged(int state);
    void onMaxWndChanged(int state);
    void onSoundFileChanged(const QString& text);
    void onBrowseSoundFile();
    void onApply();
    void onAllApply();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fillChannelList();
    void loadChannel(int row);
    // The type of the type box's current entry; -1 when it has none.
    int currentType() const;
    // Stores the shown reactions under `key` and clears the window's alarm
    // indicator when "IO Alarm" is off.
    void store(int key);

    Ui_CAlarmSettings m_ui;
    int m_currentChannel = 0;
    int m_channelCount = 0;
    AlarmSettings m_record;
    bool m_ownFile = false;
};
