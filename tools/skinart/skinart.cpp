// Draws the pictures of the built-in skin "TLblueish (internal)":
//   MASTER.BMP  192 x 256, 24 bits: every mask of the skin
//   BKGND.JPG   256 x 256 grey texture (page and tab backgrounds)
//   BLUE.JPG    544 x 306 calm blue texture (window backgrounds)
// Usage: skinart <output folder>
//
// Every mask rectangle holds its state images side by side; masks of type 1
// carry a blending mask of the same size below the images (0 = the image
// shows, 255 = the background shows). Magenta (255, 0, 255) is transparent.
// Shapes are drawn from distance functions, sampled 4 x 4 per pixel.

#include <QColor>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

extern "C" {
#include <jpeglib.h>
}

namespace {

using Inside = std::function<bool(double x, double y)>;

const QRgb kMagenta = qRgb(255, 0, 255);

// ---- shapes (coordinates relative to the image's top-left corner) ----

double RoundRectDistance(double x, double y, double l, double t, double r, double b, double radius) {
    const double cx = (l + r) / 2, cy = (t + b) / 2;
    const double hx = (r - l) / 2 - radius, hy = (b - t) / 2 - radius;
    const double qx = std::abs(x - cx) - hx, qy = std::abs(y - cy) - hy;
    const double ox = std::max(qx, 0.0), oy = std::max(qy, 0.0);
    return std::sqrt(ox * ox + oy * oy) + std::min(std::max(qx, qy), 0.0) - radius;
}

Inside RoundRect(double l, double t, double r, double b, double radius) {
    return [=](double x, double y) { return RoundRectDistance(x, y, l, t, r, b, radius) < 0; };
}

// The band between `from` and `to` pixels inside the edge of a rounded rectangle.
Inside RoundBand(double l, double t, double r, double b, double radius, double from, double to) {
    return [=](double x, double y) {
        const double d = -RoundRectDistance(x, y, l, t, r, b, radius);
        return d > from && d <= to;
    };
}

Inside Circle(double cx, double cy, double radius) {
    return [=](double x, double y) { return (x - cx) * (x - cx) + (y - cy) * (y - cy) < radius * radius; };
}

Inside Ring(double cx, double cy, double outer, double inner) {
    return [=](double x, double y) {
        const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d2 < outer * outer && d2 >= inner * inner;
    };
}

// A line from (x1, y1) to (x2, y2) with round ends, `w` thick.
Inside Stroke(double x1, double y1, double x2, double y2, double w) {
    return [=](double x, double y) {
        const double dx = x2 - x1, dy = y2 - y1;
        double t = ((x - x1) * dx + (y - y1) * dy) / (dx * dx + dy * dy);
        t = std::clamp(t, 0.0, 1.0);
        const double px = x1 + t * dx - x, py = y1 + t * dy - y;
        return px * px + py * py < w * w / 4;
    };
}

Inside Polygon(std::vector<std::pair<double, double>> pts) {
    return [pts](double x, double y) {
        bool in = false;
        for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
            const auto [xi, yi] = pts[i];
            const auto [xj, yj] = pts[j];
            if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) in = !in;
        }
        return in;
    };
}

Inside Rect(double l, double t, double r, double b) {
    return [=](double x, double y) { return x >= l && x < r && y >= t && y < b; };
}

Inside Union(std::vector<Inside> parts) {
    return [parts](double x, double y) {
        for (const auto& p : parts) {
            if (p(x, y)) return true;
        }
        return false;
    };
}

Inside Minus(Inside a, Inside b) {
    return [=](double x, double y) { return a(x, y) && !b(x, y); };
}

// Share of a pixel's 16 sample points that lie inside.
double Coverage(const Inside& in, int px, int py) {
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j < 4; ++j) {
            if (in(px + (i + 0.5) / 4, py + (j + 0.5) / 4)) ++n;
        }
    }
    return n / 16.0;
}

// A colour that may vary over the image (for gradients inside a shape).
using Paint = std::function<QColor(double x, double y)>;

Paint Solid(QColor c) {
    return [c](double, double) { return c; };
}

