#include <gtest/gtest.h>

#include "containers/zyxlocks.h"
#include "core/strnum.h"
#include "platform/process.h"
#include "platform/testsupport/childprocess.h"

namespace {
constexpr auto InChild = &plat::test::RunInChildProcess;
} // namespace

TEST(FileLockBetweenProcesses, ReadersShareWritersExclude) {
  // Named per process: test runs of other checkouts share the lock folder.
  const std::u16string name = u"tbxtest-mrsw-proc-" + IntStr(plat::ProcessId()) + u".tmp";
  TMRSWFileBased mine(name);
  ASSERT_TRUE(mine.BeginRead());
  EXPECT_TRUE(InChild([&] { return TMRSWFileBased(name).BeginRead(); }));
  EXPECT_TRUE(InChild([&] { return !TMRSWFileBased(name).BeginWrite(); }));
  mine.EndRead();
  ASSERT_TRUE(mine.BeginWrite());
  EXPECT_TRUE(InChild([&] { return !TMRSWFileBased(name).BeginRead(); }));
  mine.EndWrite();
  // The last holder gone, another process may write.
  EXPECT_TRUE(InChild([&] { return TMRSWFileBased(name).BeginWrite(); }));
}
