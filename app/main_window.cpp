#include "app/main_window.h"

#include "app/capture.h"
#include "app/contact_window.h"
#include "app/controls.h"
#include "app/keyboard.h"
#include "app/program_icon.h"
#include "input/focus.h"
#include "input/key_chord.h"
#include "input/message_loop.h"
#include "skin/install_skin.h"
#include "skin/skin_paths.h"

#include <iterator>

const char kMainWindowClass[] = "Quillmar";
const char kMainWindowCaption[] = "Varnholt ";

namespace {

constexpr char kOwnerWindowClass[] = "VarnholtOwner";
constexpr int kMainWindowWidth = 258;
constexpr int kMainWindowHeight = 403;
constexpr DWORD kMainWindowStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX | WS_CLIPCHILDREN;

constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kOrange = RGB(255, 128, 0);
constexpr COLORREF kPurple = RGB(144, 0, 255);
constexpr COLORREF kBrown = RGB(192, 96, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

HWND g_mainWindow = nullptr;
HWND g_ownerWindow = nullptr;

void OnCaptureTimerTick(const ControlRow&) { CaptureTick(); }

// Puts the whole text of an edit box of the main window on the clipboard the way a person
// would: the focus into the box, all of its text selected, then Ctrl+C typed. Nothing is
// reported; an empty box copies nothing and the clipboard keeps what it held.
void CopyBoxText(HWND box) {
    FocusAndSelectAll(box);
    SendKeyChord('C', VK_CONTROL);
}

// A Copy button: copies the box its row names, looked up at the moment of the click.
void OnCopyButtonClick(const ControlRow& button) {
    if (HWND box = MainWindowControl(button.target)) CopyBoxText(box);
}

// A key went down in the key-code box: the box shows the key's code in decimal. The key
// then reaches the box, whose one-character limit refuses what it would type.
void OnKeyCodeBoxKeyDown(int keyCode, int /*modifiers*/) {
    char text[16];
    wsprintfA(text, "%d", keyCode);
    SetWindowTextA(MainWindowControl("编辑框1"), text);
}

// Button 按钮1 opens the contact window, owned by the invisible owner window.
void OnContactButtonClick(const ControlRow&) { OpenContactWindow({g_ownerWindow, MainWindow}); }

using K = ControlKind;
using F = FontKind;

// The controls in creation order; the first row lies on top.
constexpr ControlRow kMainWindowRows[] = {
    {"高标签", K::Label, 128, 51, 72, 24, "", kBlack, F::GUI},
    {"宽标签", K::Label, 51, 51, 72, 24, "", kBlack, F::GUI},
    {"颜色值按钮", K::Button, 176, 266, 32, 24, "复制", kBlack, F::GUI, OnCopyButtonClick, "颜色值编辑框"},
    {"颜色值编辑框", K::Edit, 88, 265, 88, 24, "", kOrange, F::F19},
    {"标签14", K::Label, 46, 265, 40, 24, "颜色值", kBlack, F::GUI},
    {"标签13", K::Label, 103, 214, 42, 24, "颜色", kPurple, F::F19},
    {"标签12", K::Label, 182, 238, 5, 24, "B", kBlack, F::GUI},
    {"标签11", K::Label, 98, 239, 5, 24, "G", kBlack, F::GUI},
    {"标签1", K::Label, 8, 238, 5, 24, "R", kBlack, F::GUI},
    {"B编辑框", K::Edit, 194, 238, 56, 24, "", kOrange, F::F19},
    {"G编辑框", K::Edit, 110, 239, 56, 24, "", kOrange, F::F19},
    {"R编辑框", K::Edit, 20, 239, 56, 24, "", kOrange, F::F19},
    {"图片框1", K::PictureBox, 146, 217, 40, 16, "", kBlack, F::GUI},
    {"进程名按钮", K::Button, 200, 185, 32, 24, "复制", kBlack, F::GUI, OnCopyButtonClick, "进程编辑框"},
    {"标题按钮", K::Button, 200, 150, 32, 24, "复制", kBlack, F::GUI, OnCopyButtonClick, "标题编辑框"},
    {"类名按钮", K::Button, 200, 115, 32, 24, "复制", kBlack, F::GUI, OnCopyButtonClick, "类名编辑框"},
    {"句柄按钮", K::Button, 200, 80, 32, 24, "复制", kBlack, F::GUI, OnCopyButtonClick, "句柄编辑框"},
    {"按钮1", K::Button, 0, 0, 16, 72, "联系作者", kBlack, F::GUI, OnContactButtonClick},
    {"标签10", K::Label, -1, 184, 57, 24, "进程名", kBrown, F::F19},
    {"进程编辑框", K::Edit, 56, 185, 143, 24, "", kBlack, F::F14},
    {"标签9", K::WrappingLabel, 16, 1, 192, 43, "Alt+F1 开始获取鼠标所在窗口数据    \r\nAlt+ F2 停止", kRed, F::F12},
    {"标签8", K::Label, -1, 352, 144, 24, "按键查看键代码：", kOrange, F::F19},
    {"Y编辑框", K::Edit, 151, 321, 63, 24, "", kPurple, F::F19},
    {"标签7", K::Label, 139, 321, 5, 24, "Y", kBlack, F::GUI},
    {"标签6", K::Label, 26, 321, 7, 24, "X", kBlack, F::GUI},
    {"时钟1", K::Timer, 220, -1, 24, 25, "", kBlack, F::GUI, OnCaptureTimerTick},
    {"标签5", K::Label, 83, 295, 80, 25, "鼠标位置", kPurple, F::F19},
    {"标签4", K::Label, 0, 149, 40, 24, "标题", kBrown, F::F19},
    {"标签3", K::Label, 1, 112, 39, 29, "类名", kBrown, F::F19},
    {"标签2", K::Label, 0, 76, 40, 28, "句柄", kBrown, F::F19},
    {"X编辑框", K::Edit, 40, 321, 63, 24, "", kPurple, F::F19},
    {"标题编辑框", K::Edit, 57, 150, 143, 24, "", kBlack, F::F14},
    {"类名编辑框", K::Edit, 57, 115, 143, 24, "", kBlack, F::F14},
    {"句柄编辑框", K::Edit, 57, 80, 143, 24, "", kBlack, F::F14},
    {"编辑框1", K::Edit, 143, 352, 56, 24, "", kOrange, F::F19, nullptr, nullptr, OnKeyCodeBoxKeyDown},
};

constexpr const char* kMainWindowTabOrder[] = {
    "编辑框1",  "句柄编辑框", "类名编辑框", "标题编辑框", "X编辑框",  "Y编辑框",
    "进程编辑框", "按钮1",     "句柄按钮",   "类名按钮",   "标题按钮", "进程名按钮",
    "R编辑框",  "G编辑框",    "B编辑框",    "颜色值编辑框", "颜色值按钮",
};

// The program ends when its last visible form goes: the main window and the contact
// window count, the invisible owner window does not. While the contact window is open the
// main window is disabled and hands any activation on to it.
bool OnMainWindowMessage(Form& form, UINT msg, WPARAM wParam, LPARAM, LRESULT& result) {
    if (msg == WM_ACTIVATE && LOWORD(wParam) != WA_INACTIVE && ContactWindow() && !IsWindowEnabled(form.window)) {
        SetActiveWindow(ContactWindow());
        result = 0;
        return true;
    }
    if (msg == WM_DESTROY && form.window == g_mainWindow) {
        g_mainWindow = nullptr;
        SetCaptureForm(nullptr);
        if (!ContactWindow()) PostQuitMessage(0);
    }
    return false;
}

void SetCurrentDirectoryToProgramFolder() { SetCurrentDirectoryA(ReadProgramDirectory().c_str()); }

HWND CreateOwnerWindow() {
    RegisterClassOnce(kOwnerWindowClass, DefWindowProcA, 0);
    return CreateWindowExA(WS_EX_TOOLWINDOW, kOwnerWindowClass, "", 0, 0, 0, 0, 0, nullptr, nullptr,
                           GetModuleHandleA(nullptr), nullptr);
}

}  // namespace

const FormLayout kMainWindowLayout = {kMainWindowRows, std::size(kMainWindowRows), kMainWindowTabOrder,
                                      std::size(kMainWindowTabOrder)};

HWND MainWindow() { return g_mainWindow; }

HWND OwnerWindow() { return g_ownerWindow; }

HWND MainWindowControl(std::string_view name) { return FormControl(g_mainWindow, name); }

void OnMainWindowCreated() {
    InstallSkin();
    SetCaptureForm(g_mainWindow);
    StartHotkeyId = RegisterGlobalHotkey(g_mainWindow, 4, VK_F1);
    StopHotkeyId = RegisterGlobalHotkey(g_mainWindow, 4, VK_F2);
    // The main window passes the focus on to its first tab stop.
    SetFocus(g_mainWindow);
}

HWND StartProgram() {
    SetCurrentDirectoryToProgramFolder();
    g_ownerWindow = CreateOwnerWindow();
    RegisterFormClass(kMainWindowClass);
    g_mainWindow = CreateFormWindow(kMainWindowClass, kMainWindowCaption, kMainWindowStyle, kMainWindowWidth,
                                    kMainWindowHeight, nullptr, kMainWindowLayout, OnMainWindowMessage);
    if (!g_mainWindow) return nullptr;
    SetProgramIcon(g_mainWindow);
    SendMessageA(g_mainWindow, WM_SETFONT, reinterpret_cast<WPARAM>(GetStockObject(DEFAULT_GUI_FONT)), FALSE);
    CreateFormControls(g_mainWindow);
    OnMainWindowCreated();
    ShowWindow(g_mainWindow, SW_SHOW);
    return g_mainWindow;
}

int RunMessageLoop() {
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchLoopMessage(msg);
    return static_cast<int>(msg.wParam);
}

int RunProgram() {
    InstallPreDispatch(PreDispatchKeyboard);
    if (!StartProgram()) {
        MessageBoxA(nullptr, "无法创建主窗口，程序将退出。", "Varnholt", MB_ICONERROR | MB_OK);
        return -1;
    }
    return RunMessageLoop();
}
