// The built program as a process of its own: its CPU share while it captures, and the time
// from its start to its shown main window.
#pragma once

#include <windows.h>

#include <string>

// The place of the window of another process that the program captures over.
constexpr RECT kOtherRect{100, 400, 400, 600};
constexpr char kOtherTitle[] = "Bench target 2";

// Starts the program with the cursor over the target window of kOtherRect (which must be
// shown), measures it idle and capturing, and ends it.
void MeasureCpuShare(const std::string& programPath);

void MeasureStartUp(const std::string& programPath);
