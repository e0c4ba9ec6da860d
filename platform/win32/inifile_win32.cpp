/*
 * Reads and writes INI files through the Windows profile calls, handling text as UTF-16. Reads of
 * text and of name lists share one growing-buffer query, and lists are then split at their NULs.
 * Deletion is a write with a null pointer in place of the value or the key. Each call names the
 * file afresh, so no state is kept between calls; a File without a full path is looked for in the
 * Windows directory.
 */
#include <windows.h>

#include "platform/inifile.h"
#include "platform/win32/handles_win32.h"

namespace plat {

namespace {

// The profile text of Key (or, for no key, the double-NUL list of names), growing the
// buffer until it fits.
std::wstring Query(std::u16string_view File, const wchar_t* Section, const wchar_t* Key,
                   std::u16string_view Default) {
  std::wstring file = WStr(File), def = WStr(Default);
  // Sizes run 1024, 4096, 16384 and so on; the first one above 1 << 24 is the last try, and its
  // result is returned even if cut short.
  for (DWORD size = 1024;; size *= 4) {
    std::wstring buf(size, L'\0');
    DWORD n = GetPrivateProfileStringW(Section, Key, def.c_str(), buf.data(), size, file.c_str());
    // A cut result is reported as size - 1 for a single value but size - 2 for a list, which ends
    // in two NULs. A value of exactly 1023 characters therefore costs a second round with 4096.
    DWORD full = Section && Key ? size - 1 : size - 2;
    if (n < full || size > (1u << 24)) {
      buf.resize(n);
      return buf;
    }
  }
}

std::vector<std::u16string> List(const std::wstring& Text) {
  std::vector<std::u16string> r;
  size_t start = 0;
  while (start < Text.size()) {
    size_t end = Text.find(L'\0', start);
    // The last name may come without its NUL, so the end of the text closes it too.
    if (end == Text.npos) end = Text.size();
    if (end > start) r.push_back(U(Text.data() + start, end - start));
    start = end + 1;
  }
  return r;
}

} // namespace

std::u16string ProfileReadString(std::u16string_view File, std::u16string_view Section,
                                 std::u16string_view Key, std::u16string_view Default) {
  // An empty Key still yields a non-null pointer, so it does not turn the read into a list of
  // names.
  std::wstring s = WStr(Section), k = WStr(Key);
  std::wstring v = Query(File, s.c_str(), k.c_str(), Default);
  return U(v.data(), v.size());
}

// Default is used when the key is absent; the cast brings back negative numbers from the unsigned
// result.
int32_t ProfileReadInt(std::u16string_view File, std::u16string_view Section,
                       std::u16string_view Key, int32_t Default) {
  return static_cast<int32_t>(
      GetPrivateProfileIntW(WStr(Section).c_str(), WStr(Key).c_str(), Default, WStr(File).c_str()));
}

bool ProfileWriteString(std::u16string_view File, std::u16string_view Section,
                        std::u16string_view Key, std::u16string_view Value) {
  return WritePrivateProfileStringW(WStr(Section).c_str(), WStr(Key).c_str(), WStr(Value).c_str(),
                                    WStr(File).c_str()) != 0;
}

bool ProfileDeleteKey(std::u16string_view File, std::u16string_view Section,
                      std::u16string_view Key) {
  return WritePrivateProfileStringW(WStr(Section).c_str(), WStr(Key).c_str(), nullptr,
                                    WStr(File).c_str()) != 0;
}

bool ProfileEraseSection(std::u16string_view File, std::u16string_view Section) {
  // A null key removes the whole section, with its keys.
  return WritePrivateProfileStringW(WStr(Section).c_str(), nullptr, nullptr, WStr(File).c_str()) !=
         0;
}

std::vector<std::u16string> ProfileSectionKeys(std::u16string_view File,
                                               std::u16string_view Section) {
  std::wstring s = WStr(Section);
  return List(Query(File, s.c_str(), nullptr, u""));
}

std::vector<std::u16string> ProfileSections(std::u16string_view File) {
  return List(Query(File, nullptr, nullptr, u""));
}

} // namespace plat
