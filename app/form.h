// Windows described as data: a form is a top-level window whose controls come from one
// layout table. This file holds the table and the code that realises any table: the form
// window, its controls made in table order, look-ups by name, and the focus rule.
#pragma once

#include <windows.h>

#include <memory>
#include <string_view>
#include <vector>

#include "app/controls.h"

struct Form;

struct FormLayout {
    const ControlRow* rows;  // in creation order: the first row lies on top
    size_t rowCount;
    const char* const* tabOrder;  // names of the tab stops in the order Tab visits them
    size_t tabCount;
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

// Whether a control can take the focus: shown (its own WS_VISIBLE, so that this also holds
// while the form itself is still hidden) and enabled.
bool IsUsableTabStop(HWND control);

// The first usable tab stop of the form; nullptr when there is none.
HWND FirstTabStop(HWND formWindow);
