// A way for tests to see the engine's calls, built in only where the tests are built
// (VENEER_TEST_LOG_BUILT_IN). When the environment variable
// VENEER_TEST_LOG names a file, every entry call appends one line to that file: the
// entry's name, each argument and the result, separated by tabs and ended by CR LF; a
// missing text argument is written as (null). With the variable unset nothing is written.
#pragma once

// Appends one line of `count` fields (see above). Silent when it cannot.
void LogCallForTests(const char* const* fields, int count);
