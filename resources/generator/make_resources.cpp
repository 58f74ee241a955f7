// Draws every picture and alarm sound the program ships and writes them into
// the resources folder:
//   make_resources <resources folder>
// The pictures are simple glyphs drawn with QPainter, the sounds short tone
// patterns written as 16-bit PCM WAV files. The output is committed; run
// scripts/make-resources.sh after changing this file.
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <map>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

namespace {

// Set by main from the command line before anything is drawn. save, saveGif and saveWav put it and
// a slash before their relative paths.
QString g_root;

// ---------------------------------------------------------------- glyphs --

enum class Glyph {
    // None draws nothing, for pictures that are only a plate. A new value needs a case in
    // drawGlyph; a triangle or a direction also needs an entry in that case's map, because map::at
    // throws for a missing key.
    None, Gear, Camera, Play, Grid, Wrench, RecordDot, StopSquare, Network,
    Clock, Upgrade, Ip, Monitor, Power, Minimise, Cross, TriangleDown,
    TriangleUp, ArrowLeft, ArrowRight, Minus, Plus, Flag, Download, Speaker,
    SpeakerOff, Joystick, Palette, Check, Film, Bell, Sun, Iris, Focus, Bars,
    People, Info, Door, Chip, Logo, DirUp, DirDown, DirLeft, DirRight,
    DirLeftUp, DirLeftDown, DirRightUp, DirRightDown, DirCentre
};

void polygon(QPainter& p, std::initializer_list<QPointF> points)
{
    p.drawPolygon(QPolygonF(QVector<QPointF>(points)));
}

// Draws glyph `g` in white-ish `ink` inside `r`.
void drawGlyph(QPainter& p, Glyph g, const QRectF& r, const QColor& ink)
{
    const qreal w = r.width(), h = r.height();
    // Measures in s keep discs round in a box that is not square, while at() stretches with the
    // box. A 23 by 20 picture with a plate leaves a box of 14.72 by 12.8, so s is 12.8 there.
    const qreal s = std::min(w, h);
    const QPointF c = r.center();
    // The stroke is a twelfth of the short side but at least one pixel: 1.5 for an 18-pixel
    // picture without a plate, 1 for a 10-pixel one. Cases that only fill switch the pen off,
    // otherwise the stroke would fatten the shape.
    QPen pen(ink, std::max(1.0, s / 12.0), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(ink);
    auto at = [&](qreal fx, qreal fy) { return QPointF(r.left() + fx * w, r.top() + fy * h); };
    switch (g) {
    case Glyph::None:
        break;
    case Glyph::Gear: {
        QPainterPath path;
        const int teeth = 8;
        // Sixteen points, 22.5 degrees apart and clockwise from the top, lie by turns on radius
        // 0.40 s and 0.30 s, which gives eight teeth. sin for x and minus cos for y put point 0 at
        // twelve o'clock.
        for (int i = 0; i < teeth * 2; ++i) {
            const qreal a = M_PI * i / teeth;
            const qreal rad = (i % 2 ? 0.30 : 0.40) * s;
            const QPointF q(c.x() + rad * std::sin(a), c.y() - rad * std::cos(a));
            if (i == 0) path.moveTo(q); else path.lineTo(q);
        }
        path.closeSubpath();
        // Under the odd-even rule the ellipse inside the outline becomes a hole through which the
        // plate shows.
        path.addEllipse(c, 0.13 * s, 0.13 * s);
        path.setFillRule(Qt::OddEvenFill);
        p.setPen(Qt::NoPen);
        p.drawPath(path);
        break;
    }
    case Glyph::Camera:
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(at(0.12, 0.32), at(0.88, 0.80)), s * 0.06, s * 0.06);
        p.drawRect(QRectF(at(0.36, 0.22), at(0.64, 0.34)));
        p.setBrush(QColor(0, 0, 0, 110));
        p.drawEllipse(c + QPointF(0, 0.06 * h), 0.16 * s, 0.16 * s);
        break;
    case Glyph::Play:
        p.setPen(Qt::NoPen);
        polygon(p, {at(0.32, 0.2), at(0.32, 0.8), at(0.8, 0.5)});
        break;
    case Glyph::Grid:
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 2; ++i)
            for (int j = 0; j < 2; ++j)
                p.drawRect(QRectF(at(0.18 + i * 0.34, 0.18 + j * 0.34), QSizeF(0.30 * w, 0.30 * h)));
        break;
    case Glyph::Wrench:
        // The painter keeps its own copy of the pen, so a changed width counts only after another
        // setPen.
        pen.setWidthF(s / 7.0);
        p.setPen(pen);
        p.drawLine(at(0.28, 0.72), at(0.62, 0.38));
        p.setBrush(Qt::NoBrush);
        // Qt counts arcs in sixteenths of a degree, counter-clockwise from three o'clock. This one
        // runs from -45 to 225 degrees, so the jaw is open at the bottom.
        p.drawArc(QRectF(at(0.52, 0.16), QSizeF(0.32 * w, 0.32 * h)), -45 * 16, 270 * 16);
        break;
    case Glyph::RecordDot:
        p.setPen(Qt::NoPen);
        // The disc is red whatever the ink; ink colours only the centre. That centre alone tells
        // record.png from unrecord.png.
        p.setBrush(QColor(230, 40, 40));
        p.drawEllipse(c, 0.30 * s, 0.30 * s);
        p.setBrush(ink);
        p.drawEllipse(c, 0.10 * s, 0.10 * s);
        break;
    case Glyph::StopSquare:
        p.setPen(Qt::NoPen);
        p.drawRoundedRect(QRectF(c - QPointF(0.25 * s, 0.25 * s), QSizeF(0.5 * s, 0.5 * s)), s * 0.05, s * 0.05);
        break;
    case Glyph::Network: {
        const QPointF a = at(0.5, 0.22), b = at(0.24, 0.74), d = at(0.76, 0.74);
        // The links come first so that the discs drawn after them cover the line ends.
        p.drawLine(a, b); p.drawLine(a, d); p.drawLine(b, d);
        p.setPen(Qt::NoPen);
        for (const QPointF& q : {a, b, d}) p.drawEllipse(q, 0.11 * s, 0.11 * s);
        break;
    }
    case Glyph::Clock:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 0.36 * s, 0.36 * s);
        p.drawLine(c, c + QPointF(0, -0.24 * s));
        p.drawLine(c, c + QPointF(0.18 * s, 0));
        break;
    case Glyph::Upgrade:
        p.setPen(Qt::NoPen);
        polygon(p, {at(0.5, 0.15), at(0.82, 0.5), at(0.62, 0.5), at(0.62, 0.85), at(0.38, 0.85), at(0.38, 0.5), at(0.18, 0.5)});
        break;
    case Glyph::Ip: {
        QFont f("DejaVu Sans");
        f.setBold(true);
        // Sized in pixels, not points, so the text does not depend on the screen's resolution. A
        // 16-pixel box gives int(6.72), 6 pixels.
        f.setPixelSize(int(0.42 * s));
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("IP"));
        break;
    }
    case Glyph::Monitor:
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(at(0.16, 0.2), at(0.84, 0.66)), s * 0.04, s * 0.04);
        p.drawLine(at(0.5, 0.66), at(0.5, 0.8));
        p.drawLine(at(0.34, 0.8), at(0.66, 0.8));
        break;
    case Glyph::Power:
        pen.setWidthF(s / 9.0);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawArc(QRectF(c - QPointF(0.28 * s, 0.26 * s), QSizeF(0.56 * s, 0.56 * s)), 120 * 16, -240 * 16);
        p.drawLine(c + QPointF(0, -0.34 * s), c + QPointF(0, -0.02 * s));
        break;
    case Glyph::Minimise:
        pen.setWidthF(s / 9.0);
        p.setPen(pen);
        p.drawLine(at(0.28, 0.66), at(0.72, 0.66));
        break;
    case Glyph::Cross:
        pen.setWidthF(std::max(1.5, s / 8.0));
        p.setPen(pen);
        p.drawLine(at(0.28, 0.28), at(0.72, 0.72));
        p.drawLine(at(0.72, 0.28), at(0.28, 0.72));
        break;
    case Glyph::TriangleDown:
    case Glyph::TriangleUp:
    case Glyph::ArrowLeft:
    case Glyph::ArrowRight: {
        // Corners as fractions of the box.
        static const std::map<Glyph, std::array<QPointF, 3>> corners = {
            {Glyph::TriangleDown, {QPointF(0.2, 0.32), QPointF(0.8, 0.32), QPointF(0.5, 0.72)}},
            {Glyph::TriangleUp, {QPointF(0.2, 0.68), QPointF(0.8, 0.68), QPointF(0.5, 0.28)}},
            {Glyph::ArrowLeft, {QPointF(0.72, 0.22), QPointF(0.72, 0.78), QPointF(0.28, 0.5)}},
            {Glyph::ArrowRight, {QPointF(0.28, 0.22), QPointF(0.28, 0.78), QPointF(0.72, 0.5)}}};
        // The lookup cannot throw here, because only these four labels lead to this case and each
        // has an entry. In the 10 by 16 arrow_left.png the corners are (7.2, 3.52), (7.2, 12.48)
        // and (2.8, 8).
        const auto& t = corners.at(g);
        p.setPen(Qt::NoPen);
        polygon(p, {at(t[0].x(), t[0].y()), at(t[1].x(), t[1].y()), at(t[2].x(), t[2].y())});
        break;
    }
    case Glyph::Minus:
    case Glyph::Plus:
        p.setBrush(Qt::NoBrush);
        // A magnifying glass: the ring sits 0.06 s up and left of the centre, the handle starts at
        // its lower right rim, and both signs are centred in the ring. Plus is Minus with one more
        // stroke.
        p.drawEllipse(c + QPointF(-0.06 * s, -0.06 * s), 0.26 * s, 0.26 * s);
        p.drawLine(c + QPointF(0.13 * s, 0.13 * s), c + QPointF(0.34 * s, 0.34 * s));
        p.drawLine(c + QPointF(-0.18 * s, -0.06 * s), c + QPointF(0.06 * s, -0.06 * s));
        if (g == Glyph::Plus)
            p.drawLine(c + QPointF(-0.06 * s, -0.18 * s), c + QPointF(-0.06 * s, 0.06 * s));
        break;
    case Glyph::Flag:
        p.drawLine(at(0.28, 0.15), at(0.28, 0.85));
        p.setPen(Qt::NoPen);
        polygon(p, {at(0.3, 0.17), at(0.78, 0.32), at(0.3, 0.5)});
        break;
    case Glyph::Download:
        p.setPen(Qt::NoPen);
        polygon(p, {at(0.4, 0.15), at(0.6, 0.15), at(0.6, 0.45), at(0.78, 0.45), at(0.5, 0.72), at(0.22, 0.45), at(0.4, 0.45)});
        p.drawRect(QRectF(at(0.2, 0.78), at(0.8, 0.86)));
        break;
    case Glyph::Speaker:
    case Glyph::SpeakerOff:
        p.setPen(Qt::NoPen);
        polygon(p, {at(0.14, 0.38), at(0.32, 0.38), at(0.52, 0.2), at(0.52, 0.8), at(0.32, 0.62), at(0.14, 0.62)});
        // The body was filled without a pen; the wave and the cross are strokes, so the pen comes
        // back and the brush goes.
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        if (g == Glyph::Speaker) {
            p.drawArc(QRectF(at(0.44, 0.3), QSizeF(0.3 * w, 0.4 * h)), -60 * 16, 120 * 16);
        } else {
            p.drawLine(at(0.62, 0.36), at(0.86, 0.64));
            p.drawLine(at(0.86, 0.36), at(0.62, 0.64));
        }
        break;
    case Glyph::Joystick:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 0.36 * s, 0.36 * s);
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 0.12 * s, 0.12 * s);
        break;
    case Glyph::Palette: {
        p.setPen(Qt::NoPen);
        const QColor colours[] = {QColor(230, 60, 60), QColor(60, 190, 80), QColor(60, 110, 230)};
        for (int i = 0; i < 3; ++i) {
            // Angles of -90, 30 and 150 degrees put red at the top, then green and blue clockwise.
            // The discs overlap, each later one on top of the earlier. Ink is not used here, so
            // callers cannot tint this glyph.
            const qreal a = 2 * M_PI * i / 3 - M_PI / 2;
            p.setBrush(colours[i]);
            p.drawEllipse(c + QPointF(0.14 * s * std::cos(a), 0.14 * s * std::sin(a)), 0.2 * s, 0.2 * s);
        }
        break;
    }
    case Glyph::Check:
        pen.setWidthF(std::max(1.5, s / 7.0));
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawPolyline(QPolygonF(QVector<QPointF>{at(0.22, 0.52), at(0.42, 0.72), at(0.78, 0.3)}));
        break;
    case Glyph::Film:
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(at(0.18, 0.22), at(0.82, 0.78)));
        p.setBrush(QColor(0, 0, 0, 140));
        for (int i = 0; i < 4; ++i) {
            p.drawRect(QRectF(at(0.22 + i * 0.15, 0.26), QSizeF(0.08 * w, 0.08 * h)));
            p.drawRect(QRectF(at(0.22 + i * 0.15, 0.66), QSizeF(0.08 * w, 0.08 * h)));
        }
        break;
    case Glyph::Bell:
        p.setPen(Qt::NoPen);
        polygon(p, {at(0.5, 0.16), at(0.7, 0.3), at(0.74, 0.66), at(0.84, 0.74), at(0.16, 0.74), at(0.26, 0.66), at(0.3, 0.3)});
        p.drawEllipse(at(0.5, 0.8), 0.08 * s, 0.08 * s);
        break;
    case Glyph::Sun:
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 0.16 * s, 0.16 * s);
        p.setPen(pen);
        for (int i = 0; i < 8; ++i) {
            const qreal a = M_PI * i / 4;
            p.drawLine(c + QPointF(0.26 * s * std::cos(a), 0.26 * s * std::sin(a)),
                       c + QPointF(0.38 * s * std::cos(a), 0.38 * s * std::sin(a)));
        }
        break;
    case Glyph::Iris:
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 0.36 * s, 0.36 * s);
        for (int i = 0; i < 6; ++i) {
            const qreal a = M_PI * i / 3;
            // The outer end is turned 0.9 radians, about 52 degrees, past the inner one, so the
            // six lines slant like blades instead of running along the radius.
            p.drawLine(c + QPointF(0.12 * s * std::cos(a), 0.12 * s * std::sin(a)),
                       c + QPointF(0.36 * s * std::cos(a + 0.9), 0.36 * s * std::sin(a + 0.9)));
        }
        break;
    case Glyph::Focus:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(at(0.2, 0.2), at(0.8, 0.8)));
        p.setBrush(ink);
        p.setPen(Qt::NoPen);
        p.drawEllipse(c, 0.1 * s, 0.1 * s);
        break;
    case Glyph::Bars:
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 3; ++i)
            p.drawRect(QRectF(at(0.2 + i * 0.22, 0.7 - i * 0.2), at(0.36 + i * 0.22, 0.8)));
        break;
    case Glyph::People:
        p.setPen(Qt::NoPen);
        p.drawEllipse(at(0.5, 0.32), 0.14 * s, 0.14 * s);
        // The circle behind the shoulders reaches to 1.06, below the box, but the chord from 0 to
        // 180 degrees keeps only its upper half, which ends at 0.78.
        p.drawChord(QRectF(at(0.22, 0.5), at(0.78, 1.06)), 0, 180 * 16);
        break;
    case Glyph::Info: {
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 0.36 * s, 0.36 * s);
        QFont f("DejaVu Serif");
        f.setBold(true);
        f.setPixelSize(int(0.5 * s));
        p.setFont(f);
        p.drawText(r, Qt::AlignCenter, QStringLiteral("i"));
        break;
    }
    case Glyph::Door:
        p.setBrush(Qt::NoBrush);
        p.drawRect(QRectF(at(0.24, 0.16), at(0.6, 0.84)));
        p.setPen(Qt::NoPen);
        p.setBrush(ink);
        polygon(p, {at(0.5, 0.5), at(0.68, 0.36), at(0.68, 0.44), at(0.84, 0.44), at(0.84, 0.56), at(0.68, 0.56), at(0.68, 0.64)});
        break;
    case Glyph::Chip:
        p.setPen(Qt::NoPen);
        p.drawRect(QRectF(at(0.3, 0.3), at(0.7, 0.7)));
        p.setPen(pen);
        for (int i = 0; i < 3; ++i) {
            const qreal f = 0.38 + i * 0.12;
            p.drawLine(at(f, 0.16), at(f, 0.3)); p.drawLine(at(f, 0.7), at(f, 0.84));
            p.drawLine(at(0.16, f), at(0.3, f)); p.drawLine(at(0.7, f), at(0.84, f));
        }
        break;
    case Glyph::Logo: {
        p.setPen(Qt::NoPen);
        // This glyph goes by the height h, not by s: the lens sits in a square of side h at the
        // left and the text gets the other w - h. At 271 by 66 the lens has its centre at x 33 and
        // the text starts at 66. A box no wider than its height would leave the text no room.
        QRadialGradient lens(QPointF(r.left() + 0.5 * h, c.y()), 0.36 * h);
        lens.setColorAt(0, QColor(120, 200, 255));
        lens.setColorAt(1, QColor(20, 80, 170));
        p.setBrush(lens);
        p.drawEllipse(QPointF(r.left() + 0.5 * h, c.y()), 0.36 * h, 0.36 * h);
        QFont f("DejaVu Sans");
        f.setBold(true);
        f.setPixelSize(int(0.5 * h));
        p.setFont(f);
        p.setPen(ink);
        p.drawText(QRectF(r.left() + h, r.top(), w - h, h), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Halvex"));
        break;
    }
    case Glyph::DirUp: case Glyph::DirDown: case Glyph::DirLeft: case Glyph::DirRight:
    case Glyph::DirLeftUp: case Glyph::DirLeftDown: case Glyph::DirRightUp: case Glyph::DirRightDown: {
        static const std::map<Glyph, qreal> angle = {
            {Glyph::DirUp, 0}, {Glyph::DirRightUp, 45}, {Glyph::DirRight, 90}, {Glyph::DirRightDown, 135},
            {Glyph::DirDown, 180}, {Glyph::DirLeftDown, 225}, {Glyph::DirLeft, 270}, {Glyph::DirLeftUp, 315}};
        p.save();
        // The arrow is drawn once, pointing up, about the origin; moving the origin to the centre
        // before rotating makes it turn in place. Positive angles are clockwise as y grows
        // downwards: at 90 the tip (0, -0.42 s) lands on (0.42 s, 0).
        p.translate(c);
        p.rotate(angle.at(g));
        // A thin black outline of fixed width keeps the white arrow visible on light backgrounds.
        p.setPen(QPen(Qt::black, 1.2));
        polygon(p, {QPointF(0, -0.42 * s), QPointF(0.3 * s, -0.08 * s), QPointF(0.1 * s, -0.08 * s),
                    QPointF(0.1 * s, 0.3 * s), QPointF(-0.1 * s, 0.3 * s), QPointF(-0.1 * s, -0.08 * s),
                    QPointF(-0.3 * s, -0.08 * s)});
        p.restore();
        break;
    }
    case Glyph::DirCentre:
        p.setPen(QPen(Qt::black, 1.2));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(c, 0.3 * s, 0.3 * s);
        p.setBrush(ink);
        p.drawEllipse(c, 0.1 * s, 0.1 * s);
        break;
    }
}

