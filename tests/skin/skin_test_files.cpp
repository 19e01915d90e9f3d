/*
 * Whole-file reads and writes, file attributes, the temporary path and the engine's test log for
 * the skin tests, each a thin layer over Win32 file and environment calls.
 */
#include "skin_test_files.h"

#include "common/raii.h"

namespace skin_testing {

bool ReadWholeFile(const std::string& path, std::string& bytes) {
    // Shares read, write and delete so that a file another process still has open can be read. The
    // bytes are cleared only once the file opens, so a failed call leaves them as they were.
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    bytes.clear();
    char buffer[65536];
    DWORD got = 0;
    while (ReadFile(file.get(), buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    return true;
}

std::string WholeFile(const std::string& path) {
    std::string bytes;
    // A missing file and an empty one both give "".
    return ReadWholeFile(path, bytes) ? bytes : std::string();
}

bool WriteWholeFile(const std::string& path, const std::string& bytes) {
    // CREATE_ALWAYS replaces the whole file, and share mode 0 keeps others out while it is
    // written; true only if every byte was written.
    KernelHandle file(CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    DWORD written = 0;
    return WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr) &&
           written == bytes.size();
}

DWORD AttributesOf(const std::string& path) { return GetFileAttributesA(path.c_str()); }

std::string TempPath() {
    char path[MAX_PATH + 1] = {};
    // GetTempPathA gives the length without the terminating zero when the path fits, the size it
    // needs when it does not, and 0 on failure; a length of the buffer size or more gives "".
    const DWORD length = GetTempPathA(sizeof path, path);
    return length < sizeof path ? std::string(path, length) : std::string();
}

std::vector<std::string> LogLines(const std::string& path) {
    std::vector<std::string> lines;
    const std::string text = WholeFile(path);
    std::string::size_type start = 0;
    // Splits on CR LF. A last line without one is kept, and a trailing CR LF adds no empty line:
    // "a\r\nb" gives a and b, and "a\r\n" gives only a.
    for (std::string::size_type end; (end = text.find("\r\n", start)) != std::string::npos; start = end + 2) {
        lines.push_back(text.substr(start, end - start));
    }
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

void UseTestLog(const std::string& path) {
    if (path.empty()) {
        SetEnvironmentVariableA("VENEER_TEST_LOG", nullptr);
        return;
    }
    // The old log is deleted before the variable is set, so the engine starts with an empty file.
    DeleteFileA(path.c_str());
    SetEnvironmentVariableA("VENEER_TEST_LOG", path.c_str());
}

}  // namespace skin_testing
