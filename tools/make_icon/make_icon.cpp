// make_icon.cpp -- writes the program's icon: a window with a target reticle over its lower
// right corner, as 13 images (48, 32, 24, 16 px at 4 bpp; the same at 8 bpp; 256, 48, 32,
// 24, 16 px at 32 bpp, the 256 px one as PNG). Each size is drawn on its own pixel grid from
// a layout table of its own, so the small images stay crisp instead of being a scaled-down
// copy of the large one.
//
// Standard library only, so that it builds with the host compiler. From the repository root:
//   g++ -std=c++17 -O2 -Wall -Wextra -o /tmp/make_icon tools/make_icon/make_icon.cpp
//   /tmp/make_icon app/varnholt.ico
// The .ico is committed; the program's build only reads it.

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

// ---------------------------------------------------------------------------------------
// Colours and the drawing surface

struct Color {
    double r, g, b, a;  // straight (not premultiplied) components, 0..1
};

constexpr Color Hex(uint32_t rgb, double a = 1.0) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, a};
}

Color Mix(Color x, Color y, double t) {
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

struct Pixel {
    uint8_t r, g, b, a;  // straight 8-bit components
};

// A square RGBA image kept premultiplied while drawing, so that painting over is exact.
class Canvas {
public:
    explicit Canvas(int size) : size_(size), px_(static_cast<size_t>(size * size)) {}

    int size() const { return size_; }

    // Paints a colour over one pixel, covering the given fraction of it.
    void Blend(int x, int y, Color c, double coverage) {
        const double a = c.a * coverage;
        Premultiplied& p = px_[static_cast<size_t>(y * size_ + x)];
        p.r = c.r * a + p.r * (1 - a);
        p.g = c.g * a + p.g * (1 - a);
        p.b = c.b * a + p.b * (1 - a);
        p.a = a + p.a * (1 - a);
    }

    Pixel At(int x, int y) const {
        const Premultiplied& p = px_[static_cast<size_t>(y * size_ + x)];
        const int a = static_cast<int>(std::lround(std::clamp(p.a, 0.0, 1.0) * 255));
        if (a == 0) return {0, 0, 0, 0};
        auto channel = [&](double v) {
            return static_cast<uint8_t>(std::lround(std::clamp(v / p.a, 0.0, 1.0) * 255));
        };
        return {channel(p.r), channel(p.g), channel(p.b), static_cast<uint8_t>(a)};
    }

private:
    struct Premultiplied {
        double r = 0, g = 0, b = 0, a = 0;
    };
    int size_;
    std::vector<Premultiplied> px_;
};

// Shapes are point tests in pixel units: (0,0) is the top left corner of the top left
// pixel, whose centre is (0.5,0.5). Paints give the colour at a pixel's centre.
using Shape = std::function<bool(double, double)>;
using Paint = std::function<Color(double, double)>;

constexpr int kSamples = 8;  // samples per pixel side

// Paints a shape. With antialiasing a pixel is covered by the fraction of its samples inside
// the shape; without, it is painted fully when its centre is inside, or not at all (for the
// 16-colour images, where blended edge colours would fall between the palette's, and for the
// smallest size, where a blended one-pixel ring looks blurred).
void Fill(Canvas& canvas, const Shape& shape, const Paint& paint, bool antialias) {
    for (int y = 0; y < canvas.size(); ++y) {
        for (int x = 0; x < canvas.size(); ++x) {
            double coverage = 0;
            if (antialias) {
                int inside = 0;
                for (int sy = 0; sy < kSamples; ++sy)
                    for (int sx = 0; sx < kSamples; ++sx)
                        inside += shape(x + (sx + 0.5) / kSamples, y + (sy + 0.5) / kSamples);
                coverage = inside / double(kSamples * kSamples);
            } else {
                coverage = shape(x + 0.5, y + 0.5) ? 1 : 0;
            }
            if (coverage > 0) canvas.Blend(x, y, paint(x + 0.5, y + 0.5), coverage);
        }
    }
}

void Fill(Canvas& canvas, const Shape& shape, Color color, bool antialias) {
    Fill(canvas, shape, [color](double, double) { return color; }, antialias);
}

Shape Box(double x0, double y0, double x1, double y1) {
    return [=](double x, double y) { return x >= x0 && x < x1 && y >= y0 && y < y1; };
}

Shape RoundBox(double x0, double y0, double x1, double y1, double r) {
    return [=](double x, double y) {
        if (x < x0 || x >= x1 || y < y0 || y >= y1) return false;
        const double dx = std::max({x0 + r - x, x - (x1 - r), 0.0});
        const double dy = std::max({y0 + r - y, y - (y1 - r), 0.0});
        return dx * dx + dy * dy <= r * r;
    };
}

Shape Ring(double cx, double cy, double inner, double outer) {
    return [=](double x, double y) {
        const double d2 = (x - cx) * (x - cx) + (y - cy) * (y - cy);
        return d2 >= inner * inner && d2 <= outer * outer;
    };
}

Shape Disc(double cx, double cy, double r) { return Ring(cx, cy, 0, r); }

// A stroke of the given width from (x0,y0) to (x1,y1) with round ends.
Shape Stroke(double x0, double y0, double x1, double y1, double width) {
    return [=](double x, double y) {
        const double vx = x1 - x0, vy = y1 - y0;
        const double t = std::clamp(((x - x0) * vx + (y - y0) * vy) / (vx * vx + vy * vy), 0.0, 1.0);
        const double dx = x - (x0 + t * vx), dy = y - (y0 + t * vy);
        return dx * dx + dy * dy <= width * width / 4;
    };
}

Shape Union(std::vector<Shape> parts) {
    return [parts = std::move(parts)](double x, double y) {
        for (const Shape& s : parts)
            if (s(x, y)) return true;
        return false;
    };
}

Shape Intersection(Shape a, Shape b) {
    return [=](double x, double y) { return a(x, y) && b(x, y); };
}

// A soft shadow of a shape: its coverage moved by (dx,dy), blurred by three box passes.
void DropShadow(Canvas& canvas, const Shape& shape, double dx, double dy, int blur, double opacity) {
    const int n = canvas.size();
    std::vector<double> mask(static_cast<size_t>(n * n));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            int inside = 0;
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx)
                    inside += shape(x - dx + (sx + 0.5) / kSamples, y - dy + (sy + 0.5) / kSamples);
            mask[static_cast<size_t>(y * n + x)] = inside / double(kSamples * kSamples);
        }
    std::vector<double> pass(mask.size());
    for (int round = 0; round < 3; ++round) {
        for (int horizontal = 0; horizontal < 2; ++horizontal) {
            for (int y = 0; y < n; ++y)
                for (int x = 0; x < n; ++x) {
                    double sum = 0;
                    for (int k = -blur; k <= blur; ++k) {
                        const int sx = horizontal ? x + k : x, sy = horizontal ? y : y + k;
                        if (sx >= 0 && sx < n && sy >= 0 && sy < n) sum += mask[static_cast<size_t>(sy * n + sx)];
                    }
                    pass[static_cast<size_t>(y * n + x)] = sum / (2 * blur + 1);
                }
            mask.swap(pass);
        }
    }
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            canvas.Blend(x, y, Hex(0x0A1422, opacity), mask[static_cast<size_t>(y * n + x)]);
}

