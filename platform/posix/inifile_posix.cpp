// The private-profile service of the native build: the file is read whole on every call
// and written back through a temporary file.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/inifile.h"
#include "platform/unicode.h"

namespace plat {

namespace {

// The system's reading: blanks, a sign and decimal digits (0 without any); Default only
// for a missing or empty value.
int32_t ProfileIntFromText(std::u16string_view Text, int32_t Default) {
  // ProfileReadInt asks for the text with an empty default, so a missing key and an empty value
  // both end here. Text without digits, such as "abc", is not empty and gives 0.
  if (Text.empty()) return Default;
  size_t i = 0;
  while (i < Text.size() && (Text[i] == u' ' || Text[i] == u'\t')) ++i;
  bool neg = false;
  // One sign at most is taken, and digits must follow it directly: "- 5" and "+-5" both give 0.
  if (i < Text.size() && (Text[i] == u'-' || Text[i] == u'+')) neg = Text[i++] == u'-';
  uint32_t v = 0;
  // " -12abc" skips the blank, notes the minus, builds 1 and then 12, stops at the "a" and gives
  // -12.
  for (; i < Text.size() && Text[i] >= u'0' && Text[i] <= u'9'; ++i)
    v = v * 10 + uint32_t(Text[i] - u'0'); // wraps like the system's reader
  // The sign is applied in unsigned arithmetic, where wrapping is defined: 0u - 12 is 0xFFFFFFF4,
  // which reads as -12.
  return static_cast<int32_t>(neg ? 0u - v : v);
}

// A file that does not exist gives an empty TIniText, so reads fall back to their default and a
// first write starts from nothing.
TIniText Load(std::u16string_view File) {
  std::string bytes;
  if (!ReadFileBytes(File, bytes)) return TIniText{};
  return TIniText(DecodeSettingsText(bytes));
}

bool Save(std::u16string_view File, const TIniText& Ini) {
  std::filesystem::path path{std::u16string(File)};
  std::filesystem::path tmp = path;
  // The temporary file lies beside the target because rename cannot cross file systems; the
  // process id keeps two processes from sharing one.
  tmp += ".tmp" + std::to_string(getpid());
  {
    // The inner block closes the stream before the rename. The flush is tested explicitly, as the
    // destructor could not report a failed write.
    std::ofstream f(tmp, std::ios::binary | std::ios::trunc);
    std::string text = Utf16ToUtf8(Ini.Text());
    if (!f || !f.write(text.data(), std::streamsize(text.size())) || !f.flush()) {
      std::error_code ec;
      std::filesystem::remove(tmp, ec);
      return false;
    }
  }
  std::error_code ec;
  std::filesystem::rename(tmp, path, ec);
  if (ec) std::filesystem::remove(tmp, ec);
  return !ec;
}

} // namespace

std::u16string ProfileReadString(std::u16string_view File, std::u16string_view Section,
                                 std::u16string_view Key, std::u16string_view Default) {
  std::u16string v;
  if (Load(File).Find(Section, Key, v)) return v;
  return std::u16string(Default);
}

int32_t ProfileReadInt(std::u16string_view File, std::u16string_view Section,
                       std::u16string_view Key, int32_t Default) {
  return ProfileIntFromText(ProfileReadString(File, Section, Key, u""), Default);
}

bool ProfileWriteString(std::u16string_view File, std::u16string_view Section,
                        std::u16string_view Key, std::u16string_view Value) {
  TIniText ini = Load(File);
  ini.Set(Section, Key, Value);
  return Save(File, ini);
}

bool ProfileDeleteKey(std::u16string_view File, std::u16string_view Section,
                      std::u16string_view Key) {
  TIniText ini = Load(File);
  // When Erase answers false nothing is written, and the call still succeeds.
  return !ini.Erase(Section, Key) || Save(File, ini);
}

bool ProfileEraseSection(std::u16string_view File, std::u16string_view Section) {
  TIniText ini = Load(File);
  return !ini.EraseSection(Section) || Save(File, ini);
}

std::vector<std::u16string> ProfileSectionKeys(std::u16string_view File,
                                               std::u16string_view Section) {
  return Load(File).Keys(Section);
}

std::vector<std::u16string> ProfileSections(std::u16string_view File) {
  return Load(File).Sections();
}

} // namespace plat
