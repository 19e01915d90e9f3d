#include "look.h"

#include "skinned_frame.h"
#include "system_library.h"
#include "test_log.h"

const char kLookProperty[] = "Veneer.Look";

namespace {

using SetWindowAttributeFn = HRESULT(WINAPI*)(HWND, DWORD, LPCVOID, DWORD);

// DWM window attributes by number: the ones for colours and backdrops are missing from
// older SDK headers. Systems that lack one refuse it with an error, which is ignored.
constexpr DWORD kAttributeNcRenderingPolicy = 2;
constexpr DWORD kAttributeCornerPreference = 33;
constexpr DWORD kAttributeBorderColor = 34;
constexpr DWORD kAttributeCaptionColor = 35;
constexpr DWORD kAttributeTextColor = 36;
constexpr DWORD kAttributeSystemBackdrop = 38;
constexpr DWORD kBackdropNone = 1;         // no backdrop material
constexpr DWORD kBackdropTranslucent = 3;  // the blurred, see-through backdrop of transient windows
constexpr DWORD kNcRenderingDisabled = 1;  // the window paints its own frame, the compositor does not
constexpr DWORD kCornersRoundSmall = 3;    // corners cut round with a small radius
constexpr DWORD kColorNone = 0xFFFFFFFE;   // no border line from the compositor
constexpr HRESULT kNoAttributes = E_NOTIMPL;  // what a system without DWM window attributes "answers"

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

// The system's answer; refused, among others, while the compositor is off and by systems
// that do not know the attribute.
HRESULT SetDwordAttribute(HWND window, DWORD attribute, DWORD value) {
    SetWindowAttributeFn set = SetAttribute();
    const HRESULT result = set ? set(window, attribute, &value, sizeof value) : kNoAttributes;
    LogAttributeForTests(window, attribute, value, result);
    return result;
}

// A window the engine skins: a top-level window whose frame it draws (not the program's
// hidden owner, a tool window, nor an input method's pop-ups).
bool IsSkinned(HWND window) {
    return g_state.haveSkin && IsTopLevel(window) &&
           WantsDrawnFrame(static_cast<DWORD>(GetWindowLongPtrA(window, GWL_STYLE)),
                           static_cast<DWORD>(GetWindowLongPtrA(window, GWL_EXSTYLE)));
}

HRESULT ApplyBackdrop(HWND window) {
    return SetDwordAttribute(window, kAttributeSystemBackdrop, g_state.backdropOn ? kBackdropTranslucent : kBackdropNone);
}

void ApplyLook(HWND window) {
    if (!g_state.haveSkin || !IsTopLevel(window)) return;
    const skin_format::Skin& skin = g_state.skin;
    SetDwordAttribute(window, kAttributeCaptionColor, skin.palette[skin_format::kCaption]);
    SetDwordAttribute(window, kAttributeTextColor, skin.palette[skin_format::kCaptionText]);
    SetPropA(window, kLookProperty, reinterpret_cast<HANDLE>(static_cast<INT_PTR>(1)));
    if (!IsSkinned(window)) {
        SetDwordAttribute(window, kAttributeBorderColor, skin.palette[skin_format::kBorder]);
        return;
    }
    // A compositor that draws frames itself would draw over the engine's. Windows 11's
    // corners and one-pixel edge are chosen rather than left to the system: the skin's frame
    // draws the window's edge itself, so the compositor adds no line of its own over it
    // (which would make the frame heavier than its neighbours'), and the corners are rounded
    // with the small radius, near the neighbours' round corners while cutting little of the
    // skin's caption. Older systems refuse both attributes and keep square corners.
    SetDwordAttribute(window, kAttributeNcRenderingPolicy, kNcRenderingDisabled);
    SetDwordAttribute(window, kAttributeCornerPreference, kCornersRoundSmall);
    SetDwordAttribute(window, kAttributeBorderColor, kColorNone);
    if (g_state.backdropChosen) ApplyBackdrop(window);
    DrawFrameOf(window);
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

// What the system answered for the backdrop of the thread's skinned windows.
struct BackdropAnswers {
    int taken;
    int refused;
};

BOOL CALLBACK OnThreadWindowBackdrop(HWND window, LPARAM param) {
    if (IsSkinned(window)) {
        auto* answers = reinterpret_cast<BackdropAnswers*>(param);
        ++(SUCCEEDED(ApplyBackdrop(window)) ? answers->taken : answers->refused);
    }
    return TRUE;
}

void ApplyToThread() {
    FollowThisThread();
    EnumThreadWindows(GetCurrentThreadId(), OnThreadWindow, 0);
}

}  // namespace

void ApplySkinToThread(const skin_format::Skin& skin, unsigned char* bytes) {
    unsigned char* const previous = g_state.skinBytes;
    g_state.skin = skin;
    g_state.skinBytes = bytes;
    g_state.haveSkin = true;
    SetFrameSkin(&g_state.skin);
    SetFrameLookRenewer(ApplyLook);
    if (previous) HeapFree(GetProcessHeap(), 0, previous);
    ApplyToThread();
}

bool ApplyBackdropToThread(bool on) {
    g_state.backdropChosen = true;
    g_state.backdropOn = on;
    FollowThisThread();
    BackdropAnswers answers = {0, 0};
    EnumThreadWindows(GetCurrentThreadId(), OnThreadWindowBackdrop, reinterpret_cast<LPARAM>(&answers));
    return answers.taken > 0 && answers.refused == 0;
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
