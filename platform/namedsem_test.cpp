/*
 * Checks how names map to POSIX form within the length limit, and that two semaphore objects of
 * one name share a count: a second thread stays blocked until the first holder releases.
 */
#include "platform/namedsem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

TEST(PosixSemaphoreName, MapsWindowsNamesToOneComponent) {
  struct {
    std::u16string Name;
    std::string Posix;
  } cases[] = {
      {u"Local\\ShowError._usr_bin_app", "/Local_ShowError._usr_bin_app"},
      {u"Local\\ShowError.c:_program files_x.exe", "/Local_ShowError.c:_program files_x.exe"},
      {u"a/b\\c", "/a_b_c"},
      {u"\u00e9", "/\xc3\xa9"},
  };
  for (const auto& c : cases) EXPECT_EQ(plat::PosixSemaphoreName(c.Name), c.Posix);
}

TEST(PosixSemaphoreName, LongNamesStayWithinTheLimitAndApart) {
  std::u16string a(300, u'a'), b = a;
  // The names differ only in their last character, well past the cut, so only the hash can keep
  // them apart.
  b.back() = u'b';
  std::string pa = plat::PosixSemaphoreName(a), pb = plat::PosixSemaphoreName(b);
  EXPECT_EQ(pa.size(), plat::MaxPosixSemaphoreName);
  EXPECT_NE(pa, pb);
  EXPECT_EQ(pa.substr(0, 100), "/" + std::string(99, 'a'));
  // A name built from a path of 200 characters fits unchanged.
  std::u16string fits = u"Local\\ShowError." + std::u16string(200, u'x');
  EXPECT_EQ(plat::PosixSemaphoreName(fits).size(), fits.size() + 1);
  // Multi-byte characters are never cut in two.
  std::string wide = plat::PosixSemaphoreName(std::u16string(200, u'\u00e9'));
  EXPECT_LE(wide.size(), plat::MaxPosixSemaphoreName);
  // Each character takes two bytes after the one-byte slash, so a clean cut leaves the dot at an
  // odd index, here 233 = 1 + 2 * 116.
  size_t dot = wide.rfind('.');
  EXPECT_EQ((dot - 1) % 2, 0u);
}

TEST(NamedSemaphore, SecondHolderWaitsForTheFirst) {
  const std::u16string name = u"Local\\TbxTestSemaphore.namedsem_test";
  plat::TNamedSemaphore first(name, 1, 1);
  ASSERT_TRUE(first.Valid());
  ASSERT_TRUE(first.Wait());
  std::atomic<bool> entered{false};
  std::thread other([&] {
    plat::TNamedSemaphore second(name, 1, 1);
    ASSERT_TRUE(second.Valid());
    ASSERT_TRUE(second.Wait());
    entered = true;
    EXPECT_TRUE(second.Release());
  });
  // Gives the other thread time to reach its wait, which must still block as the only count is
  // taken.
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(entered.load());
  EXPECT_TRUE(first.Release());
  other.join();
  EXPECT_TRUE(entered.load());
  // The maximum count of 1 is never passed.
  EXPECT_FALSE(first.Release());
}
