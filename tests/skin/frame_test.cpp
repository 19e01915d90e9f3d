// The skinned frame's geometry and pixels, as plain functions: where the parts go for the
// system's metrics, how the pictures are fitted into them, and the readable caption text.
#include "frame_layout.h"
#include "frame_pixels.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// A COLORREF, without the Windows header these functions do without.
constexpr std::uint32_t RGB(int r, int g, int b) { return r | (g << 8) | (b << 16); }

using frame::Box;

// Box as text, for failure messages.
std::string Text(const Box& b) {
    return "{" + std::to_string(b.left) + "," + std::to_string(b.top) + "," + std::to_string(b.right) + "," +
           std::to_string(b.bottom) + "}";
}

bool Same(const Box& a, const Box& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

bool Inside(const Box& inner, const Box& outer) {
    return inner.left >= outer.left && inner.right <= outer.right && inner.top >= outer.top && inner.bottom <= outer.bottom;
}

frame::FrameInput Window(int width, int height, Box client, bool minimize, int iconSize = 16) {
    frame::FrameInput in;
    in.width = width;
    in.height = height;
    in.client = client;
    in.hasButton[frame::kClose] = true;
    in.hasButton[frame::kMinimize] = minimize;
    in.iconSize = iconSize;
    in.buttonWidth = 23;
    in.buttonHeight = 21;
    return in;
}

// The main window under Wine: 258 x 403 outside, a 3-pixel frame and a 19-pixel caption bar.
TEST(FrameLayout, PlacesThePartsWithinTheSystemsMetrics) {
    const frame::FrameLayout l = frame::LayOutFrame(Window(258, 403, {3, 22, 255, 400}, true));
    const struct {
        const char* part;
        Box shown, expected;
    } cases[] = {
        {"caption band", l.caption, {0, 0, 258, 22}},
        {"caption bar", l.bar, {3, 3, 255, 22}},
        {"left frame", l.left, {0, 22, 3, 403}},
        {"right frame", l.right, {255, 22, 258, 403}},
        {"bottom frame", l.bottom, {3, 400, 255, 403}},
        // 2 pixels from the bar's end; a 21-pixel cell cut to the 19-pixel bar.
        {"close button", l.buttons[frame::kClose], {230, 3, 253, 22}},
        // 2 pixels further left.
        {"minimise button", l.buttons[frame::kMinimize], {205, 3, 228, 22}},
        {"no maximise button", l.buttons[frame::kMaximize], {0, 0, 0, 0}},
        {"icon", l.icon, {5, 4, 21, 20}},
        {"text", l.text, {23, 3, 203, 22}},
    };
    for (const auto& c : cases) EXPECT_TRUE(Same(c.shown, c.expected)) << c.part << ": " << Text(c.shown);
    EXPECT_EQ(l.cellTop, 1) << "cut evenly: one row off the top, one off the bottom";
    EXPECT_EQ(l.cellLeft, 0);
}

TEST(FrameLayout, KeepsEveryPartInItsPlaceForOtherMetrics) {
    const struct {
        const char* what;
        frame::FrameInput input;
    } cases[] = {
        {"contact window, close button only", Window(230, 81, {3, 22, 227, 78}, false)},
        {"a caption bar taller than the cells", Window(300, 200, {8, 45, 292, 192}, true)},
        {"no icon", Window(258, 403, {3, 22, 255, 400}, true, 0)},
        {"an icon taller than the bar", Window(258, 403, {3, 22, 255, 400}, true, 32)},
        {"a client area reaching past the window", Window(100, 50, {-5, 20, 120, 70}, true)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const frame::FrameLayout l = frame::LayOutFrame(c.input);
        EXPECT_TRUE(Inside(l.bar, l.caption)) << Text(l.bar);
        const Box* previous = nullptr;
        for (int kind = frame::kClose; kind < frame::kButtonKinds; ++kind) {
            const Box& b = l.buttons[kind];
            if (!c.input.hasButton[kind]) {
                EXPECT_TRUE(b.empty()) << kind;
                continue;
            }
            ASSERT_FALSE(b.empty()) << kind;
            EXPECT_TRUE(Inside(b, l.bar)) << kind << " " << Text(b);
            EXPECT_EQ(b.width(), 23) << kind;
            EXPECT_EQ(b.height(), std::min(21, l.bar.height())) << kind;
            EXPECT_LE(std::abs((b.top - l.bar.top) - (l.bar.bottom - b.bottom)), 1) << "centred: " << Text(b);
            if (previous) {
                EXPECT_LE(b.right, previous->left) << "right to left, apart";
            }
            previous = &b;
        }
        EXPECT_EQ(l.buttons[frame::kClose].right, l.bar.right - frame::kCaptionMargin);
        EXPECT_EQ(l.cellTop, (21 - l.buttons[frame::kClose].height()) / 2);
        if (!l.icon.empty()) {
            EXPECT_TRUE(Inside(l.icon, l.bar)) << Text(l.icon);
            EXPECT_GE(l.text.left, l.icon.right);
        } else {
            EXPECT_EQ(l.text.left, l.bar.left + frame::kCaptionMargin);
        }
        EXPECT_LE(l.text.right, previous->left) << "the text stops before the buttons";
        EXPECT_TRUE(Inside(l.left, {0, 0, c.input.width, c.input.height}));
        EXPECT_TRUE(Inside(l.bottom, {0, 0, c.input.width, c.input.height}));
    }
}

TEST(FrameLayout, LeavesOutButtonsThatDoNotFit) {
    // 40 pixels of bar hold the close button but not the minimise button beside it.
    const frame::FrameLayout l = frame::LayOutFrame(Window(46, 60, {3, 22, 43, 57}, true));
    EXPECT_FALSE(l.buttons[frame::kClose].empty());
    EXPECT_TRUE(l.buttons[frame::kMinimize].empty());
    EXPECT_TRUE(l.icon.empty()) << "no room for the icon left of the close button";
    EXPECT_TRUE(Same(l.text, {5, 3, 16, 22})) << "the text keeps what is left: " << Text(l.text);
    // A window of nothing has nothing.
    const frame::FrameLayout none = frame::LayOutFrame(Window(0, 0, {0, 0, 0, 0}, true));
    for (const Box& b : none.buttons) EXPECT_TRUE(b.empty());
    EXPECT_TRUE(none.caption.empty());
}

TEST(FrameLayout, FindsTheButtonUnderAPoint) {
    const frame::FrameLayout l = frame::LayOutFrame(Window(258, 403, {3, 22, 255, 400}, true));
    const struct {
        int x, y, button;
    } cases[] = {
        {230, 3, frame::kClose},     {252, 21, frame::kClose},   {253, 10, frame::kNoButton},
        {229, 10, frame::kNoButton}, {228, 10, frame::kNoButton}, {227, 10, frame::kMinimize},
        {205, 3, frame::kMinimize},  {204, 10, frame::kNoButton}, {240, 2, frame::kNoButton},
        {240, 22, frame::kNoButton}, {10, 10, frame::kNoButton},
    };
    for (const auto& c : cases) EXPECT_EQ(frame::ButtonAt(l, c.x, c.y), c.button) << c.x << "," << c.y;
}

// ---- pixels -------------------------------------------------------------------------------

// Pictures made in the test, each pixel telling where it came from.
struct TestSkin {
    skin_format::Skin skin;
    std::vector<std::vector<unsigned char>> stores;

    void Put(skin_format::ImagePart part, int width, int height, std::uint32_t (*pixel)(int x, int y)) {
        stores.emplace_back();
        std::vector<unsigned char>& bytes = stores.back();
        for (int y = 0; y < height; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::uint32_t p = pixel(x, y);  // 0xAARRGGBB
                for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<unsigned char>(p >> (8 * i)));
            }
        }
        skin.pictures[part - 1] = {static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height), bytes.data()};
    }
};

