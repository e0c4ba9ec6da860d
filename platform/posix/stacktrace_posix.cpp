// Stand-in: libunwind walks the stack and reads procedure names from the modules' symbol
// tables (static functions included); dladdr names the module.
#define UNW_LOCAL_ONLY
#include <cxxabi.h>
#include <dlfcn.h>
#include <libunwind.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "platform/files.h"
#include "platform/stacktrace.h"
#include "platform/unicode.h"

namespace plat {

namespace {
// dladdr names the executable as it was started; the kernel knows its full path.
std::u16string DlModulePath(const Dl_info& Dl) {
  if (!Dl.dli_fname) return {};
  if (Dl.dli_fname[0] != '/') {
    std::u16string exe = ProcessImageName();
    if (!exe.empty()) return exe;
  }
  return Utf8ToUtf16(Dl.dli_fname);
}
} // namespace

std::vector<uintptr_t> CaptureStack(int Skip) {
  std::vector<uintptr_t> frames;
  unw_context_t context;
  unw_cursor_t cursor;
  if (unw_getcontext(&context) != 0 || unw_init_local(&cursor, &context) != 0) return frames;
  int skip = Skip < 0 ? 0 : Skip;
  // The first step leaves this function's own frame.
  while (unw_step(&cursor) > 0) {
    unw_word_t ip = 0;
    if (unw_get_reg(&cursor, UNW_REG_IP, &ip) != 0 || ip == 0) break;
    if (skip > 0) {
      --skip;
      continue;
    }
    frames.push_back(static_cast<uintptr_t>(ip));
    if (frames.size() >= 256) break;
  }
  return frames;
}

TFrameInfo DescribeAddress(uintptr_t Address) {
  TFrameInfo info;
  Dl_info dl{};
  if (dladdr(reinterpret_cast<void*>(Address - 1), &dl) && dl.dli_fname) {
    info.ModulePath = DlModulePath(dl);
    info.ModuleOffset = Address - reinterpret_cast<uintptr_t>(dl.dli_fbase);
  }
  // A return address points after the call; the call itself is one byte before it.
  unw_context_t context;
  unw_cursor_t cursor;
  char name[512];
  unw_word_t offset = 0;
  if (unw_getcontext(&context) == 0 && unw_init_local(&cursor, &context) == 0 &&
      unw_set_reg(&cursor, UNW_REG_IP, static_cast<unw_word_t>(Address - 1)) == 0 &&
      unw_get_proc_name(&cursor, name, sizeof name, &offset) == 0) {
    int status = 0;
    std::unique_ptr<char, decltype(&std::free)> demangled(
        abi::__cxa_demangle(name, nullptr, nullptr, &status), &std::free);
    info.ProcName = Utf8ToUtf16(status == 0 && demangled ? demangled.get() : name);
    info.ProcOffset = static_cast<uintptr_t>(offset) + 1;
  } else if (dl.dli_sname) {
    info.ProcName = Utf8ToUtf16(dl.dli_sname);
    info.ProcOffset = Address - reinterpret_cast<uintptr_t>(dl.dli_saddr);
  }
  return info;
}

bool ProcessIsConsole() { return true; }

} // namespace plat
