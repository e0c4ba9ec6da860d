// Stand-in: flock() on a file opened without following links. The file is removed by the
// last holder; a lock taken on a file that was removed meanwhile is taken again on the
// new file, so two holders never lock different files of the same name.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/filelock.h"
#include "platform/unicode.h"

namespace plat {

namespace {

struct TLock {
  int Fd;
  std::string Path;
};

bool SameFile(int fd, const std::string& path) {
  struct stat a {
  }, b{};
  if (fstat(fd, &a) != 0 || lstat(path.c_str(), &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

} // namespace

TFileLockHandle TryLockFile(const std::u16string& Path, TFileLockMode Mode) {
  std::string path = Utf16ToUtf8(Path);
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return nullptr;
    int op = (Mode == TFileLockMode::Shared ? LOCK_SH : LOCK_EX) | LOCK_NB;
    if (flock(fd, op) != 0) {
      close(fd);
      return nullptr;
    }
    if (SameFile(fd, path)) return new TLock{fd, path};
    close(fd); // removed by its last holder while we opened it: try the new one
  }
  return nullptr;
}

void UnlockFile(TFileLockHandle Handle) {
  if (!Handle) return;
  auto* lock = static_cast<TLock*>(Handle);
  // Nobody else holds the file when an exclusive lock can be had at once.
  if (flock(lock->Fd, LOCK_EX | LOCK_NB) == 0 && SameFile(lock->Fd, lock->Path))
    unlink(lock->Path.c_str());
  close(lock->Fd);
  delete lock;
}

std::u16string PrivateLockDir() {
  const uid_t uid = getuid();
  auto usable = [uid](const std::string& dir) {
    struct stat st {};
    return lstat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == uid &&
           (st.st_mode & 0077) == 0;
  };
  if (const char* run = std::getenv("XDG_RUNTIME_DIR"); run && *run && usable(run)) {
    std::string d = run;
    if (d.back() != '/') d += '/';
    return Utf8ToUtf16(d);
  }
  const char* tmp = std::getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/tarbenix-" + std::to_string(uid);
  mkdir(dir.c_str(), 0700); // fails harmlessly when it exists; checked below
  if (!usable(dir)) return {};
  return Utf8ToUtf16(dir + "/");
}

namespace {
// Each owned folder holds this file, locked (flock) by its maker for as long as it runs: the
// system drops the lock when the process ends in any way, a kill included, so a folder whose
// file can be locked by someone else has lost its owner.
constexpr char OwnerFileName[] = ".owner";

struct TOwnedFolder {
  std::string Path;
  pid_t Owner;
};
std::vector<TOwnedFolder>& OwnedFolders() {
  // The programs' own folders, made before any library loads; the shut-down never reaches it.
  static std::vector<TOwnedFolder> folders;
  return folders;
}
void RemoveOwnedFolders() {
  // Started processes share the folders; only their maker removes them.
  for (const TOwnedFolder& f : OwnedFolders()) {
    if (getpid() != f.Owner) continue;
    std::error_code ec;
    std::filesystem::remove_all(f.Path, ec);
  }
}

// Takes the owner's lock in a new folder: the lock file is locked under another name and only
// then given its own, so that nobody ever finds an unlocked owner file of a live folder. The
// descriptor stays open (and the lock held) until the process ends; started programs do not
// inherit it.
bool LockAsOwner(const std::string& Folder) {
  const std::string taking = Folder + "/" + OwnerFileName + ".new";
  const int fd = open(taking.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return false;
  if (flock(fd, LOCK_EX | LOCK_NB) != 0 ||
      rename(taking.c_str(), (Folder + "/" + OwnerFileName).c_str()) != 0) {
    close(fd);
    return false;
  }
  return true;
}

// The folder Dir/Name when it is one of this user's owned folders whose owner has ended:
// its owner file can be locked. Folders without an owner file (being made, or older) stay.
bool Orphaned(const std::string& Dir, const char* Name) {
  const std::string folder = Dir + "/" + Name;
  struct stat st {};
  if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
    return false;
  const int fd =
      open((folder + "/" + OwnerFileName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return false;
  const bool ended = flock(fd, LOCK_EX | LOCK_NB) == 0;
  close(fd);
  return ended;
}

} // namespace

int RemoveOrphanedTempFolders(const char* Prefix) {
  const char* t = std::getenv("TMPDIR");
  const std::string dir = t && *t ? t : "/tmp";
  const std::string prefix = Prefix;
  DIR* d = opendir(dir.c_str());
  if (!d) return 0;
  // Collected first: the folder is not changed while it is read.
  std::vector<std::string> orphans;
  while (const dirent* e = readdir(d)) {
    if (std::string_view(e->d_name).starts_with(prefix) && Orphaned(dir, e->d_name))
      orphans.push_back(dir + "/" + e->d_name);
  }
  closedir(d);
  int removed = 0;
  for (const std::string& f : orphans) {
    std::error_code ec;
    if (std::filesystem::remove_all(f, ec) > 0 && !ec) ++removed;
  }
  return removed;
}

std::u16string MakeOwnedTempFolder(const char* Prefix) {
  // The folders of programs that ended without their clean-up (killed by a signal or a
  // watchdog) go first.
  RemoveOrphanedTempFolders(Prefix);
  const char* t = std::getenv("TMPDIR");
  std::string templ = std::string(t && *t ? t : "/tmp") + "/" + Prefix + "XXXXXX";
  if (!mkdtemp(templ.data())) return {}; // made for this user only (0700)
  if (!LockAsOwner(templ)) {
    std::error_code ec;
    std::filesystem::remove_all(templ, ec);
    return {};
  }
  if (OwnedFolders().empty()) std::atexit(&RemoveOwnedFolders);
  OwnedFolders().push_back({templ, getpid()});
  return Utf8ToUtf16(templ);
}

void UsePrivateRuntimeFolder() {
  static bool done = false;
  if (done) return;
  const std::string folder = Utf16ToUtf8(MakeOwnedTempFolder("tbxrun."));
  if (folder.empty()) return;
  done = true;
  setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
  setenv("TMPDIR", folder.c_str(), 1);
  // A home of its own: the folders a test makes in the user's application data, documents or
  // settings land there, never in the user's real ones.
  const std::string home = folder + "/home";
  std::error_code ec;
  std::filesystem::create_directories(home, ec);
  setenv("HOME", home.c_str(), 1);
  setenv("XDG_DATA_HOME", (home + "/.local/share").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (home + "/.config").c_str(), 1);
  setenv("XDG_CACHE_HOME", (home + "/.cache").c_str(), 1);
}

} // namespace plat
