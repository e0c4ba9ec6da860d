/*
 * Copies text between strings and raw character buffers within given bounds, and sends messages to
 * controls with or without a window.
 */
#include "gui/winobj/owlcontrol.h"
#ifdef _WIN32
#include "core/strbuf.h"

std::u16string TransferText(const void* DataPtr, size_t MaxChars) {
  const auto* p = static_cast<const char16_t*>(DataPtr);
  size_t n = 0;
  while (p && n < MaxChars && p[n]) ++n;
  return std::u16string(p ? p : u"", n);
}

int32_t CopyTextInto(char16_t* Dest, const std::u16string& Text, int32_t MaxChars) {
  if (!Dest) return 0;
  // A negative limit becomes zero here, before the cast to unsigned could turn it into a huge one.
  const size_t n = MaxChars < 0 ? 0 : std::min(Text.size(), static_cast<size_t>(MaxChars));
  PCharPCopy(Dest, std::u16string_view(Text).substr(0, n), MaxChars + 1);
  return StrLenSafe(Dest);
}

intptr_t SendToControl(TWinControl* C, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  if (!C) return 0;
  if (C->HandleAllocated()) return plat::SendWindowMsg(C->Handle(), Msg, WParam, LParam);
  return C->Perform(Msg, WParam, LParam);
}
#endif
