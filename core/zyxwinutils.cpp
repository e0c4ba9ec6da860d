/*
 * Wraps the platform's file, folder, access-right, window and version calls so that failure shows
 * only in the result. InitZyxWinUtils caches the module's file name and registers the window
 * message; without the cache, GetThisModuleFileName works the name out on each call. The
 * data-folder functions build on one another: GetInstallDataDir flattens an installation path into
 * one name, GetMakerDataDir puts it below the folder of GetMakerDir, and a folder they newly
 * create passes through GrantFolder. Temporary names share one run of serials, guarded by a lock.
 */
#include "core/zyxwinutils.h"

#include <atomic>

#include "core/clock.h"
#include "platform/security.h"
#include "platform/threads.h"

TGrantAccessFunc GrantAccessFunc = plat::GrantAccess;

namespace {

constexpr size_t MaxPathChars = 260;

// Keeps the separator at the cut, so "C:\App\x.dll" gives "C:\App\" and "C:x" gives "C:". A name
// without any separator gives the empty text.
std::u16string ExtractDir(const std::u16string& FileName) {
  size_t cut = FileName.find_last_of(u"\\/:");
  return cut == std::u16string::npos ? std::u16string() : FileName.substr(0, cut + 1);
}

// Fills the digits from the right, one nibble a turn: 0x1A2B gives "00001A2B". The fixed width
// keeps the process id and the serial apart in a temporary name.
std::u16string Hex8(uint32_t V) {
  std::u16string s(8, u'0');
  for (int i = 7; i >= 0; --i, V >>= 4) s[i] = u"0123456789ABCDEF"[V & 15];
  return s;
}

// Module state.
std::atomic<uint32_t> gEnableDisableMsg{0};
// Kept from start-up to unload; a plain pointer, so that no destructor of its own runs in
// an order of its own when the library unloads.
std::u16string* gModuleFileName = nullptr;
uint32_t gSerialRunStart = 0; // the serials of UniqueTempFileName, under its lock
// The serials from gSerialRunStart to this one, counted modulo 2^32, are the run already given
// out.
uint32_t gLastSerial = 0;

plat::TOsCriticalSection& UniqueNameLock() {
  // Made by the start-up (InitZyxWinUtils), so it outlives the shut-down.
  static plat::TOsCriticalSection lock;
  return lock;
}

struct TUniqueNameGuard {
  TUniqueNameGuard() { UniqueNameLock().Enter(); }
  ~TUniqueNameGuard() { UniqueNameLock().Leave(); }
  TUniqueNameGuard(const TUniqueNameGuard&) = delete;
  TUniqueNameGuard& operator=(const TUniqueNameGuard&) = delete;
};

// Unsigned distances from the start of the run decide whether T lies inside it, which stays right
// across the wrap. With a run from 0xFFFFFFFF to 0, T = 0 has distance 1, not above the run's 1,
// so the answer is 1. A T outside the run starts a new one.
uint32_t NextSerial(uint32_t T) {
  // The run of serials given out may wrap past 2^32.
  if (T - gSerialRunStart <= gLastSerial - gSerialRunStart) return ++gLastSerial;
  // The former run is forgotten here. If one of its serials comes up again, only the file that
  // still bears the name makes UniqueTempFileName pass over it.
  gSerialRunStart = gLastSerial = T;
  return T;
}

std::u16string GrantFolder(const std::u16string& Dir, int32_t FolderIndex) {
  // Every user of the machine writes to the shared folders, but none may take them over.
  if (FolderIndex != fiUserAppData) GrantModifyAccessToUsers(Dir);
  return Dir;
}

} // namespace

// ---- Files and folders ----

std::u16string ComputeModuleFileName() {
  std::u16string name;
  // Empty before Windows Vista or on failure; the next line then falls back to the module's file
  // name.
  if (plat::ThisModuleIsExecutable()) name = ProcessImageName();
  if (name.empty()) name = plat::ThisModuleFileName();
  // LongPathName answers empty for a long form of 260 characters or more; the name is then kept as
  // it was.
  std::u16string longName = LongPathName(name);
  return longName.empty() ? name : longName;
}

std::u16string GetThisModuleFileName() {
  return gModuleFileName ? *gModuleFileName : ComputeModuleFileName();
}

std::u16string GetThisModuleDir() { return ExtractDir(GetThisModuleFileName()); }