QColor Mix(QColor a, QColor b, double t) {
    t = std::clamp(t, 0.0, 1.0);
    return QColor::fromRgbF(a.redF() + (b.redF() - a.redF()) * t, a.greenF() + (b.greenF() - a.greenF()) * t,
                            a.blueF() + (b.blueF() - a.blueF()) * t);
}

Paint Vertical(QColor top, QColor bottom, double y0, double y1) {
    return [=](double, double y) { return Mix(top, bottom, (y - y0) / (y1 - y0)); };
}

struct Layer {
    Inside shape;
    Paint paint;
    double alpha = 1.0;
};

// ---- the canvas ----

class Canvas {
public:
    Canvas(int w, int h) : img_(w, h, QImage::Format_RGB32) { img_.fill(kMagenta); }
    QImage& Image() { return img_; }

    // Composes the layers over nothing and returns, per pixel, the colour
    // and its opacity.
    struct Px {
        double r = 0, g = 0, b = 0, a = 0;
    };
    static Px Compose(const std::vector<Layer>& layers, int x, int y) {
        Px p;
        for (const Layer& l : layers) {
            const double cov = Coverage(l.shape, x, y) * l.alpha;
            if (cov <= 0) continue;
            const QColor c = l.paint(x + 0.5, y + 0.5);
            // "over" with straight colours
            const double a = cov + p.a * (1 - cov);
            if (a <= 0) continue;
            p.r = (c.redF() * cov + p.r * p.a * (1 - cov)) / a;
            p.g = (c.greenF() * cov + p.g * p.a * (1 - cov)) / a;
            p.b = (c.blueF() * cov + p.b * p.a * (1 - cov)) / a;
            p.a = a;
        }
        return p;
    }

    // An image with a blending mask below it (mask type 1). Pixels outside
    // `outline` are transparent magenta.
    void Blended(int ox, int oy, int w, int h, const Inside& outline, const std::vector<Layer>& layers) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                if (Coverage(outline, x, y) == 0) {
                    Set(ox + x, oy + y, kMagenta);
                    Set(ox + x, oy + h + y, qRgb(255, 255, 255));
                    continue;
                }
                const Px p = Compose(layers, x, y);
                const int m = static_cast<int>(std::lround(255 * (1 - p.a)));
                QRgb c = p.a > 0 ? qRgb(To8(p.r), To8(p.g), To8(p.b)) : qRgb(128, 128, 128);
                if (c == kMagenta) c = qRgb(254, 0, 255);
                Set(ox + x, oy + y, c);
                Set(ox + x, oy + h + y, qRgb(m, m, m));
            }
        }
    }

    // An image copied as it is (mask type 0): soft edges are mixed with
    // `matte`, the colour the image is expected to stand on; nearly
    // transparent pixels become magenta.
    void Opaque(int ox, int oy, int w, int h, const std::vector<Layer>& layers, QColor matte) {
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                const Px p = Compose(layers, x, y);
                if (p.a < 0.3) {
                    Set(ox + x, oy + y, kMagenta);
                    continue;
                }
                QRgb c = qRgb(To8(p.r * p.a + matte.redF() * (1 - p.a)), To8(p.g * p.a + matte.greenF() * (1 - p.a)),
                              To8(p.b * p.a + matte.blueF() * (1 - p.a)));
                if (c == kMagenta) c = qRgb(254, 0, 255);
                Set(ox + x, oy + y, c);
            }
        }
    }

private:
    static int To8(double v) { return std::clamp(static_cast<int>(std::lround(v * 255)), 0, 255); }
    void Set(int x, int y, QRgb c) {
        if (x >= 0 && y >= 0 && x < img_.width() && y < img_.height()) img_.setPixel(x, y, c);
    }
    QImage img_;
};

