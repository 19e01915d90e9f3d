/*
 * Starts copies of the program under test and watches them from outside. Folders are prepared
 * through Unix shell commands (rm, chattr) run in the work area, while PATH is changed in this
 * process's own environment, which each later CreateProcessA hands on to the child. So a
 * ProgramFolder comes first, and any ReadOnlyFolder or FolderOnPath must exist before the
 * ProgramRun is made. Windows are found by polling with PumpUntil, up to kStartTimeoutMs, and
 * loaded modules by a toolhelp snapshot of the child.
 */
#include "program_runs.h"

#include "skin_test_files.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>
#include <tlhelp32.h>

#include "common/raii.h"

using testing_support::PumpUntil;
using testing_support::TopLevelWindowOf;

namespace skin_testing {

namespace {

const std::string kProgramExe = WindowsPathOf(SKIN_PROGRAM_EXE);
constexpr char kProgramWindowClass[] = SKIN_PROGRAM_WINDOW_CLASS;

// With no backslash, find_last_of gives npos, and npos + 1 wraps to 0, so the whole string comes
// back; "C:\w\Veneer.dll" gives "Veneer.dll".
std::string FileNameOf(const std::string& path) { return path.substr(path.find_last_of('\\') + 1); }

BOOL CALLBACK AppendChildText(HWND child, LPARAM param) {
    char text[1024] = {};
    DWORD_PTR ignored = 0;
    // The one-second timeout with SMTO_ABORTIFHUNG keeps a hung box from stalling the test; on
    // timeout the zeroed buffer adds an empty line, and texts longer than 1023 bytes are cut.
    SendMessageTimeoutA(child, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text), SMTO_ABORTIFHUNG, 1000,
                        &ignored);
    *reinterpret_cast<std::string*>(param) += std::string(text) + "\n";
    return TRUE;
}

}  // namespace

bool SameText(const std::string& a, const std::string& b) { return lstrcmpiA(a.c_str(), b.c_str()) == 0; }

