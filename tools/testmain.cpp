// Entry point of every test executable.
#include <gtest/gtest.h>

#include "platform/filelock.h"
#include "platform/registry.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Settings written by tests stay out of the user's own store.
  plat::RegUseTemporaryStore();
  // Nor do their locks and temporary files meet those of test programs running beside them.
  plat::UsePrivateRuntimeFolder();
  return RUN_ALL_TESTS();
}