// ---------------------------------------------------------------------------------------
// The picture

struct Theme {
    Color frame, titleTop, titleBottom, titleText, buttonFace, buttonGlyph, closeFace, closeGlyph;
    Color client, text, ring, halo, edge, lens;
};

// Full colour, for the 8- and 32-bit images.
const Theme kFullColor = {
    Hex(0x22344C), Hex(0x5C9DF0), Hex(0x1F5FC4), Hex(0xFFFFFF, 0.85), Hex(0xD9E5F5), Hex(0x22344C),
    Hex(0xE8473C), Hex(0xFFFFFF), Hex(0xF7F9FC), Hex(0xB7C3D3), Hex(0xE0241B),
    Hex(0xFFFFFF), Hex(0x5A0A06, 0.85), Hex(0xF4F8FF),
};

// Colours of the standard 16-colour palette only, so that the 4-bit images need no dithering.
const Theme kSixteenColors = {
    Hex(0x000000), Hex(0x000080), Hex(0x000080), Hex(0xFFFFFF), Hex(0xC0C0C0), Hex(0x000000),
    Hex(0xC0C0C0), Hex(0x000000), Hex(0xFFFFFF), Hex(0xC0C0C0), Hex(0xFF0000),
    Hex(0xFFFFFF), Hex(0x000000), Hex(0xFFFFFF),
};

// Where everything goes at one size, in that size's pixels.
struct Layout {
    int size;
    bool crisp;  // drawn without antialiasing at every colour depth
    // window: outer edges, corner radius, frame width, title bar height
    double winX0, winY0, winX1, winY1, corner, frame, titleH;
    // the window's title as a bar: left, top, height, length (0 for none)
    double titleX, titleY, titleTextH, titleLen;
    // caption buttons, from the right: count, size, gap, margin to the frame, glyph width
    int buttons;
    double buttonW, buttonH, buttonGap, buttonMargin, glyph;
    // lines of text in the client area: count, left, first top, height, step, lengths
    int lines;
    double lineX, lineY, lineH, lineStep;
    std::array<double, 3> lineLen;
    // reticle: centre, ring radius (middle of the stroke) and stroke width, arm width and
    // their inner and outer radii, centre dot radius, white halo and dark edge widths, and
    // how much the lens inside the ring hides of the window behind it
    double cx, cy, ringR, ringW, armW, armIn, armOut, dot, halo, edge, lens;
    // shadow under the window (32-bit images): offset and blur radius, 0 for none
    double shadowOffset;
    int shadowBlur;
};