TestSkin MakeTestSkin() {
    TestSkin t;
    t.stores.reserve(8);
    t.skin.palette[skin_format::kCaption] = 0x000000FF;          // red as a COLORREF
    t.skin.palette[skin_format::kCaptionInactive] = 0x0000FF00;  // green
    t.skin.palette[skin_format::kBorder] = 0x00FF0000;           // blue
    t.skin.palette[skin_format::kBorderInactive] = 0x00FF00FF;
    // Caption: 1 x 4, row y is 0x0000y0; the last row half transparent.
    t.Put(skin_format::kPartCaption, 1, 4, [](int, int y) -> std::uint32_t { return (y == 3 ? 0x80000000u : 0xFF000000u) | (y * 0x10) << 8; });
    // Left frame: 3 x 2, column x and row y as 0x0000xy.
    t.Put(skin_format::kPartFrameLeft, 3, 2, [](int x, int y) -> std::uint32_t { return 0xFF000000u | (x * 0x10 + y); });
    t.Put(skin_format::kPartFrameBottom, 2, 3, [](int x, int y) -> std::uint32_t { return 0xFF000000u | (x * 0x10 + y) << 16; });
    // Buttons: cells of 2 x 2; glyph g, state s, pixel x,y as 0x00gsxy; the normal state's
    // second row transparent.
    t.Put(skin_format::kPartCaptionButtons, 8, 6, [](int x, int y) -> std::uint32_t {
        const int glyph = x / 2, state = y / 2;
        const std::uint32_t alpha = state == 0 && y % 2 == 1 ? 0 : 0xFF000000u;
        return alpha | (glyph << 12) | (state << 8) | ((x % 2) << 4) | (y % 2);
    });
    return t;
}

