// Entry point of every test executable.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/filelock.h"
#include "platform/registry.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Settings written by tests stay out of the user's own store; without a store of its own
  // the program would run on the user's settings, so it runs nothing.
  if (!plat::RegUseTemporaryStore()) {
    std::fprintf(stderr, "cannot make the private settings store: no test runs on the user's "
                         "own settings\n");
    return 2;
  }
  // Nor do their locks and temporary files meet those of test programs running beside them.
  plat::UsePrivateRuntimeFolder();
  return RUN_ALL_TESTS();
}