const Layout kLayouts[] = {
    // size, crisp
    //   window, title text, caption buttons, client text, reticle, shadow
    {16, true,
     0, 1, 14, 13, 1, 1, 3,
     0, 0, 0, 0,
     0, 0, 0, 0, 0, 0,
     0, 0, 0, 0, 0, {0, 0, 0},
     11.5, 11.5, 3.9, 0.7, 1, 1.5, 3.5, 0.5, 1, 0, 1,
     0, 0},
    {24, true,
     0, 2, 20, 19, 1.5, 1, 4,
     0, 0, 0, 0,
     1, 3, 2, 0, 1, 0,
     1, 3, 9, 1, 3, {8, 0, 0},
     16.5, 16.5, 5.0, 1.0, 1, 1.5, 7.5, 0.5, 1, 0, 1,
     0, 0},
    {32, false,
     1, 3, 27, 25, 2, 1, 5,
     3, 6, 1, 7,
     3, 3, 3, 1, 1, 0,
     2, 4, 11, 1, 3, {12, 8, 0},
     22, 22, 6.0, 2.0, 2, 2.5, 9.5, 0, 1, 0, 1,
     0.5, 1},
    {48, false,
     1, 5, 38, 37, 3, 1, 7,
     4, 8, 2, 11,
     3, 5, 4, 1, 2, 0,
     3, 5, 17, 2, 4, {16, 11, 14},
     33, 33, 9.5, 3.0, 2, 3.5, 14.0, 1.5, 1, 0, 1,
     1, 1},
    {256, false,
     6, 16, 222, 196, 14, 5, 36,
     24, 30, 10, 64,
     3, 26, 20, 6, 10, 3,
     3, 26, 80, 12, 24, {120, 84, 90},
     180, 180, 50, 12, 10, 16, 74, 9, 5, 2, 0.72,
     4, 5},
};

struct Style {
    const Theme* theme;
    bool antialias;
    bool shadow;
};

const Layout& LayoutFor(int size) {
    for (const Layout& l : kLayouts)
        if (l.size == size) return l;
    std::fprintf(stderr, "make_icon: no layout for %d px\n", size);
    std::exit(1);
}

// The reticle's ring and arms, grown by `grow` on every side. Outlines (grow > 0) only go
// round the outside of the ring: inside it the lens gives the contrast.
Shape Reticle(const Layout& l, double grow) {
    std::vector<Shape> arms;
    const double half = l.armW / 2 + grow, in = l.armIn - grow, out = l.armOut + grow;
    arms.push_back(Box(l.cx + in, l.cy - half, l.cx + out, l.cy + half));
    arms.push_back(Box(l.cx - out, l.cy - half, l.cx - in, l.cy + half));
    arms.push_back(Box(l.cx - half, l.cy + in, l.cx + half, l.cy + out));
    arms.push_back(Box(l.cx - half, l.cy - out, l.cx + half, l.cy - in));
    if (grow == 0) {
        arms.push_back(Ring(l.cx, l.cy, l.ringR - l.ringW / 2, l.ringR + l.ringW / 2));
        if (l.dot > 0) arms.push_back(Disc(l.cx, l.cy, l.dot));
        return Union(std::move(arms));
    }
    const Shape outside = Ring(l.cx, l.cy, l.ringR, 1e9);
    return Union({Ring(l.cx, l.cy, l.ringR, l.ringR + l.ringW / 2 + grow),
                  Intersection(Union(std::move(arms)), outside)});
}

