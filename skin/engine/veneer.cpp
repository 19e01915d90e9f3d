// The skin engine: reads a skin file, keeps its palette and pictures, and draws the frames of
// the calling thread's top-level windows from them. It shows no window of its own; every
// fault ends in a result of 0, and a skin file it refuses leaves the look as it was.
#include "look.h"
#include "skin_format.h"
#include "test_log.h"

#include <windows.h>

extern "C" {
int WINAPI Veneer_AttachEx(const char* skinPath, const char* password);
int WINAPI Veneer_SetAero(int on);
}

namespace {

// A file's whole contents on the process heap.
class FileBytes {
public:
    explicit FileBytes(const char* path) {
        HANDLE file = CreateFileA(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
        if (file == INVALID_HANDLE_VALUE) return;
        LARGE_INTEGER size{};
        if (GetFileSizeEx(file, &size) && size.QuadPart > 0 &&
            size.QuadPart <= static_cast<LONGLONG>(skin_format::kMaxFileSize)) {
            const DWORD wanted = static_cast<DWORD>(size.QuadPart);
            data_ = static_cast<unsigned char*>(HeapAlloc(GetProcessHeap(), 0, wanted));
            DWORD got = 0;
            if (data_ && ReadFile(file, data_, wanted, &got, nullptr)) size_ = got;
        }
        CloseHandle(file);
    }
    FileBytes(const FileBytes&) = delete;
    FileBytes& operator=(const FileBytes&) = delete;
    ~FileBytes() {
        if (data_) HeapFree(GetProcessHeap(), 0, data_);
    }
    const unsigned char* data() const { return data_; }
    DWORD size() const { return size_; }
    // Hands the bytes over (HeapFree on the process heap is the new owner's to call).
    unsigned char* release() {
        unsigned char* data = data_;
        data_ = nullptr;
        size_ = 0;
        return data;
    }

private:
    unsigned char* data_ = nullptr;
    DWORD size_ = 0;
};

bool AttachSkin(const char* skinPath, const char* password) {
    if (!skinPath || !*skinPath) return false;
    FileBytes file(skinPath);
    skin_format::Skin skin;
    if (!skin_format::ParseSkin(file.data(), file.size(), password, skin)) return false;
    ApplySkinToThread(skin, file.release());
    return true;
}

const char* ResultText(int result) { return result ? "1" : "0"; }

}  // namespace

// Returns 1 when the skin file was read and is valid and its look now applies, 0 otherwise
// (the look of an earlier skin then stays).
int WINAPI Veneer_AttachEx(const char* skinPath, const char* password) {
    const int result = AttachSkin(skinPath, password) ? 1 : 0;
    const char* fields[] = {"Veneer_AttachEx", skinPath, password, ResultText(result)};
    LogCallForTests(fields, 4);
    return result;
}

// Switches the translucent backdrop of the windows the engine skins on (nonzero) or off (0),
// now and for those skinned later. Returns 1 when the system took it for every skinned
// window of the calling thread, 0 when there is none yet, the system has no DWM window
// attributes, or it refused them (as it does while the compositor is off, and before
// Windows 11, which has no such backdrop).
int WINAPI Veneer_SetAero(int on) {
    const int result = ApplyBackdropToThread(on != 0) ? 1 : 0;
    char onText[16];
    wsprintfA(onText, "%d", on);
    const char* fields[] = {"Veneer_SetAero", onText, ResultText(result)};
    LogCallForTests(fields, 3);
    return result;
}

extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
    } else if (reason == DLL_PROCESS_DETACH && reserved == nullptr) {
        // Unloaded while the process goes on: neither the hook nor a window procedure may
        // outlive the engine's code.
        StopFollowingWindows();
        ForgetSkin();
    }
    return TRUE;
}
