// Entry point of every test executable.
#include <gtest/gtest.h>

#include "platform/registry.h"

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  // Settings written by tests stay out of the user's own store.
  plat::RegUseTemporaryStore();
  return RUN_ALL_TESTS();
}
