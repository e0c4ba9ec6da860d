/*
 * Converts between UTF-16 and 8-bit text by passing each call on to the platform's code page
 * functions.
 */
#include "core/ansitext.h"

#include "platform/codepage.h"

std::string AnsiFromText(std::u16string_view S) { return plat::WideToAnsi(S); }

std::u16string TextFromAnsi(std::string_view S) { return plat::AnsiToWide(S); }

std::u16string TextFromCodePage(std::string_view S, uint32_t CodePage) {
  return plat::CodePageToWide(S, CodePage);
}