// ------------------------------------------------------------ pictures --

enum class Plate { None, Tile, Round, Flat };

// Draws one picture: the plate first, shaded from the top to the bottom colour, then the glyph
// over it. With Plate::None neither colour reaches the picture, so callers pass {}. What lies
// outside plate and glyph stays transparent.
QImage paint(int w, int h, Plate plate, QColor top, QColor bottom, Glyph g, QColor ink = Qt::white)
{
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QLinearGradient grad(0, 0, 0, h);
    grad.setColorAt(0, top);
    grad.setColorAt(1, bottom);
    // Half a pixel in from the edge, the one-pixel outline of a Flat plate falls on whole pixels
    // and is not cut off.
    const QRectF box(0.5, 0.5, w - 1.0, h - 1.0);
    switch (plate) {
    case Plate::None:
        break;
    case Plate::Tile:
        p.setPen(QPen(bottom.darker(140), 1));
        p.setBrush(grad);
        p.drawRoundedRect(box.adjusted(w * 0.06, h * 0.06, -w * 0.06, -h * 0.06), w * 0.18, h * 0.18);
        break;
    case Plate::Round:
        p.setPen(QPen(bottom.darker(140), 1));
        p.setBrush(grad);
        p.drawEllipse(box.adjusted(1, 1, -1, -1));
        break;
    case Plate::Flat:
        p.setPen(QPen(bottom.darker(130), 1));
        p.setBrush(grad);
        p.drawRoundedRect(box, 3, 3);
        break;
    }
    // On a plate the glyph keeps 18 percent clear on each side: at 62 pixels it gets 39.68 from
    // 11.16 on, at 40 pixels 25.6 from 7.2 on.
    const qreal inset = plate == Plate::None ? 0.0 : 0.18;
    drawGlyph(p, g, QRectF(w * inset, h * inset, w * (1 - 2 * inset), h * (1 - 2 * inset)), ink);
    return img;
}

