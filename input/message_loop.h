// The one way every message loop of the program hands a message on: first to the
// program's pre-dispatch keyboard function, then, unless that consumed it, to
// TranslateMessage and DispatchMessageA.
#pragma once

#include <windows.h>

// Looks at a message before it is dispatched; true when it consumed the message.
using PreDispatchFunction = bool (*)(MSG& msg);

// Installs the function that DispatchLoopMessage applies first (nullptr for none). The
// program installs its keyboard handling once at start.
void InstallPreDispatch(PreDispatchFunction function);

// Applies the installed function to the message and, unless it consumed the message,
// translates and dispatches it.
void DispatchLoopMessage(MSG& msg);
