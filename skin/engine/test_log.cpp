/*
 * In a test build, joins an entry's fields with tabs and appends them as one CR LF line to the
 * file named by an environment variable, opening and closing the file for each line; otherwise
 * both entries are empty stubs.
 */
#include "test_log.h"

#include <windows.h>

#ifndef VENEER_TEST_LOG_BUILT_IN

// The shipped engine reads no environment variable and writes nothing.
void LogCallForTests(const char* const*, int) {}
void LogAttributeForTests(HWND, DWORD, DWORD, HRESULT) {}

#else

namespace {

constexpr char kLogVariable[] = "VENEER_TEST_LOG";
constexpr char kEventsVariable[] = "VENEER_TEST_EVENTS";

// Copies as much of `text` as fits, keeping room for the line's end.
int Append(char* line, int used, int capacity, const char* text) {
    while (*text && used < capacity - 3) line[used++] = *text++;
    return used;
}

void AppendLine(const char* variable, const char* const* fields, int count) {
    char logPath[MAX_PATH];
    const DWORD length = GetEnvironmentVariableA(variable, logPath, sizeof logPath);
    // An unset variable (0) or a path needing more than the buffer (a length of MAX_PATH or more)
    // writes nothing.
    if (length == 0 || length >= sizeof logPath) return;

    char line[2048];
    int used = 0;
    for (int i = 0; i < count; ++i) {
        if (i > 0) used = Append(line, used, sizeof line, "\t");
        used = Append(line, used, sizeof line, fields[i] ? fields[i] : "(null)");
    }
    // Append stops at capacity - 3, so these two bytes always fit: with 2048 the text ends by 2045
    // and the line by 2047; no terminator is written, since WriteFile takes the length.
    line[used++] = '\r';
    line[used++] = '\n';

    // Append-only access writes at the file's end; OPEN_ALWAYS creates a missing file.
    HANDLE log = CreateFileA(logPath, FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                             FILE_ATTRIBUTE_NORMAL, nullptr);
    if (log == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(log, line, static_cast<DWORD>(used), &written, nullptr);
    CloseHandle(log);
}

}  // namespace

void LogCallForTests(const char* const* fields, int count) { AppendLine(kLogVariable, fields, count); }

void LogAttributeForTests(HWND window, DWORD attribute, DWORD value, HRESULT result) {
    char numbers[4][24];
    // Window handles carry 32 significant bits on both bitnesses.
    wsprintfA(numbers[0], "%lu", static_cast<unsigned long>(reinterpret_cast<UINT_PTR>(window)));
    wsprintfA(numbers[1], "%lu", attribute);
    wsprintfA(numbers[2], "%lu", value);
    wsprintfA(numbers[3], "%08lX", static_cast<unsigned long>(result));
    const char* fields[] = {"DwmSetWindowAttribute", numbers[0], numbers[1], numbers[2], numbers[3]};
    AppendLine(kEventsVariable, fields, 5);
}
#endif
