// Conversion between UTF-16 and the 8-bit code pages of the system.
//
// Encoding never maps a character to a look-alike ("best fit"): a UTF-16 unit that the code
// page cannot hold becomes the default byte, and the caller learns whether that happened.
// Decoding can reject bytes that are no character of the code page.
//
// The Windows build uses the system's conversion; the native stand-in knows Windows-1252
// (which is its system code page) and UTF-8. In Windows-1252 the five bytes 0x81, 0x8D, 0x8F,
// 0x90 and 0x9D have no printable character; like Windows we map each to the C1 control
// with the same number (U+0081 ...) in both directions, so every byte string decodes and
// comes back unchanged.
//
// A code page the system does not know raises EConvertError.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plat {

// Stands for the system's 8-bit ("ANSI") code page in every call below.
inline constexpr uint32_t SystemCP = 0;
inline constexpr uint32_t Utf8CP = 65001;
inline constexpr uint32_t Gb18030CP = 54936;

// The number of the system's 8-bit code page (1252 in the native stand-in).
uint32_t SystemCodePage();
// The system converts to and from this code page (0 counts as the system code page).
bool CodePageSupported(uint32_t CodePage);
// The code page takes conversion flags: no best fit, rejection of invalid bytes. Code pages
// 42, 50220 to 50222, 50225, 50227, 50229, 52936, 57002 to 57011 and 65000 do not.
bool CodePageTakesFlags(uint32_t CodePage);
// The code page takes a default byte and reports its use (UTF-8 and GB18030 do not: they
// hold every character).
bool CodePageTakesDefaultByte(uint32_t CodePage);

// Text to bytes without best fit. Each unit the code page cannot hold (a lone surrogate
// included) becomes DefaultChar; *UsedDefault tells whether that happened. Code pages that
// take no default byte use their own replacement, and *UsedDefault then tells whether the
// bytes fail to decode back to the text.
std::string WideToCodePage(std::u16string_view S, uint32_t CodePage = SystemCP,
                           char DefaultChar = '?', bool* UsedDefault = nullptr);

// Bytes to text. With RejectInvalid, a byte string that holds an invalid byte sequence
// gives false and an empty Out (code pages that take no flags are never checked); without
// it, invalid sequences become the code page's replacement character.
bool CodePageToWide(std::string_view S, std::u16string& Out, uint32_t CodePage = SystemCP,
                    bool RejectInvalid = true);
// Lenient decoding.
std::u16string CodePageToWide(std::string_view S, uint32_t CodePage = SystemCP);

// Number of bytes (at least 1, at most what is left) of the character that starts at byte
// Pos of S; 0 when Pos is not inside S.
size_t CodePageCharLen(std::string_view S, size_t Pos, uint32_t CodePage = SystemCP);

// The system code page, lenient in both directions.
inline std::string WideToAnsi(std::u16string_view S) { return WideToCodePage(S); }
inline std::u16string AnsiToWide(std::string_view S) { return CodePageToWide(S); }

// Windows-1252 from our own table: the character of a byte, and the byte of a character
// (false when the code page has none).
char16_t Cp1252ToWide(uint8_t B);
bool WideToCp1252(char16_t C, uint8_t& B);

} // namespace plat
