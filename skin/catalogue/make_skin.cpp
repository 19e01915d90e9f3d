// Build tool, run on the build machine: writes skin number 20 of the program's skin
// catalogue in the engine's skin format. Only number 20 is supplied, since it is the
// only skin the program ever installs. The palette below is the skin; its pictures are
// drawn from the palette, so that the whole file follows from this source.
//
// Usage: make_skin OUTPUT_FILE
#include "skin_format.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using skin_format::PaletteRole;

struct Rgb {
    int r, g, b;
};

constexpr std::uint32_t kSkinNumber = 20;
constexpr char kSkinName[] = "Harbour Slate";
// Chosen so that the file has the size the program's catalogue records for skin 20.
constexpr char kSkinNote[] = "Designed for dialogs";
constexpr std::size_t kExpectedSize = 24409;

// Skin 20, one colour per palette role, in file order.
constexpr Rgb kPalette[skin_format::kPaletteRoleCount] = {
    {45, 62, 80},     // caption
    {120, 132, 145},  // caption, inactive
    {240, 244, 248},  // caption text
    {210, 214, 220},  // caption text, inactive
    {38, 52, 68},     // border
    {150, 160, 170},  // border, inactive
    {246, 248, 250},  // window
    {30, 34, 40},     // window text
    {225, 230, 236},  // face
    {30, 34, 40},     // face text
    {52, 110, 170},   // highlight
    {255, 255, 255},  // highlight text
};
constexpr Rgb kCloseHot = {196, 43, 28};
constexpr Rgb kClosePressed = {150, 30, 20};

constexpr int kCaptionHeight = 30;
constexpr int kFrameThickness = 4;
constexpr int kFrameTile = 16;
constexpr int kButtonWidth = 23;
constexpr int kButtonHeight = 21;
constexpr int kButtonGlyphs = 4;  // close, maximise, restore, minimise
constexpr int kButtonStates = 3;  // normal, hot, pressed

Rgb Mix(Rgb a, Rgb b, int percentOfB) {
    auto mix = [&](int x, int y) { return x + (y - x) * percentOfB / 100; };
    return {mix(a.r, b.r), mix(a.g, b.g), mix(a.b, b.b)};
}

struct Picture {
    int width, height;
    std::vector<std::uint8_t> bgra;
    Picture(int w, int h) : width(w), height(h), bgra(static_cast<std::size_t>(w) * h * 4, 0) {}
    void Set(int x, int y, Rgb c, int alpha = 255) {
        std::uint8_t* p = &bgra[(static_cast<std::size_t>(y) * width + x) * 4];
        p[0] = static_cast<std::uint8_t>(c.b);
        p[1] = static_cast<std::uint8_t>(c.g);
        p[2] = static_cast<std::uint8_t>(c.r);
        p[3] = static_cast<std::uint8_t>(alpha);
    }
};

// A caption bar, one pixel wide, stretched by whoever draws it: lighter at the top.
Picture CaptionPicture(Rgb base) {
    Picture p(1, kCaptionHeight);
    for (int y = 0; y < kCaptionHeight; ++y) p.Set(0, y, Mix(Mix(base, {255, 255, 255}, 18), base, 100 * y / (kCaptionHeight - 1)));
    return p;
}

// A tile of border: the border colour with a lighter line on the side facing the client.
Picture FramePicture(int width, int height, bool innerIsLastColumn, bool vertical) {
    const Rgb border = kPalette[skin_format::kBorder];
    Picture p(width, height);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int along = vertical ? x : y;
            const int inner = innerIsLastColumn ? (vertical ? width : height) - 1 : 0;
            p.Set(x, y, along == inner ? Mix(border, {255, 255, 255}, 25) : border);
        }
    }
    return p;
}

bool GlyphCovers(int glyph, int x, int y) {
    const int cx = kButtonWidth / 2, cy = kButtonHeight / 2;
    const int dx = x - cx, dy = y - cy;
    const auto onBox = [&](int left, int top, int size) {
        const bool inside = dx >= left && dx <= left + size && dy >= top && dy <= top + size;
        return inside && (dx == left || dx == left + size || dy == top || dy == top + size);
    };
    switch (glyph) {
    case 0: return std::abs(dx) <= 4 && (dx == dy || dx == -dy);  // close: a cross
    case 1: return onBox(-4, -4, 8);                              // maximise: a square
    case 2:  // restore: a square in front of another, whose hidden lines are left out
        return onBox(-4, -2, 6) || (onBox(-2, -4, 6) && !(dx >= -4 && dx <= 2 && dy >= -2 && dy <= 4));
    default: return dy == 3 && std::abs(dx) <= 4;                  // minimise: a line
    }
}

