// Copies of texts into zero-terminated buffers and back. Part of zyxstr.h.
//
// N is a buffer's size in characters (bytes for 8-bit buffers), terminator included. 8-bit
// buffers hold the system code page; a cut never splits a multi-byte character.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/exception.h"

class EPCharError : public Exception {
  TBX_CLASS_NAME(EPCharError)
public:
  using Exception::Exception;
};

// Copies Source with its terminator when it is shorter than N; raises EPCharError when not.
// Null Dest: null.
char16_t* PCharPCopy(char16_t* Dest, std::u16string_view Source, int32_t N);
// At most N - 1 characters and a terminator; null for a null Dest or N < 1.
char16_t* WideStrToPCharBuf(char16_t* Dest, std::u16string_view Source, int32_t N);
char* AnsiToBuf(char* Dest, std::string_view Source, int32_t N);
// Converts S to the system code page, then as AnsiToBuf (the add-on's host buffers).
char* StrToAnsiBuf(char* Dest, std::u16string_view S, int32_t N);
// At most MaxLen characters and a terminator (the buffer holds MaxLen + 1).
char16_t* StrPLCopySafe(char16_t* Dest, std::u16string_view Source, int32_t MaxLen);

// A new zero-terminated copy of the first min(N, length) characters (all for N < 0); null
// for an empty S. Freed by StrDisposeNil, respectively AnsiStrDispose.
char16_t* StrNewLen(std::u16string_view S, int32_t N);
void StrDisposeNil(char16_t*& P);
char* AnsiStrNewLen(std::string_view S, int32_t N);
// S converted to the system code page, then as AnsiStrNewLen.
char* AnsiPCharNewLen(std::u16string_view S, int32_t N);
void AnsiStrDispose(char* P);

// Length up to the terminator; 0 for null.
int32_t StrLenSafe(const char16_t* P);
int32_t WStrLenSafe(const char16_t* P);
int32_t AnsiStrLenSafe(const char* P);
// Null sorts first; else the difference of the first differing units.
int32_t StrCompNil(const char16_t* A, const char16_t* B);
// The first occurrence of Sub in Str; null when either is null or empty Sub or absent.
const char16_t* StrPosNil(const char16_t* Str, const char16_t* Sub);
// The same with a..z equal to A..Z.
const char16_t* StrPosIgnoreCase(const char16_t* Str, const char16_t* Sub);
const char16_t* StrScanNil(const char16_t* Str, char16_t C);

// The longest front of S, at most Max bytes, that ends between two characters of the code
// page.
size_t AnsiCharCutLen(std::string_view S, size_t Max, uint32_t CodePage = 0);

// Bytes of the system code page up to N (N < 0: up to the terminator), stopping at a
// terminator; empty for null P.
std::u16string AnsiBufToStr(const char* P, int32_t N);
// At most High + 1 bytes of a byte array.
std::u16string AnsiArrayToStr(const char* Arr, int32_t High);
