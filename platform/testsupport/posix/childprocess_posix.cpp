/*
 * Runs a test body in a forked process, or a shell command on bytes put in a temporary file, and
 * reduces the exit status to a result.
 */
#include <sys/wait.h>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "platform/testsupport/childprocess.h"

namespace plat::test {

bool RunInChildProcess(const std::function<bool()>& Body) {
  pid_t child = ::fork();
  // The child leaves without the parent's exit handlers and test reports.
  if (child == 0) ::_exit(Body() ? 0 : 1);
  int status = 0;
  // A child ended by a signal has no exit code, so a crash in Body gives false.
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
  return WEXITSTATUS(status) == 0;
}

int RunToolOnBytes(const std::string& Command, const std::string& Bytes, std::string& Output) {
  Output.clear();
  char path[] = "/tmp/tbx_tool_XXXXXX";
  int fd = ::mkstemp(path);
  if (fd < 0) return -1;
  // A short write counts as failure: the tool is not run and rc stays -1.
  bool written = ::write(fd, Bytes.data(), Bytes.size()) == static_cast<ssize_t>(Bytes.size());
  ::close(fd);
  int rc = -1;
  if (written) {
    std::string cmd = Command;
    size_t at = cmd.find("{}");
    if (at == std::string::npos) cmd += std::string(" ") + path;
    else cmd.replace(at, 2, path);
    // The parentheses make the redirection cover the whole command, so error output of every part
    // of a pipeline reaches Output too.
    cmd = "(" + cmd + ") 2>&1";
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
      char buf[4096];
      size_t n;
      while ((n = ::fread(buf, 1, sizeof buf, p)) > 0) Output.append(buf, n);
      int status = ::pclose(p);
      rc = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  ::unlink(path);
  return rc;
}

bool ToolAvailable(const std::string& Tool) {
  std::string cmd = "command -v " + Tool + " >/dev/null 2>&1";
  return std::system(cmd.c_str()) == 0;
}

} // namespace plat::test
