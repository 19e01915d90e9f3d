// The pixels of a skinned window frame, composed from the skin's pictures and palette into
// a plain 32-bit canvas: the caption band, the frame bands and the caption buttons. The
// caption text and the icon are the system's to draw on top (the engine does that with
// GDI). Plain C++ over numbers, like frame_layout.h.
//
// How the pictures fit the system's metrics:
//   caption   stretched across its height to the caption band's, tiled along it;
//   frame     the side pictures stretched across their width to the frame's, tiled down;
//             the bottom picture stretched across its height, tiled along;
//   buttons   one cell of the strip per button, cut evenly where the bar is smaller.
// Stretching keeps a picture's first and last rows (or columns) at the band's edges. Every
// picture lies over its palette colour, which shows through transparent pixels and stands
// in for a picture the skin lacks.
#pragma once

#include "frame_layout.h"
#include "skin_format.h"

#include <cstdint>

namespace frame {

// Pixels as 0x00RRGGBB (blue in the lowest byte, as a 32-bit top-down DIB holds them), rows
// from the top, `width` pixels each.
struct Canvas {
    std::uint32_t* pixels = nullptr;
    int width = 0, height = 0;
};

enum ButtonState { kNormal, kHot, kPressed };

struct FrameLook {
    bool active = true;
    bool maximized = false;  // the maximise button shows the restore glyph
    ButtonState buttons[kButtonKinds] = {};
};

// Paints every part of the layout onto the canvas; pixels outside the canvas are left out.
void ComposeFrame(const Canvas& canvas, const FrameLayout& layout, const skin_format::Skin& skin,
                  const FrameLook& look);

// The mean colour of a box of the canvas, as 0x00RRGGBB; 0 for an empty box.
std::uint32_t AverageColor(const Canvas& canvas, const Box& box);

// A palette colour (COLORREF, 0x00BBGGRR) as a canvas pixel.
std::uint32_t PixelOf(std::uint32_t colorref);

// The contrast ratio of two canvas pixels, from 1 (alike) to 21 (black and white), after the
// relative-luminance formula with a gamma of 2.
double ContrastRatio(std::uint32_t a, std::uint32_t b);

// Text on a background must contrast at least this much to count as readable.
constexpr double kReadableContrast = 4.5;

// The skin's text colour (COLORREF) when it is readable on the background pixel; otherwise
// black or white, whichever contrasts more.
std::uint32_t ReadableTextColor(std::uint32_t wantedColorref, std::uint32_t backgroundPixel);

}  // namespace frame
