// The look the engine gives to the top-level windows of one thread: the skin's caption,
// caption-text and border colours and, when switched on, the system's translucent
// backdrop. Both go through DWM window attributes, looked up at run time, so that on a
// system without them nothing happens and nothing fails.
#pragma once

#include "skin_format.h"

#include <windows.h>

// Marks every window that carries the skin's colours; removed when the window goes.
extern const char kLookProperty[];

// True when the system offers DWM window attributes at all.
bool LookAvailable();

// Gives the calling thread's top-level windows, present and future, the skin's colours.
void ApplySkinToThread(const skin_format::Skin& skin);

// Switches the translucent backdrop of the calling thread's top-level windows, present
// and future, on or off.
void ApplyBackdropToThread(bool on);

// Stops following new windows; called before the engine is unloaded.
void StopFollowingWindows();
