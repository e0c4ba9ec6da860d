// COM wide strings (BSTR) that another module allocates and the caller frees.
#pragma once

namespace plat {

// The Windows build frees through the system (SysFreeString). The native stand-in's
// strings are laid out like BSTRs: a 32-bit byte count, then the characters and a NUL,
// allocated with malloc; the pointer refers to the first character.
void FreeComWideString(char16_t* S);

} // namespace plat