QColor Hex(unsigned rgb) { return QColor((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255); }

// ---- the elements ----

// A soft rounded frame of type 1 in a w x h image: outline, a light inner
// line, and an optional tint over the inside.
struct FrameStyle {
    double radius;
    QColor line;
    double lineAlpha;
    QColor inner;
    double innerAlpha;
    QColor tint = QColor(0, 0, 0);
    double tintAlpha = 0;
    QColor shade = QColor(0, 0, 0);  // a darker band along the top inside edge
    double shadeAlpha = 0;
};

void Frame(Canvas& c, int ox, int oy, int w, int h, const FrameStyle& s) {
    const Inside outline = RoundRect(0, 0, w, h, s.radius);
    std::vector<Layer> layers;
    if (s.tintAlpha > 0) layers.push_back({RoundBand(0, 0, w, h, s.radius, 1, 99), Solid(s.tint), s.tintAlpha});
    if (s.shadeAlpha > 0) {
        layers.push_back({Minus(RoundBand(0, 0, w, h, s.radius, 1, 3), Rect(0, 4, w, h)), Solid(s.shade), s.shadeAlpha});
    }
    if (s.innerAlpha > 0) layers.push_back({RoundBand(0, 0, w, h, s.radius, 1, 2), Solid(s.inner), s.innerAlpha});
    layers.push_back({RoundBand(0, 0, w, h, s.radius, -1, 1), Solid(s.line), s.lineAlpha});
    c.Blended(ox, oy, w, h, outline, layers);
}

// The push button: normal, hot and pressed, 18 x 18 each.
void ButtonFrames(Canvas& c) {
    const int x = 97, y = 220, s = 18;
    Frame(c, x, y, s, s, {4.5, Hex(0x5F6B78), 1.0, Hex(0xFFFFFF), 0.55});
    Frame(c, x + s, y, s, s, {4.5, Hex(0x2B84C6), 1.0, Hex(0xBFE6FB), 0.85, Hex(0x58BCF1), 0.10});
    Frame(c, x + 2 * s, y, s, s,
          {4.5, Hex(0x3B4753), 1.0, Hex(0xFFFFFF), 0.0, Hex(0x1C3850), 0.12, Hex(0x1C2A36), 0.45});
}

// The window frame: a dark outline, a steel-blue band and a light inner
// line; the top corners are rounded.
void WindowFrame(Canvas& c, int ox, int oy) {
    const int w = 24, h = 24;
    const Inside outline = Union({RoundRect(0, 0, w, h, 5), Rect(0, 12, w, h)});
    auto band = [](double from, double to) -> Inside {
        return [=](double x, double y) {
            const double d = y < 12 ? -RoundRectDistance(x, y, 0, 0, 24, 24, 5)
                                    : std::min({x, 24 - x, 24 - y});
            return d > from && d <= to;
        };
    };
    std::vector<Layer> layers = {
        {band(1, 3), Vertical(Hex(0x6F9CC0), Hex(0x4A7598), 0, 24), 1.0},
        {band(3, 4), Solid(Hex(0xB9D3E6)), 0.9},
        {band(0.9, 1.6), Solid(Hex(0x9DC0DA)), 0.6},
        {band(-1, 1), Solid(Hex(0x22384C)), 1.0},
    };
    c.Blended(ox, oy, w, h, outline, layers);
}

// The caption band: a light line at the top, a dark one at the bottom.
void TitleFrame(Canvas& c) {
    const int ox = 117, oy = 0, w = 24, h = 24;
    std::vector<Layer> layers = {
        {Rect(0, 0, w, 1), Solid(Hex(0xFFFFFF)), 0.55},
        {Rect(0, h - 2, w, h - 1), Solid(Hex(0x3A3F44)), 0.35},
        {Rect(0, h - 1, w, h), Solid(Hex(0x2A2E32)), 0.75},
    };
    c.Blended(ox, oy, w, h, Rect(0, 0, w, h), layers);
}

// A caption button (18 x 18) with a glyph drawn by `glyph` in the given colour.
enum class Glyph { None, Close, Max, Min, Help };

std::vector<Layer> GlyphLayers(Glyph g, double dx, double dy, QColor colour, QColor outline) {
    auto shape = [&](double grow) -> Inside {
        const double w = 2.0 + grow;
        switch (g) {
        case Glyph::Close:
            return Union({Stroke(5.5 + dx, 5.5 + dy, 12.5 + dx, 12.5 + dy, w),
                          Stroke(12.5 + dx, 5.5 + dy, 5.5 + dx, 12.5 + dy, w)});
        case Glyph::Max:
            return Union({Rect(5 + dx - grow / 2, 5 + dy - grow / 2, 13 + dx + grow / 2, 7 + dy + grow / 2),
                          Minus(Rect(5 + dx - grow / 2, 5 + dy - grow / 2, 13 + dx + grow / 2, 13 + dy + grow / 2),
                                Rect(6 + dx + grow / 2, 7 + dy + grow / 2, 12 + dx - grow / 2, 12 + dy - grow / 2))});
        case Glyph::Min:
            return Rect(5 + dx - grow / 2, 11 + dy - grow / 2, 13 + dx + grow / 2, 13 + dy + grow / 2);
        case Glyph::Help:
            return Union({Stroke(6.5 + dx, 6.5 + dy, 7.5 + dx, 5 + dy, w), Stroke(7.5 + dx, 5 + dy, 10.5 + dx, 5 + dy, w),
                          Stroke(10.5 + dx, 5 + dy, 11.5 + dx, 6.5 + dy, w),
                          Stroke(11.5 + dx, 6.5 + dy, 9 + dx, 9.5 + dy, w),
                          Stroke(9 + dx, 9.5 + dy, 9 + dx, 10.5 + dy, w), Circle(9 + dx, 13 + dy, 1.1 + grow / 2)});
        case Glyph::None:
            break;
        }
        return [](double, double) { return false; };
    };
    if (g == Glyph::None) return {};
    return {{shape(1.6), Solid(outline), 0.55}, {shape(0), Solid(colour), 1.0}};
}

void CaptionButtons(Canvas& c, int ox, int oy, int h, Glyph g, bool red) {
    const QColor matte = Hex(0x9C9D9E);  // the middle of the caption gradient
    for (int state = 0; state < 3; ++state) {
        const double r = 4;
        QColor top, bottom, line;
        if (state == 0) {
            top = Hex(0xE9ECEF);
            bottom = Hex(0xAEB6BE);
            line = Hex(0x56616C);
        } else if (state == 1) {
            top = red ? Hex(0xF27A6E) : Hex(0xA8DDF9);
            bottom = red ? Hex(0xC4271C) : Hex(0x3E97D6);
            line = red ? Hex(0x7E1A12) : Hex(0x1F5F8E);
        } else {
            top = red ? Hex(0x9A2018) : Hex(0x2F6E9C);
            bottom = red ? Hex(0xC8453A) : Hex(0x5FA5D6);
            line = red ? Hex(0x5E110B) : Hex(0x173F5C);
        }
        std::vector<Layer> layers = {
            {RoundRect(1, 1, 17, h - 1, r), Vertical(top, bottom, 1, h - 1), 1.0},
            {RoundBand(1, 1, 17, h - 1, r, 1, 2), Solid(Hex(0xFFFFFF)), state == 2 ? 0.0 : 0.45},
            {RoundBand(1, 1, 17, h - 1, r, -0.5, 1), Solid(line), 1.0},
        };
        const double shift = state == 2 ? 1 : 0;
        const QColor glyph = state == 0 ? Hex(0x26303A) : Hex(0xFFFFFF);
        const QColor halo = state == 0 ? Hex(0xFFFFFF) : Hex(0x301010);
        for (auto& l : GlyphLayers(g, shift, shift + (h - 18) / 2.0, glyph, halo)) layers.push_back(l);
        c.Opaque(ox + state * 18, oy, 18, h, layers, matte);
    }
}

// The edit frame (type 0): a thin line with rounded corners. Magenta in a
// corner piece shows the parent's background, so inside the frame the
// picture is the edit's own white.
void EditFrame(Canvas& c) {
    const int ox = 117, oy = 180, w = 51, h = 38;
    std::vector<Layer> layers = {
        {RoundRect(0, 0, w, h, 3), Solid(Hex(0xFFFFFF)), 1.0},
        {RoundBand(0, 0, w, h, 3, 1, 2), Solid(Hex(0xC9D3DC)), 1.0},
        {RoundBand(0, 0, w, h, 3, -1, 1), Solid(Hex(0x6D7F90)), 1.0},
    };
    c.Opaque(ox, oy, w, h, layers, Hex(0xFFFFFF));
}

// The page control's thin border (type 0, 12 x 12, 4-pixel cells). Inside
// the corner pieces magenta would show the window behind the control, so
// they carry the control's usual look there: light at the top, darker at
// the bottom (its gradient over the blue window, half and half).
void ThinFrame(Canvas& c, int ox, int oy) {
    std::vector<Layer> layers = {
        {Union({Rect(1, 1, 4, 4), Rect(8, 1, 11, 4)}), Solid(Hex(0xADC3D2)), 1.0},
        {Union({Rect(1, 8, 4, 11), Rect(8, 8, 11, 11)}), Solid(Hex(0x8499AA)), 1.0},
        {RoundBand(0, 0, 12, 12, 1.5, -1, 1), Solid(Hex(0x6E7C8A)), 1.0},
    };
    c.Opaque(ox, oy, 12, 12, layers, Hex(0xB8C2CC));
}

// The gauge: a sunken rounded track.
void GaugeFrame(Canvas& c, int ox, int oy, int s) {
    Frame(c, ox, oy, s, s,
          {6, Hex(0x3E5266), 1.0, Hex(0xFFFFFF), 0.0, Hex(0x1B2A38), 0.22, Hex(0x0E1822), 0.35});
}

// The progress fill: rounded ends, a gloss line at the top.
void ProgressFrame(Canvas& c, int ox, int oy) {
    const int s = 24;
    std::vector<Layer> layers = {
        {RoundBand(0, 0, s, s, 5, 1, 2), Solid(Hex(0xFFFFFF)), 0.30},
        {Minus(RoundBand(0, 0, s, s, 5, 1, 3), Rect(0, 4, s, s)), Solid(Hex(0xFFFFFF)), 0.35},
        {RoundBand(0, 0, s, s, 5, -1, 1), Solid(Hex(0x0B4F80)), 0.85},
    };
    c.Blended(ox, oy, s, s, RoundRect(0, 0, s, s, 5), layers);
}

// Scroll-bar buttons: three 24 x 24 states.
void ScrollButtons(Canvas& c) {
    const int ox = 45, oy = 0, s = 24;
    Frame(c, ox, oy, s, s, {4, Hex(0x66717C), 1.0, Hex(0xFFFFFF), 0.5});
    Frame(c, ox + s, oy, s, s, {4, Hex(0x2B84C6), 1.0, Hex(0xD4F0FF), 0.8});
    Frame(c, ox + 2 * s, oy, s, s, {4, Hex(0x34404B), 1.0, Hex(0xFFFFFF), 0.0, Hex(0x16222E), 0.15, Hex(0x16222E), 0.4});
}

// Small arrow glyphs (type 0), three states side by side.
void Arrows(Canvas& c, int ox, int oy, int w, int h, int direction) {
    const QColor colours[3] = {Hex(0x2E3A46), Hex(0x0F5E9A), Hex(0x0B2236)};
    for (int state = 0; state < 3; ++state) {
        std::vector<std::pair<double, double>> pts;
        const double cx = w / 2.0, cy = h / 2.0;
        switch (direction) {
        case 0: pts = {{cx - 3.5, cy + 2}, {cx + 3.5, cy + 2}, {cx, cy - 2}}; break;  // up
        case 1: pts = {{cx - 3.5, cy - 2}, {cx + 3.5, cy - 2}, {cx, cy + 2}}; break;  // down
        case 2: pts = {{cx + 2, cy - 3.5}, {cx + 2, cy + 3.5}, {cx - 2, cy}}; break;  // left
        default: pts = {{cx - 2, cy - 3.5}, {cx - 2, cy + 3.5}, {cx + 2, cy}}; break; // right
        }
        c.Opaque(ox + state * w, oy, w, h, {{Polygon(pts), Solid(colours[state]), 1.0}}, Hex(0xB0B0B0));
    }
}

// The grip of the scroll thumb: three short lines, type 1, 7 x 8 per state.
void ThumbGrip(Canvas& c) {
    const int ox = 147, oy = 31, w = 7, h = 8;
    const QColor colours[3] = {Hex(0x3A4550), Hex(0x14629E), Hex(0x0D2233)};
    for (int state = 0; state < 3; ++state) {
        std::vector<Layer> layers;
        for (int i = 0; i < 3; ++i) {
            layers.push_back({Rect(1, 1 + 2 * i + 1, 6, 2 + 2 * i + 1), Solid(Hex(0xFFFFFF)), 0.5});
            layers.push_back({Rect(1, 1 + 2 * i, 6, 2 + 2 * i), Solid(colours[state]), 0.8});
        }
        c.Blended(ox + state * w, oy, w, h, Rect(0, 0, w, h), layers);
    }
}

// Radio glyphs: 16 x 13 per state, unchecked and checked rows.
void RadioGlyphs(Canvas& c, int ox, int oy, bool checked) {
    const QColor matte = Hex(0xAFB9C3);
    for (int state = 0; state < 3; ++state) {
        const double cx = 8, cy = 6.5;
        const QColor ring = state == 1 ? Hex(0x2B84C6) : state == 2 ? Hex(0x245779) : Hex(0x566676);
        const QColor top = state == 2 ? Hex(0xC3D7E6) : Hex(0xFFFFFF);
        const QColor bottom = state == 1 ? Hex(0xD2ECFB) : state == 2 ? Hex(0xE6EEF4) : Hex(0xDCE3EA);
        std::vector<Layer> layers = {
            {Circle(cx, cy, 6.0), Vertical(top, bottom, 0.5, 12.5), 1.0},
            {Ring(cx, cy, 6.2, 5.0), Solid(ring), 1.0},
        };
        if (checked) {
            const QColor dot = state == 1 ? Hex(0x1C86D6) : state == 2 ? Hex(0x12466E) : Hex(0x1B5F99);
            layers.push_back({Circle(cx, cy, 3.0), Vertical(dot.lighter(150), dot, 3.5, 9.5), 1.0});
        }
        c.Opaque(ox + state * 16, oy, 16, 13, layers, matte);
    }
}

// Check-box glyphs: 16 x 13 per state.
void CheckGlyphs(Canvas& c, int ox, int oy, bool checked) {
    const QColor matte = Hex(0xAFB9C3);
    for (int state = 0; state < 3; ++state) {
        const QColor line = state == 1 ? Hex(0x2B84C6) : state == 2 ? Hex(0x245779) : Hex(0x566676);
        const QColor fill = state == 1 ? Hex(0xE4F4FD) : state == 2 ? Hex(0xC8D9E6) : Hex(0xF7F9FB);
        std::vector<Layer> layers = {
            {RoundRect(2, 0.5, 14, 12.5, 2), Solid(fill), 1.0},
            {RoundBand(2, 0.5, 14, 12.5, 2, -0.2, 1), Solid(line), 1.0},
        };
        if (checked) {
            layers.push_back({Union({Stroke(4.8, 6.5, 7.2, 9.0, 1.9), Stroke(7.2, 9.0, 11.4, 3.6, 1.9)}),
                              Solid(Hex(0x17508A)), 1.0});
        }
        c.Opaque(ox + state * 16, oy, 16, 13, layers, matte);
    }
}

// Tabs (type 0): rounded top, open bottom.
void Tab(Canvas& c, int ox, int oy, int w, int h, bool active) {
    const Inside shape = Union({RoundRect(0, 0, w, h, 4), Rect(0, h / 2.0, w, h)});
    std::vector<Layer> layers = {
        {shape, Vertical(active ? Hex(0xFFFFFF) : Hex(0xE2E6EA), active ? Hex(0xE8EEF3) : Hex(0xC2C9D0), 0, h), 1.0},
        {Minus(Union({RoundBand(0, 0, w, h, 4, -1, 1), Rect(0, h / 2.0, 1, h), Rect(w - 1, h / 2.0, w, h)}),
               Rect(0, h - 0.01, w, h)),
         Solid(Hex(0x6E7C8A)), 1.0},
    };
    c.Opaque(ox, oy, w, h, layers, Hex(0xB8C2CC));
}

// A size grip: a triangle of dots, type 1.
void Grip(Canvas& c, int ox, int oy, int s) {
    std::vector<Layer> layers;
    for (int i = 0; i < 4; ++i) {
        for (int j = 0; j <= i; ++j) {
            const double x = s - 3.5 - 4 * j, y = s - 3.5 - 4 * (i - j);
            layers.push_back({Rect(x + 1, y + 1, x + 3, y + 3), Solid(Hex(0xFFFFFF)), 0.7});
            layers.push_back({Rect(x, y, x + 2, y + 2), Solid(Hex(0x4A5866)), 0.9});
        }
    }
    c.Blended(ox, oy, s, s, Rect(0, 0, s, s), layers);
}

// ---- textures ----

// Smooth value noise in [0, 1), tileable with the given period.
class Noise {
public:
    explicit Noise(unsigned seed) : seed_(seed) {}
    double At(double x, double y, int px, int py) const {
        const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
        const double fx = x - x0, fy = y - y0;
        auto s = [](double t) { return t * t * (3 - 2 * t); };
        const double a = Hash(x0, y0, px, py), b = Hash(x0 + 1, y0, px, py);
        const double c = Hash(x0, y0 + 1, px, py), d = Hash(x0 + 1, y0 + 1, px, py);
        return (a + (b - a) * s(fx)) + ((c + (d - c) * s(fx)) - (a + (b - a) * s(fx))) * s(fy);
    }

private:
    double Hash(int x, int y, int px, int py) const {
        x = ((x % px) + px) % px;
        y = ((y % py) + py) % py;
        std::uint32_t h = seed_ ^ (static_cast<std::uint32_t>(x) * 0x8da6b343u) ^ (static_cast<std::uint32_t>(y) * 0xd8163841u);
        h ^= h >> 13;
        h *= 0x5bd1e995u;
        h ^= h >> 15;
        return (h & 0xFFFFFF) / 16777216.0;
    }
    unsigned seed_;
};

QImage GreyTexture() {
    const int w = 256, h = 256;
    QImage img(w, h, QImage::Format_RGB32);
    Noise n1(7), n2(11), n3(23);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Soft cloudy variation plus a fine brushed grain along the rows.
            const double v = 0.55 * n1.At(x / 64.0, y / 64.0, 4, 4) + 0.30 * n2.At(x / 16.0, y / 16.0, 16, 16) +
                             0.15 * n3.At(x / 2.0, y / 8.0, 128, 32);
            const int g = std::clamp(static_cast<int>(std::lround(190 + (v - 0.5) * 36)), 0, 255);
            img.setPixel(x, y, qRgb(g, g, g));
        }
    }
    return img;
}

