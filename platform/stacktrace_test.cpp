/*
 * Checks that a raise notification sees each throw with its type, address and stack, and that it
 * stops once removed. Remember stores what it is told in the global seen, which a test clears
 * before throwing and reads after the catch.
 */
#include "platform/stacktrace.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/files.h"

namespace {

// Global because the notification is a plain function pointer and carries no context of its own.
struct TSeen {
  const std::type_info* Type = nullptr;
  const void* Address = nullptr;
  std::vector<uintptr_t> Stack;
  int Count = 0;
} seen;

void Remember(const std::type_info* Type, void*, const void* Address) {
  seen.Type = Type;
  seen.Address = Address;
  // Taken before unwinding starts, so the throwing functions are still on the stack.
  seen.Stack = plat::CaptureStack();
  ++seen.Count;
}

// Kept out of line so that the throw address lies in a function of this name.
[[gnu::noinline]] void RaiseFromHere(int N) {
  if (N > 0) throw std::runtime_error("raised");
}

// Without a separator find_last_of gives npos, and npos + 1 is 0, so the whole path is returned.
std::u16string FileName(const std::u16string& Path) {
  return Path.substr(Path.find_last_of(u"\\/") + 1);
}

bool StackHasModuleOfThisTest(const std::vector<uintptr_t>& Stack) {
  std::u16string exe = FileName(plat::ProcessImageName());
  for (uintptr_t a : Stack)
    if (FileName(plat::DescribeAddress(a).ModulePath) == exe) return true;
  return false;
}

} // namespace

TEST(RaiseNotification, SeesEveryThrowWithItsTypeAndTheThrowersStack) {
  seen = {};
  plat::AddRaiseNotification(&Remember);
  try {
    RaiseFromHere(1);
  } catch (const std::exception&) {
  }
  try {
    throw 42;
  } catch (int) {
  }
  plat::RemoveRaiseNotification(&Remember);
  EXPECT_EQ(seen.Count, 2);
  ASSERT_NE(seen.Type, nullptr);
  // Each throw overwrites the last one's details, so the int remains.
  EXPECT_TRUE(*seen.Type == typeid(int));
  EXPECT_TRUE(StackHasModuleOfThisTest(seen.Stack));

  // Cleared after the removal, so a count above 0 could come only from a later throw.
  seen = {};
  try {
    RaiseFromHere(1);
  } catch (const std::exception&) {
  }
  EXPECT_EQ(seen.Count, 0) << "removed notification still called";
}

TEST(RaiseNotification, RaiseAddressNamesTheThrowingFunction) {
  seen = {};
  plat::AddRaiseNotification(&Remember);
  try {
    RaiseFromHere(1);
  } catch (const std::exception&) {
  }
  plat::RemoveRaiseNotification(&Remember);
  plat::TFrameInfo f = plat::DescribeAddress(reinterpret_cast<uintptr_t>(seen.Address));
  EXPECT_EQ(FileName(f.ModulePath), FileName(plat::ProcessImageName()));
#ifndef _WIN32
  // A search, because the name may carry its namespace and parameters.
  EXPECT_NE(f.ProcName.find(u"RaiseFromHere"), std::u16string::npos);
#endif
}

TEST(RaiseNotification, ThrownTypeIsMatchesBasesLikeACatch) {
  std::runtime_error e("x");
  EXPECT_TRUE(plat::ThrownTypeIs(&typeid(std::runtime_error), &e, typeid(std::exception)));
  EXPECT_TRUE(plat::ThrownTypeIs(&typeid(std::runtime_error), &e, typeid(std::runtime_error)));
  EXPECT_FALSE(plat::ThrownTypeIs(&typeid(std::runtime_error), &e, typeid(std::logic_error)));
  // A throw of unknown type matches no handler.
  EXPECT_FALSE(plat::ThrownTypeIs(nullptr, &e, typeid(std::exception)));
}
