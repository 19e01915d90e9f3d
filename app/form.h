// Windows described as data: a form is a top-level window whose controls come from one
// layout table. This file holds the table's row type and the code that realises any table.
#pragma once

#include <windows.h>

#include <memory>
#include <string_view>
#include <vector>

#include "common/raii.h"

enum class ControlKind { Edit, Label, WrappingLabel, Button, PictureBox, Timer };

// GUI is the stock DEFAULT_GUI_FONT; the others are made per control with that pixel height.
enum class FontKind { GUI, F19, F14, F12 };

struct ControlRow;
struct Form;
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

struct FormLayout {
    const ControlRow* rows;  // in creation order: the first row lies on top
    size_t rowCount;
    const char* const* tabOrder;  // names of the tab stops in the order Tab visits them
    size_t tabCount;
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

// Per-form behaviour beyond what every form does; returns true when it handled the message.
using FormMessageHandler = bool (*)(Form& form, UINT msg, WPARAM wParam, LPARAM lParam,
                                    LRESULT& result);

struct Form {
    HWND window = nullptr;
    const FormLayout* layout = nullptr;
    FormMessageHandler handler = nullptr;
    std::vector<std::unique_ptr<ControlState>> controls;
    HWND lastFocus = nullptr;  // the control that had the focus when the form was deactivated
};

// Control ids are the row's index plus this.
constexpr int kFirstControlId = 1000;

// The colour value that stands for the system's button-face colour.
constexpr COLORREF kButtonFaceColor = 0xFF000000;

// Window class names of the program's own control kinds.
extern const char kLabelClass[];
extern const char kSwatchClass[];
extern const char kTimerClass[];

// Registers the label, swatch and timer classes (idempotent).
void RegisterControlClasses();

// Registers a form window class with the form window procedure, unless a class of that
// name is registered already (then it is used unchanged).
void RegisterFormClass(const char* className);

// Creates a hidden form window of a class registered with RegisterFormClass.
HWND CreateFormWindow(const char* className, const char* caption, DWORD style, int width, int height,
                      HWND owner, const FormLayout& layout, FormMessageHandler handler);

// Creates the form's controls from its layout, in table order.
void CreateFormControls(HWND formWindow);

// The form of a window of ours, or nullptr.
Form* FormOf(HWND window);

// A control of a form by its name; nullptr when there is none.
HWND FormControl(HWND formWindow, std::string_view name);

// The row a control was made from; nullptr for windows that are not controls of a form.
const ControlRow* RowOf(HWND control);

// Control writes: a label's caption (then repainted), the swatch's colour (a new brush,
// the old one deleted; kButtonFaceColor for the button face), the timer's period.
void SetLabelCaption(HWND label, const char* caption);
void SetSwatchColor(HWND swatch, COLORREF color);
COLORREF SwatchColor(HWND swatch);
void SetTimerPeriod(HWND timer, int milliseconds);
int TimerPeriod(HWND timer);

// The id of the Win32 window timer that a timer control sets.
constexpr UINT_PTR kTimerControlId = 1000;

// Whether a control can take the focus: shown (its own WS_VISIBLE, so that this also holds
// while the form itself is still hidden) and enabled.
bool IsUsableTabStop(HWND control);

// The first usable tab stop of the form; nullptr when there is none.
HWND FirstTabStop(HWND formWindow);