QImage BlueTexture() {
    const int w = 544, h = 306;
    QImage img(w, h, QImage::Format_RGB32);
    Noise n1(3), n2(5), n3(17);
    const QColor base = Hex(0x87B5D3), light = Hex(0xA9CBE2), deep = Hex(0x6F9FC2);
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            // Broad, slow waves and a faint silk grain; tileable in both directions.
            const double waves = n1.At(x / 136.0, y / 102.0, 4, 3);
            const double folds = n2.At(x / 34.0, y / 51.0, 16, 6);
            const double grain = n3.At(x / 2.0, y / 2.0, 272, 153);
            const double t = 0.62 * waves + 0.28 * folds + 0.10 * grain;
            QColor c = t < 0.5 ? Mix(deep, base, t * 2) : Mix(base, light, (t - 0.5) * 2);
            img.setPixel(x, y, c.rgb());
        }
    }
    return img;
}

// ---- writing ----

bool WriteBmp(const QImage& src, const std::string& path) {
    const int w = src.width(), h = src.height();
    const int stride = (w * 3 + 3) & ~3;
    const std::uint32_t size = 54 + static_cast<std::uint32_t>(stride * h);
    std::vector<unsigned char> out(size, 0);
    auto put16 = [&](size_t at, unsigned v) { out[at] = v & 255; out[at + 1] = (v >> 8) & 255; };
    auto put32 = [&](size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) out[at + i] = (v >> (8 * i)) & 255;
    };
    out[0] = 'B';
    out[1] = 'M';
    put32(2, size);
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    put32(22, static_cast<std::uint32_t>(h));
    put16(26, 1);
    put16(28, 24);
    put32(34, static_cast<std::uint32_t>(stride * h));
    put32(38, 2835);
    put32(42, 2835);
    for (int y = 0; y < h; ++y) {
        unsigned char* row = out.data() + 54 + static_cast<size_t>((h - 1 - y) * stride);
        for (int x = 0; x < w; ++x) {
            const QRgb p = src.pixel(x, y);
            row[x * 3] = static_cast<unsigned char>(qBlue(p));
            row[x * 3 + 1] = static_cast<unsigned char>(qGreen(p));
            row[x * 3 + 2] = static_cast<unsigned char>(qRed(p));
        }
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(out.data(), 1, out.size(), f) == out.size();
    return std::fclose(f) == 0 && ok;
}

