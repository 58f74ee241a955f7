#pragma once
// Painting helpers of the UI kit around one program-wide base colour: colour
// derivations, cached gradient bands, an arrow indicator, image tinting, a
// nine-slice painter and an icon painter with a blurred shadow. Every picture
// that depends only on sizes and colours is drawn once and then taken from
// QPixmapCache.

#include <QColor>
#include <QIcon>
#include <QImage>
#include <QPalette>
#include <QPoint>
#include <QRect>
#include <QStyle>

class QPainter;
class QStyleOption;

namespace PaintStyle {

// Point size of the action buttons' heading and subtitle.
qreal titleFontSize();

// Draws `icon` centred in `rect` over a shadow blurred with `radius`, tinted
// `shadowColor` and displaced by `offset` against the icon (with (1, -2) the
// shadow falls one pixel left and two below). QIcon::Disabled draws the icon
// grey with its transparency kept. The composite is cached per icon, mode
// and height under shadowCacheKey().
void drawIconWithShadow(const QIcon& icon, const QRect& rect, QPainter* painter,
                        QIcon::Mode iconMode, int radius = 3,
                        const QColor& shadowColor = QColor(0, 0, 0, 130),
                        const QPoint& offset = QPoint(1, -2));
QString shadowCacheKey(const QIcon& icon, QIcon::Mode iconMode, int height);

// Grey = (11 red + 16 green + 5 blue) / 32 for every pixel, alpha kept.
QImage toGrey(const QImage& image);
// Blurs the alpha channel of an ARGB32 image in place (three box passes,
// close to a Gaussian of the given radius).
void blurAlpha(QImage& image, int radius);

// Colour family.
QColor baseColor();
QColor requestedBaseColor();
void setBaseColor(const QColor& color);
QColor mixColors(const QColor& a, const QColor& b, int factor);
QColor panelTextColor(bool lightColored = false);
QColor baseTone(bool lightColored = false);
QColor lightTone(bool lightColored = false);
QColor darkTone(bool lightColored = false);
QColor edgeTone(bool lightColored = false);
int clampColorComponent(float value);
QPalette whiteTextPalette(const QPalette& palette);

// Gradient bands (the cached forms draw through QPixmapCache).
void paintBandAcross(const QRect& spanRect, const QRect& rect, QPainter* painter, bool lightColored = false);
void paintCachedBandAcross(const QRect& spanRect, const QRect& rect, QPainter* painter, bool lightColored = false);
void paintBandDown(const QRect& spanRect, const QRect& rect, QPainter* painter, bool plain = false);
void paintCachedBandDown(const QRect& spanRect, const QRect& rect, QPainter* painter, bool plain = false);
void paintMenuBand(QPainter* painter, const QRect& rect, const QRect& spanRect);
void paintCachedMenuBand(QPainter* painter, const QRect& rect, const QRect& spanRect);

// Every visible pixel gets the colour's hue and saturation with its own
// lightness and alpha.
void tintImage(QImage& image, const QColor& color);
// A triangle arrow (QStyle::PE_IndicatorArrowUp/Down/Left/Right) centred in
// the option's rectangle.
void drawArrow(QStyle::PrimitiveElement element, QPainter* painter, const QStyleOption* option);
// Draws `image` into `rect` keeping the four margins at their size and
// stretching the middle parts.
void drawNineSlice(const QImage& image, QPainter* painter, const QRect& rect,
                   int left, int top, int right, int bottom);

} // namespace PaintStyle
