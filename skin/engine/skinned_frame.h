// The engine's own drawing of window frames: the caption bar, frame and caption buttons of a
// top-level window, from the skin's pictures and palette, active and inactive, with the
// buttons' normal, hot and pressed states following the mouse, and the window's caption
// text and small icon on top.
//
// A window is taken over by subclassing it (its window procedure is replaced by the
// engine's, which hands every message on to the window's own): the engine answers the
// non-client messages (painting, activation, hit tests, the cursor and the mouse over and on
// the caption, a change of the compositor) and leaves the rest, moving, the system menu and
// closing included, to the window; a press on the caption starts the system's move or
// system menu without passing through the window's own procedure (system_caption.h). Its
// controls are never touched, and no hook sees the thread's messages.
#pragma once

#include "skin_format.h"

#include <windows.h>

// The skin that frames are drawn from; it must stay valid until it is replaced. nullptr, or
// a skin without a caption-button strip, leaves every frame to the system. Frames already
// taken over are drawn again.
void SetFrameSkin(const skin_format::Skin* skin);

// Sets a window's look again (the compositor's attributes); called when the compositor is
// switched on or off, which makes the system forget them.
using FrameLookRenewer = void (*)(HWND window);
void SetFrameLookRenewer(FrameLookRenewer renew);

// True for a window whose frame the engine draws, by its styles: a top-level window with a
// caption of normal height (an overlapped window, or a pop-up with a caption; no tool
// window, no child).
bool WantsDrawnFrame(DWORD style, DWORD exStyle);

// Takes the window's frame over (once) and has it drawn again; nothing without a usable skin.
void DrawFrameOf(HWND window);

// Gives every window taken over back its own window procedure and the system's frame;
// called before the engine is unloaded.
void StopDrawingFrames();