bool WriteJpeg(const QImage& src, const std::string& path, bool grey, int quality) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct cinfo;
    jpeg_error_mgr jerr;
    cinfo.err = jpeg_std_error(&jerr);
    jpeg_create_compress(&cinfo);
    jpeg_stdio_dest(&cinfo, f);
    cinfo.image_width = static_cast<JDIMENSION>(src.width());
    cinfo.image_height = static_cast<JDIMENSION>(src.height());
    cinfo.input_components = grey ? 1 : 3;
    cinfo.in_color_space = grey ? JCS_GRAYSCALE : JCS_RGB;
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    std::vector<unsigned char> row(static_cast<size_t>(src.width()) * 3);
    while (cinfo.next_scanline < cinfo.image_height) {
        const int y = static_cast<int>(cinfo.next_scanline);
        for (int x = 0; x < src.width(); ++x) {
            const QRgb p = src.pixel(x, y);
            if (grey) {
                row[static_cast<size_t>(x)] = static_cast<unsigned char>(qGreen(p));
            } else {
                row[static_cast<size_t>(x) * 3] = static_cast<unsigned char>(qRed(p));
                row[static_cast<size_t>(x) * 3 + 1] = static_cast<unsigned char>(qGreen(p));
                row[static_cast<size_t>(x) * 3 + 2] = static_cast<unsigned char>(qBlue(p));
            }
        }
        JSAMPROW r = row.data();
        jpeg_write_scanlines(&cinfo, &r, 1);
    }
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return std::fclose(f) == 0;
}