bool Contains(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

bool CanOpenForWriting(const std::string& path) {
    // OPEN_EXISTING with share mode 0 fails for a missing file, for one that may not be written,
    // and for one another handle holds, such as a loaded image; the handle is closed unused.
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    return file.valid();
}

bool RunShell(const std::string& command) { return testing_support::RunShell(command, SKIN_WORK_DIR); }

WorkFolder::WorkFolder(const std::string& name)
    : unixPath_(std::string(SKIN_WORK_DIR) + "/" + name), path_(WindowsPathOf(unixPath_)) {
    // Immutable flags are cleared first because rm cannot delete such files; the [ ! -e ] test
    // makes that step succeed when the folder is absent.
    EXPECT_TRUE(RunShell("mkdir -p " + std::string(SKIN_WORK_DIR) + "; [ ! -e " + unixPath_ + " ] || chattr -R -i " +
                         unixPath_ + "; rm -rf " + unixPath_ + " && mkdir " + unixPath_));
}

ProgramFolder::ProgramFolder(const std::string& name) : WorkFolder(name) {
    EXPECT_TRUE(CopyFileA(kProgramExe.c_str(), ProgramPath().c_str(), FALSE)) << GetLastError();
}

std::string ProgramFolder::ProgramPath() const { return path() + "\\" + FileNameOf(kProgramExe); }

std::string PathVariable() {
    // 32767 is the largest size an environment variable can have; a failed read returns 0 and
    // leaves "".
    std::string value(32767, '\0');
    value.resize(GetEnvironmentVariableA("PATH", &value[0], static_cast<DWORD>(value.size())));
    return value;
}

FolderOnPath::FolderOnPath(const std::string& folder) : previous_(PathVariable()) {
    // The folder goes first, so a child's search by name reaches it before any other PATH entry.
    EXPECT_TRUE(SetEnvironmentVariableA("PATH", (folder + ";" + previous_).c_str()));
}

FolderOnPath::~FolderOnPath() { SetEnvironmentVariableA("PATH", previous_.c_str()); }

std::string StrayEngineOnSearchPath() {
    char folder[MAX_PATH];
    std::string searched;
    if (GetSystemDirectoryA(folder, MAX_PATH)) searched += std::string(folder) + ";";
    if (GetWindowsDirectoryA(folder, MAX_PATH)) searched += std::string(folder) + ";";
    searched += PathVariable();
    char found[MAX_PATH] = {};
    // System folder, then Windows folder, then PATH, each ended by ';'; the first Veneer.dll along
    // that order is returned.
    return SearchPathA(searched.c_str(), "Veneer.dll", nullptr, MAX_PATH, found, nullptr) ? found : "";
}

bool CanTakeAltKey(UINT key) {
    // Id 1 with no window; a failure here means the combination is taken, and a success is given
    // back at once.
    if (!RegisterHotKey(nullptr, 1, MOD_ALT, key)) return false;
    UnregisterHotKey(nullptr, 1);
    return true;
}

ReadOnlyFolder::ReadOnlyFolder(const ProgramFolder& folder) : folder_(folder) {
    // The glob covers the program file too; the probe and the open check prove the flags took hold
    // before the test relies on them.
    EXPECT_TRUE(RunShell("chattr +i " + folder.unixPath() + " " + folder.unixPath() + "/*"));
    const std::string probe = folder.path() + "\\probe";
    EXPECT_FALSE(WriteWholeFile(probe, "x")) << "the folder is still writable";
    EXPECT_FALSE(CanOpenForWriting(folder.ProgramPath())) << "its files are still writable";
}

ReadOnlyFolder::~ReadOnlyFolder() { EXPECT_TRUE(RunShell("chattr -R -i " + folder_.unixPath())); }

ProgramRun::ProgramRun(const ProgramFolder& folder, const std::string& currentFolder) {
    const std::string exe = folder.ProgramPath();
    const std::string current = currentFolder.empty() ? folder.path() : currentFolder;
    // The path is quoted so spaces in it survive; CreateProcessA needs a writable command line,
    // hence &line[0].
    std::string line = "\"" + exe + "\"";
    STARTUPINFOA si{};
    si.cb = sizeof si;
    if (!CreateProcessA(exe.c_str(), &line[0], nullptr, nullptr, FALSE, 0, nullptr, current.c_str(), &si, &info_)) {
        ADD_FAILURE() << "cannot start " << exe << ": " << GetLastError();
        // Zeroing the handles lets the destructor and WaitForExit see that no process exists.
        info_ = PROCESS_INFORMATION{};
    }
}

ProgramRun::~ProgramRun() {
    if (!info_.hProcess) return;
    if (WaitForSingleObject(info_.hProcess, 0) == WAIT_TIMEOUT) {
        // Exit code 1, then up to 5 s for the process to end before its handles close.
        TerminateProcess(info_.hProcess, 1);
        WaitForSingleObject(info_.hProcess, 5000);
    }
    CloseHandle(info_.hThread);
    CloseHandle(info_.hProcess);
}

HWND ProgramRun::WaitForMainWindow() const { return WaitForWindowOfClass(kProgramWindowClass, true); }

// "#32770" is the window class of dialogs, which message boxes use.
HWND ProgramRun::WaitForMessageBox() const { return WaitForWindowOfClass("#32770", false); }

bool ProgramRun::ShowsMessageBox() const { return TopLevelWindowOf(pid(), "#32770") != nullptr; }

std::vector<LoadedModule> ProgramRun::LoadedModules() const {
    KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, pid()));
    // The marker name never matches Veneer.dll, so LoadedEnginePath then gives "".
    if (!snapshot.valid()) return {{"(no module snapshot)", 0}};
    std::vector<LoadedModule> modules;
    MODULEENTRY32 module{};
    module.dwSize = sizeof module;
    for (BOOL ok = Module32First(snapshot.get(), &module); ok; ok = Module32Next(snapshot.get(), &module)) {
        modules.push_back({module.szExePath, module.modBaseSize});
    }
    return modules;
}

