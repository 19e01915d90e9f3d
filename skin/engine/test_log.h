// A way for tests to see the engine's calls, built in only where the tests are built
// (VENEER_TEST_LOG_BUILT_IN). When the environment variable
// VENEER_TEST_LOG names a file, every entry call appends one line to that file: the
// entry's name, each argument and the result, separated by tabs and ended by CR LF; a
// missing text argument is written as (null). When VENEER_TEST_EVENTS names a file, every
// DWM window attribute the engine sets appends a line of the same form to that one:
// "DwmSetWindowAttribute", the window's handle (its 32 significant bits), the attribute and
// its value in decimal, and the system's answer in hexadecimal. With a variable unset nothing is written there.
#pragma once

#include <windows.h>

// Appends one line of `count` fields to the call log (see above). Silent when it cannot.
void LogCallForTests(const char* const* fields, int count);

// Appends one line for an attribute set to the event log (see above). Silent when it cannot.
void LogAttributeForTests(HWND window, DWORD attribute, DWORD value, HRESULT result);
