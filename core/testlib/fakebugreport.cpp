// A stand-in for the company's bug-report library, built for the tests only: it keeps what
// it was handed so that a test can read it back.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/comstring.h"

#if defined(_WIN32)
#define FAKE_API extern "C" __declspec(dllexport)
#define FAKE_STDCALL __stdcall
#else
#define FAKE_API extern "C" __attribute__((visibility("default")))
#define FAKE_STDCALL
#endif

namespace {
struct TReport {
  uint32_t Size = 0;
  uint32_t CB = 0;
  uint32_t Hwnd = 0;
  std::string Texts[4];
  uint32_t Lens[4] = {};
  const void* Address = nullptr;
  int32_t InConsole = 0;
} last;
int shows = 0, sends = 0;

std::string Copy(const char* P) { return P ? std::string(P) : std::string(); }
} // namespace

// The record's layout, read field by field from its bytes.
FAKE_API void FAKE_STDCALL ShowExceptionInformation(const uint8_t* Rec) {
  ++shows;
  auto u32 = [&](size_t Ofs) {
    uint32_t v;
    std::memcpy(&v, Rec + Ofs, 4);
    return v;
  };
  auto ptr = [&](size_t Ofs) {
    const char* p;
    std::memcpy(&p, Rec + Ofs, sizeof p);
    return p;
  };
  const size_t P = sizeof(void*);
  // Pointers sit at multiples of their size (in the 32-bit product every field is 4 bytes
  // wide and nothing moves).
  auto align = [&](size_t Ofs) { return (Ofs + P - 1) / P * P; };
  // eiCB, eiHWND, then (text, length) pairs with the address between the second and third.
  size_t ofs = 8;
  last.CB = u32(0);
  last.Hwnd = u32(4);
  for (int i = 0; i < 4; ++i) {
    ofs = align(ofs);
    if (i == 2) {
      std::memcpy(&last.Address, Rec + ofs, P);
      ofs += P;
    }
    last.Texts[i] = Copy(ptr(ofs));
    last.Lens[i] = u32(ofs + P);
    ofs += P + 4;
  }
  last.InConsole = static_cast<int32_t>(u32(ofs));
  last.Size = static_cast<uint32_t>(align(ofs + 4));
}

FAKE_API void FAKE_STDCALL CreateExceptInfoFile(char16_t** FileName, const uint8_t* Rec) {
  (void)Rec;
  // A COM string, which the caller frees.
  *FileName = plat::AllocComWideString(u"report-1.txt");
}

FAKE_API void FAKE_STDCALL SendBugReport() { ++sends; }

FAKE_API uint32_t FAKE_STDCALL GetExceptionFormHandle() { return 0x1234; }

// For the tests: 0 to 3 the texts (class, message, formatted, stack).
FAKE_API const char* FakeText(int Index) { return last.Texts[Index].c_str(); }
FAKE_API uint32_t FakeTextLen(int Index) { return last.Lens[Index]; }
FAKE_API uint32_t FakeRecordCB() { return last.CB; }
FAKE_API uint32_t FakeRecordSize() { return last.Size; }
FAKE_API const void* FakeAddress() { return last.Address; }
FAKE_API int32_t FakeInConsole() { return last.InConsole; }
FAKE_API int FakeShows() { return shows; }
FAKE_API int FakeSends() { return sends; }
