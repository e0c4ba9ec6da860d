#include "platform/modulelife.h"

#include <gtest/gtest.h>

#ifndef _WIN32
namespace {
void InitialisesNothing() {}
} // namespace

// The entry's check that its start-up runs after every static of its module: a function that
// is no initialiser of the module is not its last one. (The product's own entry passes it, or
// its start-up refuses and every test of its exports fails.)
TEST(ModuleLife, AFunctionThatIsNoInitialiserIsNotTheLastOne) {
  EXPECT_FALSE(plat::IsLastModuleInitializer(&InitialisesNothing));
  EXPECT_FALSE(plat::IsLastModuleInitializer(nullptr));
}
#endif
