// The native store across processes: crashes during a write and concurrent writers.
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/registry.h"
#include "platform/unicode.h"

namespace plat {
extern void (*RegStoreCommitHook)(const char* TempPath);
}

using namespace plat;

namespace {

const std::u16string Key = u"Software\\Zyxcorp (ZYX)\\Tarbenix Tests\\Store";

TRegValue Dword(uint32_t V) {
  return {reg::Dword, {uint8_t(V), uint8_t(V >> 8), uint8_t(V >> 16), uint8_t(V >> 24)}};
}

// Runs Body in a child process and answers its exit status.
template <class F>
int InChild(F Body) {
  pid_t pid = fork();
  if (pid == 0) {
    Body();
    _exit(0);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::filesystem::path StoreFile() {
  return std::filesystem::path(Utf16ToUtf8(RegStoreFolder())) / "registry.dat";
}

} // namespace

TEST(RegistryStore, LivesInOneFileSharedWithOtherProcesses) {
  ASSERT_TRUE(RegWriteValue(TRegRoot::CurrentUser, Key, u"FromParent", Dword(1)));
  EXPECT_TRUE(std::filesystem::exists(StoreFile()));
  EXPECT_EQ(InChild([] {
              auto v = RegReadValue(TRegRoot::CurrentUser, Key, u"FromParent");
              if (!v || v->Data != Dword(1).Data) _exit(1);
              if (!RegWriteValue(TRegRoot::CurrentUser, Key, u"FromChild", Dword(2))) _exit(2);
            }),
            0);
  auto v = RegReadValue(TRegRoot::CurrentUser, Key, u"FromChild");
  ASSERT_TRUE(v);
  EXPECT_EQ(v->Data, Dword(2).Data);
}

TEST(RegistryStore, CrashDuringAWriteKeepsTheOldContent) {
  ASSERT_TRUE(RegWriteValue(TRegRoot::CurrentUser, Key, u"Kept", Dword(7)));
  // The child dies with its new store written but not yet in place.
  EXPECT_EQ(InChild([] {
              RegStoreCommitHook = [](const char*) { _exit(3); };
              RegWriteValue(TRegRoot::CurrentUser, Key, u"Kept", Dword(8));
              RegWriteValue(TRegRoot::CurrentUser, Key, u"Lost", Dword(9));
            }),
            3);
  // And one that dies half-way through writing the temporary file.
  EXPECT_EQ(InChild([] {
              RegStoreCommitHook = [](const char* Temp) {
                std::filesystem::resize_file(Temp, std::filesystem::file_size(Temp) / 2);
                _exit(4);
              };
              RegWriteValue(TRegRoot::CurrentUser, Key, u"Lost", Dword(9));
            }),
            4);
  auto kept = RegReadValue(TRegRoot::CurrentUser, Key, u"Kept");
  ASSERT_TRUE(kept);
  EXPECT_EQ(kept->Data, Dword(7).Data);
  EXPECT_FALSE(RegReadValue(TRegRoot::CurrentUser, Key, u"Lost"));
  // The leftovers do not disturb the next writer.
  EXPECT_TRUE(RegWriteValue(TRegRoot::CurrentUser, Key, u"After", Dword(10)));
  EXPECT_TRUE(RegReadValue(TRegRoot::CurrentUser, Key, u"Kept"));
}

TEST(RegistryStore, TwoProcessesWritingAtOnceLoseNothing) {
  constexpr int PerProcess = 60;
  auto writer = [](char16_t Tag) {
    return [Tag] {
      for (int i = 0; i < PerProcess; ++i) {
        std::u16string name = std::u16string(1, Tag) + AsciiToUtf16(std::to_string(i));
        if (!RegWriteValue(TRegRoot::CurrentUser, Key + u"\\Race", name, Dword(i))) _exit(1);
      }
    };
  };
  pid_t a = fork();
  if (a == 0) {
    writer(u'a')();
    _exit(0);
  }
  int statusB = InChild(writer(u'b'));
  int statusA = 0;
  waitpid(a, &statusA, 0);
  ASSERT_EQ(statusB, 0);
  ASSERT_TRUE(WIFEXITED(statusA) && WEXITSTATUS(statusA) == 0);
  for (char16_t tag : {u'a', u'b'})
    for (int i = 0; i < PerProcess; ++i) {
      std::u16string name = std::u16string(1, tag) + AsciiToUtf16(std::to_string(i));
      auto v = RegReadValue(TRegRoot::CurrentUser, Key + u"\\Race", name);
      ASSERT_TRUE(v) << Utf16ToUtf8(name);
      EXPECT_EQ(v->Data, Dword(i).Data);
    }
}

TEST(RegistryStore, ADamagedStoreReadsEmptyAndIsSetAside) {
  ASSERT_TRUE(RegWriteValue(TRegRoot::CurrentUser, Key, u"Before", Dword(1)));
  std::filesystem::path file = StoreFile();
  std::filesystem::resize_file(file, std::filesystem::file_size(file) - 3);
  EXPECT_FALSE(RegReadValue(TRegRoot::CurrentUser, Key, u"Before"));
  EXPECT_TRUE(RegWriteValue(TRegRoot::CurrentUser, Key, u"After", Dword(2)));
  EXPECT_TRUE(std::filesystem::exists(file.string() + ".bad"));
  EXPECT_TRUE(RegReadValue(TRegRoot::CurrentUser, Key, u"After"));
}

TEST(RegistryStore, FolderFollowsTheUsersConfigurationFolder) {
  struct Saved {
    const char* Name;
    std::optional<std::string> Value;
  } saved[] = {{"TBX_REGISTRY_DIR", {}}, {"XDG_CONFIG_HOME", {}}, {"HOME", {}}};
  for (auto& s : saved)
    if (const char* v = getenv(s.Name)) s.Value = v;

  unsetenv("TBX_REGISTRY_DIR");
  setenv("XDG_CONFIG_HOME", "/cfg/home", 1);
  setenv("HOME", "/home/someone", 1);
  EXPECT_EQ(RegStoreFolder(), u"/cfg/home/tarbenix");
  setenv("XDG_CONFIG_HOME", "relative", 1); // not absolute: ignored, as the XDG rules say
  EXPECT_EQ(RegStoreFolder(), u"/home/someone/.config/tarbenix");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(RegStoreFolder(), u"/home/someone/.config/tarbenix");
  setenv("TBX_REGISTRY_DIR", "/private/store", 1);
  EXPECT_EQ(RegStoreFolder(), u"/private/store");

  for (auto& s : saved)
    if (s.Value)
      setenv(s.Name, s.Value->c_str(), 1);
    else
      unsetenv(s.Name);
}
