/*
 * Allocates and frees BSTRs, which store their own length; a string from the first function
 * belongs to the second.
 */
#include <windows.h>

#include "platform/comstring.h"

namespace plat {

char16_t* AllocComWideString(std::u16string_view S) {
  return reinterpret_cast<char16_t*>(
      SysAllocStringLen(reinterpret_cast<const OLECHAR*>(S.data()), static_cast<UINT>(S.size())));
}

void FreeComWideString(char16_t* S) {
  if (S) SysFreeString(reinterpret_cast<BSTR>(S));
}

} // namespace plat
