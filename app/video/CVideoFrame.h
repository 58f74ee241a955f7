#pragma once
// CVideoFrame: the child of a video surface with a native window of its own.
// The library's decoder renders into that window; the frame paints only a
// picture handed to slot_BufferChange, which nothing in the program sends.

#include <QByteArray>
#include <QFrame>

class CVideoFrame : public QFrame {
    Q_OBJECT
public:
    explicit CVideoFrame(QWidget* parent = nullptr);

    int pictureWidth() const { return m_width; }
    int pictureHeight() const { return m_height; }

signals:
    void sig_DataBufferChange(ulong buffer, int width, int height);
    void sig_update();

public slots:
    // Copies width x height RGB888 pixels from `buffer` (an address).
    void slot_BufferChange(ulong buffer, int width, int height);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QByteArray m_buffer;  // RGB888, m_width x m_height
    int m_width = 480;
    int m_height = 320;
};
