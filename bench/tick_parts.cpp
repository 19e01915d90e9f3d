/*
 * Times each piece of a capture tick in a TimeEach loop of its own, through the program's own
 * probes and control writes, and checks one real tick against a known target. ReadBackTickTexts
 * reads what the last tick left in the main window. MeasureTickParts writes those texts back to
 * time the writes, and TickMisreadOf compares five of them with the target's known values.
 */
#include "bench/tick_parts.h"

#include <vector>

#include "app/capture.h"
#include "app/form.h"
#include "app/main_window.h"
#include "bench/report.h"
#include "bench/windows_processes.h"
#include "inspect/probes.h"
#include "inspect/process_lookup.h"

// Indexed by TickBox, so the order must follow the enum; MainWindowControl finds each control by
// these names.
const char* const kTickBoxNames[kTickBoxCount] = {
    "句柄编辑框", "类名编辑框", "标题编辑框", "X编辑框", "Y编辑框",  "进程编辑框", "R编辑框",
    "G编辑框",    "B编辑框",    "颜色值编辑框", "图片框1", "宽标签", "高标签"};

namespace {

std::string OwnWindowText(HWND window) {
    std::vector<char> text(static_cast<size_t>(GetWindowTextLengthA(window)) + 1, '\0');
    GetWindowTextA(window, text.data(), static_cast<int>(text.size()));
    // Returning text.data() cuts the string at its first zero byte, so unfilled bytes drop off.
    return text.data();
}

// The thirteen writes of a tick, controls looked up by name as the tick does.
void WriteAsTheTickDoes(const TickTexts& t) {
    // The ten edit boxes, kHandleBox to kColorBox, take SetWindowTextA; the swatch and the labels
    // have their own setters.
    for (int box = kHandleBox; box <= kColorBox; ++box) {
        SetWindowTextA(MainWindowControl(kTickBoxNames[box]), t.text[box].c_str());
    }
    SetSwatchColor(MainWindowControl(kTickBoxNames[kSwatch]), t.color);
    SetLabelCaption(MainWindowControl(kTickBoxNames[kWidthLabel]), t.text[kWidthLabel].c_str());
    SetLabelCaption(MainWindowControl(kTickBoxNames[kHeightLabel]), t.text[kHeightLabel].c_str());
}

}  // namespace

TickTexts ReadBackTickTexts() {
    TickTexts t;
    for (int box = 0; box < kTickBoxCount; ++box) {
        // The swatch has no text to read, so its slot stays empty and its colour is read below.
        if (box != kSwatch) t.text[box] = OwnWindowText(MainWindowControl(kTickBoxNames[box]));
    }
    t.color = SwatchColor(MainWindowControl(kTickBoxNames[kSwatch]));
    return t;
}

std::string TickMisreadOf(HWND target, const char* title) {
    CaptureTick();
    PumpFor(30);
    const TickTexts t = ReadBackTickTexts();
    // Pairs of read and expected text, checked in order, with the first mismatch reported. The
    // colour box holds the COLORREF in decimal, so RGB(10, 200, 30) is due as 10 + 200·256 +
    // 30·65536 = 2017290.
    const std::string want[][2] = {
        {t.text[kHandleBox], HandleText(target)},
        {t.text[kClassBox], kTargetClass},
        {t.text[kTitleBox], title},
        {t.text[kProcessBox], "capture_bench.exe"},
        {t.text[kColorBox], Decimal(static_cast<int>(kTargetColor))},
    };
    for (const auto& w : want) {
        if (w[0] != w[1]) return "read \"" + w[0] + "\" where \"" + w[1] + "\" was due";
    }
    return std::string();
}

TickParts MeasureTickParts() {
    TickParts p;
    // The window is taken once, so every probe below reads the same window even when the cursor
    // moves during the loops.
    HWND w = WindowUnderCursor();
    p.underCursor1 = TimeEach([] { (void)WindowUnderCursor(); });
    p.underCursor5 = TimeEach([] {
        for (int i = 0; i < 5; ++i) (void)WindowUnderCursor();
    });
    p.className = TimeEach([w] { (void)ReadClassName(w); });
    p.title = TimeEach([w] { (void)ReadWindowTitle(w); });
    p.cursorXY = TimeEach([] {
        (void)ReadCursorX();
        (void)ReadCursorY();
    });
    p.process = TimeEach([w] { (void)ProcessNameOfWindow(w); });
    p.color = TimeEach([] { (void)ReadScreenColor(); });
    p.clientSize = TimeEach([w] { (void)ReadClientSize(w); });
    // Writing back the texts already shown leaves the main window's content as it was.
    const TickTexts texts = ReadBackTickTexts();
    p.writes = TimeEach([&texts] { WriteAsTheTickDoes(texts); }, Between::Repaint);
    p.lookups = TimeEach([] {
        for (const char* name : kTickBoxNames) (void)MainWindowControl(name);
    });
    // Only the parts one tick makes are summed: underCursor5 stands for the tick's five calls, and
    // lookups are left out because the writes already include them.
    p.sum = p.underCursor5.median + p.className.median + p.title.median + p.cursorXY.median + p.process.median +
            p.color.median + p.clientSize.median + p.writes.median;
    return p;
}

void ReportTickParts(const TickParts& p) {
    StatRow("WindowUnderCursor, one call", p.underCursor1);
    StatRow("WindowUnderCursor x5 (as the tick calls it)", p.underCursor5);
    StatRow("ReadClassName", p.className);
    StatRow("ReadWindowTitle", p.title);
    StatRow("ReadCursorX + ReadCursorY", p.cursorXY);
    StatRow("ProcessNameOfWindow (with its process snapshot)", p.process);
    StatRow("ReadScreenColor (pixel read)", p.color);
    StatRow("ReadClientSize", p.clientSize);
    StatRow("13 control writes (10 edit boxes, 2 labels, swatch)", p.writes);
    StatRow("  of which: 13 control look-ups by name", p.lookups);
    TextRow("sum of the parts' medians (loops one after another)", Format("%10.1f", p.sum));
}

void ReportSnapshots() {
    Section("3. The process snapshot (CreateToolhelp32Snapshot + Process32First/Next walk), microseconds");
    const Stats processes = TimeEach([] { (void)WalkSnapshot(TH32CS_SNAPPROCESS); });
    const Stats all = TimeEach([] { (void)WalkSnapshot(TH32CS_SNAPALL); });
    ProcessTable table;
    const Stats ours = TimeEach([&table] { (void)SnapshotProcesses(table); });
    StatRow("TH32CS_SNAPPROCESS (what our lookup takes)", processes);
    StatRow("TH32CS_SNAPALL (processes, threads, heaps, modules)", all);
    StatRow("SnapshotProcesses (SNAPPROCESS, rows copied to the table)", ours);
    // The ratio needs both stats valid and a nonzero divisor; medians of 800 and 200 print 4.00.
    if (processes.valid && all.valid && processes.median > 0) {
        TextRow("SNAPALL / SNAPPROCESS (medians)", Format("%10.2f", all.median / processes.median));
    }
    TextRow("processes walked", Format("%10.0f", WalkSnapshot(TH32CS_SNAPPROCESS)));
}