std::u16string ProcessImageName() {
  return IsVistaOrLater() ? plat::ProcessImageName() : std::u16string();
}

std::u16string LongPathName(const std::u16string& Path) {
  if (!IsWin2000OrLater()) return Path;
  std::optional<std::u16string> r = plat::LongPathName(Path);
  // No value leaves the path as given, while a value too long for MaxPathChars, which counts the
  // terminating null, becomes empty.
  if (!r) return Path;
  return r->size() < MaxPathChars ? *r : std::u16string();
}

std::u16string WithTrailingDirSeparator(std::u16string Dir) {
  // Leaving empty alone keeps a failed folder lookup recognisable; a lone separator would name the
  // root instead.
  if (!Dir.empty() && !IsDirSeparator(Dir.back())) Dir += plat::PathDelim;
  return Dir;
}

std::u16string GetTempDir() { return WithTrailingDirSeparator(plat::TempFolder()); }

std::u16string UniqueTempFileName(const std::u16string& Prefix, const std::u16string& Ext) {
  // Held until the name is claimed, since NextSerial reads and changes the run without a lock of
  // its own.
  TUniqueNameGuard guard;
  std::u16string head = GetTempDir() + Prefix + Hex8(plat::ProcessId());
  std::u16string ext = Ext;
  if (!ext.empty() && ext[0] != u'.') ext.insert(ext.begin(), u'.');
  uint32_t t = Clock::Tick();
  for (;;) {
    uint32_t serial = NextSerial(t);
    std::u16string name = head + Hex8(serial) + ext;
    // Creating the file claims the name: a name only tested for existence could be taken
    // by someone else before the caller opens it.
    switch (plat::CreateNewFile(name)) {
    case plat::TCreateNew::Created:
      return name;
    case plat::TCreateNew::Exists:
      // One past the last serial lies outside the run, so NextSerial starts a new run there: after
      // a taken 0x53000000 it tries 0x53000001.
      t = serial + 1;
      break;
    case plat::TCreateNew::Failed:
      // Only a taken name is tried again; in a folder that refuses new files the loop would
      // otherwise not end.
      return {};
    }
  }
}

bool DirExists(const std::u16string& Path) { return plat::DirExistsAt(Path); }

// Works upwards by recursion until a level exists, then creates the missing ones on the way back.
// "C:\a\b" asks for "C:\a\", which asks for "C:\", which counts as there.
bool ForceDirs(const std::u16string& Path) {
  if (Path.empty()) return true;
  std::u16string dir = Path;
  // ExtractDir hands over parents with their separator. Left on, it would make ExtractDir return
  // the same text again and the recursion would not end.
  if (IsDirSeparator(dir.back())) dir.pop_back();
  if (dir.size() <= 2) return true; // a drive
  if (DirExists(dir)) return true;
  if (!ForceDirs(ExtractDir(dir))) return false;
  // Another process may create it at the same moment.
  return plat::MakeDir(dir) || DirExists(dir);
}

bool FileCopy(const std::u16string& Source, const std::u16string& Target, bool FailIfExists) {
  return plat::CopyFileTo(Source, Target, FailIfExists);
}

std::u16string GetSpecialFolder(int32_t CSIDL) { return plat::SpecialFolder(nullptr, CSIDL); }

std::u16string GetPersonalDir() {
  return WithTrailingDirSeparator(GetSpecialFolder(plat::csidl::Personal));
}

std::u16string GetMakerDir(TWndHandle Wnd, int32_t FolderIndex, bool Create) {
  int32_t csidl;
  switch (FolderIndex) {
  case fiUserAppData:
    csidl = plat::csidl::AppData;
    break;
  case fiCommonAppData:
    csidl = plat::csidl::CommonAppData;
    break;
  default:
    return {};
  }
  // The base folder is requested with the create flag whatever Create says; Create governs only
  // the company's folder below it.
  std::u16string base = plat::SpecialFolder(Wnd, csidl | plat::csidl::FlagCreate);
  if (base.empty()) return {};
  std::u16string dir = WithTrailingDirSeparator(base) + MakerFolderName;
  // Rights are granted only when this call found the folder missing, so an existing folder keeps
  // the rights it has. The path is returned even when creating it fails.
  if (Create && !DirExists(dir) && ForceDirs(dir)) GrantFolder(dir, FolderIndex);
  return dir;
}

