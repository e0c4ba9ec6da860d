#include <sys/wait.h>
#include <unistd.h>

#include "platform/testsupport/childprocess.h"

namespace plat::test {

bool RunInChildProcess(const std::function<bool()>& Body) {
  pid_t child = ::fork();
  // The child leaves without the parent's exit handlers and test reports.
  if (child == 0) ::_exit(Body() ? 0 : 1);
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
  return WEXITSTATUS(status) == 0;
}

} // namespace plat::test
