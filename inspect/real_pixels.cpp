#include "inspect/real_pixels.h"

namespace {

// The system's values for the two contexts; the headers of the Windows version the program
// builds for lack them.
const HANDLE kPerMonitorAwareV2 = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4));
const HANDLE kSystemAware = reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2));

using SetThreadContextFn = HANDLE(WINAPI*)(HANDLE);

// Looked up once: the probes run every 20 ms. Null on systems before Windows 10 1607.
SetThreadContextFn SetThreadContext() {
    static const auto fn = reinterpret_cast<SetThreadContextFn>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext")));
    return fn;
}

bool g_realPixelReads = true;

}  // namespace

RealPixelReads::RealPixelReads() {
    if (!g_realPixelReads) return;
    if (const SetThreadContextFn set = SetThreadContext()) previous_ = set(kPerMonitorAwareV2);
}

RealPixelReads::~RealPixelReads() {
    if (previous_) SetThreadContext()(previous_);
}

bool RealPixelReads::ForOwnWindow(HWND window) {
    // Only a scope in effect moves on: where the per-monitor context was refused, the
    // system-aware one can misplace windows (Wine 8 at 144 DPI takes a child that lies
    // beside the cursor), and nothing is scaled anyway.
    if (!previous_ || !window) return false;
    DWORD pid = 0;
    GetWindowThreadProcessId(window, &pid);
    return pid == GetCurrentProcessId() && SetThreadContext()(kSystemAware) != nullptr;
}

void SetRealPixelReads(bool on) { g_realPixelReads = on; }
