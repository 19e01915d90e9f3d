// The look the engine gives to the top-level windows of one thread: the frame drawn from the
// skin (skinned_frame.h), the skin's caption, caption-text and border colours for a
// compositor that draws frames, and, for the windows whose frame the engine draws, the
// compositor's frame drawing off, its corners and edge chosen to match, and, when switched
// on, the system's translucent backdrop. All are set again when the compositor is switched
// on or off.
// The compositor's settings go through DWM window attributes, looked up at run time, so
// that on a system without them nothing happens and nothing fails.
#pragma once

#include "skin_format.h"

#include <windows.h>

// Marks every window that carries the skin's colours; removed when the window goes.
extern const char kLookProperty[];

// Gives the calling thread's top-level windows, present and future, the skin. `bytes` is the
// skin file's contents on the process heap, which the skin's pictures point into; the
// engine keeps them from now on (and frees the previous skin's).
void ApplySkinToThread(const skin_format::Skin& skin, unsigned char* bytes);

// Switches the translucent backdrop of the calling thread's skinned windows (those whose
// frame the engine draws), present and future, on or off. True when the system took it for
// every such window there is now, and there is at least one.
bool ApplyBackdropToThread(bool on);

// Stops following new windows.
void StopFollowingWindows();

// Gives every window its own frame back and frees the skin; called before the engine is
// unloaded.
void ForgetSkin();