std::uint32_t At(const std::vector<std::uint32_t>& pixels, int width, int x, int y) { return pixels[y * width + x]; }

TEST(FramePixels, FitsEachPictureIntoItsBand) {
    TestSkin t = MakeTestSkin();
    // A window of 12 x 12: caption band 7 rows, frame 2 wide and 2 high, a bar of 5 rows.
    frame::FrameInput in;
    in.width = in.height = 12;
    in.client = {2, 7, 10, 10};
    in.hasButton[frame::kClose] = in.hasButton[frame::kMinimize] = true;
    in.buttonWidth = in.buttonHeight = 2;
    const frame::FrameLayout layout = frame::LayOutFrame(in);
    std::vector<std::uint32_t> pixels(144, 0xABCDEF);
    frame::FrameLook look;
    look.buttons[frame::kMinimize] = frame::kHot;
    frame::ComposeFrame({pixels.data(), 12, 12}, layout, t.skin, look);

    // Caption rows 0..6 from picture rows 0..3, stretched: first and last kept, in order; the
    // half-transparent last row over the palette's red. (Column 9 lies right of the buttons.)
    const std::uint32_t captionRows[7] = {0x000000, 0x001000, 0x001000, 0x002000, 0x002000, 0x7F1800, 0x7F1800};
    for (int y = 0; y < 7; ++y) EXPECT_EQ(At(pixels, 12, 9, y), captionRows[y]) << "caption row " << y;
    // Left frame: columns 0 and 1 from picture columns 0 and 2; rows tiled from the band's top.
    const std::uint32_t leftRows[2][2] = {{0x00, 0x20}, {0x01, 0x21}};
    for (int y = 7; y < 12; ++y) {
        for (int x = 0; x < 2; ++x) EXPECT_EQ(At(pixels, 12, x, y), leftRows[(y - 7) % 2][x]) << x << "," << y;
    }
    // Right frame: no picture, the palette's border colour (blue as a pixel).
    EXPECT_EQ(At(pixels, 12, 11, 9), 0x0000FFu);
    // Bottom frame: rows 10 and 11 from picture rows 0 and 2, columns tiled from x = 2.
    EXPECT_EQ(At(pixels, 12, 2, 10), 0x000000u);
    EXPECT_EQ(At(pixels, 12, 3, 11), 0x120000u);
    EXPECT_EQ(At(pixels, 12, 4, 11), 0x020000u);
    // The client area is left alone.
    EXPECT_EQ(At(pixels, 12, 5, 8), 0xABCDEFu);
    // Buttons: 2 x 2 boxes in the bar's middle rows (3 and 4), close at x 6..7, minimise at 2..3.
    EXPECT_EQ(layout.buttons[frame::kClose].left, 6);
    EXPECT_EQ(layout.buttons[frame::kMinimize].left, 2);
    EXPECT_EQ(At(pixels, 12, 6, 3), 0x000000u) << "close, normal, its opaque first row";
    EXPECT_EQ(At(pixels, 12, 7, 4), At(pixels, 12, 9, 4)) << "close, normal: the caption shows through the second row";
    EXPECT_EQ(At(pixels, 12, 2, 3), 0x003100u) << "minimise glyph (3), hot state (1)";
    EXPECT_EQ(At(pixels, 12, 3, 4), 0x003111u);
}