void DrawWindow(Canvas& canvas, const Layout& l, const Style& style) {
    const Theme& t = *style.theme;
    const bool aa = style.antialias;
    const Shape outer = RoundBox(l.winX0, l.winY0, l.winX1, l.winY1, l.corner);
    if (style.shadow && l.shadowBlur > 0)
        DropShadow(canvas, outer, l.shadowOffset, l.shadowOffset, l.shadowBlur, 0.45);
    Fill(canvas, outer, t.frame, aa);

    const double f = l.frame;
    const Shape inner = RoundBox(l.winX0 + f, l.winY0 + f, l.winX1 - f, l.winY1 - f,
                                 std::max(l.corner - f, 0.0));
    const double titleY0 = l.winY0 + f, titleY1 = titleY0 + l.titleH;
    Fill(canvas, Intersection(inner, Box(l.winX0, titleY0, l.winX1, titleY1)),
         [&](double, double y) {
             return Mix(t.titleTop, t.titleBottom, std::clamp((y - titleY0) / l.titleH, 0.0, 1.0));
         },
         aa);
    Fill(canvas, Intersection(inner, Box(l.winX0, titleY1, l.winX1, l.winY1)), t.client, aa);

    if (l.titleLen > 0)
        Fill(canvas, RoundBox(l.titleX, l.titleY, l.titleX + l.titleLen, l.titleY + l.titleTextH,
                              l.titleTextH >= 4 ? l.titleTextH / 2 : 0),
             t.titleText, aa);

    // Caption buttons from the right: close, maximise, minimise.
    const double by0 = titleY0 + std::floor((l.titleH - l.buttonH) / 2), by1 = by0 + l.buttonH;
    for (int i = 0; i < l.buttons; ++i) {
        const double bx1 = l.winX1 - f - l.buttonMargin - i * (l.buttonW + l.buttonGap);
        const double bx0 = bx1 - l.buttonW;
        const bool close = i == 0;
        Fill(canvas, RoundBox(bx0, by0, bx1, by1, l.glyph > 0 ? l.glyph : 0),
             close ? t.closeFace : t.buttonFace, aa);
        if (l.glyph <= 0) continue;
        const Color ink = close ? t.closeGlyph : t.buttonGlyph;
        const double g = l.glyph, mx = (bx0 + bx1) / 2, my = (by0 + by1) / 2;
        const double s = (by1 - by0) * 0.26;  // half the glyph's extent
        if (i == 0) {
            Fill(canvas, Union({Stroke(mx - s, my - s, mx + s, my + s, g),
                                Stroke(mx - s, my + s, mx + s, my - s, g)}), ink, aa);
        } else if (i == 1) {
            Fill(canvas, Intersection(Box(mx - s - g / 2, my - s - g / 2, mx + s + g / 2, my + s + g / 2),
                                      [=](double x, double y) {
                                          return std::abs(x - mx) > s - g / 2 || std::abs(y - my) > s - g / 2 ||
                                                 y < my - s + g * 1.5;
                                      }),
                 ink, aa);
        } else {
            Fill(canvas, Box(mx - s - g / 2, my + s - g / 2, mx + s + g / 2, my + s + g / 2), ink, aa);
        }
    }

    for (int i = 0; i < l.lines; ++i) {
        const double y0 = l.lineY + i * l.lineStep;
        Fill(canvas, RoundBox(l.lineX, y0, l.lineX + l.lineLen[static_cast<size_t>(i)], y0 + l.lineH,
                              l.lineH >= 4 ? l.lineH / 2 : 0),
             t.text, aa);
    }
}

void DrawReticle(Canvas& canvas, const Layout& l, const Style& style) {
    const Theme& t = *style.theme;
    if (l.edge > 0) Fill(canvas, Reticle(l, l.halo + l.edge), t.edge, style.antialias);
    Fill(canvas, Reticle(l, l.halo), t.halo, style.antialias);
    Fill(canvas, Disc(l.cx, l.cy, l.ringR), Color{t.lens.r, t.lens.g, t.lens.b, t.lens.a * l.lens},
         style.antialias);
    Fill(canvas, Reticle(l, 0), t.ring, style.antialias);
}

Canvas DrawIcon(int size, const Style& style) {
    const Layout& l = LayoutFor(size);
    Canvas canvas(size);
    const Style own{style.theme, style.antialias && !l.crisp, style.shadow};
    DrawWindow(canvas, l, own);
    DrawReticle(canvas, l, own);
    return canvas;
}

// ---------------------------------------------------------------------------------------
// Palettes

struct Rgb {
    int r, g, b;
    bool operator<(const Rgb& o) const { return r != o.r ? r < o.r : g != o.g ? g < o.g : b < o.b; }
};

// Perceptual distance between two colours (weights that follow the mean red level).
double Distance(const Rgb& x, const Rgb& y) {
    const double rm = (x.r + y.r) / 2.0;
    const double dr = x.r - y.r, dg = x.g - y.g, db = x.b - y.b;
    return (2 + rm / 256) * dr * dr + 4 * dg * dg + (2 + (255 - rm) / 256) * db * db;
}

// The standard 16 colours, in the order of the system palette.
const std::vector<Rgb> kSystem16 = {
    {0, 0, 0},     {128, 0, 0},   {0, 128, 0},   {128, 128, 0}, {0, 0, 128},   {128, 0, 128},
    {0, 128, 128}, {192, 192, 192}, {128, 128, 128}, {255, 0, 0}, {0, 255, 0}, {255, 255, 0},
    {0, 0, 255},   {255, 0, 255}, {0, 255, 255}, {255, 255, 255},
};

// Pixels with at least half coverage are opaque in the paletted images; the rest are masked.
bool Opaque(const Pixel& p) { return p.a >= 128; }

