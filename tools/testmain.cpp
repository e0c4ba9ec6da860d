// Entry point of every test executable.
#include <gtest/gtest.h>

#include <cstdio>

#include "platform/filelock.h"
#include "platform/registry.h"

namespace {

// Tests run in a shuffled order (GTEST_SHUFFLE, --gtest_shuffle) say the seed also in the brief
// output the ctest entries ask for: the same seed and filter repeat the order of a failure.
class TShuffleSeed : public testing::EmptyTestEventListener {
  void OnTestIterationStart(const testing::UnitTest& Tests, int) override {
    if (GTEST_FLAG_GET(shuffle) && GTEST_FLAG_GET(brief))
      std::printf("Tests shuffled with seed %d (--gtest_shuffle --gtest_random_seed=%d)\n",
                  Tests.random_seed(), Tests.random_seed());
  }
};

} // namespace

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  testing::UnitTest::GetInstance()->listeners().Append(new TShuffleSeed);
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