TEST(FramePixels, InactiveLookUsesTheInactivePictureOrItsPaletteColour) {
    TestSkin t = MakeTestSkin();  // no inactive caption picture
    frame::FrameInput in;
    in.width = in.height = 12;
    in.client = {2, 7, 10, 10};
    const frame::FrameLayout layout = frame::LayOutFrame(in);
    std::vector<std::uint32_t> pixels(144, 0);
    frame::FrameLook look;
    look.active = false;
    frame::ComposeFrame({pixels.data(), 12, 12}, layout, t.skin, look);
    EXPECT_EQ(At(pixels, 12, 6, 3), 0x00FF00u) << "the inactive caption's palette colour";
    EXPECT_EQ(At(pixels, 12, 11, 9), 0xFF00FFu) << "the inactive border's palette colour";
    EXPECT_EQ(At(pixels, 12, 0, 8), 0x000001u) << "the frame picture in both looks";
}

TEST(FramePixels, ComposingOntoASmallerCanvasStaysOnIt) {
    TestSkin t = MakeTestSkin();
    frame::FrameInput in;
    in.width = in.height = 12;
    in.client = {2, 7, 10, 10};
    in.hasButton[frame::kClose] = true;
    in.buttonWidth = in.buttonHeight = 2;
    std::vector<std::uint32_t> pixels(5 * 5 + 1, 0x123456);
    frame::ComposeFrame({pixels.data(), 5, 5}, frame::LayOutFrame(in), t.skin, frame::FrameLook{});
    EXPECT_EQ(pixels[25], 0x123456u) << "nothing written past the canvas";
}

TEST(FramePixels, CaptionTextStaysReadable) {
    const struct {
        std::uint32_t text;        // COLORREF
        std::uint32_t background;  // pixel
        std::uint32_t shown;       // COLORREF
    } cases[] = {
        {RGB(240, 244, 248), 0x2D3E50, RGB(240, 244, 248)},  // the skin's active caption: kept
        {RGB(210, 214, 220), 0x78848F, RGB(0, 0, 0)},        // light grey on mid grey: black
        {RGB(60, 60, 60), 0x303030, RGB(255, 255, 255)},     // dark on dark: white
        {RGB(0, 0, 0), 0xFFFFFF, RGB(0, 0, 0)},
        {RGB(255, 255, 0), 0xFFFFFF, RGB(0, 0, 0)},
    };
    for (const auto& c : cases) EXPECT_EQ(frame::ReadableTextColor(c.text, c.background), c.shown) << std::hex << c.text;
    EXPECT_NEAR(frame::ContrastRatio(0x000000, 0xFFFFFF), 21.0, 0.01);
    EXPECT_NEAR(frame::ContrastRatio(0x808080, 0x808080), 1.0, 0.01);
}

TEST(FramePixels, AverageColourOfABox) {
    std::uint32_t pixels[4] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000};
    EXPECT_EQ(frame::AverageColor({pixels, 2, 2}, {0, 0, 2, 2}), 0x3F3F3Fu);
    EXPECT_EQ(frame::AverageColor({pixels, 2, 2}, {1, 1, 5, 5}), 0xFF0000u) << "clipped to the canvas";
    EXPECT_EQ(frame::AverageColor({pixels, 2, 2}, {1, 1, 1, 1}), 0u);
}

}  // namespace