std::u16string GetMakerDataDir(const std::u16string& Sub, TWndHandle Wnd, int32_t FolderIndex,
                               bool Create) {
  // This comes first so that the company's folder gets its own grant; ForceDirs below would create
  // it as a mere missing parent, without one.
  std::u16string dir = GetMakerDir(Wnd, FolderIndex, Create);
  if (dir.empty() || Sub.empty()) return dir;
  dir = WithTrailingDirSeparator(dir) + Sub;
  if (Create && !DirExists(dir) && ForceDirs(dir)) GrantFolder(dir, FolderIndex);
  return dir;
}

std::u16string FlattenPathToFolderName(const std::u16string& FullPath) {
  std::u16string s = FullPath;
  for (auto& c : s)
    if (c == u':' || IsDirSeparator(c)) c = u'_';
  return s;
}

std::u16string GetInstallDataDir(const std::u16string& InstallDir, bool Create, int32_t FolderIndex,
                                 const std::u16string& Sub) {
  // The separator is added before flattening because it becomes part of the name: "C:\App" and
  // "C:\App\" both end up as "C__App_".
  std::u16string dir =
      InstallDir.empty() ? GetThisModuleDir() : WithTrailingDirSeparator(InstallDir);
  std::u16string full = plat::FullPathName(dir);
  if (full.empty()) full = dir;
  // A universal name, where there is one, replaces the full path, so the folder name does not hang
  // on a drive letter.
  std::u16string unc = plat::UniversalPathName(full);
  if (!unc.empty()) full = unc;
  std::u16string name = FlattenPathToFolderName(full);
  // Sub is added after flattening, so its separator stays a real folder level.
  if (!Sub.empty()) name += plat::PathDelim + Sub;
  return WithTrailingDirSeparator(GetMakerDataDir(name, nullptr, FolderIndex, Create));
}

// ---- Access rights ----

bool GrantFileAccess(const std::u16string& Path, uint32_t AccessMask,
                     const std::u16string& AccountName, int32_t InheritIndex) {
  // Any InheritIndex other than 1 means no inheritance.
  return GrantAccessFunc(Path, AccessMask, AccountName, InheritIndex == 1);
}

bool GrantAccessToEveryone(const std::u16string& Path, uint32_t AccessMask) {
  return GrantFileAccess(Path, AccessMask, EveryoneAccountName(), 1);
}

bool GrantFullAccessToEveryone(const std::u16string& Path) {
  return GrantAccessToEveryone(Path, plat::access::FileAll);
}

bool GrantModifyAccessToUsers(const std::u16string& Path) {
  return GrantFileAccess(Path, plat::access::FileModify, UsersAccountName(), 1);
}

std::u16string EveryoneAccountName() {
  return plat::WellKnownGroupName(plat::TWellKnownGroup::Everyone).value_or(u"Everyone");
}

std::u16string UsersAccountName() {
  return plat::WellKnownGroupName(plat::TWellKnownGroup::Users).value_or(u"Users");
}

std::u16string GetUserLogonName() { return plat::UserLogonName(); }

// ---- Windows and monitors ----

bool GetNormalWindowRect(TWndHandle Wnd, TRect& R) {
  R = TRect{};
  return plat::WindowIsMinimized(Wnd) ? plat::NormalWindowRect(Wnd, R) : plat::WindowRect(Wnd, R);
}

void MoveWindowKeepSize(TWndHandle Wnd, int32_t X, int32_t Y) {
  // The same choice as in GetNormalWindowRect, so a position worked out from its rectangle is
  // applied to the same kind of placement.
  if (plat::WindowIsMinimized(Wnd))
    plat::MoveNormalTopLeft(Wnd, X, Y);
  else
    plat::MoveWindowTopLeft(Wnd, X, Y);
}

// For example, R of 200 x 100 centred on {900, 750, 1000, 800} starts at 850, 725; in an area of
// 1000 x 800 it is pulled back to 800, 700.
void CenterRectInArea(TRect& R, const TRect& Center, const TRect& Area) {
  int32_t w = R.Width(), h = R.Height();
  R.Left = Center.Left + (Center.Width() - w) / 2;
  R.Top = Center.Top + (Center.Height() - h) / 2;
  if (R.Left + w > Area.Right) R.Left = Area.Right - w;
  if (R.Top + h > Area.Bottom) R.Top = Area.Bottom - h;
  if (R.Left < Area.Left) R.Left = Area.Left;
  if (R.Top < Area.Top) R.Top = Area.Top;
  R.Right = R.Left + w;
  R.Bottom = R.Top + h;
}

