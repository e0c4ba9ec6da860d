// Test support for window tests. Only the native build has no window system: there a test
// that could not make its window skips; in the Windows builds that is a failure.
#pragma once
#include <gtest/gtest.h>

#ifdef _WIN32
#define TBX_NO_WINDOW_SYSTEM() GTEST_FAIL() << "no window could be made (is the display there?)"
#else
#define TBX_NO_WINDOW_SYSTEM() GTEST_SKIP() << "no window system"
#endif
