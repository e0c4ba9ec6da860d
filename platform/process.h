// The process, its threads, its user and the system's version.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

uint32_t ProcessId();

// The version record of the system: the native stand-in reports itself as Windows NT 10.0.
struct TOsVersion {
  uint32_t Major = 0;
  uint32_t Minor = 0;
  uint32_t Build = 0;
  uint32_t PlatformId = 0;
};
namespace osplatform {
constexpr uint32_t Win32s = 0, Windows = 1, WindowsNT = 2;
}
TOsVersion OsVersion();

// A thread handle: a system handle in the Windows build, an entry of the stand-in's own
// table in the native build; 0 is none.
using TThreadHandle = uintptr_t;
// A real handle of the calling thread (not the pseudo handle), which the caller closes;
// 0 on failure.
TThreadHandle DuplicateCurrentThreadHandle();
void CloseThreadHandle(TThreadHandle Handle);
// Whether the thread still runs; none when that cannot be found out.
std::optional<bool> ThreadIsActive(TThreadHandle Handle);

// The process's command-line parameters after the program's name, split as the system
// splits them.
std::vector<std::u16string> ProcessParams();

// The name the process's user logged on with; empty on failure.
std::u16string UserLogonName();

} // namespace plat
