/*
 * Derives a family of tones from one base colour and paints bands, icons, arrows and image pieces,
 * many of them through QPixmapCache. setBaseColor() stores the colour in two globals that the tone
 * functions read at each call, so it has to run before tones or bands are used. The cached
 * painters build a key from sizes and colour, look the picture up, and paint it at the origin of a
 * transparent pixmap when it is not found. A changed base colour gives new keys, so old bands are
 * simply no longer looked up.
 */
#include "PaintStyle.h"

#include <algorithm>
#include <vector>

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QStyleOption>
#include <QWidget>

namespace PaintStyle {

namespace {

QColor g_baseColor;       // invalid until setBaseColor
// Keeps the colour exactly as it was passed in, while g_baseColor holds the softened one derived
// from it.
QColor g_requestedColor;

// One box-blur pass over the alpha channel, along rows (horizontal) or
// columns, with a window of 2 r + 1 pixels.
void boxBlurAlpha(std::vector<int>& alpha, int w, int h, int r, bool horizontal)
{
    if (r <= 0)
        return;
    const int lines = horizontal ? h : w;
    const int length = horizontal ? w : h;
    std::vector<int> line(length);
    for (int l = 0; l < lines; ++l) {
        // Maps position i on the current line to the flat array, so that the same loop serves rows
        // and columns.
        auto at = [&](int i) -> int& { return horizontal ? alpha[l * w + i] : alpha[i * w + l]; };
        for (int i = 0; i < length; ++i)
            line[i] = at(i);
        // The sum starts as the window around pixel 0 and then slides, so the cost per pixel does
        // not depend on r. The window reads from the copy in `line`, because the values behind it
        // have already been overwritten in `alpha`.
        int sum = 0;
        for (int i = -r; i <= r; ++i)
            sum += (i >= 0 && i < length) ? line[i] : 0;
        for (int i = 0; i < length; ++i) {
            at(i) = sum / (2 * r + 1);
            const int out = i - r, in = i + r + 1;
            if (out >= 0) sum -= line[out];
            if (in < length) sum += line[in];
        }
    }
}

// Runs `paint` only on a cache miss. The key must name everything the picture depends on apart
// from its position, since `paint` sees a rectangle moved to (0, 0) and the result is drawn at the
// place of `rect`.
template <typename Paint>
void paintCached(QPainter* painter, const QRect& rect, const QString& key, Paint paint)
{
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(rect.size());
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        paint(&p, QRect(QPoint(0, 0), rect.size()));
        // Painting has to be finished before the pixmap is shared with the cache.
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    painter->drawPixmap(rect.topLeft(), pixmap);
}

} // namespace

qreal titleFontSize()
{
    return 10.0;
}

QString shadowCacheKey(const QIcon& icon, QIcon::Mode iconMode, int height)
{
    return QStringLiteral("icon %0 %1 %2").arg(icon.cacheKey()).arg(int(iconMode)).arg(height);
}

QImage toGrey(const QImage& image)
{
    QImage grey = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < grey.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < grey.width(); ++x) {
            const QRgb px = row[x];
            // The weights add up to 32, so white stays 255 and black stays 0; pure red gives 2805
            // / 32 = 87.
            const int g = (11 * qRed(px) + 16 * qGreen(px) + 5 * qBlue(px)) / 32;
            row[x] = qRgba(g, g, g, qAlpha(px));
        }
    }
    return grey;
}

void blurAlpha(QImage& image, int radius)
{
    if (radius <= 0)
        return;
    // This format has four bytes per pixel and colours not multiplied by alpha, so a scan line can
    // be read and written as QRgb. For a radius of 3 the box radius below is 1, and three passes
    // spread the alpha by 3 pixels to each side.
    image = image.convertToFormat(QImage::Format_ARGB32);
    const int w = image.width(), h = image.height();
    std::vector<int> alpha(size_t(w) * h);
    for (int y = 0; y < h; ++y) {
        const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < w; ++x)
            alpha[size_t(y) * w + x] = qAlpha(row[x]);
    }
    // Three passes of a box of radius r/2 approximate a Gaussian.
    const int r = std::max(1, radius / 2);
    for (int pass = 0; pass < 3; ++pass) {
        boxBlurAlpha(alpha, w, h, r, true);
        boxBlurAlpha(alpha, w, h, r, false);
    }
    // The original colours are dropped: every pixel becomes black with the blurred alpha, and the
    // caller colours it afterwards.
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = qRgba(0, 0, 0, alpha[size_t(y) * w + x]);
    }
}

