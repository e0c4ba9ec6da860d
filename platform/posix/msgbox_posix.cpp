/*
 * Prints a message box's caption and text to stderr as UTF-8, null as empty, and answers at once
 * with DefaultButtonOf(Flags).
 */
#include <cstdio>
#include <string>

#include "platform/msgbox.h"
#include "platform/unicode.h"

namespace plat {

int32_t SystemMessageBox(TWndHandle, const char16_t* Text, const char16_t* Caption,
                         uint32_t Flags) {
  std::string caption = Utf16ToUtf8(Caption ? Caption : u"");
  std::string text = Utf16ToUtf8(Text ? Text : u"");
  std::fprintf(stderr, "[%s] %s\n", caption.c_str(), text.c_str());
  return DefaultButtonOf(Flags);
}

} // namespace plat
