/*
 * Prints the benchmark report on standard output, either as a table with labels padded to
 * kLabelWidth or as tab-separated rows that begin with a kind tag. The choice lives in a file-wide
 * style that every writer reads on each call, so SetReportStyle must come before the output it
 * should affect. StatRow and RatioRow build fixed-width cells and pass them to Line, which applies
 * the style. ReportMachine collects processor, screen, timer and process facts from Win32 calls
 * and the registry.
 */
#include "bench/report.h"

#include <windows.h>

#include <cstdio>
#include <cstring>

#include "bench/windows_processes.h"

namespace {

// Stays Table unless SetReportStyle is called.
ReportStyle g_style = ReportStyle::Table;
bool g_marks = false;

// The kind tag appears only in Rows style; in Table style the label is left-aligned in kLabelWidth
// columns.
void Line(const char* kind, const std::string& label, const std::string& value) {
    if (g_style == ReportStyle::Rows) {
        std::printf("#%s\t%s\t%s\n", kind, label.c_str(), value.c_str());
    } else {
        std::printf("  %-*s %s\n", kLabelWidth, label.c_str(), value.c_str());
    }
}

std::string RegistryText(HKEY root, const char* key, const char* value) {
    char data[256] = {};
    // The size passed is one less than the buffer, so the zeroed last byte still ends the string
    // when the stored text fills the buffer without a terminator. A longer value makes the query
    // fail, which yields an empty string.
    DWORD size = sizeof(data) - 1;
    DWORD type = 0;
    HKEY h;
    // An empty result means the key or value is missing; ReportMachine treats that as not given.
    if (RegOpenKeyExA(root, key, 0, KEY_READ, &h) != ERROR_SUCCESS) return std::string();
    std::string result;
    if (RegQueryValueExA(h, value, nullptr, &type, reinterpret_cast<BYTE*>(data), &size) == ERROR_SUCCESS) {
        if (type == REG_SZ) result = data;
        // A DWORD is accepted only when exactly four bytes came back. Any other type yields an
        // empty string.
        if (type == REG_DWORD && size == sizeof(DWORD)) {
            DWORD n;
            std::memcpy(&n, data, sizeof(n));
            result = Decimal(static_cast<int>(n));
        }
    }
    RegCloseKey(h);
    return result;
}

}  // namespace

void SetReportStyle(ReportStyle style) { g_style = style; }

void EnableMarks() { g_marks = true; }

void Mark(const char* name) {
    // Marks are printed in both styles once they are enabled.
    if (g_marks) std::printf("#mark %s\n", name);
}

void Section(const std::string& title, const char* columns) {
    if (g_style == ReportStyle::Rows) {
        std::printf("#section\t%s\t%s\n", title.c_str(), columns);
    } else {
        std::printf("\n%s\n", title.c_str());
        // The column header line is printed only when the columns text is non-empty, and it is
        // indented past the label width so that it sits over the values.
        if (*columns) std::printf("  %-*s %s\n", kLabelWidth, "", columns);
    }
}

void Sub(const std::string& text) {
    if (g_style == ReportStyle::Rows) {
        std::printf("#sub\t%s\n", text.c_str());
    } else {
        std::printf("  %s\n", text.c_str());
    }
}

void StatRow(const std::string& label, const Stats& stats) {
    char cell[64];
    if (stats.valid) {
        std::snprintf(cell, sizeof(cell), "%10.1f %10.1f", stats.median, stats.p99);
    } else {
        // An invalid Stats prints dashes in the same two 10-wide columns, which keeps the table
        // aligned.
        std::snprintf(cell, sizeof(cell), "%10s %10s", "-", "-");
    }
    Line("row", label, cell);
}

void RatioRow(const std::string& label, const RatioStats& ratio) {
    char cell[64];
    if (ratio.valid) {
        // For example, median 1.234, p10 1.1 and p90 1.5 print as "     1.23 [1.10-1.50]".
        std::snprintf(cell, sizeof(cell), "%9.2f [%.2f-%.2f]", ratio.median, ratio.p10, ratio.p90);
    } else {
        std::snprintf(cell, sizeof(cell), "%10s", "-");
    }
    Line("row", label, cell);
}

void TextRow(const std::string& label, const std::string& value) { Line("text", label, value); }

void Note(const std::string& text) {
    if (g_style == ReportStyle::Rows) {
        std::printf("#note\t%s\n", text.c_str());
    } else {
        std::printf("  note: %s\n", text.c_str());
    }
}

// The format must take exactly one double.
std::string Format(const char* format, double value) {
    char text[128];
    std::snprintf(text, sizeof(text), format, value);
    return text;
}

std::string Decimal(int value) {
    char text[16];
    // Sixteen characters hold any int, including "-2147483648" and its terminator.
    wsprintfA(text, "%d", value);
    return text;
}

void ReportMachine() {
    Section("Machine (as the Win32 side sees it)", "");
    SYSTEM_INFO si{};
    GetNativeSystemInfo(&si);
    const char* arch = si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_AMD64   ? "x86_64"
                       : si.wProcessorArchitecture == PROCESSOR_ARCHITECTURE_INTEL ? "x86"
                                                                                   : "other";
    TextRow("GetNativeSystemInfo: architecture, processors",
            std::string(arch) + ", " + Decimal(static_cast<int>(si.dwNumberOfProcessors)));
    TextRow("this program", sizeof(void*) == 8 ? "64-bit" : "32-bit");
    const char* cpuKey = "HARDWARE\\DESCRIPTION\\System\\CentralProcessor\\0";
    std::string name = RegistryText(HKEY_LOCAL_MACHINE, cpuKey, "ProcessorNameString");
    const std::string mhz = RegistryText(HKEY_LOCAL_MACHINE, cpuKey, "~MHz");
    // Falls back to the Identifier value when ProcessorNameString is missing.
    if (name.empty()) name = RegistryText(HKEY_LOCAL_MACHINE, cpuKey, "Identifier");
    TextRow("registry: processor", (name.empty() ? std::string("(not given)") : name) +
                                       (mhz.empty() ? std::string() : ", ~" + mhz + " MHz"));
    TextRow("Wine", WineVersion());
    HDC screen = GetDC(nullptr);
    TextRow("screen: size, bits per pixel", Decimal(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                                               Decimal(GetSystemMetrics(SM_CYSCREEN)) + ", " +
                                               Decimal(GetDeviceCaps(screen, BITSPIXEL)));
    ReleaseDC(nullptr, screen);
    LARGE_INTEGER f;
    QueryPerformanceFrequency(&f);
    TextRow("QueryPerformanceFrequency", Format("%.0f Hz", static_cast<double>(f.QuadPart)));
    TextRow("processes in a snapshot", Decimal(WalkSnapshot(TH32CS_SNAPPROCESS)));
}
