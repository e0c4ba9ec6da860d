// The native store across processes: crashes during a write and concurrent writers, and the
// private stores of test programs that were killed.
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "platform/filelock.h"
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

namespace {

// A child process that makes an owned folder (as a test program makes its private store),
// says its path, then waits for a byte on a pipe: on 'k' it is killed (no clean-up at all),
// on 'x' it ends as a program does.
class TFolderMaker {
public:
  explicit TFolderMaker(const char* Prefix) {
    int said[2], go[2];
    if (pipe(said) != 0 || pipe(go) != 0) return;
    FPid = fork();
    if (FPid == 0) {
      close(said[0]);
      close(go[1]);
      const std::string f = Utf16ToUtf8(MakeOwnedTempFolder(Prefix));
      if (write(said[1], f.c_str(), f.size() + 1) < 0) _exit(3);
      char c = 0;
      if (read(go[0], &c, 1) != 1) _exit(4);
      if (c == 'k') raise(SIGKILL);
      std::exit(0);
    }
    close(said[1]);
    close(go[0]);
    FGo = go[1];
    char c = 0;
    while (read(said[0], &c, 1) == 1 && c) Folder += c;
    close(said[0]);
  }
  ~TFolderMaker() { End('x'); }
  void End(char How) {
    if (FPid <= 0) return;
    if (write(FGo, &How, 1) != 1) kill(FPid, SIGKILL);
    close(FGo);
    waitpid(FPid, nullptr, 0);
    FPid = 0;
  }
  std::string Folder;

private:
  pid_t FPid = 0;
  int FGo = -1;
};

} // namespace

TEST(RegistryStore, AKilledProgramsStoreIsRemovedByTheNextOneAndALiveOnesNever) {
  // The test program's temporary folder is its own already: only its children's are there.
  const char* prefix = "tbxorphan.";
  TFolderMaker killed(prefix), live(prefix), ended(prefix);
  ASSERT_FALSE(killed.Folder.empty());
  ASSERT_FALSE(live.Folder.empty());
  ASSERT_FALSE(ended.Folder.empty());
  std::ofstream(killed.Folder + "/registry.dat") << "settings";
  // A folder of the name without an owner file (one being made) is left alone.
  const char* t = std::getenv("TMPDIR");
  const std::string unowned = std::string(t && *t ? t : "/tmp") + "/" + prefix + "unowned";
  std::filesystem::create_directory(unowned);

  // Nothing to remove while every maker runs.
  EXPECT_EQ(RemoveOrphanedTempFolders(prefix), 0);
  killed.End('k');
  ended.End('x');
  EXPECT_TRUE(std::filesystem::exists(killed.Folder)) << "a kill leaves the folder behind";
  EXPECT_FALSE(std::filesystem::exists(ended.Folder)) << "an ordinary end removes its own";

  // The next program's store: the killed program's goes, the live one's stays.
  const std::string next = Utf16ToUtf8(MakeOwnedTempFolder(prefix));
  ASSERT_FALSE(next.empty());
  EXPECT_FALSE(std::filesystem::exists(killed.Folder));
  EXPECT_TRUE(std::filesystem::exists(live.Folder));
  EXPECT_TRUE(std::filesystem::exists(unowned));
  EXPECT_EQ(RemoveOrphanedTempFolders(prefix), 0) << "this program's own folder is live";
  EXPECT_TRUE(std::filesystem::exists(next));

  live.End('k');
  EXPECT_EQ(RemoveOrphanedTempFolders(prefix), 1);
  EXPECT_FALSE(std::filesystem::exists(live.Folder));
  std::filesystem::remove(unowned);
}
