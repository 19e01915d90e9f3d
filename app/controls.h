// The controls of a form: the row a control is made from, what it keeps while it lives,
// and the program's own control kinds (label, swatch, timer) with their writes.
#pragma once

#include <windows.h>

#include "app/fonts.h"
#include "common/raii.h"

enum class ControlKind { Edit, Label, WrappingLabel, Button, PictureBox, Timer };

struct ControlRow;
using ControlHandler = void (*)(const ControlRow& row);
// A control's key-down handler: the key code and the modifier state (1 Ctrl, 2 Shift, 4 Alt).
using KeyDownHandler = void (*)(int keyCode, int modifiers);

// One control: where it sits (client coordinates of its form), what it shows, and the
// handlers of its events (a button's click, a timer's tick, an edit box's key-down).
struct ControlRow {
    const char* name;
    ControlKind kind;
    int x, y, width, height;
    const char* text;
    COLORREF textColor;
    FontKind font;
    ControlHandler handler = nullptr;
    const char* target = nullptr;  // the control a handler acts on, by name (Copy buttons)
    KeyDownHandler onKeyDown = nullptr;  // run before the control itself sees the key
};

// What a control of a form keeps while it lives: its row, its own font, and for the
// swatch and the timer their small state.
struct ControlState {
    const ControlRow* row = nullptr;
    HWND handle = nullptr;  // kept for look-ups by name, which the capture tick makes 13 times
    GdiObject<HFONT> font;
    COLORREF swatchColor = 0;
    GdiObject<HBRUSH> swatchBrush;
    int timerPeriod = 0;
    bool timerRunning = false;
};

// The state a control of a form carries in its GWLP_USERDATA; nullptr for other windows.
ControlState* StateOf(HWND control);

// The colour value that stands for the system's button-face colour.
constexpr COLORREF kButtonFaceColor = 0xFF000000;

// Window class names of the program's own control kinds.
extern const char kLabelClass[];
extern const char kSwatchClass[];
extern const char kTimerClass[];

// Registers the label, swatch and timer classes (idempotent).
void RegisterControlClasses();

// Registers a window class of the program (its module's instance) with that procedure and
// style, unless a class of that name is registered already.
void RegisterClassOnce(const char* name, WNDPROC proc, UINT style);

// Control writes: a label's caption (then repainted), the swatch's colour (a new brush,
// the old one deleted; kButtonFaceColor for the button face), the timer's period.
void SetLabelCaption(HWND label, const char* caption);
void SetSwatchColor(HWND swatch, COLORREF color);
COLORREF SwatchColor(HWND swatch);
void SetTimerPeriod(HWND timer, int milliseconds);
int TimerPeriod(HWND timer);

// The id of the Win32 window timer that a timer control sets.
constexpr UINT_PTR kTimerControlId = 1000;
