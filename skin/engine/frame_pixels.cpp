/*
 * Composes a skinned frame into a row-major canvas of 0x00RRGGBB pixels. Each band is filled with
 * its palette colour, then the skin's picture for it is blended over, stretched across one axis
 * and tiled along the other. The caption buttons are copied last from cells of the button strip.
 * Palette entries are COLORREF values and pass through PixelOf. AverageColor and ReadableTextColor
 * let the caption text take a colour that stands out from what was composed.
 */
#include "frame_pixels.h"

namespace frame {

namespace {

using skin_format::Picture;

// The source index for position `at` of `length` positions, stretched from `sourceLength`:
// nearest neighbour, with the first and last positions on the first and last source ones.
int Stretched(int at, int length, int sourceLength) {
    // Rounds at·(S−1)/(L−1) to the nearest integer, halves up, in 64 bits: for L=26 and S=30, at
    // 13 gives 15 and at 25 gives 29.
    if (length <= 1 || sourceLength <= 1) return 0;
    const long long scaled = 2LL * at * (sourceLength - 1) + (length - 1);
    return static_cast<int>(scaled / (2LL * (length - 1)));
}

std::uint32_t PictureAt(const Picture& picture, int x, int y) {
    // Packs the bytes B, G, R, A into 0xAARRGGBB; x and y must lie inside the picture.
    const unsigned char* p = picture.bgra + 4 * (static_cast<long long>(y) * picture.width + x);
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

// Puts a picture pixel (alpha in the top byte) over a canvas pixel.
void Blend(std::uint32_t& target, std::uint32_t source) {
    const std::uint32_t alpha = source >> 24;
    if (alpha == 255) {
        target = source & 0x00FFFFFFu;
        return;
    }
    if (alpha == 0) return;
    std::uint32_t mixed = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t s = (source >> shift) & 0xFF, t = (target >> shift) & 0xFF;
        // Each channel is rounded: s 200, t 100 and alpha 128 give (25600+12700+127)/255 = 150.
        // The top byte of the result stays 0.
        mixed |= ((s * alpha + t * (255 - alpha) + 127) / 255) << shift;
    }
    target = mixed;
}

// The part of a box that lies on the canvas.
Box OnCanvas(const Canvas& canvas, const Box& box) {
    // A box lying wholly off the canvas can come out with right < left; the loops over it then do
    // nothing.
    Box clipped = box;
    if (clipped.left < 0) clipped.left = 0;
    if (clipped.top < 0) clipped.top = 0;
    if (clipped.right > canvas.width) clipped.right = canvas.width;
    if (clipped.bottom > canvas.height) clipped.bottom = canvas.height;
    return clipped;
}

void Fill(const Canvas& canvas, const Box& box, std::uint32_t pixel) {
    const Box area = OnCanvas(canvas, box);
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) canvas.pixels[y * canvas.width + x] = pixel;
    }
}

// How a picture covers a band: stretched across one axis and tiled along the other.
enum class Stretch { Rows, Columns };

void Cover(const Canvas& canvas, const Box& band, const Picture& picture, Stretch stretch) {
    if (picture.empty()) return;
    const Box area = OnCanvas(canvas, band);
    for (int y = area.top; y < area.bottom; ++y) {
        // Offsets count from the band's origin, not from the clipped area, so clipping does not
        // shift the pattern.
        const int dy = y - band.top;
        // Rows stretches the picture's rows over the band's height and tiles its columns; Columns
        // does the reverse.
        const int sy = stretch == Stretch::Rows ? Stretched(dy, band.height(), picture.height) : dy % picture.height;
        for (int x = area.left; x < area.right; ++x) {
            const int dx = x - band.left;
            const int sx = stretch == Stretch::Columns ? Stretched(dx, band.width(), picture.width) : dx % picture.width;
            Blend(canvas.pixels[y * canvas.width + x], PictureAt(picture, sx, sy));
        }
    }
}

// The glyph column in the strip: close is 0, maximise is 1 (restore, 2, on a maximised window),
// and minimise is 3.
int GlyphOf(int kind, bool maximized) {
    switch (kind) {
    case kClose: return 0;
    case kMaximize: return maximized ? 2 : 1;
    default: return 3;
    }
}