void drawIconWithShadow(const QIcon& icon, const QRect& rect, QPainter* painter,
                        QIcon::Mode iconMode, int radius, const QColor& shadowColor,
                        const QPoint& offset)
{
    const QString key = shadowCacheKey(icon, iconMode, rect.height());
    QPixmap cache;
    if (!QPixmapCache::find(key, &cache)) {
        QPixmap px = icon.pixmap(rect.size());
        // An icon without a picture draws nothing and leaves no cache entry.
        if (px.isNull())
            return;
        if (iconMode == QIcon::Disabled)
            px = QPixmap::fromImage(toGrey(px.toImage()));

        // The blur spreads outwards, so the composite gets a margin of `radius` on all four sides.
        // A 24 x 24 icon with radius 3 needs 30 x 30.
        cache = QPixmap(px.size() + QSize(radius * 2, radius * 2));
        cache.fill(Qt::transparent);
        QPainter cachePainter(&cache);

        // The shadow: the icon's alpha, blurred, then coloured.
        QImage shadow(cache.width(), cache.height() + 1, QImage::Format_ARGB32_Premultiplied);
        shadow.fill(Qt::transparent);
        {
            // The inner block ends this painter before blurAlpha() replaces the image it paints
            // on.
            QPainter p(&shadow);
            p.drawPixmap(QPoint(radius, radius), px);
        }
        blurAlpha(shadow, radius);
        shadow = shadow.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        {
            QPainter p(&shadow);
            // SourceIn keeps the shape of the blurred alpha and takes the colour from the fill.
            // Each fill multiplies by the colour's own alpha, so the second one makes the shadow
            // fainter: with alpha 130 an opaque pixel goes from 255 to 130 and then to about 66.
            p.setCompositionMode(QPainter::CompositionMode_SourceIn);
            p.fillRect(shadow.rect(), shadowColor);
            p.fillRect(shadow.rect(), shadowColor);
        }
        cachePainter.drawImage(QPoint(0, 0), shadow);
        cachePainter.drawPixmap(QPoint(radius + offset.x(), radius + offset.y()), px);
        cachePainter.end();
        QPixmapCache::insert(key, cache);
    }

    QRect target(QPoint(0, 0), cache.size() / cache.devicePixelRatio());
    // The composite is centred first and then shifted back by `offset`, which cancels the icon's
    // displacement inside it. The icon itself ends up centred and the shadow is the part that
    // moves.
    target.moveCenter(rect.center());
    painter->drawPixmap(target.topLeft() - offset, cache);
}

QColor baseColor()
{
    return g_baseColor;
}

QColor requestedBaseColor()
{
    return g_requestedColor;
}

void setBaseColor(const QColor& color)
{
    g_requestedColor = color;
    // The hue is kept, the saturation falls to 70 percent, and the value is squeezed into 64 to
    // 149 (64 + 255 / 3), so that neither black nor a glaring colour becomes the base.
    const QColor derived = QColor::fromHsv(color.hue(), int(color.saturation() * 0.7), 64 + color.value() / 3);
    // Setting the same colour again causes no repaint. The new base must be stored before the
    // updates, since painting reads it.
    if (derived.isValid() && derived != g_baseColor) {
        g_baseColor = derived;
        for (QWidget* w : QApplication::topLevelWidgets())
            w->update();
    }
}

int clampColorComponent(float value)
{
    return std::clamp(int(value), 0, 255);
}

// `factor` is the percentage of `a`, from 0 to 100, and the alpha comes from `a` alone. With
// factor 25, the components 244 and 100 give (100 * 75 + 244 * 25) / 100 = 136.
QColor mixColors(const QColor& a, const QColor& b, int factor)
{
    auto mix = [factor](int x, int y) { return (y * (100 - factor) + x * factor) / 100; };
    QColor c = a;
    c.setRgb(mix(a.red(), b.red()), mix(a.green(), b.green()), mix(a.blue(), b.blue()), a.alpha());
    return c;
}

QColor panelTextColor(bool lightColored)
{
    return lightColored ? Qt::black : Qt::white;
}

QColor baseTone(bool lightColored)
{
    // lighter(230) multiplies the HSV value by 2.3; where that passes the maximum, Qt takes the
    // excess off the saturation, so strong colours turn paler.
    return lightColored ? g_baseColor.lighter(230) : g_baseColor;
}

QColor lightTone(bool lightColored)
{
    const QColor b = baseTone(lightColored);
    // The clamp matters because fromHsv() gives an invalid colour for components above 255. In the
    // light variant a value of 255 would become 270 without it.
    return QColor::fromHsv(b.hue(), b.saturation(),
                           clampColorComponent(b.value() * (lightColored ? 1.06f : 1.16f)));
}

QColor darkTone(bool lightColored)
{
    const QColor b = baseTone(lightColored);
    return QColor::fromHsv(b.hue(), clampColorComponent(b.saturation() * 1.1f),
                           clampColorComponent(b.value() * 0.7f));
}

