// Reading where a window's frame parts go and painting its frame, for skinned_frame.cpp:
// the parts come from frame_layout.h, the pixels from frame_pixels.h, and the caption text
// and the small icon are drawn on top with GDI, after the system's caption font and the
// window's own text and icon.
#pragma once

#include "frame_layout.h"
#include "frame_pixels.h"
#include "skin_format.h"

#include <windows.h>

struct WindowFrame {
    POINT origin;  // the window's top-left corner on the screen
    int width, height;
    bool maximized;
    HICON icon;    // only when asked for
    frame::FrameLayout layout;
};

// The frame's places from the window's rectangles as the system laid them out; false for a
// window without a size. The buttons take the size of one cell of the skin's strip.
bool ReadWindowFrame(HWND window, const skin_format::Skin& skin, bool withIcon, WindowFrame& frame);

// Draws the whole frame off the screen, then copies it onto the window around its client
// area. Nothing for a hidden window.
void PaintWindowFrame(HWND window, const skin_format::Skin& skin, const frame::FrameLook& look);
