/*
 * Keeps one process-wide pre-dispatch function, which DispatchLoopMessage consults before
 * translating and dispatching each message.
 */
#include "input/message_loop.h"

namespace {

PreDispatchFunction g_preDispatch = nullptr;

}  // namespace

void InstallPreDispatch(PreDispatchFunction function) { g_preDispatch = function; }

void DispatchLoopMessage(MSG& msg) {
    if (g_preDispatch && g_preDispatch(msg)) return;
    TranslateMessage(&msg);
    DispatchMessageA(&msg);
}
