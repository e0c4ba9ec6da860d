/*
 * Answers path, folder and module queries and does simple file operations for callers that use
 * UTF-16 paths. Incoming paths become UTF-8 with forward slashes before the system sees them, and
 * path results go back as UTF-16. Failure comes back as false, an empty string or an enum value
 * rather than as an error code. Special folders come from environment variables or the user's
 * folder settings, with fixed defaults behind them.
 */
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <string>

#include "platform/files.h"
#include "platform/unicode.h"

namespace plat {

namespace {

// Paths come in with "\" or "/" as separators.
std::string Native(const std::u16string& Path) {
  std::string s = Utf16ToUtf8(Path);
  for (auto& c : s)
    if (c == '\\') c = '/';
  return s;
}

std::u16string FromNative(const std::string& s) { return Utf8ToUtf16(s); }

// stat follows symbolic links, so a link counts as its target and a dangling link as nothing
// there.
bool StatOf(const std::u16string& Path, struct stat& st) {
  return !Path.empty() && ::stat(Native(Path).c_str(), &st) == 0;
}

std::string EnvOr(const char* Name, const std::string& Default) {
  const char* v = std::getenv(Name);
  // A variable that is set but empty counts as unset.
  return v && *v ? std::string(v) : Default;
}

std::string Home() { return EnvOr("HOME", ""); }

bool MakeDirs(const std::string& Path) {
  if (Path.empty()) return false;
  std::string cur;
  size_t pos = 0;
  while (pos != std::string::npos) {
    // Each round makes one longer prefix: "/a/b" gives "/a", then "/a/b". Searching from pos + 1
    // skips the leading slash, which would otherwise yield an empty prefix.
    size_t next = Path.find('/', pos + 1);
    cur = Path.substr(0, next);
    if (!cur.empty() && ::mkdir(cur.c_str(), 0777) != 0 && errno != EEXIST) return false;
    pos = next;
  }
  // EEXIST is also reported when a plain file has the name, so the final path is checked to be a
  // folder.
  struct stat st;
  return ::stat(Path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// The folder ~/.config/user-dirs.dirs names for Key ("XDG_DOCUMENTS_DIR"), $HOME expanded.
std::string UserDir(const char* Key, const std::string& Default) {
  std::string file = EnvOr("XDG_CONFIG_HOME", Home() + "/.config") + "/user-dirs.dirs";
  int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return Default;
  std::string text;
  char buf[4096];
  ssize_t n;
  while ((n = ::read(fd, buf, sizeof buf)) > 0) text.append(buf, static_cast<size_t>(n));
  ::close(fd);
  std::string prefix = std::string(Key) + "=\"";
  size_t at = 0;
  while ((at = text.find(prefix, at)) != std::string::npos) {
    // Only a match at the start of a line counts, so a commented-out "#XDG_DOCUMENTS_DIR=" entry
    // is passed over.
    if (at == 0 || text[at - 1] == '\n') {
      size_t start = at + prefix.size();
      size_t end = text.find('"', start);
      if (end == std::string::npos) break;
      std::string v = text.substr(start, end - start);
      // The 5 is the length of "$HOME": "$HOME/Docs" keeps "/Docs" behind the real home folder.
      if (v.rfind("$HOME", 0) == 0) v = Home() + v.substr(5);
      return v;
    }
    at += prefix.size();
  }
  return Default;
}

} // namespace

bool FileExistsAt(const std::u16string& Path) {
  struct stat st;
  return StatOf(Path, st) && !S_ISDIR(st.st_mode);
}

bool DirExistsAt(const std::u16string& Path) {
  struct stat st;
  return StatOf(Path, st) && S_ISDIR(st.st_mode);
}

bool MakeDir(const std::u16string& Path) {
  return !Path.empty() && ::mkdir(Native(Path).c_str(), 0777) == 0;
}

bool RemoveDir(const std::u16string& Path) {
  return !Path.empty() && ::rmdir(Native(Path).c_str()) == 0;
}

bool DeleteFileAt(const std::u16string& Path) {
  return !Path.empty() && ::unlink(Native(Path).c_str()) == 0;
}

bool CopyFileTo(const std::u16string& Source, const std::u16string& Target, bool FailIfExists) {
  if (Source.empty() || Target.empty()) return false;
  int in = ::open(Native(Source).c_str(), O_RDONLY | O_CLOEXEC);
  if (in < 0) return false;
  struct stat st;
  // Opening a folder read-only succeeds on POSIX, so folders have to be turned away here, before
  // the target is created or emptied.
  if (::fstat(in, &st) != 0 || S_ISDIR(st.st_mode)) {
    ::close(in);
    return false;
  }
  // O_EXCL makes the test for an existing target and its creation one step, so no other process
  // can slip in between.
  int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (FailIfExists ? O_EXCL : O_TRUNC);
  int out = ::open(Native(Target).c_str(), flags, st.st_mode & 0777);
  if (out < 0) {
    ::close(in);
    return false;
  }
  bool ok = true;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(in, buf, sizeof buf);
    if (n == 0) break;
    if (n < 0) {
      if (errno == EINTR) continue;
      ok = false;
      break;
    }
    // write may take fewer bytes than offered, so the rest of the buffer is offered again until
    // all n are out.
    for (ssize_t done = 0; done < n;) {
      ssize_t w = ::write(out, buf + done, static_cast<size_t>(n - done));
      if (w < 0 && errno == EINTR) continue;
      if (w <= 0) {
        ok = false;
        break;
      }
      done += w;
    }
    if (!ok) break;
  }
  ::close(in);
  // Some file systems report a delayed write error only at close, so its result decides success
  // too.
  if (::close(out) != 0) ok = false;
  return ok;
}

TCreateNew CreateNewFile(const std::u16string& Path) {
  if (Path.empty()) return TCreateNew::Failed;
  // The file is created empty and closed again; O_EXCL ensures that of several callers racing for
  // one name just one gets Created.
  int fd = ::open(Native(Path).c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd >= 0) {
    ::close(fd);
    return TCreateNew::Created;
  }
  return errno == EEXIST ? TCreateNew::Exists : TCreateNew::Failed;
}

// Only puts the working folder in front of a relative path; "." and ".." parts stay as they are,
// and the path need not exist.
std::u16string FullPathName(const std::u16string& Path) {
  if (Path.empty()) return {};
  std::string p = Native(Path);
  if (p[0] == '/') return FromNative(p);
  char cwd[PATH_MAX];
  if (!::getcwd(cwd, sizeof cwd)) return {};
  std::string base = cwd;
  if (base.empty() || base.back() != '/') base += '/';
  return FromNative(base + p);
}

std::u16string UniversalPathName(const std::u16string&) { return {}; }

std::optional<std::u16string> LongPathName(const std::u16string& Path) {
  // No short names here: the long form is the path itself, when there is something there.
  struct stat st;
  // Nothing at the path gives an optional that holds an empty string, not nullopt.
  if (!StatOf(Path, st)) return std::u16string();
  return FromNative(Native(Path));
}

std::u16string TempFolder() { return FromNative(EnvOr("TMPDIR", "/tmp")); }

std::u16string SpecialFolder(TWndHandle, int32_t Csidl) {
  std::string home = Home();
  std::string dir;
  // The create flag is masked off to find the folder and looked at again below, when the folder is
  // missing.
  switch (Csidl & ~csidl::FlagCreate) {
  case csidl::AppData:
  case csidl::LocalAppData:
    if (!home.empty() || std::getenv("XDG_DATA_HOME"))
      dir = EnvOr("XDG_DATA_HOME", home + "/.local/share");
    break;
  case csidl::CommonAppData: {
    std::string dirs = EnvOr("XDG_DATA_DIRS", "/usr/local/share:/usr/share");
    // The variable is a colon-separated list and its first entry is used; without a colon, find
    // returns npos and substr takes the whole text.
    dir = dirs.substr(0, dirs.find(':'));
    break;
  }
  case csidl::Personal:
    if (!home.empty()) dir = UserDir("XDG_DOCUMENTS_DIR", home + "/Documents");
    break;
  case csidl::Desktop:
    if (!home.empty()) dir = UserDir("XDG_DESKTOP_DIR", home + "/Desktop");
    break;
  default:
    return {};
  }
  while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
  // This also catches the cases above that left dir empty for want of a home folder, and refuses
  // relative paths from the environment.
  if (dir.empty() || dir[0] != '/') return {};
  struct stat st;
  bool exists = ::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
  if (!exists && !((Csidl & csidl::FlagCreate) && MakeDirs(dir))) return {};
  return FromNative(dir);
}

std::u16string ThisModuleFileName() {
  Dl_info info{};
  if (!::dladdr(reinterpret_cast<void*>(&ThisModuleFileName), &info) || !info.dli_fname) return {};
  char full[PATH_MAX];
  // dli_fname can be relative or lead through links; the resolved form is what makes the
  // comparison with ProcessImageName meaningful.
  if (::realpath(info.dli_fname, full)) return FromNative(full);
  return FromNative(info.dli_fname);
}

bool ThisModuleIsExecutable() {
  std::u16string self = ThisModuleFileName();
  return !self.empty() && self == ProcessImageName();
}

std::u16string ProcessImageName() {
  char buf[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
  if (n <= 0) return {};
  // readlink writes no terminating zero, so the string is built from the returned length.
  return FromNative(std::string(buf, static_cast<size_t>(n)));
}

} // namespace plat
