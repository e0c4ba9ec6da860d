// Stand-in of the registry: every key and value of the user lives in one file. Each change
// is written to a temporary file that then replaces the store by rename, so a crash leaves
// the old store or the new one, never a mix; a lock file serialises the processes. Keys
// and value names compare without regard to case, as in the real registry.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>

#include "platform/filelock.h"
#include "platform/registry.h"
#include "platform/unicode.h"

namespace plat {

// Called after the new store is complete in its temporary file and before it replaces the
// old one; tests stop the process here.
void (*RegStoreCommitHook)(const char* TempPath) = nullptr;

namespace {

// Only A to Z change, whatever the locale, so each process builds the same map keys from the same
// store. The length stays the same too.
std::u16string Fold(std::u16string_view s) {
  std::u16string r(s);
  for (auto& c : r)
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c + 32);
  return r;
}

struct TValue {
  std::u16string Name; // as first written
  uint32_t Type = reg::None;
  std::vector<uint8_t> Data;
};

// The map key holds the folded path and Path the spelling to show. The order of Values is the
// index order that KeyEnumValue reports.
struct TKeyData {
  std::u16string Path; // root token and path as created
  std::vector<TValue> Values;

  // The pointer is good only until Values changes or the keys are reloaded, so it must not leave
  // the function passed to TStore::Run.
  TValue* Find(std::u16string_view Name) {
    std::u16string f = Fold(Name);
    for (auto& v : Values)
      if (Fold(v.Name) == f) return &v;
    return nullptr;
  }
};

using TKeys = std::map<std::u16string, TKeyData>; // by folded full path

// A handle keeps a path, not a pointer into the keys, so it survives a reload. If its key is
// deleted, later lookups simply find nothing.
struct THandle {
  std::u16string Path; // folded full path
  bool Writable = false;
};

// Null means that the key is no root; callers use this as the test for one.
const char16_t* RootToken(TRegKey Key) {
  if (Key == KeyClassesRoot) return u"HKEY_CLASSES_ROOT";
  if (Key == KeyCurrentUser) return u"HKEY_CURRENT_USER";
  if (Key == KeyLocalMachine) return u"HKEY_LOCAL_MACHINE";
  if (Key == KeyUsers) return u"HKEY_USERS";
  return nullptr;
}

// ---- Stored form: "TBXREG01", key count, then per key its path and values ----

constexpr char Magic[8] = {'T', 'B', 'X', 'R', 'E', 'G', '0', '1'};

// Low byte first on any machine: 0x0102 is stored as 02 01 00 00.
void Put32(std::string& Out, uint32_t V) {
  for (int i = 0; i < 4; ++i) Out += static_cast<char>(V >> (8 * i) & 0xFF);
}
// The count is in UTF-16 units, not bytes: "AB" takes 4 bytes for the count 2 and 4 for the text.
void PutStr(std::string& Out, const std::u16string& S) {
  Put32(Out, static_cast<uint32_t>(S.size()));
  for (char16_t c : S) {
    Out += static_cast<char>(c & 0xFF);
    Out += static_cast<char>(c >> 8);
  }
}

// The folded path is not stored, as Parse derives it again from Path. The order of fields here
// must match Parse exactly.
std::string Serialize(const TKeys& Keys) {
  std::string out(Magic, sizeof Magic);
  Put32(out, static_cast<uint32_t>(Keys.size()));
  for (const auto& [folded, key] : Keys) {
    PutStr(out, key.Path);
    Put32(out, static_cast<uint32_t>(key.Values.size()));
    for (const auto& v : key.Values) {
      PutStr(out, v.Name);
      Put32(out, v.Type);
      Put32(out, static_cast<uint32_t>(v.Data.size()));
      out.append(reinterpret_cast<const char*>(v.Data.data()), v.Data.size());
    }
  }
  return out;
}

// A cursor over the stored bytes. Once Ok is false it stays false, so several reads may be made
// before testing it. Pos never passes the end of S, which keeps the subtraction S.size() - Pos
// from wrapping.
struct TReader {
  const std::string& S;
  size_t Pos = 0;
  bool Ok = true;