void DrawButton(const Canvas& canvas, const FrameLayout& layout, const Picture& strip, int kind, const FrameLook& look) {
    const Box& box = layout.buttons[kind];
    if (strip.empty() || box.empty()) return;
    const int cellWidth = strip.width / skin_format::kButtonGlyphs;
    const int cellHeight = strip.height / skin_format::kButtonStates;
    const int originX = GlyphOf(kind, look.maximized) * cellWidth + layout.cellLeft;
    // The button's state in look picks the strip row, and cellLeft and cellTop move to the part of
    // the cell the box shows.
    const int originY = look.buttons[kind] * cellHeight + layout.cellTop;
    const Box area = OnCanvas(canvas, box);
    for (int y = area.top; y < area.bottom; ++y) {
        const int sy = originY + (y - box.top);
        // Reading stops at the strip's bottom or right edge.
        if (sy >= strip.height) break;
        for (int x = area.left; x < area.right; ++x) {
            const int sx = originX + (x - box.left);
            if (sx >= strip.width) break;
            Blend(canvas.pixels[y * canvas.width + x], PictureAt(strip, sx, sy));
        }
    }
}

double Luminance(std::uint32_t pixel) {
    const double r = ((pixel >> 16) & 0xFF) / 255.0, g = ((pixel >> 8) & 0xFF) / 255.0, b = (pixel & 0xFF) / 255.0;
    // Each channel is squared, then weighted by the relative-luminance coefficients.
    return 0.2126 * r * r + 0.7152 * g * g + 0.0722 * b * b;
}

}  // namespace

void ComposeFrame(const Canvas& canvas, const FrameLayout& layout, const skin_format::Skin& skin,
                  const FrameLook& look) {
    using namespace skin_format;
    // Each band's fill shows through the transparent pixels of its picture, and stands alone when
    // the picture is empty; the buttons come last, over the caption.
    if (!canvas.pixels || canvas.width <= 0 || canvas.height <= 0) return;
    const std::uint32_t caption = PixelOf(skin.palette[look.active ? kCaption : kCaptionInactive]);
    const std::uint32_t border = PixelOf(skin.palette[look.active ? kBorder : kBorderInactive]);
    Fill(canvas, layout.caption, caption);
    Cover(canvas, layout.caption, skin.picture(look.active ? kPartCaption : kPartCaptionInactive), Stretch::Rows);
    Fill(canvas, layout.left, border);
    Cover(canvas, layout.left, skin.picture(kPartFrameLeft), Stretch::Columns);
    Fill(canvas, layout.right, border);
    Cover(canvas, layout.right, skin.picture(kPartFrameRight), Stretch::Columns);
    Fill(canvas, layout.bottom, border);
    Cover(canvas, layout.bottom, skin.picture(kPartFrameBottom), Stretch::Rows);
    for (int kind = kClose; kind < kButtonKinds; ++kind) {
        DrawButton(canvas, layout, skin.picture(kPartCaptionButtons), kind, look);
    }
}

std::uint32_t AverageColor(const Canvas& canvas, const Box& box) {
    const Box area = OnCanvas(canvas, box);
    unsigned long long sums[3] = {}, count = 0;
    for (int y = area.top; y < area.bottom; ++y) {
        for (int x = area.left; x < area.right; ++x) {
            const std::uint32_t p = canvas.pixels[y * canvas.width + x];
            for (int c = 0; c < 3; ++c) sums[c] += (p >> (8 * c)) & 0xFF;
            ++count;
        }
    }
    // With no pixel on the canvas the result is black; otherwise each channel is the truncated
    // mean, blue in the low byte.
    if (count == 0) return 0;
    std::uint32_t mean = 0;
    for (int c = 0; c < 3; ++c) mean |= static_cast<std::uint32_t>(sums[c] / count) << (8 * c);
    return mean;
}

std::uint32_t PixelOf(std::uint32_t colorref) {
    // Swaps the red and blue bytes: COLORREF 0x00112233 becomes 0x00332211.
    return ((colorref & 0xFF) << 16) | (colorref & 0xFF00) | ((colorref >> 16) & 0xFF);
}

double ContrastRatio(std::uint32_t a, std::uint32_t b) {
    const double la = Luminance(a), lb = Luminance(b);
    // The ratio is symmetric and runs from 1 to 21, since luminance lies between 0 and 1.
    return la > lb ? (la + 0.05) / (lb + 0.05) : (lb + 0.05) / (la + 0.05);
}

std::uint32_t ReadableTextColor(std::uint32_t wantedColorref, std::uint32_t backgroundPixel) {
    if (ContrastRatio(PixelOf(wantedColorref), backgroundPixel) >= kReadableContrast) return wantedColorref;
    // Otherwise falls back to black or white, whichever contrasts more, with black on a tie; both
    // values read the same as a COLORREF and as a pixel.
    return ContrastRatio(0x000000, backgroundPixel) >= ContrastRatio(0xFFFFFF, backgroundPixel) ? 0x000000 : 0xFFFFFF;
}

}  // namespace frame
