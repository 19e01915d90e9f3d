/*
 * Repeats the capture tick's system calls with none of the program's own code around them, and
 * times them. BareTick looks up the controls and takes the texts once; Run goes down
 * kBareTickSteps in order and hands each step whose call is in the given set to Make. Walk leaves
 * the window under the cursor in window_, which ClassName, Title, Process and ClientRect then
 * read. TimeAlternating sets a pass against the real tick, and MeasureBareGroups and
 * ReportBareGroups time and print each kBareGroups entry in a loop of its own.
 */
#include "bench/bare_tick.h"

#include <tlhelp32.h>

#include <cstdint>
#include <iterator>

#include "app/main_window.h"
#include "bench/report.h"

namespace {

// The tick's system calls in its order: each reading is followed by its writes, and the
// window under the cursor is found afresh for each reading that needs it. A call the tick
// gains (around a probe, say) goes into this list at its place, as a step of its own.
constexpr BareStep kBareTickSteps[] = {
    {BareCall::Walk, kHandleBox}, {BareCall::WriteText, kHandleBox},
    {BareCall::Walk, kClassBox}, {BareCall::ClassName, kClassBox}, {BareCall::WriteText, kClassBox},
    {BareCall::Walk, kTitleBox}, {BareCall::Title, kTitleBox}, {BareCall::WriteText, kTitleBox},
    {BareCall::Cursor, kXBox}, {BareCall::WriteText, kXBox},
    {BareCall::Cursor, kYBox}, {BareCall::WriteText, kYBox},
    {BareCall::Walk, kProcessBox}, {BareCall::Process, kProcessBox}, {BareCall::WriteText, kProcessBox},
    {BareCall::Pixel, kRedBox}, {BareCall::WriteText, kRedBox}, {BareCall::WriteText, kGreenBox},
    {BareCall::WriteText, kBlueBox},
    {BareCall::WriteText, kColorBox}, {BareCall::WriteSwatch, kSwatch},
    {BareCall::Walk, kWidthLabel}, {BareCall::ClientRect, kWidthLabel}, {BareCall::WriteLabel, kWidthLabel},
    {BareCall::WriteLabel, kHeightLabel},
};

// The bounds the program's title read uses: the time-out of each send, and the most bytes.
constexpr UINT kSendTimeoutMs = 100;
// The Title step's WM_GETTEXT wParam is at most kMaxTitleBytes + 1 = 65536, the size the
// constructor gives title_.
constexpr LRESULT kMaxTitleBytes = 65535;

// The switch of the thread's DPI context that each screen-reading probe makes around its
// reads, as bare calls: the per-monitor-aware context on entry, the previous one given back
// on leaving, and for a window of this process the system-aware one (nothing where the
// system refuses the first switch, as Wine 8 does).
using SetThreadContextFn = HANDLE(WINAPI*)(HANDLE);
// Looked up at run time: where user32 lacks the export this stays null, and then no BareDpiSwitch
// switches anything.
const SetThreadContextFn kSetThreadContext = reinterpret_cast<SetThreadContextFn>(
    reinterpret_cast<void*>(GetProcAddress(GetModuleHandleA("user32.dll"), "SetThreadDpiAwarenessContext")));

// The switch is made on construction and undone on destruction, so every return out of a Make case
// gives the thread its previous context back.
class BareDpiSwitch {
public:
    BareDpiSwitch() {
        // previous_ stays null when the function is missing or the switch returns null, and a null
        // previous_ makes both the destructor and ForOwnWindow do nothing.
        if (kSetThreadContext) previous_ = kSetThreadContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-4)));
    }
    ~BareDpiSwitch() {
        if (previous_) kSetThreadContext(previous_);
    }
    BareDpiSwitch(const BareDpiSwitch&) = delete;
    BareDpiSwitch& operator=(const BareDpiSwitch&) = delete;
    // The destructor restores the context held before the first switch, not the per-monitor one,
    // even after this second switch.
    bool ForOwnWindow(HWND window) {
        if (!previous_ || !window) return false;
        DWORD pid = 0;
        GetWindowThreadProcessId(window, &pid);
        return pid == GetCurrentProcessId() &&
               kSetThreadContext(reinterpret_cast<HANDLE>(static_cast<LONG_PTR>(-2))) != nullptr;
    }

private:
    HANDLE previous_ = nullptr;
};

long long AreaOf(const RECT& r) {
    return static_cast<long long>(r.right - r.left) * static_cast<long long>(r.bottom - r.top);
}

struct BareGroup {
    const char* label;
    BareCallSet calls;
    Between between;
};

constexpr BareCallSet kWrites = CallSet(BareCall::WriteText) | CallSet(BareCall::WriteLabel) |
                                CallSet(BareCall::WriteSwatch);

