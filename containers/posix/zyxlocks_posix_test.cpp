#include <gtest/gtest.h>

#include "containers/zyxlocks.h"
#include "platform/testsupport/childprocess.h"

namespace {
constexpr auto InChild = &plat::test::RunInChildProcess;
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
