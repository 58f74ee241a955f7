#pragma once
// CCaptureDialog: shows a snapshot the library has just written, with its
// window, device, cloud serial, time, format, size and folder. Run modally,
// it is accepted when the operator keeps the picture ("Save") and ends
// otherwise when the operator drops it; the caller then removes the file
// with removeDroppedSnapshot.

#include <QDialog>
#include <QImage>

#include <cstdint>

class QGroupBox;
class QLabel;
class QLineEdit;
class QToolButton;

class CCaptureDialog : public QDialog {
    Q_OBJECT
public:
    // The text of a value that is not known.
    static const QString kNoValue;

    explicit CCaptureDialog(QWidget* parent = nullptr);

    // Fills the dialog with the snapshot `file` of a device's channel; the
    // second number is not used.
    void setCaptureInfo(int32_t device, int spare, int channel, const QString& file);
    QString file() const { return m_file; }
    bool loaded() const { return m_loaded; }

    // Removes a snapshot the operator dropped, but only a regular ".bmp"
    // file that lies inside `captureFolder` (both taken as canonical paths):
    // the name comes from a library event and must not reach anything else.
    static bool removeDroppedSnapshot(const QString& file, const QString& captureFolder);
    // The library's capture folder.
    static QString captureFolder();

public slots:
    void onSavePicure();
    void onCancel();
    void onBrowseSavePath();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();

    QGroupBox* m_groupBoxPic = nullptr;
    QLabel* m_picture = nullptr;
    QLineEdit* m_savePath = nullptr;
    QToolButton* m_save = nullptr;
    QToolButton* m_cancel = nullptr;
    QLabel* m_captureWnd = nullptr;
    QLabel* m_deviceName = nullptr;
    QLabel* m_cloudId = nullptr;
    QLabel* m_dateTime = nullptr;
    QLabel* m_format = nullptr;
    QLabel* m_size = nullptr;
    QString m_file;
    bool m_loaded = false;
    QImage m_image;
};
