#include "platform/module.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "platform/inifile.h"
#include "platform/unicode.h"

namespace {

TEST(Module, SafeSearchRefusesNamesWithAFolder) {
#ifdef _WIN32
  for (const char16_t* n : {u"", u".\\kernel32.dll", u"sub/kernel32.dll", u"C:kernel32.dll"})
#else
  for (const char16_t* n : {u"", u"./libc.so.6", u"/lib/libc.so.6"})
#endif
  {
    SCOPED_TRACE(testing::Message() << std::u16string(n).size());
    EXPECT_EQ(plat::OpenModuleSafeSearch(n), nullptr);
  }
}

TEST(Module, SafeSearchFindsASystemLibrary) {
#ifdef _WIN32
  const char16_t* name = u"kernel32.dll";
  const char* symbol = "GetTickCount";
#else
  const char16_t* name = u"libc.so.6";
  const char* symbol = "strlen";
#endif
  plat::TModuleHandle h = plat::OpenModuleSafeSearch(name);
  ASSERT_NE(h, nullptr);
  EXPECT_NE(plat::ModuleSymbol(h, symbol), nullptr);
  EXPECT_EQ(plat::ModuleSymbol(h, "NoSuchEntryPoint"), nullptr);
  plat::CloseModule(h);
}

TEST(Module, PlainErrorNamesTheFileByItsNameOnOneLine) {
  const std::u16string path = u"C:\\Program Files\\Host\\LIBINCHI.DLL";
  struct Row {
    const char* Name;
    std::u16string Path, System, Want;
  } rows[] = {
      {"an insert filled", path, u"Bad EXE format for %1.\r\n", u"Bad EXE format for LIBINCHI.DLL"},
      {"an insert first", path, u"%1 is not a valid Win32 application.\r\n",
       u"LIBINCHI.DLL is not a valid Win32 application"},
      {"an insert with its format", path, u"%1!s! cannot run.", u"LIBINCHI.DLL cannot run"},
      {"other inserts go", path, u"The file %2 of %1 is damaged: %3.",
       u"The file of LIBINCHI.DLL is damaged"},
      {"escapes", path, u"100%% sure%nof %1%0 and not this", u"100% sure of LIBINCHI.DLL"},
      {"no insert", path, u"Module not found.", u"Module not found"},
      {"the path in the text", u"/tmp/x%1/libinchi.so", u"/tmp/x%1/libinchi.so: invalid ELF header",
       u"libinchi.so: invalid ELF header"},
      {"a bare name", u"LIBINCHI.DLL", u"Bad EXE format for %1.",
       u"Bad EXE format for LIBINCHI.DLL"},
      {"lines and blanks", path, u"  Two\r\n\tlines .  ", u"Two lines"},
      {"nothing", path, u"", u""},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Name);
    EXPECT_EQ(plat::PlainModuleError(r.System, r.Path), r.Want);
  }
}

// A file that is no library: the system's reason, filled and on one line, names it.
TEST(Module, AFileThatIsNoLibraryIsNamedInTheReason) {
#ifdef _WIN32
  const std::u16string name = u"tbx_not_a_library.dll";
  // Wine's words, and Windows' own.
  const std::u16string wants[] = {u"Bad EXE format for " + name,
                                  name + u" is not a valid Win32 application"};
#else
  const std::u16string name = u"tbx_not_a_library.so";
  const std::u16string wants[] = {name + u": invalid ELF header"};
#endif
  std::u16string path = plat::TempFolder();
  if (!path.empty() && path.back() != plat::PathDelim) path += plat::PathDelim;
  path += name;
  std::FILE* f = std::fopen(plat::Utf16ToUtf8(path).c_str(), "wb");
  ASSERT_NE(f, nullptr);
  // Longer than any executable's header, so that the header itself is found wrong.
  for (int i = 0; i < 8; ++i) std::fputs("This is a line of text, and no library at all.\n", f);
  std::fclose(f);
  EXPECT_EQ(plat::OpenModuleAtPath(path), nullptr);
  const std::u16string said = plat::LastModuleError();
  plat::DeleteFileAt(path);
  EXPECT_NE(std::find(std::begin(wants), std::end(wants), said), std::end(wants))
      << plat::Utf16ToUtf8(said);
}

} // namespace