// The caption buttons as one strip: glyphs across, states (normal, hot, pressed) down.
Picture ButtonsPicture() {
    const Rgb caption = kPalette[skin_format::kCaption];
    const Rgb text = kPalette[skin_format::kCaptionText];
    Picture p(kButtonWidth * kButtonGlyphs, kButtonHeight * kButtonStates);
    for (int state = 0; state < kButtonStates; ++state) {
        for (int glyph = 0; glyph < kButtonGlyphs; ++glyph) {
            const bool close = glyph == 0;
            const Rgb hot = close ? kCloseHot : Mix(caption, {255, 255, 255}, 15);
            const Rgb pressed = close ? kClosePressed : Mix(caption, {0, 0, 0}, 20);
            for (int y = 0; y < kButtonHeight; ++y) {
                for (int x = 0; x < kButtonWidth; ++x) {
                    const int px = glyph * kButtonWidth + x, py = state * kButtonHeight + y;
                    if (GlyphCovers(glyph, x, y)) {
                        p.Set(px, py, text);
                    } else if (state == 0) {
                        p.Set(px, py, caption, 0);  // normal: the caption shows through
                    } else {
                        p.Set(px, py, state == 1 ? hot : pressed);
                    }
                }
            }
        }
    }
    return p;
}

void PutU16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

void PutChunk(std::vector<std::uint8_t>& out, const char (&tag)[4], const std::vector<std::uint8_t>& body) {
    out.insert(out.end(), tag, tag + 4);
    PutU32(out, static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
}

std::vector<std::uint8_t> ImageBody(skin_format::ImagePart part, const Picture& picture) {
    std::vector<std::uint8_t> body;
    PutU16(body, part);
    PutU16(body, static_cast<std::uint32_t>(picture.width));
    PutU16(body, static_cast<std::uint32_t>(picture.height));
    body.insert(body.end(), picture.bgra.begin(), picture.bgra.end());
    return body;
}

std::vector<std::uint8_t> MakeSkin() {
    std::vector<std::uint8_t> out(skin_format::kMagic, skin_format::kMagic + 4);
    out.insert(out.end(), skin_format::kVersion, skin_format::kVersion + 2);
    PutU16(out, 0);             // flags: not protected
    PutU32(out, 0);             // size, filled in below
    PutU32(out, 0);             // no password
    PutU32(out, kSkinNumber);

    const std::string name = kSkinName;
    PutChunk(out, skin_format::kTagName, std::vector<std::uint8_t>(name.begin(), name.end()));

    std::vector<std::uint8_t> palette;
    PutU32(palette, skin_format::kPaletteRoleCount);
    for (const Rgb& c : kPalette) {
        palette.push_back(static_cast<std::uint8_t>(c.r));
        palette.push_back(static_cast<std::uint8_t>(c.g));
        palette.push_back(static_cast<std::uint8_t>(c.b));
        palette.push_back(0);
    }
    PutChunk(out, skin_format::kTagPalette, palette);

    PutChunk(out, skin_format::kTagImage, ImageBody(skin_format::kPartCaption, CaptionPicture(kPalette[skin_format::kCaption])));
    PutChunk(out, skin_format::kTagImage,
             ImageBody(skin_format::kPartCaptionInactive, CaptionPicture(kPalette[skin_format::kCaptionInactive])));
    PutChunk(out, skin_format::kTagImage,
             ImageBody(skin_format::kPartFrameLeft, FramePicture(kFrameThickness, kFrameTile, true, true)));
    PutChunk(out, skin_format::kTagImage,
             ImageBody(skin_format::kPartFrameRight, FramePicture(kFrameThickness, kFrameTile, false, true)));
    PutChunk(out, skin_format::kTagImage,
             ImageBody(skin_format::kPartFrameBottom, FramePicture(kFrameTile, kFrameThickness, false, false)));
    PutChunk(out, skin_format::kTagImage, ImageBody(skin_format::kPartCaptionButtons, ButtonsPicture()));

    const std::string note = kSkinNote;
    PutChunk(out, skin_format::kTagNote, std::vector<std::uint8_t>(note.begin(), note.end()));

    const std::uint32_t size = static_cast<std::uint32_t>(out.size() + skin_format::kTrailerSize);
    for (int i = 0; i < 4; ++i) out[skin_format::kSizeOffset + i] = static_cast<std::uint8_t>(size >> (8 * i));
    PutU32(out, skin_format::Crc32(out.data(), out.size()));
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_skin OUTPUT_FILE\n");
        return 2;
    }
    const std::vector<std::uint8_t> skin = MakeSkin();
    if (skin.size() != kExpectedSize) {
        std::fprintf(stderr, "make_skin: skin %u came out %zu bytes, not %zu\n", static_cast<unsigned>(kSkinNumber),
                     skin.size(), kExpectedSize);
        return 1;
    }
    // The engine's own parser must accept what this tool writes.
    skin_format::Skin parsed;
    if (!skin_format::ParseSkin(skin.data(), skin.size(), "", parsed) || parsed.number != kSkinNumber) {
        std::fprintf(stderr, "make_skin: the engine's parser refuses skin %u\n", static_cast<unsigned>(kSkinNumber));
        return 1;
    }
    std::FILE* file = std::fopen(argv[1], "wb");
    if (!file) {
        std::perror(argv[1]);
        return 1;
    }
    const bool ok = std::fwrite(skin.data(), 1, skin.size(), file) == skin.size();
    if (std::fclose(file) != 0 || !ok) {
        std::fprintf(stderr, "make_skin: could not write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
