// The fonts of the forms' controls: every font the program creates is made here.
#pragma once

#include <windows.h>

// GUI is the stock DEFAULT_GUI_FONT; the others are made per control with that pixel height.
enum class FontKind { GUI, F19, F14, F12 };

// A new font of that kind, owned by the caller; nullptr for GUI, which is not made.
HFONT MakeFont(FontKind kind);

// The font a control shows: its own, or the stock DEFAULT_GUI_FONT when it has none.
HFONT ShownFont(HFONT own);
