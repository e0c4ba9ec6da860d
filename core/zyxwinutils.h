// What the system needs of the operating system around files, folders, windows and
// accounts. Nothing here raises: failures answer false, 0 or the empty text.
#pragma once
#include <cstdint>
#include <string>

#include "core/zyxsys.h"
#include "platform/files.h"
#include "platform/process.h"
#include "platform/rect.h"
#include "platform/wndsys.h"

using TWndHandle = plat::TWndHandle;

// ---- Files and folders ----

// "\\" or "/": either separates the folders of a path the system is given.
constexpr bool IsDirSeparator(char16_t C) { return C == u'\\' || C == u'/'; }
// Dir with one separator (the platform's) put at its end unless it ends in one; empty stays
// empty.
std::u16string WithTrailingDirSeparator(std::u16string Dir);

// This library's own full file name in its long form, computed at start-up.
std::u16string GetThisModuleFileName();
// The folder of that file with one trailing separator.
std::u16string GetThisModuleDir();
std::u16string ComputeModuleFileName();
// The executable's full image name (Windows Vista and later); empty before or on failure.
std::u16string ProcessImageName();
// The long form of Path (at most 259 characters); empty when the conversion fails.
std::u16string LongPathName(const std::u16string& Path);
// The temporary folder with one trailing separator, or empty.
std::u16string GetTempDir();
// A file name in the temporary folder that no file had: Prefix, the process id and a
// serial as 8 upper-case hexadecimal digits each, and Ext (with a "." put in front when
// missing). The name is claimed by creating the file (empty, exclusively): the caller
// owns it and deletes it. Empty when no file can be created there.
std::u16string UniqueTempFileName(const std::u16string& Prefix, const std::u16string& Ext);
bool DirExists(const std::u16string& Path);
// Creates the folder and its missing parents; whether the folder is there now.
bool ForceDirs(const std::u16string& Path);
bool FileCopy(const std::u16string& Source, const std::u16string& Target, bool FailIfExists);

// The shell folder of a plat::csidl identifier (no trailing separator), or empty.
std::u16string GetSpecialFolder(int32_t CSIDL);
// The user's documents folder with a trailing separator, or empty.
std::u16string GetPersonalDir();

// Folder kinds of the company's data folders.
constexpr int32_t fiUserAppData = 0;   // the current user's roaming application data
constexpr int32_t fiCommonAppData = 1; // the application data of all users
inline constexpr char16_t MakerFolderName[] = u"Zyxcorp";

// The company's folder in the application data of the kind (no trailing separator).
std::u16string GetMakerDir(TWndHandle Wnd, int32_t FolderIndex, bool Create);
// Its sub-folder Sub (no trailing separator).
std::u16string GetMakerDataDir(const std::u16string& Sub, TWndHandle Wnd, int32_t FolderIndex,
                               bool Create);
// The data folder of one installation: its full path turned into one folder name below the
// company's folder, then Sub; with a trailing separator.
std::u16string GetInstallDataDir(const std::u16string& InstallDir, bool Create, int32_t FolderIndex,
                                 const std::u16string& Sub = {});
// The folder name GetInstallDataDir makes of a full path: every ":", "\" and "/" becomes "_".
std::u16string FlattenPathToFolderName(const std::u16string& FullPath);

// ---- Access rights ----

// Where the grants below go; tests replace it.
using TGrantAccessFunc = bool (*)(const std::u16string& Path, uint32_t AccessMask,
                                  const std::u16string& AccountName, bool InheritToChildren);
extern TGrantAccessFunc GrantAccessFunc;

// Sets AccessMask for the account (the current user when empty) in the access list of the
// file or folder; InheritIndex 0: inherited by nothing, 1: by sub-folders and files.
bool GrantFileAccess(const std::u16string& Path, uint32_t AccessMask,
                     const std::u16string& AccountName, int32_t InheritIndex);
bool GrantAccessToEveryone(const std::u16string& Path, uint32_t AccessMask);
bool GrantFullAccessToEveryone(const std::u16string& Path);
// Read, write, create and delete for the machine's users, without the right to change
// permissions or ownership; what the all-users folders of the company get.
bool GrantModifyAccessToUsers(const std::u16string& Path);
// The local name of the group of everyone; "Everyone" when the lookup fails.
std::u16string EveryoneAccountName();
// The local name of the group of the machine's users; "Users" when the lookup fails.
std::u16string UsersAccountName();
std::u16string GetUserLogonName();

// ---- Windows and monitors ----

// The window's rectangle; for a minimised window its normal-position rectangle.
bool GetNormalWindowRect(TWndHandle Wnd, TRect& R);
void MoveWindowKeepSize(TWndHandle Wnd, int32_t X, int32_t Y);
// Keeps R's size, centres it on Center and clamps it into Area (right and bottom edges
// first, so left and top win when R is larger than Area).
void CenterRectInArea(TRect& R, const TRect& Center, const TRect& Area);
TRect GetWorkAreaOfWindow(TWndHandle Wnd);
TRect GetWorkAreaFromPoint(TPoint P);
void CenterWindowOnMonitor(TWndHandle Wnd);
bool GetNonClientMetricsRec(plat::TNonClientMetrics& Rec);
// The same for a window drawn at PixelsPerInch (as plat::ReadNonClientMetricsAt reads it).
bool GetNonClientMetricsRec(plat::TNonClientMetrics& Rec, int32_t PixelsPerInch);

// The registered message "ZYX_ENABLEDISABLE", sent before the system disables (wParam 0)
// or re-enables (wParam 1) a window of someone else; a window that answers non-zero takes
// care of itself.
inline constexpr char16_t EnableDisableMessageName[] = u"ZYX_ENABLEDISABLE";
uint32_t EnableDisableMessage();
// 0: no window; 1: disabled here; 2: was already disabled; otherwise the low 16 bits of
// the window's own non-zero answer.
uint32_t DisableWindowByMessage(TWndHandle Wnd);
// Gives back a window that DisableWindowByMessage answered State for (acts only on 1).
void EnableWindowByMessage(TWndHandle Wnd, uint32_t State);

// ---- Threads and versions ----

// A real handle of the calling thread, which the caller closes; 0 on failure.
plat::TThreadHandle DuplicateThreadHandle();
bool CheckWin32Version(uint32_t Major, uint32_t Minor, uint32_t Platform);
bool IsWin2000OrLater();
bool IsVistaOrLater();

// Start-up and shut-down of this module.
void InitZyxWinUtils();
void DoneZyxWinUtils();