// A palette of at most `count` colours for the opaque pixels, by median cut. Entry 0 is
// black: masked pixels use it, so that the XOR bitmap leaves the screen unchanged there.
std::vector<Rgb> MedianCutPalette(const Canvas& c, size_t count) {
    std::map<Rgb, int> histogram;
    for (int y = 0; y < c.size(); ++y)
        for (int x = 0; x < c.size(); ++x) {
            const Pixel p = c.At(x, y);
            if (Opaque(p)) ++histogram[{p.r, p.g, p.b}];
        }
    struct Entry {
        Rgb color;
        int weight;
    };
    using Bucket = std::vector<Entry>;
    std::vector<Bucket> buckets(1);
    for (const auto& [color, weight] : histogram) buckets[0].push_back({color, weight});

    const size_t room = count - 1;
    auto channel = [](const Rgb& c, int k) { return k == 0 ? c.r : k == 1 ? c.g : c.b; };
    while (buckets.size() < room) {
        // split the bucket with the widest channel range at its weighted median
        int best = -1, bestAxis = 0, bestRange = 0;
        for (size_t i = 0; i < buckets.size(); ++i) {
            for (int k = 0; k < 3; ++k) {
                int lo = 255, hi = 0;
                for (const Entry& e : buckets[i]) {
                    lo = std::min(lo, channel(e.color, k));
                    hi = std::max(hi, channel(e.color, k));
                }
                if (buckets[i].size() > 1 && hi - lo > bestRange) {
                    best = static_cast<int>(i), bestAxis = k, bestRange = hi - lo;
                }
            }
        }
        if (best < 0) break;  // every bucket holds a single colour
        Bucket& b = buckets[static_cast<size_t>(best)];
        std::sort(b.begin(), b.end(), [&](const Entry& x, const Entry& y) {
            return channel(x.color, bestAxis) < channel(y.color, bestAxis);
        });
        long total = 0;
        for (const Entry& e : b) total += e.weight;
        long seen = 0;
        size_t cut = 1;
        for (; cut < b.size(); ++cut) {
            seen += b[cut - 1].weight;
            if (seen * 2 >= total) break;
        }
        cut = std::min(cut, b.size() - 1);
        Bucket upper(b.begin() + static_cast<long>(cut), b.end());
        b.resize(cut);
        buckets.push_back(std::move(upper));
    }

    std::vector<Rgb> palette{{0, 0, 0}};
    for (const Bucket& b : buckets) {
        if (b.empty()) continue;
        double r = 0, g = 0, bl = 0, w = 0;
        for (const Entry& e : b) {
            r += e.color.r * e.weight, g += e.color.g * e.weight, bl += e.color.b * e.weight;
            w += e.weight;
        }
        palette.push_back({int(std::lround(r / w)), int(std::lround(g / w)), int(std::lround(bl / w))});
    }
    palette.resize(count, Rgb{0, 0, 0});
    return palette;
}

size_t Nearest(const std::vector<Rgb>& palette, const Rgb& c) {
    size_t best = 0;
    double bestDistance = 1e18;
    for (size_t i = 0; i < palette.size(); ++i) {
        const double d = Distance(palette[i], c);
        if (d < bestDistance) best = i, bestDistance = d;
    }
    return best;
}

// Palette indices for every pixel, row by row from the top; masked pixels get 0. Opaque
// pixels are mapped with Floyd-Steinberg error diffusion, which spreads only into opaque
// neighbours so that the silhouette's edge does not pick up the error.
std::vector<uint8_t> Quantise(const Canvas& c, const std::vector<Rgb>& palette) {
    const int n = c.size();
    std::vector<std::array<double, 3>> error(static_cast<size_t>(n * n), {0, 0, 0});
    std::vector<uint8_t> index(static_cast<size_t>(n * n), 0);
    for (int y = 0; y < n; ++y) {
        for (int x = 0; x < n; ++x) {
            const Pixel p = c.At(x, y);
            if (!Opaque(p)) continue;
            const std::array<double, 3>& e = error[static_cast<size_t>(y * n + x)];
            const Rgb want{int(std::lround(std::clamp(p.r + e[0], 0.0, 255.0))),
                           int(std::lround(std::clamp(p.g + e[1], 0.0, 255.0))),
                           int(std::lround(std::clamp(p.b + e[2], 0.0, 255.0)))};
            const size_t k = Nearest(palette, want);
            index[static_cast<size_t>(y * n + x)] = static_cast<uint8_t>(k);
            const double d[3] = {double(want.r - palette[k].r), double(want.g - palette[k].g),
                                 double(want.b - palette[k].b)};
            const struct {
                int dx, dy;
                double w;
            } spread[] = {{1, 0, 7 / 16.0}, {-1, 1, 3 / 16.0}, {0, 1, 5 / 16.0}, {1, 1, 1 / 16.0}};
            for (const auto& s : spread) {
                const int nx = x + s.dx, ny = y + s.dy;
                if (nx < 0 || nx >= n || ny >= n || !Opaque(c.At(nx, ny))) continue;
                for (int ch = 0; ch < 3; ++ch) error[static_cast<size_t>(ny * n + nx)][static_cast<size_t>(ch)] += d[ch] * s.w;
            }
        }
    }
    return index;
}

