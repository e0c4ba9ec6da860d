#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <functional>

#include "containers/zyxlocks.h"

namespace {
// Runs Body in a child process and answers its result.
bool InChild(const std::function<bool()>& Body) {
  pid_t child = fork();
  if (child == 0) _exit(Body() ? 0 : 1);
  int status = 0;
  if (child < 0 || waitpid(child, &status, 0) != child || !WIFEXITED(status)) return false;
  return WEXITSTATUS(status) == 0;
}
} // namespace

TEST(FileLockBetweenProcesses, ReadersShareWritersExclude) {
  TMRSWFileBased mine(u"tbxtest-mrsw-proc.tmp");
  ASSERT_TRUE(mine.BeginRead());
  EXPECT_TRUE(InChild([] { return TMRSWFileBased(u"tbxtest-mrsw-proc.tmp").BeginRead(); }));
  EXPECT_TRUE(InChild([] { return !TMRSWFileBased(u"tbxtest-mrsw-proc.tmp").BeginWrite(); }));
  mine.EndRead();
  ASSERT_TRUE(mine.BeginWrite());
  EXPECT_TRUE(InChild([] { return !TMRSWFileBased(u"tbxtest-mrsw-proc.tmp").BeginRead(); }));
  mine.EndWrite();
  // The last holder gone, another process may write.
  EXPECT_TRUE(InChild([] { return TMRSWFileBased(u"tbxtest-mrsw-proc.tmp").BeginWrite(); }));
}
