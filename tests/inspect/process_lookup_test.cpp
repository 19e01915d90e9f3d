// Process names of windows, from this process and from another one.
#include "inspect/process_lookup.h"
#include "support/test_windows.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using testing_support::ChildProcess;
using testing_support::TestWindow;
using testing_support::WaitForWindow;

namespace {

// Counts the snapshots this test program takes, with their flags, while it lives: the
// program's import slot for kernel32's CreateToolhelp32Snapshot is pointed at a wrapper
// that records the flags and forwards to the real function, and pointed back at the end.
// The code under test is linked into this program, so every snapshot it takes goes
// through that slot.
class SnapshotCounter {
public:
    SnapshotCounter() : slot_(ImportSlot("kernel32.dll", "CreateToolhelp32Snapshot")) {
        if (!slot_) return;
        real_ = reinterpret_cast<Snapshot>(*slot_);
        if (!Write(reinterpret_cast<void*>(&Counting))) slot_ = nullptr;
    }
    ~SnapshotCounter() {
        if (slot_) Write(reinterpret_cast<void*>(real_));
    }
    SnapshotCounter(const SnapshotCounter&) = delete;
    SnapshotCounter& operator=(const SnapshotCounter&) = delete;

    bool installed() const { return slot_ != nullptr; }
    // The flags of every snapshot taken since the last call, oldest first.
    std::vector<DWORD> Take() {
        std::vector<DWORD> taken;
        taken.swap(flags_);
        return taken;
    }

private:
    using Snapshot = HANDLE(WINAPI*)(DWORD, DWORD);

    static HANDLE WINAPI Counting(DWORD flags, DWORD processId) {
        flags_.push_back(flags);
        return real_(flags, processId);
    }

    // The import address table entry of this program for a function of a DLL, found by
    // walking the import descriptors of its PE image; nullptr when it imports no such thing.
    static void** ImportSlot(const char* dll, const char* function) {
        auto* base = reinterpret_cast<BYTE*>(GetModuleHandleA(nullptr));
        const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
            base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
        const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
        if (imports.VirtualAddress == 0) return nullptr;
        for (auto* d = reinterpret_cast<IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name; ++d) {
            if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
            // The name table lies beside the address table, which holds addresses by now.
            auto* names = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
            auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
            for (; d->OriginalFirstThunk && names->u1.AddressOfData; ++names, ++slots) {
                if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
                const auto* byName = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
                if (std::strcmp(reinterpret_cast<const char*>(byName->Name), function) == 0)
                    return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
        return nullptr;
    }

    // The import table may be read-only once loaded, so it is opened for the one write.
    bool Write(void* target) {
        DWORD was = 0;
        if (!VirtualProtect(slot_, sizeof(*slot_), PAGE_READWRITE, &was)) return false;
        *slot_ = target;
        VirtualProtect(slot_, sizeof(*slot_), was, &was);
        return true;
    }

    void** slot_;
    static inline Snapshot real_ = nullptr;
    static inline std::vector<DWORD> flags_;
};

TEST(SnapshotProcesses, ReplacesTheRowsAndNeverHoldsIdZero) {
    ProcessTable table(1);
    table[0].th32ProcessID = 0x7FFFFFFF;
    const int count = SnapshotProcesses(table);
    ASSERT_GT(count, 0);
    EXPECT_EQ(static_cast<size_t>(count), table.size());
    bool foundSelf = false;
    for (const ProcessRecord& row : table) {
        EXPECT_NE(row.th32ProcessID, 0u);
        EXPECT_NE(row.th32ProcessID, 0x7FFFFFFFu);
        if (row.th32ProcessID == GetCurrentProcessId()) {
            foundSelf = true;
            EXPECT_EQ(row.ExeName(), "inspect_tests.exe");
        }
    }
    EXPECT_TRUE(foundSelf);
}

TEST(ProcessRecord, ANameFillingAllBytesIsTakenWhole) {
    ProcessRecord row;
    row.szExeFile.fill('n');
    EXPECT_EQ(row.ExeName(), std::string(256, 'n'));
}

TEST(ProcessNameOfWindow, NamesTheProcessOfTheTopLevelAncestor) {
    ChildProcess target("probe_target.exe", "1500 400 200 200 \"Foreign owner\"");
    ASSERT_TRUE(target.started());
    HWND foreign = WaitForWindow("VarnholtProbeTarget", "Foreign owner", 5000);
    ASSERT_NE(foreign, nullptr);

    TestWindow own({{0, 0, 50, 50}, WS_POPUP});
    EXPECT_EQ(ProcessNameOfWindow(own.hwnd()), "inspect_tests.exe");
    EXPECT_EQ(ProcessNameOfWindow(foreign), "probe_target.exe");

    // Windows of this process whose top-level ancestor belongs to the other one.
    TestWindow child({{10, 10, 50, 50}, WS_CHILD | WS_VISIBLE, 0, foreign});
    ASSERT_NE(child.hwnd(), nullptr);
    TestWindow grandchild({{1, 1, 20, 20}, WS_CHILD | WS_VISIBLE, 0, child.hwnd()});
    TestWindow ownedPopup({{0, 0, 50, 50}, WS_POPUP, 0, foreign});
    EXPECT_EQ(ProcessNameOfWindow(child.hwnd()), "probe_target.exe");
    EXPECT_EQ(ProcessNameOfWindow(grandchild.hwnd()), "probe_target.exe");
    EXPECT_EQ(ProcessNameOfWindow(ownedPopup.hwnd()), "probe_target.exe");
}

TEST(ProcessNameOfWindow, NoWindowGivesEmptyText) {
    HWND gone;
    {
        TestWindow w({{0, 0, 10, 10}, WS_POPUP});
        gone = w.hwnd();
    }
    EXPECT_EQ(ProcessNameOfWindow(nullptr), "");
    EXPECT_EQ(ProcessNameOfWindow(gone), "");
}

TEST(ProcessNameOfWindow, TakesOneProcessSnapshotPerCallAndNoneWithoutAWindow) {
    TestWindow own({{0, 0, 50, 50}, WS_POPUP});
    HWND gone;
    {
        TestWindow w({{0, 0, 10, 10}, WS_POPUP});
        gone = w.hwnd();
    }
    // Neither no window nor a destroyed one has a process id, so neither is worth a
    // snapshot. A live window costs one snapshot of the processes alone: threads, heaps
    // and modules are never read, and taking them too would slow every capture tick.
    struct Case {
        const char* what;
        HWND window;
        size_t snapshots;
        const char* name;
    } const cases[] = {
        {"no window", nullptr, 0, ""},
        {"destroyed window", gone, 0, ""},
        {"own window", own.hwnd(), 1, "inspect_tests.exe"},
    };
    SnapshotCounter counter;
    ASSERT_TRUE(counter.installed());
    for (const Case& c : cases) {
        EXPECT_EQ(ProcessNameOfWindow(c.window), c.name) << c.what;
        const std::vector<DWORD> flags = counter.Take();
        EXPECT_EQ(flags.size(), c.snapshots) << c.what;
        for (DWORD f : flags) EXPECT_EQ(f, static_cast<DWORD>(TH32CS_SNAPPROCESS)) << c.what;
    }
}

}  // namespace
