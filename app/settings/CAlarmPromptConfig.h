#pragma once
// CAlarmPromptConfig: the local reaction to device alarms, kept in the
// logged-in operator's alarm prompt file (AlarmPromptConfig keys): the
// stream an alarm opens, whether its sound loops, and one sound file per
// alarm kind, each with "Browse" (a file dialog) and "Listen" (plays it
// once). Read when the page is made; written by "Apply". It talks to no
// device.

#include <QWidget>

class QCheckBox;
class QComboBox;
class QLineEdit;

class CAlarmPromptConfig : public QWidget {
    Q_OBJECT
public:
    // The alarm kinds, in the order of the rows.
    enum Kind { CameraMasking, MotionDetect, VideoLoss, DiskFull, DiskError, External, kKindCount };

    explicit CAlarmPromptConfig(QWidget* parent = nullptr);

    // The file dialog of "Browse" (replaceable by tests): the chosen file, empty when cancelled.
    using FileChooser = QString (*)(QWidget* parent, const QString& caption, const QString& filter);
    static FileChooser setFileChooser(FileChooser chooser);

public slots:
    void onOpenCameraMaskingFilePath();
    void onOpenMotionDetectFilePath();
    void onOpenVideoLossFilePath();
    void onOpenDiskFullFilePath();
    void onOpenDiskErrorFilePath();
    void onOpenExternalFilePath();
    void onListenSoundCameraMasking();
    void onListenSoundMotionDetect();
    void onListenSoundVideoLoss();
    void onListenSoundDiskFull();
    void onListenSoundDiskError();
    void onListenSoundExternal();
    void onApply();
    // Restores nothing: the page has no defaults of its own to go back to.
    void onsettingDefault();

private:
    void browse(Kind kind);
    void listen(Kind kind);

    QComboBox* m_linkVideoType;
    QCheckBox* m_openVideo;
    QCheckBox* m_loop;
    QLineEdit* m_paths[kKindCount];
};
