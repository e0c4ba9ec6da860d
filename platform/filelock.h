// Locks shared between processes through a lock file that disappears with its last holder.
#pragma once
#include <string>

namespace plat {

enum class TFileLockMode { Shared, Exclusive };
using TFileLockHandle = void*;

// Opens (creating when missing) the file and takes the lock without waiting; none when
// another holder's lock conflicts or the file cannot be opened. Links are not followed; a
// created file is readable and writable by its user only.
TFileLockHandle TryLockFile(const std::u16string& Path, TFileLockMode Mode);
// Releases the lock; the file is removed when nobody else holds it.
void UnlockFile(TFileLockHandle Handle);

// A folder private to the current user for lock files, with a trailing separator; created
// when missing. Empty when none can be had.
std::u16string PrivateLockDir();

// A new folder of this user's only in the temporary folder, its name Prefix and a unique
// ending, removed with all in it when this process ends (not when a process it started
// ends); empty when none can be made. The native build only (Windows builds: empty).
// A program killed before its clean-up leaves its folders behind: the next one made with the
// same Prefix first removes those whose maker no longer runs (see RemoveOrphanedTempFolders).
std::u16string MakeOwnedTempFolder(const char* Prefix);
// Removes this user's folders of MakeOwnedTempFolder whose names begin with Prefix, in the
// temporary folder, where their maker has ended, however it ended; the folder of a live maker
// is never touched. Answers how many went. The native build only (Windows builds: 0; the
// private test settings there are volatile keys, which the system drops with the session).
int RemoveOrphanedTempFolders(const char* Prefix);

// For test programs: the lock files, named semaphores and temporary files of this process
// and of the processes it starts go to a folder of their own, removed when this process
// ends, so that test programs running side by side never see each other's. The home folder
// and the data, settings and cache folders below it (HOME, XDG_DATA_HOME, ...) move there too:
// what the programs make in the user's folders never reaches the real ones. Nothing in the
// Windows builds (the Wine prefix is the build's own).
void UsePrivateRuntimeFolder();

} // namespace plat
