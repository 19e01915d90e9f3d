#include "skin/skin_paths.h"

namespace {

constexpr DWORD kPathBufferSize = 260;

// Index of the last byte that is a backslash character of its own, or npos.
std::string::size_type LastBackslash(const std::string& path, UINT codePage) {
    std::string::size_type last = std::string::npos;
    for (std::string::size_type i = 0; i < path.size(); ++i) {
        if (IsDBCSLeadByteEx(codePage, static_cast<BYTE>(path[i])) && i + 1 < path.size()) {
            ++i;  // the trail byte belongs to this character
        } else if (path[i] == '\\') {
            last = i;
        }
    }
    return last;
}

}  // namespace

std::string ProgramDirectoryOf(const std::string& modulePath, UINT codePage) {
    const std::string::size_type cut = LastBackslash(modulePath, codePage);
    return cut == std::string::npos ? std::string() : modulePath.substr(0, cut);
}

std::string LibraryPathIn(const std::string& programDirectory) {
    return programDirectory + '\\' + kEngineLibraryName;
}

std::string SkinFilePathIn(const std::string& tempPath, UINT codePage) {
    const bool endsInBackslash = !tempPath.empty() && LastBackslash(tempPath, codePage) == tempPath.size() - 1;
    return endsInBackslash ? tempPath + kSkinFileName : tempPath + '\\' + kSkinFileName;
}

std::string ReadProgramDirectory() {
    char path[kPathBufferSize] = {};
    const DWORD length = GetModuleFileNameA(nullptr, path, kPathBufferSize);
    // A path that fills the buffer was cut short, and older systems leave it unterminated.
    return ProgramDirectoryOf(std::string(path, length < kPathBufferSize ? length : kPathBufferSize - 1));
}

std::string ReadTempPath() {
    char path[kPathBufferSize] = {};
    const DWORD length = GetTempPathA(kPathBufferSize, path);
    // 0 is a failure; a length of the buffer's size or more is the size it would need.
    if (length == 0 || length >= kPathBufferSize) return std::string();
    return std::string(path, length);
}

std::string ReadSystemDirectory() {
    char path[kPathBufferSize] = {};
    const UINT length = GetSystemDirectoryA(path, kPathBufferSize);
    if (length == 0 || length >= kPathBufferSize) return std::string();
    return std::string(path, length);
}
