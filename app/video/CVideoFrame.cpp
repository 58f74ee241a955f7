/*
 * Keeps its own copy of an RGB888 picture and paints it stretched over the frame. Copying
 * schedules no repaint; that takes sig_update or another cause. A buffer of zeros, as at the
 * start, counts as no picture.
 */
#include "CVideoFrame.h"

#include <QImage>
#include <QPainter>

#include <cstring>

CVideoFrame::CVideoFrame(QWidget* parent)
    : QFrame(parent), m_buffer(480 * 320 * 3, '\0')
{
    connect(this, &CVideoFrame::sig_DataBufferChange, this, &CVideoFrame::slot_BufferChange);
    connect(this, &CVideoFrame::sig_update, this, QOverload<>::of(&QWidget::update));
}

void CVideoFrame::slot_BufferChange(ulong buffer, int width, int height)
{
    if (!buffer || width <= 0 || height <= 0)
        return;
    const qint64 bytes = qint64(width) * height * 3;
    // Going from 480 x 320 to 640 x 480 takes the buffer from 460800 to 921600 bytes; a smaller
    // picture leaves its size alone and uses only the start.
    if (qint64(width) * height > qint64(m_width) * m_height || bytes > m_buffer.size())
        m_buffer.resize(int(bytes));
    m_width = width;
    m_height = height;
    std::memcpy(m_buffer.data(), reinterpret_cast<const void*>(buffer), size_t(bytes));
}

void CVideoFrame::paintEvent(QPaintEvent* event)
{
    QFrame::paintEvent(event);
    const qint64 bytes = qint64(m_width) * m_height * 3;
    const char* data = m_buffer.constData();
    bool blank = true;
    for (qint64 i = 0; i < bytes && blank; ++i)
        blank = data[i] == 0;
    if (blank)
        return;  // the decoder's picture stays as it is
    // The image borrows m_buffer without copying. The line length is given because QImage
    // otherwise expects lines padded to 4 bytes, and these are packed.
    const QImage picture(reinterpret_cast<const uchar*>(data), m_width, m_height, m_width * 3,
                         QImage::Format_RGB888);
    QPainter painter(this);
    painter.drawImage(0, 0, picture.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation));
}
