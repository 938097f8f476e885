// Draws Tarnlok's two icons from one description each, as an SVG picture
// and as PNG pictures of 16 to 256 pixels:
//   tarnlok.svg, tarnlok-N.png                              the program: a padlock before a sheet
//   application-x-tarnlok.svg, application-x-tarnlok-N.png  a Tarnlok file: a sheet with a padlock
// Usage: iconart <output folder>
//
// A picture is a list of filled shapes on a 256 x 256 canvas. Lines are
// turned into shapes before drawing, so that the SVG text and the PNG
// pictures come from the same outlines. Small sizes leave out the fine
// details and keep their outlines at least one pixel wide. The colours are
// the built-in skin's steel blues.

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPainterPathStroker>
#include <QString>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

namespace {

constexpr double kCanvas = 256;
const int kSizes[] = {16, 24, 32, 48, 64, 128, 256};

QColor Hex(unsigned rgb, double alpha = 1.0) {
    QColor c((rgb >> 16) & 255, (rgb >> 8) & 255, rgb & 255);
    c.setAlphaF(static_cast<float>(alpha));
    return c;
}

// A vertical gradient from `top` at y0 to `bottom` at y1; a solid colour
// when both are the same.
struct Fill {
    QColor top, bottom;
    double y0 = 0, y1 = kCanvas;
};

Fill Solid(QColor c) { return {c, c}; }
Fill Vertical(QColor top, QColor bottom, double y0, double y1) { return {top, bottom, y0, y1}; }

struct Shape {
    QPainterPath path;
    Fill fill;
    QColor line;           // outline colour; not drawn when invalid
    double lineWidth = 0;  // in canvas units
};

// Whether a picture is drawn at full detail, and the size it is drawn at.
struct Detail {
    int size;
    bool full() const { return size >= 32; }
    // A line width in canvas units that is never thinner than `pixels`.
    double Width(double canvasWidth, double pixels = 1.0) const {
        return std::max(canvasWidth, pixels * kCanvas / size);
    }
};

QPainterPath RoundRect(double l, double t, double r, double b, double radius) {
    QPainterPath p;
    p.addRoundedRect(QRectF(l, t, r - l, b - t), radius, radius);
    return p;
}

QPainterPath Circle(double cx, double cy, double radius) {
    QPainterPath p;
    p.addEllipse(QPointF(cx, cy), radius, radius);
    return p;
}

QPainterPath Polygon(std::vector<QPointF> points) {
    QPainterPath p;
    p.addPolygon(QPolygonF(QList<QPointF>(points.begin(), points.end())));
    p.closeSubpath();
    return p;
}

// A line turned into its outline.
QPainterPath Thick(const QPainterPath& line, double width) {
    QPainterPathStroker stroker;
    stroker.setWidth(width);
    stroker.setCapStyle(Qt::FlatCap);
    stroker.setJoinStyle(Qt::RoundJoin);
    return stroker.createStroke(line).simplified();
}

// ---- the pieces ----

// A sheet of paper with its top-right corner folded, between l, t and r, b.
void Sheet(std::vector<Shape>& out, const Detail& d, double l, double t, double r, double b, bool lines) {
    const double fold = (r - l) * 0.27;
    out.push_back({Polygon({{l, t}, {r - fold, t}, {r, t + fold}, {r, b}, {l, b}}),
                   Vertical(Hex(0xFFFFFF), Hex(0xDCE4EB), t, b), Hex(0x56616C), d.Width(5)});
    out.push_back({Polygon({{r - fold, t}, {r - fold, t + fold}, {r, t + fold}}), Solid(Hex(0xBCC8D3)),
                   Hex(0x56616C), d.Width(5)});
    if (!lines || !d.full()) return;
    const double step = (b - t) / 9;
    for (int i = 0; i < 4; ++i) {
        const double y = t + step * (1.6 + i);
        const double end = i == 0 ? r - fold - step * 0.6 : r - step * (i == 3 ? 2.2 : 0.8);
        out.push_back({RoundRect(l + step * 0.8, y, end, y + step * 0.38, step * 0.19), Solid(Hex(0x9FB3C4)), {}, 0});
    }
}

// A padlock whose body spans l to r and t to b; the shackle rises above t.
void Padlock(std::vector<Shape>& out, const Detail& d, double l, double t, double r, double b) {
    const double w = r - l, h = b - t;
    const double bar = w * (d.full() ? 0.16 : 0.2);      // shackle thickness
    const double inset = w * 0.2 + bar / 2;               // shackle centre line from the body's sides
    const double radius = (w - 2 * inset) / 2;
    const double top = t - h * 0.62;                      // top of the shackle's centre line
    QPainterPath arch;
    arch.moveTo(l + inset, t + h * 0.15);
    arch.lineTo(l + inset, top + radius);
    arch.arcTo(QRectF(l + inset, top, 2 * radius, 2 * radius), 180, -180);
    arch.lineTo(r - inset, t + h * 0.15);
    out.push_back({Thick(arch, bar), Vertical(Hex(0xF4F6F8), Hex(0x8E9AA6), top - bar / 2, t),
                   Hex(0x3B4753), d.Width(4)});

    const double corner = w * 0.14;
    out.push_back({RoundRect(l, t, r, b, corner), Vertical(Hex(0x7FAED3), Hex(0x2C5A82), t, b), Hex(0x1C3850),
                   d.Width(5)});
    if (d.full()) {
        // A soft light along the body's upper edge.
        out.push_back({RoundRect(l + w * 0.06, t + h * 0.06, r - w * 0.06, t + h * 0.36, corner * 0.7),
                       Vertical(Hex(0xFFFFFF, 0.45), Hex(0xFFFFFF, 0.0), t, t + h * 0.36), {}, 0});
    }
    const double cx = (l + r) / 2, cy = t + h * 0.44;
    const double hole = w * (d.full() ? 0.1 : 0.13);
    QPainterPath keyhole = Circle(cx, cy, hole);
    keyhole.addPath(Polygon({{cx - hole * 0.55, cy}, {cx + hole * 0.55, cy}, {cx + hole * 0.8, t + h * 0.8},
                             {cx - hole * 0.8, t + h * 0.8}}));
    out.push_back({keyhole.simplified(), Solid(Hex(0x0E1E2C)), {}, 0});
}

std::vector<Shape> ProgramIcon(const Detail& d) {
    std::vector<Shape> out;
    if (d.full()) {
        Sheet(out, d, 28, 12, 176, 206, true);
        Padlock(out, d, 96, 136, 236, 244);
    } else {
        // Small: the padlock alone, as large as the square allows.
        Padlock(out, d, 40, 118, 216, 246);
    }
    return out;
}

std::vector<Shape> FileIcon(const Detail& d) {
    std::vector<Shape> out;
    Sheet(out, d, 44, 10, 212, 246, true);
    if (d.full()) {
        Padlock(out, d, 112, 150, 196, 222);
    } else {
        Padlock(out, d, 88, 138, 208, 230);
    }
    return out;
}

// ---- output ----

void Paint(QPainter& p, const std::vector<Shape>& shapes) {
    for (const Shape& s : shapes) {
        QLinearGradient g(0, s.fill.y0, 0, s.fill.y1);
        g.setColorAt(0, s.fill.top);
        g.setColorAt(1, s.fill.bottom);
        p.setBrush(g);
        if (s.line.isValid()) {
            QPen pen(s.line, s.lineWidth);
            pen.setJoinStyle(Qt::RoundJoin);
            p.setPen(pen);
        } else {
            p.setPen(Qt::NoPen);
        }
        p.drawPath(s.path);
    }
}

QImage Render(std::vector<Shape> (*picture)(const Detail&), int size) {
    QImage img(size, size, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    img.setDotsPerMeterX(3780);
    img.setDotsPerMeterY(3780);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(size / kCanvas, size / kCanvas);
    Paint(p, picture(Detail{size}));
    p.end();
    return img.convertToFormat(QImage::Format_ARGB32);
}

std::string Number(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", std::abs(v) < 0.005 ? 0.0 : v);
    std::string s = text;
    while (s.back() == '0') s.pop_back();
    if (s.back() == '.') s.pop_back();
    return s;
}

std::string PathData(const QPainterPath& path) {
    std::string d;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        if (e.isMoveTo()) {
            d += (d.empty() ? "M" : " M") + Number(e.x) + " " + Number(e.y);
        } else if (e.isLineTo()) {
            d += " L" + Number(e.x) + " " + Number(e.y);
        } else if (e.isCurveTo()) {
            const QPainterPath::Element c2 = path.elementAt(i + 1), end = path.elementAt(i + 2);
            d += " C" + Number(e.x) + " " + Number(e.y) + " " + Number(c2.x) + " " + Number(c2.y) + " " +
                 Number(end.x) + " " + Number(end.y);
            i += 2;
        }
    }
    return d + " Z";
}

std::string Colour(const QColor& c) {
    char text[16];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", c.red(), c.green(), c.blue());
    return text;
}

std::string StopOpacity(const QColor& c) {
    return c.alpha() == 255 ? "" : " stop-opacity=\"" + Number(c.alphaF()) + "\"";
}

std::string Svg(const std::vector<Shape>& shapes, const std::string& title) {
    std::string defs, body;
    int gradients = 0;
    for (const Shape& s : shapes) {
        std::string fill;
        if (s.fill.top == s.fill.bottom) {
            fill = "fill=\"" + Colour(s.fill.top) + "\"";
            if (s.fill.top.alpha() != 255) fill += " fill-opacity=\"" + Number(s.fill.top.alphaF()) + "\"";
        } else {
            std::string id = "g";
            id += std::to_string(++gradients);
            defs += "    <linearGradient id=\"" + id + "\" gradientUnits=\"userSpaceOnUse\" x1=\"0\" y1=\"" +
                    Number(s.fill.y0) + "\" x2=\"0\" y2=\"" + Number(s.fill.y1) + "\">\n" +
                    "      <stop offset=\"0\" stop-color=\"" + Colour(s.fill.top) + "\"" + StopOpacity(s.fill.top) +
                    "/>\n      <stop offset=\"1\" stop-color=\"" + Colour(s.fill.bottom) + "\"" +
                    StopOpacity(s.fill.bottom) + "/>\n    </linearGradient>\n";
            fill = "fill=\"url(#" + id + ")\"";
        }
        std::string line;
        if (s.line.isValid()) {
            line = " stroke=\"" + Colour(s.line) + "\" stroke-width=\"" + Number(s.lineWidth) +
                   "\" stroke-linejoin=\"round\"";
        }
        body += "  <path " + fill + line + " d=\"" + PathData(s.path) + "\"/>\n";
    }
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"256\" height=\"256\" viewBox=\"0 0 256 256\">\n"
           "  <title>" + title + "</title>\n  <defs>\n" + defs + "  </defs>\n" + body + "</svg>\n";
}

bool WriteText(const std::string& path, const std::string& text) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    return std::fclose(f) == 0 && ok;
}

bool Write(const std::string& dir, const std::string& name, std::vector<Shape> (*picture)(const Detail&),
           const std::string& title) {
    bool ok = WriteText(dir + name + ".svg", Svg(picture(Detail{256}), title));
    for (int size : kSizes) {
        const std::string path = dir + name + "-" + std::to_string(size) + ".png";
        ok = Render(picture, size).save(QString::fromStdString(path), "PNG", 9) && ok;
    }
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    const std::string dir = std::string(argv[1]) + "/";
    bool ok = Write(dir, "tarnlok", ProgramIcon, "Tarnlok");
    ok = Write(dir, "application-x-tarnlok", FileIcon, "Tarnlok encrypted file") && ok;
    if (!ok) {
        std::fprintf(stderr, "could not write the icons into %s\n", argv[1]);
        return 1;
    }
    return 0;
}
