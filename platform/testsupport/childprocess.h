// Test support: running a piece of a test in a process of its own, for what only another
// process can observe (locks between processes). Linked into the test programs only.
#pragma once
#include <functional>

namespace plat::test {

// Runs Body in a copy of this process (the native build forks) and answers whether it
// returned true; false when the child could not be started or did not end normally.
// The Windows builds have no such copy and do not provide this.
bool RunInChildProcess(const std::function<bool()>& Body);

} // namespace plat::test