// ---------------------------------------------------------------------------------------
// Image encodings

void Put16(Bytes& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(Bytes& out, uint32_t v) {
    Put16(out, v & 0xFFFF);
    Put16(out, v >> 16);
}
void Put32BigEndian(Bytes& out, uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<uint8_t>(v >> shift));
}

// BITMAPINFOHEADER of an icon image: the height counts the XOR bitmap and the AND mask.
void PutBitmapHeader(Bytes& out, int size, int bits, uint32_t imageBytes) {
    Put32(out, 40);
    Put32(out, static_cast<uint32_t>(size));
    Put32(out, static_cast<uint32_t>(size * 2));
    Put16(out, 1);
    Put16(out, static_cast<uint32_t>(bits));
    Put32(out, 0);  // BI_RGB
    Put32(out, imageBytes);
    Put32(out, 0);
    Put32(out, 0);
    Put32(out, 0);  // all 2^bits palette entries follow
    Put32(out, 0);
}

int RowBytes(int size, int bits) { return (size * bits + 31) / 32 * 4; }

// The AND mask, bottom row first: 1 where the pixel is transparent.
void PutMask(Bytes& out, const Canvas& c) {
    for (int y = c.size() - 1; y >= 0; --y) {
        Bytes row(static_cast<size_t>(RowBytes(c.size(), 1)), 0);
        for (int x = 0; x < c.size(); ++x)
            if (!Opaque(c.At(x, y))) row[static_cast<size_t>(x / 8)] |= static_cast<uint8_t>(0x80 >> (x % 8));
        out.insert(out.end(), row.begin(), row.end());
    }
}

Bytes PalettedImage(const Canvas& c, int bits, const std::vector<Rgb>& palette) {
    const int n = c.size();
    const std::vector<uint8_t> index = Quantise(c, palette);
    Bytes out;
    PutBitmapHeader(out, n, bits,
                    static_cast<uint32_t>((RowBytes(n, bits) + RowBytes(n, 1)) * n));
    for (const Rgb& p : palette) {
        out.push_back(static_cast<uint8_t>(p.b));
        out.push_back(static_cast<uint8_t>(p.g));
        out.push_back(static_cast<uint8_t>(p.r));
        out.push_back(0);
    }
    for (int y = n - 1; y >= 0; --y) {
        Bytes row(static_cast<size_t>(RowBytes(n, bits)), 0);
        for (int x = 0; x < n; ++x) {
            const uint8_t k = index[static_cast<size_t>(y * n + x)];
            if (bits == 8) row[static_cast<size_t>(x)] = k;
            else row[static_cast<size_t>(x / 2)] |= static_cast<uint8_t>(x % 2 ? k : k << 4);
        }
        out.insert(out.end(), row.begin(), row.end());
    }
    PutMask(out, c);
    return out;
}

Bytes TrueColorImage(const Canvas& c) {
    const int n = c.size();
    Bytes out;
    PutBitmapHeader(out, n, 32, static_cast<uint32_t>((RowBytes(n, 32) + RowBytes(n, 1)) * n));
    for (int y = n - 1; y >= 0; --y)
        for (int x = 0; x < n; ++x) {
            const Pixel p = c.At(x, y);
            out.insert(out.end(), {p.b, p.g, p.r, p.a});
        }
    PutMask(out, c);
    return out;
}

uint32_t Crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t c = i;
            for (int k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[i] = c;
        }
        return t;
    }();
    crc = ~crc;
    for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFF] ^ (crc >> 8);
    return ~crc;
}

uint32_t Adler32(const Bytes& data) {
    uint32_t a = 1, b = 0;
    for (uint8_t byte : data) {
        a = (a + byte) % 65521;
        b = (b + a) % 65521;
    }
    return b << 16 | a;
}

// Deflate bits go out least significant first; Huffman codes most significant bit first.
class BitWriter {
public:
    explicit BitWriter(Bytes& out) : out_(out) {}
    void Bits(uint32_t value, int count) {
        acc_ |= static_cast<uint64_t>(value) << used_;
        used_ += count;
        for (; used_ >= 8; used_ -= 8, acc_ >>= 8) out_.push_back(static_cast<uint8_t>(acc_));
    }
    void Code(uint32_t code, int length) {
        uint32_t reversed = 0;
        for (int i = 0; i < length; ++i) reversed = reversed << 1 | ((code >> i) & 1);
        Bits(reversed, length);
    }
    void Flush() {
        if (used_ > 0) out_.push_back(static_cast<uint8_t>(acc_));
        acc_ = 0, used_ = 0;
    }

private:
    Bytes& out_;
    uint64_t acc_ = 0;
    int used_ = 0;
};

