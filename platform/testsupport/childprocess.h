// Test support: running a piece of a test in a process of its own, for what only another
// process can observe (locks between processes). Linked into the test programs only.
#pragma once
#include <functional>
#include <string>

namespace plat::test {

// Runs Body in a copy of this process (the native build forks) and answers whether it
// returned true; false when the child could not be started or did not end normally.
// The Windows builds have no such copy and do not provide this.
bool RunInChildProcess(const std::function<bool()>& Body);

// Windows builds only: runs this test program again with the given arguments (after the
// program's name), waits at most TimeoutMs for it to end (handling no messages meanwhile)
// and answers its exit code; -1 when it could not be started or did not end in time (it is
// then ended).
int RunSelfWithArgs(const std::u16string& Args, unsigned TimeoutMs);

// Native build only: writes Bytes to a temporary file, runs Command through the shell with
// the file's path in place of "{}" (or after it) (standard error joins the output) and answers its exit status with its output in
// Output; -1 when it could not be run. For checking written files with other decoders.
int RunToolOnBytes(const std::string& Command, const std::string& Bytes, std::string& Output);
// Whether the shell finds Tool.
bool ToolAvailable(const std::string& Tool);

} // namespace plat::test