QColor edgeTone(bool lightColored)
{
    const QColor b = baseTone(lightColored);
    // Halving cannot leave the valid range, so no clamp is needed.
    return QColor::fromHsv(b.hue(), b.saturation(), b.value() / 2);
}

QPalette whiteTextPalette(const QPalette& palette)
{
    QPalette p = palette;
    p.setColor(QPalette::Active, QPalette::Text, Qt::white);
    p.setColor(QPalette::Active, QPalette::WindowText, Qt::white);
    // Text in inactive windows is white at half brightness, a mid grey. The Disabled group keeps
    // what the given palette had.
    p.setColor(QPalette::Inactive, QPalette::Text, QColor(Qt::white).darker(200));
    p.setColor(QPalette::Inactive, QPalette::WindowText, QColor(Qt::white).darker(200));
    return p;
}

void paintBandAcross(const QRect& spanRect, const QRect& rect, QPainter* painter, bool lightColored)
{
    // The gradient runs from right to left over `spanRect`, while just `rect` is filled, so a
    // widget covering part of a wider band shows its own section of the shared gradient.
    QLinearGradient grad(spanRect.topRight(), spanRect.topLeft());
    grad.setColorAt(0, lightTone(lightColored).lighter(117));
    grad.setColorAt(1, darkTone(lightColored).darker(109));
    painter->fillRect(rect, grad);
    painter->setPen(QColor(255, 255, 255, 80));
    // A translucent light line one pixel inside the right edge and a dark one on the left edge
    // separate neighbouring bands.
    painter->drawLine(rect.topRight() - QPoint(1, 0), rect.bottomRight() - QPoint(1, 0));
    painter->setPen(QColor(0, 0, 0, 90));
    painter->drawLine(rect.topLeft(), rect.bottomLeft());
}

void paintCachedBandAcross(const QRect& spanRect, const QRect& rect, QPainter* painter, bool lightColored)
{
    // Position is left out of the key because both rectangles are moved to the origin for
    // painting. The tone's RGB is in it, so light and dark variants get separate pictures.
    const QString key = QString::asprintf("mh_vertical %d %d %d %d %d", spanRect.width(), spanRect.height(),
                                          rect.width(), rect.height(), int(baseTone(lightColored).rgb()));
    paintCached(painter, rect, key, [&](QPainter* p, const QRect& r) {
        paintBandAcross(QRect(QPoint(0, 0), spanRect.size()), r, p, lightColored);
    });
}

void paintBandDown(const QRect& spanRect, const QRect& rect, QPainter* painter, bool plain)
{
    // The plain band uses fixed greys and does not follow the base colour.
    if (plain) {
        QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
        grad.setColorAt(0, QColor(240, 240, 240));
        grad.setColorAt(1, QColor(207, 207, 207));
        painter->fillRect(rect, grad);
        return;
    }
    QLinearGradient grad(rect.topLeft(), rect.bottomLeft());
    grad.setColorAt(0, lightTone().lighter(120));
    // At a height of 24 two stops lie almost on top of each other, which makes a sharp step from
    // the light tone to the base tone at 40 percent instead of a smooth fade.
    if (rect.height() == 24) {
        grad.setColorAt(0.4, lightTone());
        grad.setColorAt(0.401, baseTone());
    }
    grad.setColorAt(1, darkTone());
    painter->fillRect(rect, grad);

    // A second, translucent layer runs sideways over the whole span: darker at both ends and
    // brightest at 70 percent of the width.
    QLinearGradient shade(spanRect.topLeft(), spanRect.topRight());
    shade.setColorAt(0, QColor(0, 0, 0, 30));
    QColor highlight = lightTone().lighter(130);
    highlight.setAlpha(100);
    shade.setColorAt(0.7, highlight);
    shade.setColorAt(1, QColor(0, 0, 0, 40));
    painter->fillRect(rect, shade);
}

void paintCachedBandDown(const QRect& spanRect, const QRect& rect, QPainter* painter, bool plain)
{
    const QString key = QString::asprintf("mh_horizontal %d %d %d %d %d %d", spanRect.width(), spanRect.height(),
                                          rect.width(), rect.height(), int(baseTone().rgb()), int(plain));
    paintCached(painter, rect, key, [&](QPainter* p, const QRect& r) {
        paintBandDown(QRect(QPoint(0, 0), spanRect.size()), r, p, plain);
    });
}

void paintMenuBand(QPainter* painter, const QRect& rect, const QRect& spanRect)
{
    // A quarter of light grey and three quarters of the base tone.
    const QColor menu = mixColors(QColor(244, 244, 244), baseTone(), 25);
    QLinearGradient grad(spanRect.topLeft(), spanRect.bottomLeft());
    grad.setColorAt(0, menu);
    grad.setColorAt(1, menu.lighter(112));
    painter->fillRect(rect, grad);
}

