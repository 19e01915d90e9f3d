#include "look.h"

#include "skinned_frame.h"
#include "system_library.h"

const char kLookProperty[] = "Veneer.Look";

namespace {

using SetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// DWM window attributes by number: the ones for colours and backdrops are missing from
// older SDK headers. Systems that lack one refuse it with an error, which is ignored.
constexpr DWORD kAttributeNcRenderingPolicy = 2;
constexpr DWORD kAttributeBorderColor = 34;
constexpr DWORD kAttributeCaptionColor = 35;
constexpr DWORD kAttributeTextColor = 36;
constexpr DWORD kAttributeSystemBackdrop = 38;
constexpr DWORD kBackdropNone = 1;         // no backdrop material
constexpr DWORD kBackdropTranslucent = 3;  // the blurred, see-through backdrop of transient windows
constexpr DWORD kNcRenderingDisabled = 1;  // the window paints its own frame, the compositor does not

// Everything here has constant initial values, so the engine needs no start-up code of
// the C++ runtime (and no guards for function-local statics).
struct LookState {
    bool dwmLookedUp;
    SetWindowAttributeFn setAttribute;
    bool haveSkin;
    skin_format::Skin skin;
    unsigned char* skinBytes;  // the skin file's bytes, which the skin's pictures point into
    bool backdropChosen;
    bool backdropOn;
    HHOOK hook;
    DWORD hookedThread;
};
LookState g_state = {};

SetWindowAttributeFn SetAttribute() {
    if (!g_state.dwmLookedUp) {
        g_state.dwmLookedUp = true;
        if (HMODULE dwm = LoadSystemLibrary("dwmapi.dll")) {
            g_state.setAttribute = reinterpret_cast<SetWindowAttributeFn>(
                reinterpret_cast<void (*)()>(GetProcAddress(dwm, "DwmSetWindowAttribute")));
        }
    }
    return g_state.setAttribute;
}

bool IsTopLevel(HWND window) {
    return window && GetAncestor(window, GA_PARENT) == GetDesktopWindow();
}

void SetDwordAttribute(HWND window, DWORD attribute, DWORD value) {
    if (SetWindowAttributeFn set = SetAttribute()) set(window, attribute, &value, sizeof value);
}

void ApplyLook(HWND window) {
    if (!IsTopLevel(window)) return;
    if (g_state.haveSkin) {
        const skin_format::Skin& skin = g_state.skin;
        SetDwordAttribute(window, kAttributeCaptionColor, skin.palette[skin_format::kCaption]);
        SetDwordAttribute(window, kAttributeTextColor, skin.palette[skin_format::kCaptionText]);
        SetDwordAttribute(window, kAttributeBorderColor, skin.palette[skin_format::kBorder]);
        SetPropA(window, kLookProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
        if (WantsDrawnFrame(static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)),
                            static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)))) {
            // A compositor that draws frames itself would draw over the engine's.
            SetDwordAttribute(window, kAttributeNcRenderingPolicy, kNcRenderingDisabled);
            DrawFrameOf(window);
        }
    }
    if (g_state.backdropChosen) {
        SetDwordAttribute(window, kAttributeSystemBackdrop,
                          g_state.backdropOn ? kBackdropTranslucent : kBackdropNone);
    }
}

// Sees the hooked thread's windows come and go: new windows get the look before their
// own creation handler runs, and lose the mark as they go. A CBT hook runs only for such
// events; a hook on every sent message would cost each of the thread's messages a call.
LRESULT CALLBACK OnThreadWindowEvent(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_CREATEWND) {
        ApplyLook(reinterpret_cast<HWND>(wParam));
    } else if (code == HCBT_DESTROYWND) {
        RemovePropA(reinterpret_cast<HWND>(wParam), kLookProperty);
    }
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

void FollowThisThread() {
    const DWORD thread = GetCurrentThreadId();
    if (g_state.hook && g_state.hookedThread == thread) return;
    StopFollowingWindows();
    g_state.hook = SetWindowsHookExA(WH_CBT, OnThreadWindowEvent, nullptr, thread);
    if (g_state.hook) g_state.hookedThread = thread;
}

BOOL CALLBACK OnThreadWindow(HWND window, LPARAM) {
    ApplyLook(window);
    return TRUE;
}

void ApplyToThread() {
    FollowThisThread();
    EnumThreadWindows(GetCurrentThreadId(), OnThreadWindow, 0);
}

}  // namespace

bool LookAvailable() { return SetAttribute() != nullptr; }

void ApplySkinToThread(const skin_format::Skin& skin, unsigned char* bytes) {
    unsigned char* const previous = g_state.skinBytes;
    g_state.skin = skin;
    g_state.skinBytes = bytes;
    g_state.haveSkin = true;
    SetFrameSkin(&g_state.skin);
    if (previous) HeapFree(GetProcessHeap(), 0, previous);
    ApplyToThread();
}

void ApplyBackdropToThread(bool on) {
    g_state.backdropChosen = true;
    g_state.backdropOn = on;
    ApplyToThread();
}

void ForgetSkin() {
    StopDrawingFrames();
    SetFrameSkin(nullptr);
    if (g_state.skinBytes) HeapFree(GetProcessHeap(), 0, g_state.skinBytes);
    g_state.skinBytes = nullptr;
    g_state.haveSkin = false;
}

void StopFollowingWindows() {
    if (g_state.hook) UnhookWindowsHookEx(g_state.hook);
    g_state.hook = nullptr;
    g_state.hookedThread = 0;
}