TRect GetWorkAreaOfWindow(TWndHandle Wnd) { return plat::WorkAreaFromWindow(Wnd); }

TRect GetWorkAreaFromPoint(TPoint P) { return plat::WorkAreaFromPoint(P); }

void CenterWindowOnMonitor(TWndHandle Wnd) {
  TRect r;
  if (!GetNormalWindowRect(Wnd, r)) return;
  TRect area = GetWorkAreaOfWindow(Wnd);
  CenterRectInArea(r, area, area);
  MoveWindowKeepSize(Wnd, r.Left, r.Top);
}

namespace {
// An empty record of the size the system knows: systems before version 6 know it without
// its last field.
plat::TNonClientMetrics EmptyNonClientMetrics() {
  plat::TNonClientMetrics r{};
  // The size tells the system which layout to fill; the 4 bytes of difference are the last field.
  r.cbSize = plat::OsVersion().Major < 6 ? 500 : 504;
  return r;
}
} // namespace

bool GetNonClientMetricsRec(plat::TNonClientMetrics& Rec) {
  Rec = EmptyNonClientMetrics();
  return plat::ReadNonClientMetrics(Rec);
}

bool GetNonClientMetricsRec(plat::TNonClientMetrics& Rec, int32_t PixelsPerInch) {
  Rec = EmptyNonClientMetrics();
  return plat::ReadNonClientMetricsAt(Rec, PixelsPerInch);
}

// Threads may race here without harm, as registering the same name again gives the same number. A
// failed registration leaves 0 stored, so the next call tries again.
uint32_t EnableDisableMessage() {
  uint32_t m = gEnableDisableMsg.load();
  if (m == 0) {
    m = plat::RegisterWindowMsg(EnableDisableMessageName);
    gEnableDisableMsg.store(m);
  }
  return m;
}

// The window may belong to another, possibly hung, process: no answer in time counts as 0.
constexpr uint32_t kEnableDisableTimeoutMs = 2000;

uint32_t DisableWindowByMessage(TWndHandle Wnd) {
  if (!Wnd || !plat::IsWindowHandle(Wnd)) return 0;
  intptr_t answer = 0;
  plat::SendWindowMsgTimeout(Wnd, EnableDisableMessage(), 0, 0, kEnableDisableTimeoutMs, answer);
  // The window has handled the request, so its enabled state is left alone. An answer of 0x12345
  // is returned as 0x2345.
  if (answer != 0) return static_cast<uint32_t>(answer) & 0xFFFF;
  // Tested before disabling, so that EnableWindowByMessage later leaves a window disabled that was
  // so beforehand.
  if (!plat::WindowIsEnabled(Wnd)) return 2;
  plat::SetWindowEnabled(Wnd, false);
  return 1;
}

void EnableWindowByMessage(TWndHandle Wnd, uint32_t State) {
  if (State != 1) return;
  intptr_t answer = 0;
  plat::SendWindowMsgTimeout(Wnd, EnableDisableMessage(), 1, 0, kEnableDisableTimeoutMs, answer);
  if (answer == 0) plat::SetWindowEnabled(Wnd, true);
}

// ---- Threads and versions ----

plat::TThreadHandle DuplicateThreadHandle() { return plat::DuplicateCurrentThreadHandle(); }

bool CheckWin32Version(uint32_t Major, uint32_t Minor, uint32_t Platform) {
  plat::TOsVersion v = plat::OsVersion();
  // Minor counts only when Major is equal: version 6.0 satisfies a request for 5.1. The platform
  // must match exactly.
  return v.PlatformId == Platform && (v.Major > Major || (v.Major == Major && v.Minor >= Minor));
}

bool IsWin2000OrLater() { return CheckWin32Version(5, 0, plat::osplatform::WindowsNT); }

bool IsVistaOrLater() { return CheckWin32Version(6, 0, plat::osplatform::WindowsNT); }

// ---- Start-up ----

void InitZyxWinUtils() {
  EnableDisableMessage();
  if (!gModuleFileName) gModuleFileName = new std::u16string(ComputeModuleFileName());
  UniqueNameLock();
}

void DoneZyxWinUtils() {
  delete gModuleFileName;
  // Without this GetThisModuleFileName would read the deleted text; with it the name is computed
  // afresh.
  gModuleFileName = nullptr;
}
