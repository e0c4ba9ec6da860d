// The system's own stack walk: CaptureStackBackTrace for the addresses, the loader for the
// module and its offset, the module's export table for procedure names.
#include <windows.h>

#include <string>

#include "platform/stacktrace.h"

namespace plat {

namespace {
std::u16string ModuleFileName(HMODULE Module) {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(Module, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return {};
    if (n < buf.size()) {
      buf.resize(n);
      return std::u16string(reinterpret_cast<const char16_t*>(buf.data()), buf.size());
    }
    buf.resize(buf.size() * 2);
  }
}

HMODULE ModuleOf(const void* Address) {
  HMODULE m = nullptr;
  if (!GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                          static_cast<LPCWSTR>(Address), &m))
    return nullptr;
  return m;
}

const IMAGE_NT_HEADERS* NtHeaders(HMODULE Module) {
  auto* base = reinterpret_cast<const BYTE*>(Module);
  auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
  if (dos->e_magic != IMAGE_DOS_SIGNATURE) return nullptr;
  auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return nt->Signature == IMAGE_NT_SIGNATURE ? nt : nullptr;
}

// The exported procedure that starts nearest below the offset.
bool NearestExport(HMODULE Module, uintptr_t Offset, std::u16string& Name, uintptr_t& ProcOffset) {
  const IMAGE_NT_HEADERS* nt = NtHeaders(Module);
  if (!nt) return false;
  const IMAGE_DATA_DIRECTORY& dir = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_EXPORT];
  if (dir.VirtualAddress == 0 || dir.Size == 0) return false;
  auto* base = reinterpret_cast<const BYTE*>(Module);
  auto* exp = reinterpret_cast<const IMAGE_EXPORT_DIRECTORY*>(base + dir.VirtualAddress);
  auto* funcs = reinterpret_cast<const DWORD*>(base + exp->AddressOfFunctions);
  auto* names = reinterpret_cast<const DWORD*>(base + exp->AddressOfNames);
  auto* ordinals = reinterpret_cast<const WORD*>(base + exp->AddressOfNameOrdinals);
  DWORD best = 0;
  const char* bestName = nullptr;
  for (DWORD i = 0; i < exp->NumberOfNames; ++i) {
    DWORD rva = funcs[ordinals[i]];
    if (rva <= Offset && rva > best) {
      best = rva;
      bestName = reinterpret_cast<const char*>(base + names[i]);
    }
  }
  if (!bestName) return false;
  Name.clear();
  for (const char* p = bestName; *p; ++p) Name += static_cast<char16_t>(static_cast<uint8_t>(*p));
  ProcOffset = Offset - best;
  return true;
}
} // namespace

std::vector<uintptr_t> CaptureStack(int Skip) {
  // Older systems refuse a walk whose skipped and captured frames reach 63.
  constexpr DWORD MaxFrames = 62;
  void* frames[MaxFrames];
  DWORD skip = static_cast<DWORD>((Skip < 0 ? 0 : Skip) + 1);
  if (skip >= MaxFrames) return {};
  // On 32-bit x86 this follows the frame pointers, which every module of ours keeps.
  USHORT n = CaptureStackBackTrace(skip, MaxFrames - skip, frames, nullptr);
  std::vector<uintptr_t> out;
  out.reserve(n);
  for (USHORT i = 0; i < n; ++i) out.push_back(reinterpret_cast<uintptr_t>(frames[i]));
  return out;
}

TFrameInfo DescribeAddress(uintptr_t Address) {
  TFrameInfo info;
  // A return address points after the call; the call lies one byte before it.
  HMODULE m = ModuleOf(reinterpret_cast<const void*>(Address - 1));
  if (!m) return info;
  info.ModulePath = ModuleFileName(m);
  info.ModuleOffset = Address - reinterpret_cast<uintptr_t>(m);
  uintptr_t procOffset = 0;
  if (NearestExport(m, info.ModuleOffset - 1, info.ProcName, procOffset))
    info.ProcOffset = procOffset + 1;
  return info;
}

bool ProcessIsConsole() {
  const IMAGE_NT_HEADERS* nt = NtHeaders(GetModuleHandleW(nullptr));
  return nt && nt->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_CUI;
}

} // namespace plat
