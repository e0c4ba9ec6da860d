// A scratch folder of the test program's own below the system's temporary folder: the builds'
// test programs run at the same time (the sanitizer build's beside the optimised one's), and a
// fixed name would let one remove or read another's files.
#pragma once
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/process.h"

namespace plat {

// TempDir/Name-<process id>, not created.
inline std::filesystem::path TestScratchDir(std::string_view Name) {
  return std::filesystem::temp_directory_path() /
         (std::string(Name) + "-" + std::to_string(ProcessId()));
}

} // namespace plat
