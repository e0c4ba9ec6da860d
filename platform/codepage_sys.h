// The system half of the code-page conversion (platform/win32, platform/posix); code pages
// arrive resolved (never 0) and known to the system, texts non-empty.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace plat::sys {

uint32_t AnsiCodePage();
bool CodePageKnown(uint32_t CodePage);
// Without best fit; Default null: the code page takes no flags or default byte.
std::string EncodeCodePage(std::u16string_view S, uint32_t CodePage, const char* Default,
                           bool* UsedDefault);
// False on an invalid byte sequence when Reject is set.
bool DecodeCodePage(std::string_view S, uint32_t CodePage, bool Reject, std::u16string& Out);
// A lead byte of a double-byte code page.
bool IsLeadByte(uint32_t CodePage, uint8_t B);

} // namespace plat::sys