// A small image of a Windows library as its file holds it: one section at file offset 0x200
// (address 0x1000) holding the import table, whose two entries name their libraries.
std::string LibraryImage(bool Plus) {
  std::string b(0x400, '\0');
  auto put = [&b](size_t At, uint32_t V, int Bytes) {
    for (int i = 0; i < Bytes; ++i) b[At + i] = static_cast<char>(V >> (8 * i));
  };
  b[0] = 'M', b[1] = 'Z';
  put(0x3C, 0x80, 4);
  b.replace(0x80, 4, std::string("PE\0\0", 4));
  const size_t coff = 0x84, optional = coff + 20, optionalSize = Plus ? 240 : 224;
  put(coff + 2, 1, 2);                         // sections
  put(coff + 16, uint32_t(optionalSize), 2);   // optional header's size
  put(optional, Plus ? 0x20B : 0x10B, 2);      // PE32+ or PE32
  const size_t dirs = optional + (Plus ? 112 : 96);
  put(dirs - 4, 16, 4);                        // directories
  put(dirs + 8, 0x1000, 4), put(dirs + 12, 60, 4); // the import table
  const size_t section = optional + optionalSize;
  put(section + 8, 0x200, 4), put(section + 12, 0x1000, 4);
  put(section + 16, 0x200, 4), put(section + 20, 0x200, 4);
  put(0x200 + 12, 0x1100, 4), put(0x214 + 12, 0x1110, 4); // then an empty entry
  b.replace(0x300, 13, "KERNEL32.dll\0", 13);
  b.replace(0x310, 14, "TBXDEPEND.DLL\0", 14);
  return b;
}

TEST(Module, ImportNamesOfALibrarysFile) {
  const std::vector<std::string> both{"KERNEL32.dll", "TBXDEPEND.DLL"};
  for (bool plus : {false, true}) {
    SCOPED_TRACE(plus ? "64 bits" : "32 bits");
    const std::string image = LibraryImage(plus);
    EXPECT_EQ(plat::PeImportNames(image), both);
    // Cut anywhere, the bytes give what lies within them and nothing else.
    for (size_t n = 0; n < image.size(); ++n) {
      const std::vector<std::string> names = plat::PeImportNames(image.substr(0, n));
      EXPECT_TRUE(names.empty() || names == std::vector<std::string>{both[0]} || names == both) << n;
      if (n < 0x30D) {
        EXPECT_TRUE(names.empty()) << n; // the first name not whole yet
      }
    }
    struct Row {
      const char* Name;
      size_t At;
      std::string Bytes;
    } faults[] = {{"no image", 0, "ZM"},
                  {"no PE mark", 0x80, "PX"},
                  {"the header past the end", 0x3C, std::string("\xFF\xFF\xFF\x7F", 4)},
                  {"another kind of header", 0x98, std::string("\x07\x01", 2)},
                  {"the table in no section", plus ? size_t{0x98 + 112 + 9} : size_t{0x98 + 96 + 9}, "\x7F"},
                  {"a name in no section", 0x200 + 13, "\x7F"}};
    for (const Row& r : faults) {
      SCOPED_TRACE(r.Name);
      std::string bad = image;
      bad.replace(r.At, r.Bytes.size(), r.Bytes);
      EXPECT_TRUE(plat::PeImportNames(bad).empty());
    }
  }
#ifdef _WIN32
  // The test program's own file imports the system's kernel library.
  std::string own;
  ASSERT_TRUE(plat::ReadFileBytes(plat::ThisModuleFileName(), own));
  const std::vector<std::string> names = plat::PeImportNames(own);
  EXPECT_TRUE(std::any_of(names.begin(), names.end(), [](std::string N) {
    std::transform(N.begin(), N.end(), N.begin(), [](unsigned char C) { return std::tolower(C); });
    return N == "kernel32.dll";
  }));
#endif
}

TEST(Module, GuardedCallTurnsExceptionsIntoFailure) {
  int ran = 0;
  EXPECT_TRUE(plat::Guarded([&] { ++ran; }));
  EXPECT_FALSE(plat::Guarded([&] { throw 42; }));
  // Nested: the inner failure does not end the outer guard.
  EXPECT_TRUE(plat::Guarded([&] { EXPECT_FALSE(plat::Guarded([] { throw 1; })); ++ran; }));
  EXPECT_EQ(ran, 2);
  EXPECT_EQ(plat::ModuleOrdinal(nullptr, 1), nullptr);
}

#ifdef _WIN32
TEST(Module, GuardedCallCatchesAProcessorFault) {
  volatile int* nowhere = nullptr;
  EXPECT_FALSE(plat::Guarded([&] { *nowhere = 1; }));
  // The guard stays usable after a fault.
  EXPECT_FALSE(plat::Guarded([&] { *nowhere = 2; }));
  EXPECT_TRUE(plat::Guarded([] {}));
}
#endif