constexpr BareGroup kBareGroups[] = {
    {"5 walks: GetCursorPos, WindowFromPoint, GetWindowRect, ...", CallSet(BareCall::Walk), Between::Nothing},
    {"GetClassNameA", CallSet(BareCall::ClassName), Between::Nothing},
    {"IsWindow + SendMessageTimeoutW/A WM_GETTEXTLENGTH/WM_GETTEXT", CallSet(BareCall::Title), Between::Nothing},
    {"GetCursorPos x2", CallSet(BareCall::Cursor), Between::Nothing},
    {"GetParent + GetWindowThreadProcessId + snapshot + walk", CallSet(BareCall::Process), Between::Nothing},
    {"GetDC(NULL) + GetCursorPos + GetPixel + ReleaseDC", CallSet(BareCall::Pixel), Between::Nothing},
    {"GetClientRect", CallSet(BareCall::ClientRect), Between::Nothing},
    {"13 writes: 12 SetWindowTextA, 3 InvalidateRect, a new brush", kWrites, Between::Repaint},
};

}  // namespace

BareTick::BareTick() : texts_(ReadBackTickTexts()), title_(static_cast<size_t>(kMaxTitleBytes) + 1) {
    for (int box = 0; box < kTickBoxCount; ++box) controls_[box] = MainWindowControl(kTickBoxNames[box]);
}

void BareTick::Run(BareCallSet calls) {
    for (const BareStep& step : kBareTickSteps) {
        // A step runs only when its call's bit is in `calls`: CallSet(BareCall::Title) alone runs
        // just the Title step, against whatever window_ an earlier walk left.
        if (calls & CallSet(step.call)) Make(step);
    }
}

void BareTick::Make(const BareStep& step) {
    HWND control = controls_[step.box];
    switch (step.call) {
    case BareCall::Walk: {
        BareDpiSwitch dpi;
        POINT p{};
        GetCursorPos(&p);
        window_ = WindowFromPoint(p);
        // The walk ends at no window or at a top-level one; only a child window is narrowed down
        // among its siblings.
        if (!window_) return;
        HWND parent = GetParent(window_);
        if (!parent) return;
        // For a window of this process the cursor is read again after the switch to the
        // system-aware context, and the rectangles below are then compared with that point.
        if (dpi.ForOwnWindow(window_)) GetCursorPos(&p);
        RECT r{};
        GetWindowRect(window_, &r);
        long long area = AreaOf(r);
        // Goes down the z-order below the found window and keeps the smallest visible sibling that
        // holds the point: a 300 by 200 window (60000) gives way to a 100 by 50 sibling (5000)
        // that holds the cursor.
        for (HWND cur = GetWindow(window_, GW_HWNDNEXT); cur; cur = GetWindow(cur, GW_HWNDNEXT)) {
            GetWindowRect(cur, &r);
            if (PtInRect(&r, p) && GetParent(cur) == parent && IsWindowVisible(cur) && AreaOf(r) < area) {
                window_ = cur;
                area = AreaOf(r);
            }
        }
        return;
    }
    case BareCall::ClassName:
        GetClassNameA(window_, className_, 255);
        return;
    case BareCall::Title: {
        if (!IsWindow(window_)) return;
        DWORD_PTR units = 0;
        // A hung window, or no answer within 100 ms, ends the read before any text is asked for.
        if (!SendMessageTimeoutW(window_, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, kSendTimeoutMs, &units)) return;
        const LRESULT length = static_cast<LRESULT>(units);
        if (length <= 0) return;
        // Three bytes are asked for per unit of length: 10 units ask for 30 bytes (wParam 31);
        // above 21845 units the request is held at 65535 bytes, so the request always fits title_.
        const LRESULT bytes = length > kMaxTitleBytes / 3 ? kMaxTitleBytes : length * 3;
        DWORD_PTR copied = 0;
        SendMessageTimeoutA(window_, WM_GETTEXT, static_cast<WPARAM>(bytes + 1), reinterpret_cast<LPARAM>(title_.data()),
                            SMTO_ABORTIFHUNG, kSendTimeoutMs, &copied);
        return;
    }
    case BareCall::Cursor: {
        BareDpiSwitch dpi;
        POINT p{};
        GetCursorPos(&p);
        return;
    }
    case BareCall::Process: {
        HWND top = window_;
        // Climbs GetParent to the topmost ancestor; with no window_ there is no process id, and
        // the step ends before any snapshot is taken.
        for (HWND up = top ? GetParent(top) : nullptr; up; up = GetParent(up)) top = up;
        DWORD pid = 0;
        if (top) GetWindowThreadProcessId(top, &pid);
        if (pid == 0) return;
        KernelHandle snapshot(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0));
        if (!snapshot.valid()) return;
        PROCESSENTRY32 entry{};
        entry.dwSize = sizeof(entry);
        // The list is walked entry by entry with nothing read from it, so the cost is the snapshot
        // and the walk alone.
        for (BOOL ok = Process32First(snapshot.get(), &entry); ok; ok = Process32Next(snapshot.get(), &entry)) {
        }
        return;
    }
    case BareCall::Pixel: {
        BareDpiSwitch dpi;
        WindowDC screen(nullptr);
        POINT p{};
        GetCursorPos(&p);
        GetPixel(screen.get(), p.x, p.y);
        return;
    }
    case BareCall::ClientRect: {
        // The fallback window is chosen before the DPI switch, so ForOwnWindow decides by the
        // window that is actually measured.
        HWND window = window_ ? window_ : GetForegroundWindow();
        BareDpiSwitch dpi;
        dpi.ForOwnWindow(window);
        RECT r{};
        GetClientRect(window, &r);
        return;
    }
    case BareCall::WriteText:
        SetWindowTextA(control, texts_.text[step.box].c_str());
        return;
    case BareCall::WriteLabel:
        SetWindowTextA(control, texts_.text[step.box].c_str());
        InvalidateRect(control, nullptr, FALSE);
        return;
    case BareCall::WriteSwatch:
        (void)GetWindowLongPtrA(control, GWLP_USERDATA);
        // reset gives up the previous brush as the new one takes its place, so one brush is held
        // between passes.
        brush_.reset(CreateSolidBrush(texts_.color));
        InvalidateRect(control, nullptr, FALSE);
        return;
    }
}

