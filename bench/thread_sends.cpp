/*
 * Times same-thread sends with TimeEach: a hidden popup of the target class with a plain EDIT
 * child, and the main window when MainWindow gives one. Measured before and after start-up, the
 * two results are reported in one section, with the main-window row shown only after start-up.
 */
#include "bench/thread_sends.h"

#include <windows.h>

#include "app/main_window.h"
#include "bench/report.h"
#include "bench/windows_processes.h"

ThreadSends MeasureThreadSends() {
    ThreadSends t;
    RegisterTargetClass();
    HWND host = CreateWindowExA(0, kTargetClass, "", WS_POPUP, 0, 0, 200, 50, nullptr, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    // Without a host nothing is timed, and the returned Stats keep their defaults.
    if (!host) return t;
    HWND edit = CreateWindowExA(0, "EDIT", "", WS_CHILD | WS_VISIBLE, 0, 0, 200, 24, host, nullptr,
                                GetModuleHandleA(nullptr), nullptr);
    if (edit) {
        t.sendNull = TimeEach([host] { SendMessageA(host, WM_NULL, 0, 0); });
        t.setText = TimeEach([edit] { SetWindowTextA(edit, "16777215"); });
    }
    if (HWND main = MainWindow()) t.sendNullToMain = TimeEach([main] { SendMessageA(main, WM_NULL, 0, 0); });
    // Destroying the host also destroys its EDIT child.
    DestroyWindow(host);
    return t;
}

void ReportThreadSends(const ThreadSends& before, const ThreadSends& after) {
    Section("7. Sends within this thread before and after start-up (the skin engine follows the thread), "
            "microseconds");
    Sub("before start-up");
    StatRow("SendMessageA WM_NULL to a hidden window of this thread", before.sendNull);
    StatRow("SetWindowTextA into a plain EDIT of a hidden window", before.setText);
    Sub("after start-up");
    StatRow("SendMessageA WM_NULL to a hidden window of this thread", after.sendNull);
    StatRow("SetWindowTextA into a plain EDIT of a hidden window", after.setText);
    StatRow("SendMessageA WM_NULL to the main window (skinned frame)", after.sendNullToMain);
}