// Creates the folders and writes a PNG over an existing file. The first failure ends the program
// with status 1, leaving the files written so far. mkpath is not checked itself; a missing folder
// makes the write fail.
void save(const QString& relative, const QImage& img)
{
    const QString path = g_root + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    if (!img.save(path, "PNG")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// A GIF writer for the two small animations (Qt reads GIF but cannot write
// it). Frames are mapped to a fixed 16-colour palette; entry 0 is
// transparent.
class GifWriter {
public:
    // resize pads a short palette with 0 and cuts a long one, because the header written by encode
    // promises exactly 16 entries.
    explicit GifWriter(std::vector<QRgb> palette) : m_palette(std::move(palette)) { m_palette.resize(16, 0); }

    // Builds the whole file in memory. frames must not be empty, and every frame must have the
    // size of the first, which is written into the header and into each image block. delayCs is in
    // hundredths of a second.
    QByteArray encode(const std::vector<QImage>& frames, int delayCs) const
    {
        const int w = frames.front().width(), h = frames.front().height();
        QByteArray out("GIF89a");
        put16(out, w); put16(out, h);
        // 0xF3 is 1 111 0 011 in binary: a global table is present, 7 + 1 bits per colour, not
        // sorted, and 2 to the power 3 + 1 = 16 entries.
        out.append(char(0xF3));                      // global table, 8-bit colour, 16 entries
        out.append(char(0)); out.append(char(0));
        for (QRgb c : m_palette) { out.append(char(qRed(c))); out.append(char(qGreen(c))); out.append(char(qBlue(c))); }
        // The length is given because the block contains zero bytes, at which a plain append would
        // stop: 3 + 11 + 5 = 19. A loop count of 0 means endless.
        out.append("\x21\xFF\x0BNETSCAPE2.0\x03\x01\x00\x00\x00", 19);  // loop forever
        for (const QImage& frame : frames) {
            out.append("\x21\xF9\x04", 3);
            // Disposal 2 clears the frame before the next one is drawn; without it, the frame
            // before would show through transparent pixels. The value is 9.
            out.append(char((2 << 2) | 1));          // restore background, transparent index
            put16(out, delayCs);
            // Index 0 is the transparent one, which has to match indices(); the second zero ends
            // the block.
            out.append(char(0)); out.append(char(0));
            out.append(char(0x2C));
            put16(out, 0); put16(out, 0); put16(out, w); put16(out, h);
            out.append(char(0));
            out.append(char(4));                     // minimum code size for 16 colours
            const QByteArray data = lzw(indices(frame), 4);
            // GIF carries the codes in blocks of at most 255 bytes, each after its length; 600
            // bytes go out as 255, 255 and 90. The zero after the loop ends the chain.
            for (int i = 0; i < data.size(); i += 255) {
                const int n = std::min(255, int(data.size()) - i);
                out.append(char(n));
                out.append(data.mid(i, n));
            }
            out.append(char(0));
        }
        out.append(char(0x3B));
        return out;
    }

private:
    static void put16(QByteArray& out, int v) { out.append(char(v & 0xFF)); out.append(char((v >> 8) & 0xFF)); }

    // Gives one palette index per pixel, row by row from the top. The frame is brought to plain
    // ARGB first, so that a half-covered edge pixel is compared in its full colour, not in a
    // darkened one.
    std::vector<uint8_t> indices(const QImage& frame) const
    {
        const QImage img = frame.convertToFormat(QImage::Format_ARGB32);
        std::vector<uint8_t> idx;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb px = img.pixel(x, y);
                // GIF has no partial transparency: pixels less than half opaque become index 0,
                // the others fully opaque, so soft edges turn hard.
                if (qAlpha(px) < 128) { idx.push_back(0); continue; }
                int best = 1, bestDist = INT32_MAX;
                // The search starts at 1, so an opaque pixel never gets the transparent entry;
                // black goes to entry 2 of saveGif's palette, at distance 0. Of equal distances
                // the lower index wins.
                for (int i = 1; i < 16; ++i) {
                    const int dr = qRed(px) - qRed(m_palette[i]), dg = qGreen(px) - qGreen(m_palette[i]),
                              db = qBlue(px) - qBlue(m_palette[i]);
                    const int d = dr * dr + dg * dg + db * db;
                    if (d < bestDist) { bestDist = d; best = i; }
                }
                idx.push_back(uint8_t(best));
            }
        return idx;
    }

    // Variable-width LZW as GIF wants it, codes packed from the low bit.
    static QByteArray lzw(const std::vector<uint8_t>& pixels, int minCodeSize)
    {
        QByteArray out;
        uint32_t bitBuffer = 0;
        int bitCount = 0;
        const int clearCode = 1 << minCodeSize;
        int codeSize = minCodeSize + 1;
        // Adds a code above the bits still waiting and sends off full bytes. At most 7 bits wait
        // and a code has at most 12, so 19 of the 32 suffice. codeSize is captured by reference,
        // so a change counts from the next code on.
        auto writeCode = [&](int code) {
            bitBuffer |= uint32_t(code) << bitCount;
            bitCount += codeSize;
            while (bitCount >= 8) { out.append(char(bitBuffer & 0xFF)); bitBuffer >>= 8; bitCount -= 8; }
        };
        std::map<uint32_t, int> table;
        // With 4 bits, 0 to 15 are the colours, 16 is clear and 17 the end code, so the first
        // table entry is 18 and codes start 5 bits wide. Four pixels of colour 1 give the codes
        // 16, 1, 18, 1, 17.
        int maxCode = clearCode + 1;
        writeCode(clearCode);
        int current = pixels.empty() ? 0 : pixels[0];
        for (size_t i = 1; i < pixels.size(); ++i) {
            // A known string is named by its code, so code and next pixel identify the longer
            // string. The pixel fits in 8 bits, hence no two pairs share a key.
            const uint32_t key = (uint32_t(current) << 8) | pixels[i];
            auto it = table.find(key);
            if (it != table.end()) { current = it->second; continue; }
            // The longer string is not in the table: the code of the known part goes out at the
            // present width, and only then is the new entry added, which may widen the codes that
            // follow.
            writeCode(current);
            table[key] = ++maxCode;
            // Codes grow as soon as the newest entry needs it: entry 32 does not fit in 5 bits, so
            // the next code is written with 6. The decoder widens by the same rule, without being
            // told.
            if (maxCode >= (1 << codeSize)) ++codeSize;
            // 4095 is the last code that fits in 12 bits, GIF's limit. The clear code still goes
            // out at 12 bits, then both sides start again with an empty table and 5 bits.
            if (maxCode == 4095) {
                writeCode(clearCode);
                table.clear();
                codeSize = minCodeSize + 1;
                maxCode = clearCode + 1;
            }
            current = pixels[i];
        }
        writeCode(current);
        writeCode(clearCode + 1);
        // The remaining bits go out in a last byte padded with zeros.
        if (bitCount > 0) out.append(char(bitBuffer & 0xFF));
        return out;
    }

    std::vector<QRgb> m_palette;
};

// The fill colours of the bell and the spinner stand in this palette exactly; another colour is
// replaced by the nearest entry, so a new animation may need its colours added here. A failed
// write ends the program with status 1.
void saveGif(const QString& relative, const std::vector<QImage>& frames, int delayCs)
{
    std::vector<QRgb> palette = {0, qRgb(255, 255, 255), qRgb(0, 0, 0), qRgb(220, 30, 30), qRgb(255, 140, 40),
                                 qRgb(250, 210, 60), qRgb(60, 60, 60), qRgb(120, 120, 120), qRgb(180, 180, 180),
                                 qRgb(40, 110, 220), qRgb(90, 160, 240), qRgb(150, 200, 250), qRgb(20, 60, 140),
                                 qRgb(230, 230, 230), qRgb(150, 20, 20), qRgb(60, 170, 80)};
    const QByteArray data = GifWriter(palette).encode(frames, delayCs);
    const QString path = g_root + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// Colour families of the skin.
const QColor kBlueTop(70, 150, 230), kBlueBottom(20, 80, 160);
const QColor kGreyTop(120, 120, 120), kGreyBottom(55, 55, 55);
const QColor kRedTop(235, 90, 80), kRedBottom(160, 30, 30);
const QColor kGreenTop(100, 200, 110), kGreenBottom(30, 120, 50);

void makeEmbeddedTrees()
{
    // Tree ":/resources/images".
    const QString images = "qrc/resources/images/";
    save(images + "arrow_left.png", paint(10, 16, Plate::None, {}, {}, Glyph::ArrowLeft, QColor(230, 230, 230)));
    save(images + "stop.png", paint(18, 18, Plate::Flat, kRedTop, kRedBottom, Glyph::StopSquare));
    const std::pair<const char*, Glyph> cursors[] = {
        {"ptzcenter", Glyph::DirCentre}, {"ptzup", Glyph::DirUp}, {"ptzdown", Glyph::DirDown},
        {"ptzleft", Glyph::DirLeft}, {"ptzright", Glyph::DirRight}, {"ptzleftup", Glyph::DirLeftUp},
        {"ptzleftdown", Glyph::DirLeftDown}, {"ptzrightup", Glyph::DirRightUp}, {"ptzrightdown", Glyph::DirRightDown}};
    for (const auto& [name, glyph] : cursors)
        save(images + name + ".png", paint(32, 32, Plate::None, {}, {}, glyph, Qt::white));

    // Tree ":/Resources" (and the action bar's copy of the stop icon).
    const QString res = "qrc/Resources/";
    save(res + "editback.png", paint(214, 19, Plate::Flat, QColor(70, 70, 70), QColor(30, 30, 30), Glyph::None));
    save(res + "arrowLeft.png", paint(15, 22, Plate::Flat, kGreyTop, kGreyBottom, Glyph::ArrowLeft));
    save(res + "arrowRight.png", paint(15, 22, Plate::Flat, kGreyTop, kGreyBottom, Glyph::ArrowRight));
    save(res + "narrow.png", paint(20, 23, Plate::None, {}, {}, Glyph::Minus, QColor(230, 230, 230)));
    save(res + "wide.png", paint(20, 23, Plate::None, {}, {}, Glyph::Plus, QColor(230, 230, 230)));
    // Painted with the same arguments as the large menu_stopRecord.png of makeSkin; a change to
    // one has to be made in the other to keep them alike.
    save("qrc/fancyactionbar/Resources/menu_stopRecord.png",
         paint(62, 62, Plate::Tile, kRedTop, kRedBottom, Glyph::StopSquare));
}

// theme is the folder below skin/ and has no effect on the colours, so another theme would get the
// same pictures.
void makeSkin(const QString& theme)
{
    const QString skin = "skin/" + theme + "/";

    // The action bar's eight icons, large (62) and small (40).
    const std::tuple<const char*, QColor, QColor, Glyph> menu[] = {
        {"menu_config", kBlueTop, kBlueBottom, Glyph::Gear},
        {"menu_capture", kBlueTop, kBlueBottom, Glyph::Camera},
        {"menu_playbacknormal", kBlueTop, kBlueBottom, Glyph::Play},
        {"menu_modeset", kBlueTop, kBlueBottom, Glyph::Grid},
        {"menu_othernormal", kBlueTop, kBlueBottom, Glyph::Wrench},
        {"menu_startRecord", kGreenTop, kGreenBottom, Glyph::RecordDot},
        {"menu_stopRecord", kRedTop, kRedBottom, Glyph::StopSquare},
        {"menu_autoBuildNet", kBlueTop, kBlueBottom, Glyph::Network}};
    for (const auto& [name, top, bottom, glyph] : menu) {
        save(skin + "menu/" + name + ".png", paint(62, 62, Plate::Tile, top, bottom, glyph));
        save(skin + "menu/min_" + name + ".png", paint(40, 40, Plate::Tile, top, bottom, glyph));
    }
    // Tile menu entries.
    save(skin + "menu/sys_time.png", paint(16, 16, Plate::None, {}, {}, Glyph::Clock, QColor(40, 40, 40)));
    save(skin + "menu/device_upgrade.png", paint(16, 16, Plate::None, {}, {}, Glyph::Upgrade, QColor(40, 40, 40)));
    save(skin + "menu/remote_device_IP.png", paint(16, 16, Plate::None, {}, {}, Glyph::Ip, QColor(40, 40, 40)));
    save(skin + "menu/remote_configuration.png", paint(16, 16, Plate::None, {}, {}, Glyph::Monitor, QColor(40, 40, 40)));

    save(skin + "logo/mainlogo.png", paint(271, 66, Plate::None, {}, {}, Glyph::Logo, Qt::white));

    const QString b = skin + "button/";
    save(b + "realplay_down.png", paint(16, 16, Plate::Flat, kGreyTop, kGreyBottom, Glyph::TriangleDown));
    save(b + "realplay_up.png", paint(16, 16, Plate::Flat, kGreyTop, kGreyBottom, Glyph::TriangleUp));
    save(b + "power.png", paint(50, 50, Plate::Round, kRedTop, kRedBottom, Glyph::Power));
    save(b + "minimal.png", paint(50, 50, Plate::Round, kGreyTop, kGreyBottom, Glyph::Minimise));
    // The playback window's Close and panel toggle are 23 wide and 20 high:
    // their pictures are their faces, as large as they are.
    save(b + "close.png", paint(23, 20, Plate::Flat, kGreyTop, kGreyBottom, Glyph::Cross));
    save(b + "config_close.png", paint(20, 20, Plate::Flat, kRedTop, kRedBottom, Glyph::Cross));
    save(b + "down.png", paint(23, 20, Plate::Flat, kGreyTop, kGreyBottom, Glyph::TriangleDown));
    save(b + "up.png", paint(23, 20, Plate::Flat, kGreyTop, kGreyBottom, Glyph::TriangleUp));
    save(b + "extend.png", paint(26, 24, Plate::Flat, kGreyTop, kGreyBottom, Glyph::ArrowRight));
    save(b + "configIcon.png", paint(18, 18, Plate::None, {}, {}, Glyph::Gear, QColor(220, 220, 220)));
    save(b + "record.png", paint(18, 18, Plate::None, {}, {}, Glyph::RecordDot, Qt::white));
    save(b + "unrecord.png", paint(18, 18, Plate::None, {}, {}, Glyph::RecordDot, QColor(120, 120, 120)));
    save(b + "audio.png", paint(18, 18, Plate::None, {}, {}, Glyph::Speaker, Qt::white));
    save(b + "unaudio.png", paint(18, 18, Plate::None, {}, {}, Glyph::SpeakerOff, QColor(160, 160, 160)));
    save(b + "ptz.png", paint(18, 18, Plate::None, {}, {}, Glyph::Joystick, QColor(220, 220, 220)));
    save(b + "ptz2.png", paint(18, 18, Plate::None, {}, {}, Glyph::Joystick, QColor(90, 170, 255)));
    save(b + "color.png", paint(18, 18, Plate::None, {}, {}, Glyph::Palette, QColor(220, 220, 220)));
    // The palette glyph ignores ink, so this state shows by the blue round plate instead.
    save(b + "color2.png", paint(18, 18, Plate::Round, kBlueTop, kBlueBottom, Glyph::Palette));
    save(b + "flag.png", paint(22, 22, Plate::None, {}, {}, Glyph::Flag, QColor(40, 120, 220)));
    save(b + "h264ToAVI_OK.png", paint(22, 22, Plate::None, {}, {}, Glyph::Film, QColor(40, 120, 220)));
    save(b + "h264ToAVI_Cancel.png", paint(22, 22, Plate::None, {}, {}, Glyph::Cross, QColor(200, 40, 40)));
    save(b + "image_narrow.png", paint(16, 16, Plate::None, {}, {}, Glyph::Minus, QColor(40, 40, 40)));
    save(b + "image_enlarg.png", paint(16, 16, Plate::None, {}, {}, Glyph::Plus, QColor(40, 40, 40)));
    save(b + "iris_narrow.png", paint(16, 16, Plate::None, {}, {}, Glyph::Iris, QColor(90, 90, 90)));
    save(b + "iris_enlarg.png", paint(16, 16, Plate::None, {}, {}, Glyph::Sun, QColor(40, 40, 40)));
    // Both focus pictures have one shape and differ only in the grey, 90 against 40.
    save(b + "focus_narrow.png", paint(16, 16, Plate::None, {}, {}, Glyph::Focus, QColor(90, 90, 90)));
    save(b + "focus_enlarg.png", paint(16, 16, Plate::None, {}, {}, Glyph::Focus, QColor(40, 40, 40)));
    save(b + "ptz_btn_normal.png", paint(94, 91, Plate::Round, QColor(200, 200, 200), QColor(130, 130, 130), Glyph::Joystick, QColor(80, 80, 80)));
    save(b + "ptz_btn_over.png", paint(94, 91, Plate::Round, QColor(120, 190, 250), QColor(40, 110, 200), Glyph::Joystick, Qt::white));
    save(b + "playback_channel.png", paint(30, 24, Plate::Flat, kBlueTop, kBlueBottom, Glyph::None));
    save(b + "un_playback_channel.png", paint(30, 24, Plate::Flat, QColor(90, 90, 90), QColor(50, 50, 50), Glyph::None));
    // Legend and filter marks of the time bar.
    save(b + "recordSignUnCheck.png", paint(16, 16, Plate::Flat, kGreenTop, kGreenBottom, Glyph::None));
    save(b + "alarmMotionCheck.png", paint(16, 16, Plate::Flat, QColor(255, 190, 70), QColor(230, 130, 20), Glyph::Check));
    save(b + "unalarmMotionCheck.png", paint(16, 16, Plate::Flat, QColor(255, 190, 70), QColor(230, 130, 20), Glyph::None));
    save(b + "alarmSensorCheck.png", paint(16, 16, Plate::Flat, kRedTop, kRedBottom, Glyph::Check));
    save(b + "unalarmSensorCheck.png", paint(16, 16, Plate::Flat, kRedTop, kRedBottom, Glyph::None));
    // Two frames of the same bell, red and yellow, 0.4 seconds each, so it blinks.
    saveGif(b + "alarmtip.gif",
            {paint(20, 20, Plate::None, {}, {}, Glyph::Bell, QColor(220, 30, 30)),
             paint(20, 20, Plate::None, {}, {}, Glyph::Bell, QColor(250, 210, 60))}, 40);

    save(skin + "icons/flag.png", paint(22, 22, Plate::None, {}, {}, Glyph::Flag, QColor(40, 120, 220)));
    save(skin + "icons/download.png", paint(22, 22, Plate::None, {}, {}, Glyph::Download, QColor(40, 120, 220)));

    // Function buttons of the remote-configuration window.
    const std::pair<const char*, Glyph> functions[] = {
        {"General", Glyph::Gear}, {"EncodeConfig", Glyph::Film}, {"AlarmInOut", Glyph::Bell},
        {"Network", Glyph::Network}, {"UserManager", Glyph::People}, {"SystemConfig", Glyph::Chip},
        {"DropOut", Glyph::Door}};
    for (const auto& [name, glyph] : functions)
        save(skin + "deviceconfig_buttons/" + name + ".png", paint(48, 48, Plate::Tile, kBlueTop, kBlueBottom, glyph));
    // Eight frames of 0.1 seconds make one turn in 0.8 seconds. The dots sit 45 degrees apart on a
    // circle of radius 40 about (62, 62); with their own radius of 9 they reach 51 from the
    // centre, inside the 124-pixel picture.
    std::vector<QImage> spinner;
    for (int frame = 0; frame < 8; ++frame) {
        QImage img(124, 124, QImage::Format_ARGB32_Premultiplied);
        img.fill(Qt::transparent);
        QPainter p(&img);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        for (int dot = 0; dot < 8; ++dot) {
            const qreal a = M_PI * dot / 4;
            // 0 for the dot whose number is the frame's, the dark blue one, which moves clockwise
            // by one each frame. Adding 8 keeps the left side of % from going negative: dot 0 in
            // frame 7 gives 1, where -7 % 8 would stay -7.
            const int age = (dot - frame + 8) % 8;
            p.setBrush(age == 0 ? QColor(40, 110, 220) : age < 3 ? QColor(150, 200, 250) : QColor(180, 180, 180));
            p.drawEllipse(QPointF(62 + 40 * std::sin(a), 62 - 40 * std::cos(a)), 9, 9);
        }
        spinner.push_back(img);
    }
    saveGif(skin + "deviceconfig_buttons/loading_124_124.gif", spinner, 10);
}

// --------------------------------------------------------------- sounds --

struct Tone { double hz; double seconds; };

// Writes the tones one after another as a mono 8000 Hz WAV. A tone must stay below 4000 Hz, half
// the rate, or it would sound as a lower one; 0 Hz is a pause.
void saveWav(const QString& relative, const std::vector<Tone>& tones)
{
    const int rate = 8000;
    std::vector<int16_t> samples;
    for (const Tone& t : tones) {
        const int n = int(t.seconds * rate);
        // A quarter of the tone caps the fade, so fading in and out never meet in a very short
        // tone. 0.25 seconds gives 2000 samples and 80 of fade at each end. Below 4 samples ramp
        // is 0 and neither division runs.
        const int ramp = std::min(n / 4, rate / 100);  // 10 ms fade, no clicks
        for (int i = 0; i < n; ++i) {
            double env = 1.0;
            if (i < ramp) env = double(i) / ramp;
            if (n - i < ramp) env = double(n - i) / ramp;
            const double v = t.hz > 0 ? std::sin(2 * M_PI * t.hz * i / rate) : 0.0;
            // The loudest sample is 0.6 of full scale, 19660, so the cast never overflows.
            samples.push_back(int16_t(v * env * 0.6 * 32767));
        }
    }
    QByteArray data;
    auto put32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) data.append(char((v >> (8 * i)) & 0xFF)); };
    auto put16 = [&](uint16_t v) { data.append(char(v & 0xFF)); data.append(char(v >> 8)); };
    const uint32_t bytes = uint32_t(samples.size() * 2);
    // 36 is the header after this field: 4 for WAVE, 24 for the fmt chunk and 8 for the data
    // chunk's head. blind.wav has 4800 samples, so bytes is 9600 and the field 9636.
    data.append("RIFF"); put32(36 + bytes); data.append("WAVE");
    // After the chunk's length of 16 come PCM, one channel, the rate, bytes per second, bytes per
    // sample frame and bits per sample. Another sample width or channel count changes these fields
    // and bytes together.
    data.append("fmt "); put32(16); put16(1); put16(1); put32(rate); put32(rate * 2); put16(2); put16(16);
    data.append("data"); put32(bytes);
    for (int16_t s : samples) put16(uint16_t(s));
    const QString path = g_root + "/" + relative;
    QDir().mkpath(QFileInfo(path).path());
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        std::exit(1);
    }
}