PairTiming TimeAlternating(const std::function<void()>& first, const std::function<void()>& second) {
    HWND main = MainWindow();
    std::vector<double> firsts, seconds, repaints, ratios;
    uint32_t random = 2463534242u;  // xorshift32; a fixed seed, so that runs draw the same orders
    for (int i = 0; i < kWarmUpCalls + kSamples; ++i) {
        random ^= random << 13;
        random ^= random >> 17;
        random ^= random << 5;
        const bool firstGoesFirst = (random & 1) != 0;
        double firstUs = 0, secondUs = 0, repaintUs = 0;
        for (int k = 0; k < 2; ++k) {
            // With firstGoesFirst the first body runs at k = 0 and the second at k = 1; otherwise
            // the order is swapped.
            const bool isFirst = (k == 0) == firstGoesFirst;
            PumpPending();
            const double t0 = NowUs();
            (isFirst ? first : second)();
            const double t1 = NowUs();
            // The repaint a body caused is forced here, outside its timed span; only the repaint
            // after the first body is recorded.
            RedrawWindow(main, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
            const double t2 = NowUs();
            (isFirst ? firstUs : secondUs) = t1 - t0;
            if (isFirst) repaintUs = t2 - t1;
        }
        // Warm-up pairs run in full, order draw included, but nothing of them is recorded.
        if (i < kWarmUpCalls) continue;
        firsts.push_back(firstUs);
        seconds.push_back(secondUs);
        repaints.push_back(repaintUs);
        // A second body timed at 0 µs gives no ratio, so ratios can hold fewer samples than
        // firsts.
        if (secondUs > 0) ratios.push_back(firstUs / secondUs);
    }
    PumpPending();
    return PairTiming{StatsOf(std::move(firsts)), StatsOf(std::move(seconds)), StatsOf(std::move(repaints)),
                      RatioStatsOf(std::move(ratios))};
}

BareGroups MeasureBareGroups(BareTick& bare) {
    BareGroups groups;
    for (const BareGroup& group : kBareGroups) {
        // The write group pumps the queue before each call (Between::Repaint) and the others run
        // back to back; groups without Walk read the window_ the last walk before this call left.
        const Stats s = TimeEach([&bare, &group] { bare.Run(group.calls); }, group.between);
        groups.stats.push_back(s);
        groups.sum += s.median;
    }
    return groups;
}

void ReportBareGroups(const BareGroups& groups, const Stats& barePass) {
    for (size_t i = 0; i < groups.stats.size() && i < std::size(kBareGroups); ++i) {
        StatRow(kBareGroups[i].label, groups.stats[i]);
    }
    TextRow("sum of the groups' medians (loops one after another)", Format("%10.1f", groups.sum));
    // The ratio is printed only for a valid pass with a positive median: a sum of 120 µs against a
    // median of 100 µs prints 1.20.
    if (barePass.valid && barePass.median > 0) {
        TextRow("that sum / the bare tick in one pass (section 1)", Format("%10.2f", groups.sum / barePass.median));
    }
}
