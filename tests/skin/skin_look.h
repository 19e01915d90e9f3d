// Checks of a skinned window frame on the screen against the skin file's own pictures and
// palette: screen grabs, where a window's caption buttons are (asked of the window itself
// with WM_NCHITTEST, so the boxes are the ones that take the clicks), and comparisons of the
// caption, frame, buttons and caption text with what the pictures hold.
//
// The comparisons do not re-implement the engine's placement: a stretched line must start
// and end with the picture's first and last pixels and run through the picture's pixels in
// order; a button must show its strip cell at some cut of the cell; text must stand out.
#pragma once

#include "skin_format.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace skin_look {

// Pixels as 0x00RRGGBB, the way the engine composes them (a COLORREF has red and blue the
// other way round).
using Pixel = std::uint32_t;

// The skin file the build wrote, parsed; it keeps the bytes the pictures point into.
class SkinFile {
public:
    explicit SkinFile(const std::string& windowsPath);
    SkinFile(const SkinFile&) = delete;
    SkinFile& operator=(const SkinFile&) = delete;
    bool valid() const { return valid_; }
    const skin_format::Skin& skin() const { return skin_; }
    const skin_format::Picture& picture(skin_format::ImagePart part) const { return skin_.picture(part); }
    Pixel palette(skin_format::PaletteRole role) const;

private:
    std::string bytes_;
    skin_format::Skin skin_;
    bool valid_ = false;
};

// The screen's pixels in a rectangle, all taken at one moment.
class ScreenGrab {
public:
    explicit ScreenGrab(const RECT& area);
    bool valid() const { return !pixels_.empty(); }
    // The pixel at a point of the screen; 0xFFFFFFFF outside the grab.
    Pixel At(int x, int y) const;
    // Writes the grab as a 24-bit BMP file, for a person to look at after the run.
    bool SaveBitmap(const std::string& windowsPath) const;

private:
    RECT area_{};
    std::vector<Pixel> pixels_;
};

// Where a window's frame is, as the window reports it: its rectangles on the screen and
// the boxes of its caption buttons and system-menu icon, found by asking WM_NCHITTEST along
// the caption (a bounded send, so also of another process's window). Empty boxes for what
// the window lacks.
struct FrameParts {
    RECT window{}, client{};
    RECT close{}, minimize{}, maximize{};
    RECT systemMenu{};  // the caption part that opens the system menu
    int border = 0;     // the frame's thickness beside the client area
    // The caption bar proper: between the top border and the client area.
    int barTop() const { return window.top + border; }
    int barBottom() const { return client.top; }
};
bool ReadFrameParts(HWND window, FrameParts& parts);

// A picture's pixel with its alpha in the top byte, and put over a background as the engine
// blends it.
Pixel PictureAt(const skin_format::Picture& picture, int x, int y);
Pixel Over(Pixel pictureWithAlpha, Pixel background);

// One column (or row) of a picture over a background colour.
std::vector<Pixel> PictureColumn(const skin_format::Picture& picture, int x, Pixel background);
std::vector<Pixel> PictureRow(const skin_format::Picture& picture, int y, Pixel background);

// True when `shown` is `source` stretched (or cut short in the middle): it starts with the
// first source pixel, ends with the last, and takes its pixels from the source in order.
testing::AssertionResult IsStretchedFrom(const std::vector<Pixel>& shown, const std::vector<Pixel>& source);

// True when the screen box shows the strip's cell for a glyph (0 close, 1 maximise, 2 restore,
// 3 minimise) and a state (0 normal, 1 hot, 2 pressed), cut evenly or not to the box's size:
// every opaque pixel of the cell is on the screen, and every other one lies over the caption
// colour that `captionAt(y)` gives for its screen row.
testing::AssertionResult ShowsButtonCell(const ScreenGrab& grab, const RECT& box, const skin_format::Picture& strip,
                                         int glyph, int state, const std::function<Pixel(int y)>& captionAt);

// True when text stands out readably in the screen box: at least `minimumInk` pixels differ
// from the caption colour of their row by a contrast of 3 or more, and the strongest reaches
// 4.5 (the usual bound for body text), by the sRGB relative-luminance formula.
testing::AssertionResult ShowsReadableText(const ScreenGrab& grab, const RECT& box,
                                           const std::function<Pixel(int y)>& captionAt, int minimumInk = 20);

double ContrastRatio(Pixel a, Pixel b);

std::string Hex(Pixel p);

}  // namespace skin_look