// The tones do not depend on language, which only names the folder: the folders get equal files.
void makeSounds(const QString& language)
{
    const QString dir = "sound/" + language + "/";
    // One recognisable pattern per alarm kind.
    saveWav(dir + "loss.wav", {{880, 0.25}, {0, 0.05}, {660, 0.25}, {0, 0.05}, {440, 0.35}});
    saveWav(dir + "io.wav", {{1000, 0.12}, {0, 0.08}, {1000, 0.12}, {0, 0.08}, {1000, 0.12}});
    saveWav(dir + "motion.wav", {{500, 0.15}, {700, 0.15}, {900, 0.15}, {1100, 0.2}});
    saveWav(dir + "analyse.wav", {{750, 0.2}, {950, 0.2}, {750, 0.2}, {950, 0.2}});
    saveWav(dir + "blind.wav", {{300, 0.6}});
    saveWav(dir + "diskfull.wav", {{400, 0.3}, {0, 0.05}, {800, 0.45}});
    saveWav(dir + "diskerror.wav", {{1400, 0.07}, {0, 0.05}, {1400, 0.07}, {0, 0.05}, {1400, 0.07}, {0, 0.05}, {1400, 0.07}});
}

} // namespace

// Returns 2 on wrong usage and 0 when all is written; a failed write ends the program with 1 from
// inside the save functions.
int main(int argc, char** argv)
{
    // Must precede QGuiApplication, which picks its platform plugin when constructed; offscreen
    // needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    // Needed for text: without a QGuiApplication, QPainter cannot use fonts. Its constructor takes
    // out the options Qt knows, so argc is checked after it.
    QGuiApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <resources folder>\n", argv[0]);
        return 2;
    }
    g_root = QString::fromLocal8Bit(argv[1]);
    makeEmbeddedTrees();
    makeSkin(QStringLiteral("default"));
    for (const char* language : {"zh_CN", "en_us"})
        makeSounds(QString::fromLatin1(language));
    std::printf("resources written to %s\n", qPrintable(g_root));
    return 0;
}
