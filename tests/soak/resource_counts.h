// Resource counts of another process, for the soak test: each counter from its documented
// call and, where Wine gives only a stub there, from a count of the objects themselves.
#pragma once

#include <windows.h>

namespace soak {

// The counters, each from its documented call and, where there is one, from a count of
// the objects themselves.
enum Counter { kGdiObjects, kBrushes, kUserObjects, kKernelHandles, kWorkingSetKb, kPagefileKb, kPrivateKb, kCounters };

struct CounterInfo {
    const char* name;
    const char* shortName;   // in the lines of samples
    const char* documented;  // nullptr: no documented call for it
    const char* counted;     // nullptr: nothing to count instead
    long slack;              // how much it may grow during the soak
};

// The counters' names and how much each may grow during the soak (see the .cpp).
extern const CounterInfo kCounterInfo[kCounters];

struct Reading {
    long documented[kCounters];  // -1: no documented call
    DWORD documentedError[kCounters];
    long counted[kCounters];     // -1: nothing counted
};

Reading ReadResources(HANDLE process, DWORD pid);

// Which source a counter is checked from: the documented call when it gives a real number
// (0 is what Wine's stubs give; the program always holds some of each), else the count.
enum class Source { Documented, Counted, None };

Source SourceOf(const Reading& baseline, Counter c);
long ValueOf(const Reading& r, Counter c, Source s);

}  // namespace soak
