/*
 * Reads the window under the cursor, the cursor position, the screen colour and a client size, and
 * writes them as text into the controls of the form handed to SetCaptureForm, looked up by name on
 * every write. Two system-wide hotkeys start and stop the form's timer control, whose ticks run
 * CaptureTick. RegisterGlobalHotkey places HotkeyFilter in front of the window procedure once and
 * hands out ascending ids; the filter passes any id in that range to OnCaptureHotkey. The filter
 * and the tick write through g_captureForm, so nothing is written until a form is handed over.
 */
#include "app/capture.h"

#include "app/controls.h"
#include "app/form.h"
#include "inspect/probes.h"
#include "inspect/process_lookup.h"

#include <string>

// Compared against the id of each WM_HOTKEY in OnCaptureHotkey; handed-out ids start at
// kHotkeyIdBase + 1, so a 0 from a refused registration never matches.
int StartHotkeyId = 0;
int StopHotkeyId = 0;

namespace {

HWND g_captureForm = nullptr;        // the form the readings go to
int g_hotkeyCounter = 0;             // registrations attempted so far
WNDPROC g_beforeHotkeyFilter = nullptr;  // the procedure the filter was placed in front of

struct ModifierMapping {
    int code;
    UINT flags;
};

// The codes are sums of 1 Ctrl, 2 Shift and 4 Alt, e.g. 5 is Alt + Ctrl.
constexpr ModifierMapping kModifierMappings[] = {
    {1, MOD_CONTROL},           {2, MOD_SHIFT},           {3, MOD_CONTROL | MOD_SHIFT},
    {4, MOD_ALT},               {5, MOD_ALT | MOD_CONTROL}, {6, MOD_ALT | MOD_SHIFT},
};

LRESULT CALLBACK HotkeyFilter(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_HOTKEY) {
        const WPARAM id = wParam;
        // Only ids in the range handed out so far (33001 up to HighestHotkeyId) reach the capture;
        // every message, these included, then goes on to the earlier procedure.
        if (id > static_cast<WPARAM>(kHotkeyIdBase) && id <= static_cast<WPARAM>(HighestHotkeyId())) {
            OnCaptureHotkey(static_cast<int>(id));
        }
    }
    return CallWindowProcA(g_beforeHotkeyFilter, hwnd, msg, wParam, lParam);
}

std::string Decimal(int value) {
    // 16 characters hold any int, the longest being "-2147483648" at 11 plus the terminator.
    char text[16];
    wsprintfA(text, "%d", value);
    return text;
}

HWND CaptureControl(const char* name) { return FormControl(g_captureForm, name); }

void WriteBox(const char* name, const std::string& text) {
    SetWindowTextA(CaptureControl(name), text.c_str());
}

}  // namespace

UINT HotkeyFlagsOf(int modifierCode) {
    for (const ModifierMapping& m : kModifierMappings) {
        if (m.code == modifierCode) return m.flags;
    }
    return static_cast<UINT>(modifierCode);
}

int RegisterGlobalHotkey(HWND window, int modifierCode, UINT key) {
    const UINT flags = HotkeyFlagsOf(modifierCode);
    // The procedure is replaced only on the first call, on the window passed then; later calls
    // register on their own window without a filter.
    if (!g_beforeHotkeyFilter) {
        g_beforeHotkeyFilter = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(HotkeyFilter)));
    }
    ++g_hotkeyCounter;
    // The counter grows even when RegisterHotKey fails, so after a refused first call the second
    // call still gets 33002.
    const int id = kHotkeyIdBase + g_hotkeyCounter;
    return RegisterHotKey(window, id, flags, key) ? id : 0;
}

int HighestHotkeyId() { return kHotkeyIdBase + g_hotkeyCounter; }

void SetCaptureForm(HWND form) { g_captureForm = form; }

void OnCaptureHotkey(int id) {
    HWND timer = CaptureControl("时钟1");
    // The two tests are separate, so an id equal to both would start and then stop. A repeated
    // start leaves a running timer alone, because SetTimerPeriod ignores an unchanged period.
    if (id == StartHotkeyId) SetTimerPeriod(timer, kCapturePeriodMs);
    if (id == StopHotkeyId) SetTimerPeriod(timer, 0);
}

void CaptureTick() {
    // Each reading asks for the window under the cursor afresh, so that every box shows
    // the window of the moment it was written.
    WriteBox("句柄编辑框", Decimal(static_cast<int>(reinterpret_cast<INT_PTR>(WindowUnderCursor()))));
    WriteBox("类名编辑框", ReadClassName(WindowUnderCursor()));
    WriteBox("标题编辑框", ReadWindowTitle(WindowUnderCursor()));
    WriteBox("X编辑框", Decimal(ReadCursorX()));
    WriteBox("Y编辑框", Decimal(ReadCursorY()));
    WriteBox("进程编辑框", ProcessNameOfWindow(WindowUnderCursor()));

    const ScreenColor color = ReadScreenColor();
    WriteBox("R编辑框", Decimal(color.red));
    WriteBox("G编辑框", Decimal(color.green));
    WriteBox("B编辑框", Decimal(color.blue));
    // Packs the channels as 0x00BBGGRR, the COLORREF layout, e.g. red 255, green 128, blue 0 gives
    // 255 + 32768 = 33023. The result is at most 16777215, so it never equals kButtonFaceColor.
    const int colorValue = color.red + color.green * 256 + color.blue * 65536;
    WriteBox("颜色值编辑框", Decimal(colorValue));
    SetSwatchColor(CaptureControl("图片框1"), static_cast<COLORREF>(colorValue));

    // Measured on the window under the cursor at this moment, which may differ from the one read
    // for the boxes above.
    const ClientSize size = ReadClientSize(WindowUnderCursor());
    SetLabelCaption(CaptureControl("宽标签"), ("宽：" + Decimal(size.width)).c_str());
    SetLabelCaption(CaptureControl("高标签"), ("高：" + Decimal(size.height)).c_str());
}
