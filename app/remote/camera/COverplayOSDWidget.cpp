#include "COverplayOSDWidget.h"

#include <QFontInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QLabel>
#include <QMouseEvent>

#include <algorithm>

void fillWhite(QWidget* w)
{
    w->setAutoFillBackground(true);
    QPalette p = w->palette();
    p.setBrush(QPalette::All, QPalette::Window, QBrush(Qt::white, Qt::SolidPattern));
    w->setPalette(p);
}

COverplayOSDWidget::COverplayOSDWidget(QWidget* parent, int kind) : QWidget(parent), m_kind(kind)
{
    setObjectName(kind == kChannelTitleLabel ? QStringLiteral("channelTitleLabel") : QStringLiteral("timeTitleLabel"));
    fillWhite(this);
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(0);
    m_label = new QLabel(this);
    m_label->setTextFormat(Qt::PlainText);  // device texts are never rich text
    m_label->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    grid->addWidget(m_label, 0, 0);
    if (kind == kChannelTitleLabel) {
        m_label->setStyleSheet(QStringLiteral("color:black"));
        QFont font;
        // SimSun where it is installed; else the fixed-pitch CJK font that
        // scripts/install-deps.sh installs (fonts-wqy-zenhei), whose Latin
        // characters are half as wide as its Chinese ones, as SimSun's are.
        const QString simSun = QString::fromUtf8("\xE5\xAE\x8B\xE4\xBD\x93");
        font.setFamily(simSun);
        font.setFamilies({simSun, QStringLiteral("WenQuanYi Zen Hei Mono")});
        font.setPointSize(12);
        font.setWeight(60);
        font.setItalic(false);
        // The title goes to the device as a 1-bit bitmap of this label: whole
        // black pixels only. The page draws that bitmap into a one-bit picture,
        // where no font is anti-aliased.
        font.setStyleStrategy(QFont::NoAntialias);
        // The label gives 8 pixels to a byte of the title: where neither font
        // is installed a fixed-pitch one stands in, at the largest size whose
        // characters fit 8 pixels.
        font.setStyleHint(QFont::TypeWriter);
        for (int pixels = QFontInfo(font).pixelSize(); pixels > 8; --pixels) {
            if (QFontMetrics(font).horizontalAdvance(QLatin1Char('W')) <= kPixelsPerTitleByte)
                break;
            font.setPixelSize(pixels - 1);
        }
        m_label->setFont(font);
    }
}

void COverplayOSDWidget::record()
{
    m_geometry = geometry();
    m_position = m_geometry.topLeft();
}

void COverplayOSDWidget::setOsd(int previewX, int previewY, int previewWidth, int previewHeight, const QString& text)
{
    m_minX = previewX;
    m_minY = previewY;
    m_maxX = previewX + previewWidth - width();
    m_maxY = previewY + previewHeight - height();
    m_text = text;
    m_label->setText(text);
    record();
}

void COverplayOSDWidget::mousePressEvent(QMouseEvent* event)
{
    if (m_dragging)
        return;
    m_dragging = true;
    m_pressGlobal = event->globalPos();
    m_geometry = geometry();
}

void COverplayOSDWidget::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_dragging)
        return;
    // The maximum wins when the label is larger than the picture.
    const int x = std::min(std::max(m_geometry.x() + event->globalPos().x() - m_pressGlobal.x(), m_minX), m_maxX);
    const int y = std::min(std::max(m_geometry.y() + event->globalPos().y() - m_pressGlobal.y(), m_minY), m_maxY);
    move(x, y);
}

void COverplayOSDWidget::mouseReleaseEvent(QMouseEvent*)
{
    m_dragging = false;
    record();
}

void COverplayOSDWidget::enterEvent(QEvent*)
{
    setCursor(Qt::SizeAllCursor);
}

void COverplayOSDWidget::leaveEvent(QEvent*)
{
    setCursor(Qt::ArrowCursor);
}

void COverplayOSDWidget::paintEvent(QPaintEvent*)
{
    // The background fill and the label are the whole picture.
}

CRegionalCoverageWidget::CRegionalCoverageWidget(int left, int top, int right, int bottom, QWidget* parent)
    : CFramelessWidget(left, top, right, bottom, parent, true)
{
    setObjectName(QStringLiteral("regionMask"));
    fillWhite(this);
}
