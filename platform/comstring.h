// COM wide strings (BSTR) that another module allocates and the caller frees.
#pragma once
#include <string_view>

namespace plat {

// A COM wide string with the characters of S, which the receiver frees with
// FreeComWideString (or, in the Windows build, SysFreeString); null when memory runs out.
char16_t* AllocComWideString(std::u16string_view S);

// The Windows build frees through the system (SysFreeString). The native stand-in's
// strings are laid out like BSTRs: a 32-bit byte count, then the characters and a NUL,
// allocated with malloc; the pointer refers to the first character.
void FreeComWideString(char16_t* S);

} // namespace plat
