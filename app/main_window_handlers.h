// The handlers of the main window's buttons and of its key-code box.
#pragma once

#include <windows.h>

#include "app/form.h"

// Puts the whole text of an edit box of the main window on the clipboard the way a person
// would: the focus into the box, all of its text selected, then Ctrl+C typed. Nothing is
// reported; an empty box copies nothing and the clipboard keeps what it held.
void CopyBoxText(HWND box);

// A Copy button: copies the box its row names, looked up at the moment of the click.
void OnCopyButtonClick(const ControlRow& button);

// A key went down in the key-code box: the box shows the key's code in decimal. The key
// then reaches the box, whose one-character limit refuses what it would type.
void OnKeyCodeBoxKeyDown(int keyCode, int modifiers);
