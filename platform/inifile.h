// INI files: the platform's private-profile service (the real one on Windows, our own
// reader and writer in the native build) and the INI-file class over it.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/object.h"

namespace plat {

// The whole file; false when it cannot be read.
bool ReadFileBytes(std::u16string_view Path, std::string& Bytes);
// Text of a settings file: UTF-16 after the mark FF FE, else UTF-8 (its mark dropped).
std::u16string DecodeSettingsText(std::string_view Bytes);

// INI text: "[section]" lines, "key=value" lines below them, ";" comment lines. Sections
// and keys compare without case; keys and values are trimmed and a value loses one pair
// of enclosing quotes. The first section of a name and the first key of a name count.
class TIniText {
public:
  explicit TIniText(std::u16string_view Text = {});
  bool Find(std::u16string_view Section, std::u16string_view Key, std::u16string& Value) const;
  bool SectionExists(std::u16string_view Section) const;
  std::vector<std::u16string> Sections() const;
  std::vector<std::u16string> Keys(std::u16string_view Section) const;
  void Set(std::u16string_view Section, std::u16string_view Key, std::u16string_view Value);
  bool Erase(std::u16string_view Section, std::u16string_view Key);
  bool EraseSection(std::u16string_view Section);
  // The text with CR LF line ends; lines that were not changed keep their form.
  std::u16string Text() const;

private:
  struct TLine {
    std::u16string Raw; // as read, for lines that are no entry
    std::u16string Key; // empty: no entry
    std::u16string Value;
  };
  struct TSection {
    std::u16string Name; // empty for the lines before the first section
    bool Header = false;
    std::vector<TLine> Lines;
  };
  TSection* FindSection(std::u16string_view Name);
  const TSection* FindSection(std::u16string_view Name) const;
  std::vector<TSection> FSections;
};

// The private-profile service over the file File.
std::u16string ProfileReadString(std::u16string_view File, std::u16string_view Section,
                                 std::u16string_view Key, std::u16string_view Default);
// Leading blanks, a sign and decimal digits; 0 for a text without digits, Default when
// the key is missing or empty.
int32_t ProfileReadInt(std::u16string_view File, std::u16string_view Section,
                       std::u16string_view Key, int32_t Default);
bool ProfileWriteString(std::u16string_view File, std::u16string_view Section,
                        std::u16string_view Key, std::u16string_view Value);
bool ProfileDeleteKey(std::u16string_view File, std::u16string_view Section,
                      std::u16string_view Key);
bool ProfileEraseSection(std::u16string_view File, std::u16string_view Section);
std::vector<std::u16string> ProfileSectionKeys(std::u16string_view File,
                                               std::u16string_view Section);
std::vector<std::u16string> ProfileSections(std::u16string_view File);

} // namespace plat

// The platform's INI-file class: every call goes to the private-profile service.
class TIniFile : public TObject {
  TBX_CLASS_NAME(TIniFile)
public:
  explicit TIniFile(std::u16string FileName) : FFileName(std::move(FileName)) {}
  const std::u16string& FileName() const { return FFileName; }

  std::u16string ReadString(std::u16string_view Section, std::u16string_view Ident,
                            std::u16string_view Default) const;
  // Decimal, "$" or "0x" hexadecimal; Default for anything else.
  int32_t ReadInteger(std::u16string_view Section, std::u16string_view Ident,
                      int32_t Default) const;
  bool ReadBool(std::u16string_view Section, std::u16string_view Ident, bool Default) const;
  bool WriteString(std::u16string_view Section, std::u16string_view Ident,
                   std::u16string_view Value);
  bool WriteInteger(std::u16string_view Section, std::u16string_view Ident, int32_t Value);
  bool WriteBool(std::u16string_view Section, std::u16string_view Ident, bool Value);
  bool SectionExists(std::u16string_view Section) const;
  bool ValueExists(std::u16string_view Section, std::u16string_view Ident) const;
  std::vector<std::u16string> ReadSection(std::u16string_view Section) const;
  std::vector<std::u16string> ReadSections() const;
  bool DeleteKey(std::u16string_view Section, std::u16string_view Ident);
  bool EraseSection(std::u16string_view Section);

private:
  std::u16string FFileName;
};
