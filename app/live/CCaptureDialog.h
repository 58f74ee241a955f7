#pragma once
// CCaptureDialog: shows a snapshot just taken; run modally it is accepted
// when the operator keeps the picture and rejected when the operator drops it.

#include <QDialog>

#include <cstdint>

class QLabel;

class CCaptureDialog : public QDialog {
    Q_OBJECT
public:
    explicit CCaptureDialog(QWidget* parent = nullptr);

    // Fills the dialog with the snapshot `file` of a device channel; the
    // second number is not used.
    void setCaptureInfo(int32_t device, int unused, int channel, const QString& file);
    QString file() const { return m_file; }

private:
    QLabel* m_picture = nullptr;
    QLabel* m_info = nullptr;
    QString m_file;
};