#if defined(__i386__)
namespace moduleconv {

int __attribute__((cdecl)) WeighedC(int A, int B, int C) { return A + 10 * B + 100 * C; }
int __attribute__((stdcall)) WeighedStd(int A, int B, int C) { return A + 10 * B + 100 * C; }

// Both conventions through one call, many times over: a stack left four words off by either
// would not survive the loop, nor keep the locals around it.
TEST(Module, EitherConventionKeepsTheStack) {
  volatile uint32_t before = 0xC0FFEE, after = 0xBADF00D;
  for (uint32_t i = 0; i < 1000; ++i) {
    ASSERT_EQ(plat::CallEitherConvention(reinterpret_cast<void*>(&WeighedC), 1, i, 3),
              301 + 10 * i);
    ASSERT_EQ(plat::CallEitherConvention(reinterpret_cast<void*>(&WeighedStd), 4, 5, i),
              54 + 100 * i);
  }
  EXPECT_EQ(before, 0xC0FFEEu);
  EXPECT_EQ(after, 0xBADF00Du);
}

// Entries that fill the whole x87 stack, as a library computing in floating point may:
// A + B + 6 from eight loads. A value of the caller's left on that stack makes the eighth
// load overflow, which silently spoils the answer and the caller's value (NaN on a processor,
// whose invalid-operation fault is masked).
#define TBX_EIGHT_LOADS(Pop)                                                                 \
  __asm__("fildl 4(%esp)\n\tfildl 8(%esp)\n\t"                                             \
          "fld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\tfld1\n\t"                             \
          "faddp\n\tfaddp\n\tfaddp\n\tfaddp\n\tfaddp\n\tfaddp\n\tfaddp\n\t"              \
          "subl $4, %esp\n\tfistpl (%esp)\n\tpopl %eax\n\t" Pop)
__attribute__((naked, cdecl)) int EightLoadsC(int, int) { TBX_EIGHT_LOADS("ret"); }
__attribute__((naked, stdcall)) int EightLoadsStd(int, int) { TBX_EIGHT_LOADS("ret $8"); }
#undef TBX_EIGHT_LOADS

// A double of the caller's on the x87 stack right up to each call and right after it (the
// "t" constraint is its top): unless the compiler knows that a function is called between,
// it keeps it there, whatever the optimisation.
double LiveAcrossCalls(double Scale) {
  double sum = 0;
  for (int i = 0; i < 100; ++i) {
    __asm__("" : "+t"(Scale));
    const int c = plat::CallEitherConvention<int>(reinterpret_cast<void*>(&EightLoadsC), i, 1);
    __asm__("" : "+t"(Scale));
    const int s = plat::CallEitherConvention<int>(reinterpret_cast<void*>(&EightLoadsStd), 2, i);
    __asm__("" : "+t"(Scale));
    sum += Scale * (c + s);
  }
  return sum;
}

TEST(Module, EitherConventionKeepsTheCallersFloatingPoint) {
  EXPECT_EQ(plat::CallEitherConvention<int>(reinterpret_cast<void*>(&EightLoadsC), 1, 2), 9);
  EXPECT_EQ(plat::CallEitherConvention<int>(reinterpret_cast<void*>(&EightLoadsStd), 3, 4), 13);
  volatile double scale = 0.5;
  // Each round: (i + 7) + (i + 8), halved; the sum of 2i + 15 over 0..99 is 11400.
  EXPECT_EQ(LiveAcrossCalls(scale), 5700.0);
}

// Only what passes through a 32-bit word unchanged is taken, as argument or answer.
static_assert(plat::either::IsWord<int> && plat::either::IsWord<uint32_t> &&
              plat::either::IsWord<const char*> && plat::either::IsWord<void (*)()>);
static_assert(!plat::either::IsWord<double> && !plat::either::IsWord<float> &&
              !plat::either::IsWord<int16_t> && !plat::either::IsWord<int64_t> &&
              !plat::either::IsWord<bool>);

// The entries' pointers and answers pass unchanged; void answers nothing.
const char* __attribute__((stdcall)) Second(const char* A, const char* B) { return A == B ? A : B; }
void __attribute__((cdecl)) Store(int* Into, int V) { *Into = V; }

TEST(Module, EitherConventionPassesPointersAndVoid) {
  const char* a = "a";
  const char* b = "b";
  EXPECT_EQ(plat::CallEitherConvention<const char*>(reinterpret_cast<void*>(&Second), a, b), b);
  int into = 0;
  plat::CallEitherConvention<void>(reinterpret_cast<void*>(&Store), &into, -7);
  EXPECT_EQ(into, -7);
}

} // namespace moduleconv
#endif