// The fixed Huffman code of a literal/length symbol.
void PutSymbol(BitWriter& w, int symbol) {
    if (symbol < 144) w.Code(static_cast<uint32_t>(0x30 + symbol), 8);
    else if (symbol < 256) w.Code(static_cast<uint32_t>(0x190 + symbol - 144), 9);
    else if (symbol < 280) w.Code(static_cast<uint32_t>(symbol - 256), 7);
    else w.Code(static_cast<uint32_t>(0xC0 + symbol - 280), 8);
}

void PutMatch(BitWriter& w, int length, int distance) {
    static const int lengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                     31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
    static const int lengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                      2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
    static const int distanceBase[] = {1,    2,    3,    4,    5,    7,     9,     13,    17,  25,
                                       33,   49,   65,   97,   129,  193,   257,   385,   513, 769,
                                       1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
    static const int distanceExtra[] = {0, 0, 0, 0, 1, 1, 2, 2, 3,  3,  4,  4,  5,  5,  6,
                                        6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};
    int l = 28;
    while (lengthBase[l] > length) --l;
    PutSymbol(w, 257 + l);
    w.Bits(static_cast<uint32_t>(length - lengthBase[l]), lengthExtra[l]);
    int d = 29;
    while (distanceBase[d] > distance) --d;
    w.Code(static_cast<uint32_t>(d), 5);
    w.Bits(static_cast<uint32_t>(distance - distanceBase[d]), distanceExtra[d]);
}

// One fixed-Huffman deflate block, with LZ77 matches found through hash chains.
Bytes Deflate(const Bytes& data) {
    constexpr int kWindow = 32768, kMinMatch = 3, kMaxMatch = 258, kChain = 256;
    constexpr int kHashBits = 15;
    std::vector<int> head(1 << kHashBits, -1), prev(kWindow, -1);
    auto hash = [&](size_t i) {
        return ((data[i] << 10) ^ (data[i + 1] << 5) ^ data[i + 2]) & ((1 << kHashBits) - 1);
    };
    auto insert = [&](size_t i) {
        if (i + kMinMatch > data.size()) return;
        const int h = hash(i);
        prev[i % kWindow] = head[static_cast<size_t>(h)];
        head[static_cast<size_t>(h)] = static_cast<int>(i);
    };

    Bytes out;
    BitWriter w(out);
    w.Bits(1, 1);  // final block
    w.Bits(1, 2);  // fixed Huffman codes
    size_t i = 0;
    while (i < data.size()) {
        int bestLength = 0, bestDistance = 0;
        if (i + kMinMatch <= data.size()) {
            const size_t limit = std::min<size_t>(kMaxMatch, data.size() - i);
            int candidate = head[static_cast<size_t>(hash(i))];
            for (int chain = 0; candidate >= 0 && chain < kChain; ++chain) {
                const size_t c = static_cast<size_t>(candidate);
                if (i - c > kWindow - 1) break;
                size_t length = 0;
                while (length < limit && data[c + length] == data[i + length]) ++length;
                if (static_cast<int>(length) > bestLength) {
                    bestLength = static_cast<int>(length), bestDistance = static_cast<int>(i - c);
                    if (length == limit) break;
                }
                const int next = prev[c % kWindow];
                if (next >= candidate) break;  // that slot was reused by a newer position
                candidate = next;
            }
        }
        if (bestLength >= kMinMatch) {
            PutMatch(w, bestLength, bestDistance);
            for (int k = 0; k < bestLength; ++k) insert(i + static_cast<size_t>(k));
            i += static_cast<size_t>(bestLength);
        } else {
            PutSymbol(w, data[i]);
            insert(i);
            ++i;
        }
    }
    PutSymbol(w, 256);
    w.Flush();
    return out;
}

void PutChunk(Bytes& png, const char* type, const Bytes& data) {
    Put32BigEndian(png, static_cast<uint32_t>(data.size()));
    const size_t start = png.size();
    png.insert(png.end(), type, type + 4);
    png.insert(png.end(), data.begin(), data.end());
    Put32BigEndian(png, Crc32(png.data() + start, png.size() - start));
}

int Paeth(int a, int b, int c) {
    const int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// An RGBA PNG; each row takes the filter that leaves the smallest sum of signed bytes.
Bytes PngImage(const Canvas& c) {
    const int n = c.size(), stride = n * 4;
    std::vector<Bytes> rows(static_cast<size_t>(n), Bytes(static_cast<size_t>(stride)));
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
            const Pixel p = c.At(x, y);
            std::copy_n(&p.r, 4, &rows[static_cast<size_t>(y)][static_cast<size_t>(x * 4)]);
        }
    Bytes raw;
    const Bytes zero(static_cast<size_t>(stride), 0);
    for (int y = 0; y < n; ++y) {
        const Bytes& row = rows[static_cast<size_t>(y)];
        const Bytes& up = y > 0 ? rows[static_cast<size_t>(y - 1)] : zero;
        Bytes best;
        long bestCost = -1;
        for (int filter = 0; filter < 5; ++filter) {
            Bytes f{static_cast<uint8_t>(filter)};
            long cost = 0;
            for (int i = 0; i < stride; ++i) {
                const int a = i >= 4 ? row[static_cast<size_t>(i - 4)] : 0;
                const int b = up[static_cast<size_t>(i)];
                const int cc = i >= 4 ? up[static_cast<size_t>(i - 4)] : 0;
                const int predictor = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b
                                    : filter == 3 ? (a + b) / 2 : Paeth(a, b, cc);
                const uint8_t v = static_cast<uint8_t>(row[static_cast<size_t>(i)] - predictor);
                f.push_back(v);
                cost += std::abs(static_cast<int8_t>(v));
            }
            if (bestCost < 0 || cost < bestCost) best.swap(f), bestCost = cost;
        }
        raw.insert(raw.end(), best.begin(), best.end());
    }

    Bytes zlib{0x78, 0x01};  // deflate, 32 KiB window, no dictionary; 0x7801 is a multiple of 31
    const Bytes compressed = Deflate(raw);
    zlib.insert(zlib.end(), compressed.begin(), compressed.end());
    Put32BigEndian(zlib, Adler32(raw));

    Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    Bytes header;
    Put32BigEndian(header, static_cast<uint32_t>(n));
    Put32BigEndian(header, static_cast<uint32_t>(n));
    header.insert(header.end(), {8, 6, 0, 0, 0});  // 8 bits, RGBA, deflate, adaptive, no interlace
    PutChunk(png, "IHDR", header);
    PutChunk(png, "IDAT", zlib);
    PutChunk(png, "IEND", {});
    return png;
}

// ---------------------------------------------------------------------------------------
// The icon file

struct Image {
    int size, bits;
    Bytes data;
};

Image MakeImage(int size, int bits) {
    if (bits == 4) {
        const Canvas c = DrawIcon(size, {&kSixteenColors, false, false});
        return {size, bits, PalettedImage(c, 4, kSystem16)};
    }
    if (bits == 8) {
        const Canvas c = DrawIcon(size, {&kFullColor, true, false});
        return {size, bits, PalettedImage(c, 8, MedianCutPalette(c, 256))};
    }
    const Canvas c = DrawIcon(size, {&kFullColor, true, true});
    return {size, bits, size == 256 ? PngImage(c) : TrueColorImage(c)};
}

Bytes IconFile(const std::vector<Image>& images) {
    Bytes out;
    Put16(out, 0);  // reserved
    Put16(out, 1);  // icon
    Put16(out, static_cast<uint32_t>(images.size()));
    uint32_t offset = static_cast<uint32_t>(6 + 16 * images.size());
    for (const Image& im : images) {
        out.push_back(static_cast<uint8_t>(im.size == 256 ? 0 : im.size));
        out.push_back(static_cast<uint8_t>(im.size == 256 ? 0 : im.size));
        out.push_back(static_cast<uint8_t>(im.bits == 4 ? 16 : 0));  // palette colours, 0 for 256 or none
        out.push_back(0);
        Put16(out, 1);  // planes
        Put16(out, static_cast<uint32_t>(im.bits));
        Put32(out, static_cast<uint32_t>(im.data.size()));
        Put32(out, offset);
        offset += static_cast<uint32_t>(im.data.size());
    }
    for (const Image& im : images) out.insert(out.end(), im.data.begin(), im.data.end());
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_icon OUTPUT.ico\n");
        return 2;
    }
    const struct {
        int size, bits;
    } order[] = {{48, 4},  {32, 4},  {24, 4},  {16, 4},  {48, 8},  {32, 8}, {24, 8},
                 {16, 8},  {256, 32}, {48, 32}, {32, 32}, {24, 32}, {16, 32}};
    std::vector<Image> images;
    for (const auto& o : order) images.push_back(MakeImage(o.size, o.bits));
    const Bytes file = IconFile(images);

    std::ofstream out(argv[1], std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    if (!out) {
        std::fprintf(stderr, "make_icon: cannot write %s\n", argv[1]);
        return 1;
    }
    std::printf("make_icon: %s, %zu bytes, %zu images\n", argv[1], file.size(), images.size());
    return 0;
}
