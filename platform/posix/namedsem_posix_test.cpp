#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include "platform/namedsem.h"

// A process that dies holding the count must not leave every later waiter hanging.
TEST(NamedSemaphoreStandIn, CountHeldByADeadProcessComesBack) {
  const std::u16string name = u"Local\\TbxTestSemaphore.dead_holder";
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    plat::TNamedSemaphore held(name, 1, 1);
    _exit(held.Valid() && held.Wait() ? 0 : 1); // dies without releasing
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  ASSERT_EQ(WEXITSTATUS(status), 0);
  alarm(30); // a hang fails the test instead of the whole run
  plat::TNamedSemaphore after(name, 1, 1);
  ASSERT_TRUE(after.Valid());
  EXPECT_TRUE(after.Wait());
  EXPECT_TRUE(after.Release());
  alarm(0);
}