std::string ProgramRun::LoadedEnginePath() const {
    for (const LoadedModule& module : LoadedModules()) {
        if (SameText(FileNameOf(module.path), "Veneer.dll")) return module.path;
    }
    return std::string();
}

DWORD ProgramRun::Close(HWND mainWindow) {
    PostMessageA(mainWindow, WM_CLOSE, 0, 0);
    return WaitForExit();
}

DWORD ProgramRun::WaitForExit() {
    if (!info_.hProcess) return STILL_ACTIVE;
    WaitForSingleObject(info_.hProcess, kStartTimeoutMs);
    // If the wait timed out, the process still runs and GetExitCodeProcess leaves STILL_ACTIVE.
    DWORD code = STILL_ACTIVE;
    GetExitCodeProcess(info_.hProcess, &code);
    return code;
}

HWND ProgramRun::WaitForWindowOfClass(const char* className, bool shown) const {
    HWND found = nullptr;
    PumpUntil(
        [&] {
            found = TopLevelWindowOf(pid(), className);
            if (found && shown && !IsWindowVisible(found)) found = nullptr;
            // An ended process also stops the poll, so a program that dies early costs no full
            // timeout and yields nullptr; with shown set, a hidden window counts as not found.
            return found != nullptr || WaitForSingleObject(info_.hProcess, 0) != WAIT_TIMEOUT;
        },
        kStartTimeoutMs);
    return found;
}

void ExpectStartUpStoppedBeforeTheHotkeysAndTheShow(const ProgramRun& run) {
    // No waiting here: the box is already up, so the main window made before the engine call must
    // exist.
    HWND mainWindow = TopLevelWindowOf(run.pid(), kProgramWindowClass);
    ASSERT_NE(mainWindow, nullptr);
    EXPECT_FALSE(IsWindowVisible(mainWindow));
    EXPECT_TRUE(CanTakeAltKey(VK_F1)) << "the program holds Alt+F1";
    EXPECT_TRUE(CanTakeAltKey(VK_F2)) << "the program holds Alt+F2";
}

std::string TextsOf(HWND box, const char* awaited) {
    std::string texts;
    PumpUntil(
        [&] {
            // Cleared on each poll so only the latest enumeration is returned, not a growing pile.
            texts.clear();
            EnumChildWindows(box, AppendChildText, reinterpret_cast<LPARAM>(&texts));
            return texts.find(awaited) != std::string::npos;
        },
        5000);
    return texts;
}

std::string SkinFilePath() { return TempPath() + "veneer.vsk"; }

// Tab-separated: the entry's name, the skin path, an empty field, then 1.
std::string AttachLine() { return "Veneer_AttachEx\t" + SkinFilePath() + "\t\t1"; }
const char kSetAeroLine[] = "Veneer_SetAero\t1\t1";

FILETIME LastWriteOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data);
    return data.ftLastWriteTime;
}

bool SameTime(const FILETIME& a, const FILETIME& b) {
    return a.dwLowDateTime == b.dwLowDateTime && a.dwHighDateTime == b.dwHighDateTime;
}

}  // namespace skin_testing

namespace skin_testing {

void InstallerTest::SetUp() {
    ASSERT_TRUE(ReadWholeFile(WindowsPathOf(SKIN_ENGINE_IMAGE), engineImage_));
    ASSERT_TRUE(ReadWholeFile(WindowsPathOf(SKIN_DATA_FILE), skinData_));
    // SkinFilePath appends the file name straight onto TempPath, so it must end in a backslash.
    ASSERT_EQ(TempPath().back(), '\\');
}

void InstallerTest::TearDown() { UseTestLog(""); }

}  // namespace skin_testing
