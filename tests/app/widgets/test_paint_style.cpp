// The icon painter with a blurred shadow: grey disabled icons, the shadow's
// side, and the cache that spares a second blur.
#include <gtest/gtest.h>

#include <QIcon>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>

#include "PaintStyle.h"

namespace {

// A 62 x 62 icon: an opaque square of `colour` in the middle, transparent
// around it.
QIcon SquareIcon(const QColor& colour, int side = 30)
{
    QPixmap pm(62, 62);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.fillRect(QRect((62 - side) / 2, (62 - side) / 2, side, side), colour);
    p.end();
    return QIcon(pm);
}

QImage Draw(const QIcon& icon, QIcon::Mode mode)
{
    QImage img(100, 100, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    PaintStyle::drawIconWithShadow(icon, QRect(19, 19, 62, 62), &p, mode, 3, QColor(0, 0, 0, 130), QPoint(1, -2));
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

} // namespace

TEST(PaintStyle, TitleFontSizeIsTen)
{
    EXPECT_DOUBLE_EQ(PaintStyle::titleFontSize(), 10.0);
}

TEST(PaintStyle, GreyKeepsAlpha)
{
    struct Case { QRgb in; int grey; };
    const Case cases[] = {
        {qRgba(255, 0, 0, 255), 11 * 255 / 32},
        {qRgba(0, 255, 0, 128), 16 * 255 / 32},
        {qRgba(0, 0, 255, 7), 5 * 255 / 32},
        {qRgba(200, 100, 50, 200), (11 * 200 + 16 * 100 + 5 * 50) / 32},
    };
    for (const Case& c : cases) {
        QImage img(1, 1, QImage::Format_ARGB32);
        img.setPixel(0, 0, c.in);
        const QRgb out = PaintStyle::toGrey(img).pixel(0, 0);
        EXPECT_EQ(qRed(out), c.grey);
        EXPECT_EQ(qGreen(out), c.grey);
        EXPECT_EQ(qBlue(out), c.grey);
        EXPECT_EQ(qAlpha(out), qAlpha(c.in));
    }
}

TEST(PaintStyle, DisabledIconIsDrawnGreyAndStaysCentred)
{
    QPixmapCache::clear();
    const QImage img = Draw(SquareIcon(Qt::red), QIcon::Disabled);
    const QRgb centre = img.pixel(50, 50);
    EXPECT_EQ(qAlpha(centre), 255);
    EXPECT_EQ(qRed(centre), 11 * 255 / 32);
    EXPECT_EQ(qGreen(centre), qRed(centre));
    EXPECT_EQ(qBlue(centre), qRed(centre));
    // The square keeps its place: its edges at 35 and 64 in the 100-pixel image.
    EXPECT_EQ(qAlpha(img.pixel(36, 36)), 255);
    EXPECT_EQ(qAlpha(img.pixel(63, 63)), 255);
    EXPECT_EQ(qAlpha(img.pixel(5, 5)), 0);  // far from icon and shadow
}

TEST(PaintStyle, ShadowFallsLeftAndBelow)
{
    QPixmapCache::clear();
    const QImage img = Draw(SquareIcon(Qt::white), QIcon::Normal);
    const int below = qAlpha(img.pixel(50, 66)), above = qAlpha(img.pixel(50, 33));
    const int left = qAlpha(img.pixel(34, 50)), right = qAlpha(img.pixel(65, 50));
    EXPECT_GT(below, 0);
    EXPECT_GT(below, above);
    EXPECT_GT(left, right);
    // The shadow is black: the pixel below the icon is dark.
    EXPECT_LT(qRed(img.pixel(50, 66)), 10);
}

TEST(PaintStyle, SecondDrawComesFromTheCache)
{
    QPixmapCache::clear();
    const QIcon icon = SquareIcon(Qt::blue);
    Draw(icon, QIcon::Normal);
    const QString key = PaintStyle::shadowCacheKey(icon, QIcon::Normal, 62);
    QPixmap cached;
    ASSERT_TRUE(QPixmapCache::find(key, &cached));
    EXPECT_EQ(cached.size(), QSize(62 + 6, 62 + 6));

    // Put a marker picture under the key: a second draw shows it, so it did
    // not compute (or blur) the composite again.
    QPixmap marker(cached.size());
    marker.fill(Qt::green);
    QPixmapCache::insert(key, marker);
    const QImage again = Draw(icon, QIcon::Normal);
    EXPECT_EQ(QColor(again.pixel(50, 50)), QColor(Qt::green));

    // Another mode or height is another picture.
    EXPECT_FALSE(QPixmapCache::find(PaintStyle::shadowCacheKey(icon, QIcon::Disabled, 62), &cached));
    Draw(icon, QIcon::Disabled);
    EXPECT_TRUE(QPixmapCache::find(PaintStyle::shadowCacheKey(icon, QIcon::Disabled, 62), &cached));
}

TEST(PaintStyle, ColourFamily)
{
    EXPECT_FALSE(PaintStyle::baseColor().isValid());
    EXPECT_EQ(PaintStyle::mixColors(QColor(200, 100, 0), QColor(0, 100, 200), 25), QColor(50, 100, 150));
    EXPECT_EQ(PaintStyle::clampColorComponent(300.f), 255);
    EXPECT_EQ(PaintStyle::clampColorComponent(-3.f), 0);
    PaintStyle::setBaseColor(QColor::fromHsv(200, 100, 150));
    EXPECT_EQ(PaintStyle::requestedBaseColor(), QColor::fromHsv(200, 100, 150));
    EXPECT_EQ(PaintStyle::baseColor(), QColor::fromHsv(200, 70, 64 + 50));
    EXPECT_EQ(PaintStyle::panelTextColor(true), QColor(Qt::black));

    // Tinting keeps lightness and alpha, takes hue and saturation.
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixel(0, 0, qRgba(128, 128, 128, 200));
    img.setPixel(1, 0, qRgba(10, 20, 30, 0));
    PaintStyle::tintImage(img, QColor::fromHsl(120, 255, 100));
    const QColor tinted = QColor::fromRgba(img.pixel(0, 0));
    EXPECT_EQ(tinted.hslHue(), 120);
    EXPECT_EQ(tinted.alpha(), 200);
    EXPECT_NEAR(tinted.lightness(), 128, 2);
    EXPECT_EQ(img.pixel(1, 0), qRgba(10, 20, 30, 0));
}

TEST(PaintStyle, NineSliceKeepsTheMargins)
{
    QImage src(30, 30, QImage::Format_ARGB32);
    src.fill(Qt::white);
    QPainter(&src).fillRect(0, 0, 10, 10, Qt::red);  // top-left corner piece
    QImage out(100, 60, QImage::Format_ARGB32);
    out.fill(Qt::transparent);
    QPainter p(&out);
    PaintStyle::drawNineSlice(src, &p, out.rect(), 10, 10, 10, 10);
    p.end();
    EXPECT_EQ(QColor(out.pixel(9, 9)), QColor(Qt::red));
    EXPECT_EQ(QColor(out.pixel(10, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(out.pixel(99, 59)), QColor(Qt::white));
}