QImage MasterBitmap() {
    Canvas c(192, 256);
    QImage& img = c.Image();

    // Areas that no window uses come first, so that the shared pixels end
    // up with the artwork of the masks that the windows show.
    // Raised and lowered panel frames, the menu-bar pattern strip.
    Frame(c, 0, 0, 24, 24, {3, Hex(0x6E7C8A), 1.0, Hex(0xFFFFFF), 0.6});
    Frame(c, 0, 48, 24, 18, {3, Hex(0x5C6A78), 1.0, Hex(0xFFFFFF), 0.0, Hex(0x1B2A38), 0.10, Hex(0x1B2A38), 0.35});
    for (int y = 0; y < 48; ++y) {
        for (int x = 24; x < 45; ++x) {
            const QColor col = Mix(Hex(0xF4F6F8), Hex(0xC9D2DA), y / 47.0);
            img.setPixel(x, y, col.rgb());
        }
    }
    GaugeFrame(c, 78, 48, 24);  // spare gauge frame (ABORDERSMASK)
    Tab(c, 141, 0, 24, 30, false);
    Tab(c, 106, 96, 27, 30, true);

    ScrollButtons(c);
    TitleFrame(c);
    ProgressFrame(c, 126, 48);
    ThumbGrip(c);
    Grip(c, 174, 64, 17);
    ThinFrame(c, 12, 90);
    GaugeFrame(c, 0, 102, 45);
    CaptionButtons(c, 105, 126, 18, Glyph::Close, true);
    CaptionButtons(c, 105, 144, 18, Glyph::Max, false);
    CaptionButtons(c, 105, 162, 18, Glyph::Help, false);
    CaptionButtons(c, 0, 192, 19, Glyph::None, false);
    CaptionButtons(c, 0, 210, 18, Glyph::Min, false);
    EditFrame(c);
    WindowFrame(c, 168, 168);
    Arrows(c, 160, 97, 9, 6, 0);
    Arrows(c, 160, 104, 9, 5, 1);
    Arrows(c, 160, 110, 9, 9, 2);
    Arrows(c, 160, 120, 9, 9, 3);
    CheckGlyphs(c, 0, 228, true);
    CheckGlyphs(c, 48, 228, false);
    RadioGlyphs(c, 0, 241, false);
    RadioGlyphs(c, 48, 241, true);
    ButtonFrames(c);
    return img;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = WriteBmp(MasterBitmap(), dir + "MASTER.BMP");
    ok = WriteJpeg(GreyTexture(), dir + "BKGND.JPG", true, 85) && ok;
    ok = WriteJpeg(BlueTexture(), dir + "BLUE.JPG", false, 88) && ok;
    if (!ok) {
        std::fprintf(stderr, "could not write the pictures into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