void paintCachedMenuBand(QPainter* painter, const QRect& rect, const QRect& spanRect)
{
    const QString key = QString::asprintf("mh_menu %d %d %d %d %d", spanRect.width(), spanRect.height(),
                                          rect.width(), rect.height(), int(baseTone().rgb()));
    paintCached(painter, rect, key, [&](QPainter* p, const QRect& r) {
        paintMenuBand(p, r, QRect(QPoint(0, 0), spanRect.size()));
    });
}

void tintImage(QImage& image, const QColor& color)
{
    image = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb px = row[x];
            // Fully transparent pixels have no visible colour to change. For the others alpha is
            // passed on separately, because a QColor built from a QRgb counts as opaque.
            if (qAlpha(px) == 0)
                continue;
            const QColor own(px);
            const QColor tinted = QColor::fromHsl(color.hslHue(), color.hslSaturation(), own.lightness(), qAlpha(px));
            row[x] = tinted.rgba();
        }
    }
}

void drawArrow(QStyle::PrimitiveElement element, QPainter* painter, const QStyleOption* option)
{
    // Clearing the lowest bit rounds the side down to an even number: a 13 x 9 rectangle gives 8.
    // A side of 0 or 1 ends up as 0 and draws nothing.
    const int size = std::min(option->rect.width(), option->rect.height()) & ~1;
    if (size <= 0)
        return;
    // State and palette are in the key because the colours below depend on them.
    const QString key = QString::asprintf("arrow-%s-%d-%d-%d-%lld", "$qt_ia", uint(option->state), int(element),
                                          size, option->palette.cacheKey());
    QPixmap pixmap;
    if (!QPixmapCache::find(key, &pixmap)) {
        pixmap = QPixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        p.setRenderHint(QPainter::Antialiasing);
        const qreal s = size;
        QPolygonF tri;
        switch (element) {
        case QStyle::PE_IndicatorArrowUp: tri << QPointF(s * 0.2, s * 0.7) << QPointF(s * 0.8, s * 0.7) << QPointF(s * 0.5, s * 0.3); break;
        case QStyle::PE_IndicatorArrowDown: tri << QPointF(s * 0.2, s * 0.3) << QPointF(s * 0.8, s * 0.3) << QPointF(s * 0.5, s * 0.7); break;
        case QStyle::PE_IndicatorArrowLeft: tri << QPointF(s * 0.7, s * 0.2) << QPointF(s * 0.7, s * 0.8) << QPointF(s * 0.3, s * 0.5); break;
        // The right arrow is drawn here, as is any element not named above.
        default: tri << QPointF(s * 0.3, s * 0.2) << QPointF(s * 0.3, s * 0.8) << QPointF(s * 0.7, s * 0.5); break;
        }
        p.setPen(Qt::NoPen);
        if (option->state & QStyle::State_Enabled) {
            // An enabled arrow is drawn twice, first as a dark copy one pixel lower and then in
            // near-opaque white on top, which gives it an engraved edge. A disabled one has a
            // single flat colour.
            p.setBrush(QColor(0, 0, 0, 100));
            p.drawPolygon(tri.translated(0, 1));
            p.setBrush(QColor(255, 255, 255, 210));
        } else {
            p.setBrush(option->palette.color(QPalette::Disabled, QPalette::ButtonText));
        }
        p.drawPolygon(tri);
        p.end();
        QPixmapCache::insert(key, pixmap);
    }
    QRect target(QPoint(0, 0), pixmap.size());
    target.moveCenter(option->rect.center());
    painter->drawPixmap(target.topLeft(), pixmap);
}

void drawNineSlice(const QImage& image, QPainter* painter, const QRect& rect,
                   int left, int top, int right, int bottom)
{
    const int iw = image.width(), ih = image.height();
    // Each array holds the four cut lines of one axis, in the image and on the target.
    // QRect::right() is left + width - 1, hence the + 1. An image 30 wide with margins of 10,
    // drawn 100 wide, has its columns 10, 10, 10 mapped to 10, 80, 10.
    const int xs[4] = {0, left, iw - right, iw};
    const int ys[4] = {0, top, ih - bottom, ih};
    const int xd[4] = {rect.left(), rect.left() + left, rect.right() + 1 - right, rect.right() + 1};
    const int yd[4] = {rect.top(), rect.top() + top, rect.bottom() + 1 - bottom, rect.bottom() + 1};
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            const QRect source(xs[col], ys[row], xs[col + 1] - xs[col], ys[row + 1] - ys[row]);
            const QRect target(xd[col], yd[row], xd[col + 1] - xd[col], yd[row + 1] - yd[row]);
            // A margin of 0 gives an empty piece, and a target smaller than its two margins gives
            // a negative middle; both are skipped.
            if (source.isEmpty() || target.isEmpty())
                continue;
            painter->drawImage(target, image, source);
        }
}

} // namespace PaintStyle