  uint32_t Get32() {
    if (S.size() - Pos < 4) {
      Ok = false;
      return 0;
    }
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t(uint8_t(S[Pos + i])) << (8 * i);
    Pos += 4;
    return v;
  }
  std::u16string GetStr() {
    uint32_t n = Get32();
    // Dividing the bytes left, rather than doubling n, avoids overflow, and the test comes before
    // a string of n units is allocated.
    if (!Ok || (S.size() - Pos) / 2 < n) {
      Ok = false;
      return {};
    }
    std::u16string r(n, u'\0');
    for (uint32_t i = 0; i < n; ++i)
      r[i] = static_cast<char16_t>(uint8_t(S[Pos + 2 * i]) | uint8_t(S[Pos + 2 * i + 1]) << 8);
    Pos += 2 * size_t(n);
    return r;
  }
};

// On false Keys may hold the part read so far; the caller has to clear it.
bool Parse(const std::string& S, TKeys& Keys) {
  Keys.clear();
  if (S.size() < sizeof Magic || std::memcmp(S.data(), Magic, sizeof Magic) != 0) return false;
  TReader r{S, sizeof Magic};
  uint32_t nKeys = r.Get32();
  for (uint32_t k = 0; r.Ok && k < nKeys; ++k) {
    TKeyData key;
    key.Path = r.GetStr();
    uint32_t nValues = r.Get32();
    for (uint32_t i = 0; r.Ok && i < nValues; ++i) {
      TValue v;
      v.Name = r.GetStr();
      v.Type = r.Get32();
      uint32_t size = r.Get32();
      // The size comes from the file, so it is compared with the bytes left before the iterators
      // are formed.
      if (!r.Ok || S.size() - r.Pos < size) return false;
      v.Data.assign(S.begin() + r.Pos, S.begin() + r.Pos + size);
      r.Pos += size;
      key.Values.push_back(std::move(v));
    }
    // If two stored paths fold to the same text, the later one replaces the earlier.
    Keys[Fold(key.Path)] = std::move(key);
  }
  // Bytes left over after the last key also make the store invalid.
  return r.Ok && r.Pos == S.size();
}

// ---- The store of this process ----

struct TFileStamp {
  // The fields together tell whether the store file changed since it was loaded. Save replaces the
  // file by rename, so another process's write normally shows in the inode even if the size is
  // equal.
  bool Exists = false;
  dev_t Dev = 0;
  ino_t Ino = 0;
  off_t Size = 0;
  int64_t MTimeNs = 0;
  bool operator==(const TFileStamp&) const = default;
};

// A file that cannot be examined gives the default stamp, the same value that the store's resets
// put in FStamp.
TFileStamp Stamp(const std::string& Path) {
  struct stat st {};
  TFileStamp s;
  if (stat(Path.c_str(), &st) != 0) return s;
  s.Exists = true;
  s.Dev = st.st_dev;
  s.Ino = st.st_ino;
  s.Size = st.st_size;
  s.MTimeNs = int64_t(st.st_mtim.tv_sec) * 1000000000 + st.st_mtim.tv_nsec;
  return s;
}

// write may take fewer bytes than asked, so the loop goes on from what was taken. A result of 0
// counts as failure, or the loop might never end.
bool WriteAll(int Fd, const std::string& Data) {
  size_t done = 0;
  while (done < Data.size()) {
    ssize_t n = write(Fd, Data.data() + done, Data.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += size_t(n);
  }
  return true;
}

bool ReadAll(const std::string& Path, std::string& Data) {
  int fd = open(Path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  Data.clear();
  char buf[65536];
  for (;;) {
    ssize_t n = read(fd, buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      close(fd);
      return false;
    }
    if (n == 0) break;
    Data.append(buf, size_t(n));
  }
  close(fd);
  return true;
}

// The first usable variable wins; XDG_CONFIG_HOME must be an absolute path. An empty result makes
// the store live in memory. The environment is read on each call, so a change takes effect at the
// next Run.
std::string StoreFolderUtf8() {
  if (const char* d = std::getenv("TBX_REGISTRY_DIR"); d && *d) return d;
  if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x && x[0] == '/')
    return std::string(x) + "/tarbenix";
  if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/tarbenix";
  return {};
}

class TStore {
public:
  // Runs Fn on the up-to-date keys under the process lock and the file lock (shared for
  // reading, exclusive for writing); a writing Fn that answers true has its change stored.
  template <class F>
  bool Run(bool Write, F&& Fn) {
    // The mutex comes first because taking the file lock already changes FFolder and the cached
    // keys; it is also released last. It is not recursive, so Fn must not call back into the
    // store.
    std::lock_guard<std::mutex> g(FMutex);
    TFileLock lock(*this, Write);
    // Must follow the file lock, or another process could replace the store between the reload and
    // the change.
    Refresh();
    if (!Write) return Fn(FKeys);
    // False from a writing Fn skips Save, so Fn may answer false only if it left the keys
    // untouched.
    if (!Fn(FKeys)) return false;
    if (!Save()) {
      FStamp = TFileStamp{}; // reload what is really stored
      FKeys.clear();
      FLoadedFrom.clear();
      return false;
    }
    return true;
  }

  TRegKey AddHandle(std::u16string Path, bool Writable) {
    std::lock_guard<std::mutex> g(FMutex);
    TRegKey h = FNextHandle++;
    FHandles[h] = THandle{std::move(Path), Writable};
    return h;
  }
  bool RemoveHandle(TRegKey Key) {
    std::lock_guard<std::mutex> g(FMutex);
    return FHandles.erase(Key) > 0;
  }
  // The folded path and access of a handle or root; false for an unknown handle.
  bool Resolve(TRegKey Key, THandle& Out) {
    // Roots need no table entry: they resolve at any time and count as writable.
    if (const char16_t* root = RootToken(Key)) {
      Out = THandle{Fold(root), true};
      return true;
    }
    std::lock_guard<std::mutex> g(FMutex);
    auto it = FHandles.find(Key);
    if (it == FHandles.end()) return false;
    // A copy, since the mutex is released before the caller enters Run. The key may be deleted in
    // between, so callers look it up again there.
    Out = it->second;
    return true;
  }

private:
  struct TFileLock {
    int Fd = -1;
    TFileLock(TStore& S, bool Write) {
      // The folder has to be known and created before the lock file in it can be opened.
      S.UpdateFolder();
      if (S.FFolder.empty()) return;
      // The lock is on a file of its own because Save replaces registry.dat: a lock on that file
      // would stay with the replaced one while others locked the new one.
      Fd = open((S.FFolder + "/registry.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
      if (Fd < 0) return;
      while (flock(Fd, Write ? LOCK_EX : LOCK_SH) != 0 && errno == EINTR) {
      }
    }
    ~TFileLock() {
      if (Fd >= 0) close(Fd); // releases the lock
    }
  };

  void UpdateFolder() {
    std::string folder = StoreFolderUtf8();
    if (folder == FFolder) return;
    FFolder = folder;
    // Nothing cached from the former folder may be seen or saved in the new one.
    FStamp = TFileStamp{};
    FKeys.clear();
    FLoadedFrom.clear();
    if (!FFolder.empty()) {
      std::error_code ec;
      std::filesystem::create_directories(FFolder, ec);
      chmod(FFolder.c_str(), 0700);
    }
  }

  std::string DataPath() const { return FFolder + "/registry.dat"; }

  void Refresh() {
    if (FFolder.empty()) return; // no folder: the store lives in this process only
    TFileStamp now = Stamp(DataPath());
    // With a new folder that has no store file, both stamps are the default; the folder comparison
    // still forces the first load.
    if (now == FStamp && FLoadedFrom == FFolder) return;
    FStamp = now;
    FLoadedFrom = FFolder;
    FCorrupt = false;
    FKeys.clear();
    std::string data;
    // Only a file that was read but fails Parse is marked corrupt; a missing one is an empty
    // store.
    if (now.Exists && ReadAll(DataPath(), data) && !Parse(data, FKeys)) {
      FKeys.clear();
      FCorrupt = true;
    }
  }

  bool Save() {
    if (FFolder.empty()) return true;
    std::string tmp = FFolder + "/registry.dat." + std::to_string(getpid()) + ".tmp";
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    // The data must reach the disk before the rename, or a crash could leave the store's name on
    // an incomplete file.
    bool ok = WriteAll(fd, Serialize(FKeys)) && fsync(fd) == 0;
    // close stands first so that it runs even after a failed write; its own failure counts as
    // well.
    ok = close(fd) == 0 && ok;
    if (ok && RegStoreCommitHook) RegStoreCommitHook(tmp.c_str());
    // A damaged store is set aside rather than overwritten.
    if (ok && FCorrupt) rename(DataPath().c_str(), (DataPath() + ".bad").c_str());
    if (!ok || rename(tmp.c_str(), DataPath().c_str()) != 0) {
      unlink(tmp.c_str());
      return false;
    }
    // Syncing the folder makes the rename itself last through a crash. Its result is not tested,
    // as the new store is already in place.
    if (int dir = open(FFolder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
      fsync(dir);
      close(dir);
    }
    FCorrupt = false;
    // Taken while the file lock is still held, so the next Refresh does not reload this process's
    // own write.
    FStamp = Stamp(DataPath());
    return true;
  }

  std::mutex FMutex;
  std::string FFolder, FLoadedFrom;
  TFileStamp FStamp;
  bool FCorrupt = false;
  TKeys FKeys;
  std::map<TRegKey, THandle> FHandles;
  TRegKey FNextHandle = 1;
};

TStore& Store() {
  // Made before the library loads (a host's own settings) or by its start-up, which reads the
  // search's settings: the shut-down finds it.
  static TStore s;
  return s;
}

// The parts of a path, without empty ones.
std::vector<std::u16string_view> Split(std::u16string_view Path) {
  // The parts are views into Path and live no longer than its text. "A\\B\" with a doubled
  // separator gives "A" and "B"; an empty path gives none.
  std::vector<std::u16string_view> parts;
  size_t start = 0;
  while (start <= Path.size()) {
    size_t end = Path.find(u'\\', start);
    if (end == std::u16string_view::npos) end = Path.size();
    if (end > start) parts.push_back(Path.substr(start, end - start));
    start = end + 1;
  }
  return parts;
}

// "hkey_current_user" with "Software\X" gives "hkey_current_user\software\x". An empty path gives
// the folded key itself, which is how a call addresses the handle's own key.
std::u16string Below(const std::u16string& Folded, std::u16string_view Path) {
  std::u16string r = Folded;
  for (auto part : Split(Path)) r += u'\\' + Fold(part);
  return r;
}

// The real registry's longest value name.
constexpr size_t MaxValueName = 16383;

// The root tokens contain no backslash, and each level below adds one.
bool IsRootPath(const std::u16string& Folded) { return Folded.find(u'\\') == Folded.npos; }

bool Exists(const TKeys& Keys, const std::u16string& Folded) {
  // A root counts as existing even without an entry in the map.
  return IsRootPath(Folded) || Keys.count(Folded) > 0;
}

// The stored key of a handle; none for a deleted key or a root without values.
TKeyData* KeyOf(TKeys& Keys, const THandle& H) {
  auto it = Keys.find(H.Path);
  return it != Keys.end() ? &it->second : nullptr;
}

// The path as created, for naming keys made below it.
std::u16string Original(const TKeys& Keys, const THandle& H, TRegKey Key) {
  if (const char16_t* root = RootToken(Key)) return root;
  auto it = Keys.find(H.Path);
  return it != Keys.end() ? it->second.Path : H.Path;
}

} // namespace

// Key is made invalid first, so a failed call never leaves an old handle in it. The handle is
// given out only after the key was found, and it can write only with full access.
bool KeyOpen(TRegKey Parent, std::u16string_view Path, TRegAccess Access, TRegKey& Key) {
  Key = InvalidRegKey;
  THandle parent;
  if (!Store().Resolve(Parent, parent)) return false;
  std::u16string folded = Below(parent.Path, Path);
  if (!Store().Run(false, [&](TKeys& Keys) { return Exists(Keys, folded); })) return false;
  Key = Store().AddHandle(folded, Access == TRegAccess::All);
  return true;
}

bool KeyCreate(TRegKey Parent, std::u16string_view Path, TRegKey& Key) {
  Key = InvalidRegKey;
  THandle parent;
  if (!Store().Resolve(Parent, parent)) return false;
  std::u16string folded = Below(parent.Path, Path);
  bool parentFound = true;
  bool created = Store().Run(true, [&](TKeys& Keys) {
    // Run answers false for several reasons, so a missing parent is recorded separately.
    if (!Exists(Keys, parent.Path)) return parentFound = false;
    std::u16string path = Original(Keys, parent, Parent), f = parent.Path;
    bool changed = false;
    // Each missing level gets its own entry: creating "A\B\C" where A exists adds B and C.
    // KeyEnumSubKey depends on this, as it lists only levels with an entry.
    for (auto part : Split(Path)) {
      path += u'\\';
      path += part;
      f += u'\\' + Fold(part);
      if (!Keys.count(f)) {
        Keys[f].Path = path;
        changed = true;
      }
    }
    // If all levels were there, false spares a rewrite of the store.
    return changed;
  });
  // Nothing to create is no failure: the key is simply opened.
  if (!parentFound ||
      (!created && !Store().Run(false, [&](TKeys& Keys) { return Exists(Keys, folded); })))
    return false;
  Key = Store().AddHandle(folded, true);
  return true;
}

bool KeyClose(TRegKey Key) {
  // Roots and the invalid key have no table entry, so closing them succeeds without effect.
  // Closing an ordinary handle twice fails the second time.
  if (Key == InvalidRegKey || RootToken(Key)) return true;
  return Store().RemoveHandle(Key);
}

// Size is in bytes. Both outputs keep their old contents on failure.
bool KeyQueryInfo(TRegKey Key, std::u16string_view Name, uint32_t& Type, uint32_t& Size) {
  TRegValue v;
  if (!KeyQueryValue(Key, Name, v)) return false;
  Type = v.Type;
  Size = static_cast<uint32_t>(v.Data.size());
  return true;
}

bool KeyQueryValue(TRegKey Key, std::u16string_view Name, TRegValue& Value) {
  THandle h;
  if (!Store().Resolve(Key, h)) return false;
  return Store().Run(false, [&](TKeys& Keys) {
    TKeyData* k = KeyOf(Keys, h);
    TValue* v = k ? k->Find(Name) : nullptr;
    if (!v) return false;
    Value.Type = v->Type;
    // Copied under the locks, since v points into keys that a later Run may reload.
    Value.Data = v->Data;
    return true;
  });
}

bool KeySetValue(TRegKey Key, std::u16string_view Name, uint32_t Type, const void* Data,
                 size_t Size) {
  THandle h;
  // The stored form keeps sizes in 32 bits, so larger data is refused here rather than cut short
  // by Serialize.
  if (!Store().Resolve(Key, h) || !h.Writable || Size > 0xFFFFFFFFu || Name.size() > MaxValueName)
    return false;
  return Store().Run(true, [&](TKeys& Keys) {
    TKeyData* k = KeyOf(Keys, h);
    if (!k && IsRootPath(h.Path)) {
      k = &Keys[h.Path];
      k->Path = RootToken(Key);
    }
    if (!k) return false;
    TValue* v = k->Find(Name);
    if (!v) {
      k->Values.push_back(TValue{std::u16string(Name), 0, {}});
      v = &k->Values.back();
    }
    // Type and data are replaced as a whole; an existing value keeps its name as first written and
    // its index.
    v->Type = Type;
    const uint8_t* p = static_cast<const uint8_t*>(Data);
    v->Data.assign(p, p + Size);
    return true;
  });
}

bool KeyDeleteValue(TRegKey Key, std::u16string_view Name) {
  THandle h;
  if (!Store().Resolve(Key, h) || !h.Writable) return false;
  return Store().Run(true, [&](TKeys& Keys) {
    TKeyData* k = KeyOf(Keys, h);
    TValue* v = k ? k->Find(Name) : nullptr;
    if (!v) return false;
    // The pointer difference is the value's index. Later values move down by one, so a caller that
    // deletes while enumerating must not advance its index.
    k->Values.erase(k->Values.begin() + (v - k->Values.data()));
    return true;
  });
}

bool KeyDeleteTree(TRegKey Parent, std::u16string_view Path) {
  THandle parent;
  if (!Store().Resolve(Parent, parent) || !parent.Writable) return false;
  std::u16string folded = Below(parent.Path, Path);
  // The result is ignored because false may just mean that there was nothing to delete; the second
  // Run decides on success.
  Store().Run(true, [&](TKeys& Keys) {
    bool any = false;
    for (auto it = Keys.begin(); it != Keys.end();) {
      const std::u16string& p = it->first;
      // The separator test keeps siblings apart: deleting "a\b" takes "a\b\c" but not "a\bc".
      bool below = p.size() > folded.size() && p.compare(0, folded.size(), folded) == 0 &&
                   p[folded.size()] == u'\\';
      if (below || (p == folded && !IsRootPath(folded) && !Path.empty())) {
        // erase gives the next entry, so the loop must not advance again.
        it = Keys.erase(it);
        any = true;
        continue;
      }
      if (p == folded && !it->second.Values.empty()) { // an empty path keeps the key itself
        it->second.Values.clear();
        any = true;
      }
      ++it;
    }
    return any;
  });
  // After a failed save the cached keys were dropped, so this looks at the store as it is on disk
  // and reports a key that is still there.
  return Store().Run(false, [&](TKeys& Keys) {
    auto it = Keys.find(folded);
    return it == Keys.end() || (Path.empty() && it->second.Values.empty());
  });
}

TRegEnum KeyEnumValue(TRegKey Key, uint32_t Index, size_t MaxName, size_t MaxData,
                      std::u16string& Name, TRegValue& Value) {
  THandle h;
  if (!Store().Resolve(Key, h)) return TRegEnum::NoMore;
  TRegEnum result = TRegEnum::NoMore;
  Store().Run(false, [&](TKeys& Keys) {
    TKeyData* k = KeyOf(Keys, h);
    if (!k || Index >= k->Values.size()) return false;
    const TValue& v = k->Values[Index];
    // The name limit includes a terminator and the data limit does not: a name of 5 units needs
    // MaxName 6, while 8 bytes fit MaxData 8. Name and Value stay unchanged when too big.
    if (v.Name.size() >= MaxName || v.Data.size() > MaxData) {
      result = TRegEnum::TooBig;
      return false;
    }
    Name = v.Name;
    Value.Type = v.Type;
    Value.Data = v.Data;
    result = TRegEnum::Ok;
    return true;
  });
  return result;
}

bool KeyEnumSubKey(TRegKey Key, uint32_t Index, std::u16string& Name) {
  THandle h;
  if (!Store().Resolve(Key, h)) return false;
  return Store().Run(false, [&](TKeys& Keys) {
    std::u16string prefix = h.Path + u'\\';
    uint32_t i = 0;
    // The map is sorted, so all paths with the prefix stand together and the first other one ends
    // the search.
    for (auto it = Keys.lower_bound(prefix); it != Keys.end(); ++it) {
      if (it->first.compare(0, prefix.size(), prefix) != 0) break;
      // A further separator means a deeper level. With "a\b", "a\b\c" and "a\d" below "a", index 0
      // is b and index 1 is d.
      if (it->first.find(u'\\', prefix.size()) != std::u16string::npos) continue;
      if (i++ == Index) {
        const std::u16string& p = it->second.Path;
        Name = p.substr(p.rfind(u'\\') + 1);
        return true;
      }
    }
    return false;
  });
}

// Returns the units needed with the terminator, whether or not they fit: "ab" needs 3. Buf is
// written only if the whole result fits, so a null Buf just asks for the size.
uint32_t ExpandEnvVars(std::u16string_view Text, char16_t* Buf, uint32_t BufChars) {
  std::u16string out;
  size_t i = 0;
  while (i < Text.size()) {
    size_t close = Text[i] == u'%' ? Text.find(u'%', i + 1) : std::u16string_view::npos;
    // "%%" encloses no name, so its signs are copied one at a time as plain text.
    if (close != std::u16string_view::npos && close > i + 1) {
      std::u16string_view name = Text.substr(i + 1, close - i - 1);
      if (const char* v = std::getenv(Utf16ToUtf8(name).c_str())) {
        out += Utf8ToUtf16(v);
        i = close + 1;
        continue;
      }
      out.append(Text.substr(i, close - i)); // unknown: kept as written
      // The closing sign is looked at again, as it may open the next name: with X unset,
      // "%X%HOME%" keeps "%X" and then expands "%HOME%".
      i = close;
      continue;
    }
    out += Text[i++];
  }
  uint32_t need = static_cast<uint32_t>(out.size() + 1);
  if (Buf && need <= BufChars) {
    std::copy(out.begin(), out.end(), Buf);
    Buf[out.size()] = u'\0';
  }
  return need;
}

std::u16string RegStoreFolder() { return Utf8ToUtf16(StoreFolderUtf8()); }

std::u16string RegTemporaryStoreKey() { return {}; }

bool RegUseTemporaryStore() {
  static bool done = false;
  if (done) return true;
  const std::string folder = Utf16ToUtf8(MakeOwnedTempFolder("tbxreg."));
  // StoreFolderUtf8 looks at this variable first, so the next Run moves to the temporary folder
  // and drops the cached keys.
  if (folder.empty() || setenv("TBX_REGISTRY_DIR", folder.c_str(), 1) != 0) return false;
  // Set only on success: a failed call can be repeated, and later calls keep the same folder.
  done = true;
  return true;
}

} // namespace plat
