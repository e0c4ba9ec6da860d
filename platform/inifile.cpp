/*
 * Reads and edits settings text in the INI form, and gives typed access to settings files by name.
 * Bytes become UTF-16 in DecodeSettingsText, and TIniText splits such text into sections of lines,
 * edits them in memory and joins them again in Text(). A line keeps its raw form until Set changes
 * it, so comments and odd lines survive. TIniFile does not use that model here: its methods pass
 * the file name to the Profile functions on each call, and its integers and flags travel as
 * strings.
 */
#include "platform/inifile.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "platform/unicode.h"

namespace plat {

bool ReadFileBytes(std::u16string_view Path, std::string& Bytes) {
  if (Path.empty()) return false;
  std::ifstream f(std::filesystem::path(std::u16string(Path)), std::ios::binary);
  if (!f) return false;
  Bytes.assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
  return !f.bad();
}

std::u16string DecodeSettingsText(std::string_view Bytes) {
  // The casts matter where char is signed: 0xFF would otherwise compare as -1 and the mark be
  // missed. After the mark, bytes 41 00 give u"A".
  if (Bytes.size() >= 2 && uint8_t(Bytes[0]) == 0xFF && uint8_t(Bytes[1]) == 0xFE) {
    std::u16string r;
    // A last byte without its partner is dropped.
    for (size_t i = 2; i + 1 < Bytes.size(); i += 2)
      r += static_cast<char16_t>(uint8_t(Bytes[i]) | uint8_t(Bytes[i + 1]) << 8);
    return r;
  }
  if (Bytes.size() >= 3 && Bytes.substr(0, 3) == "\xEF\xBB\xBF") Bytes.remove_prefix(3);
  return Utf8ToUtf16(Bytes);
}

namespace {

// Strips every code unit up to U+0020, so tabs and control characters go as well as spaces.
std::u16string_view Trim(std::u16string_view s) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  return s;
}

// Takes off one matching pair of quotes. The size check keeps a lone quote as it is. Callers trim
// first, so blanks inside the quotes survive.
std::u16string Unquote(std::u16string_view v) {
  if (v.size() >= 2 && (v.front() == u'"' || v.front() == u'\'') && v.back() == v.front())
    v = v.substr(1, v.size() - 2);
  return std::u16string(v);
}

} // namespace

TIniText::TIniText(std::u16string_view Text) {
  // This section without a header takes the lines before the first header. Lookups skip it, but
  // Text() still writes it.
  FSections.push_back(TSection{});
  size_t pos = 0;
  while (pos < Text.size()) {
    size_t end = Text.find_first_of(u"\r\n", pos);
    if (end == Text.npos) end = Text.size();
    std::u16string_view line = Text.substr(pos, end - pos);
    pos = end;
    // Two separate tests make CR LF one line break, while a lone CR or LF also counts as one.
    if (pos < Text.size() && Text[pos] == u'\r') ++pos;
    if (pos < Text.size() && Text[pos] == u'\n') ++pos;

    std::u16string_view t = Trim(line);
    if (!t.empty() && t.front() == u'[') {
      size_t close = t.find(u']');
      // For "[ab]" close is 3, so two characters are taken. Without a closing bracket the rest of
      // the line is the name.
      std::u16string_view name = t.substr(1, close == t.npos ? t.npos : close - 1);
      FSections.push_back(TSection{std::u16string(Trim(name)), true, {}});
      FSections.back().Lines.push_back(TLine{std::u16string(line), {}, {}});
      continue;
    }
    TLine l{std::u16string(line), {}, {}};
    // The first '=' divides the line, so "a=b=c" has the value "b=c". Comments, blank lines and
    // lines without a key keep Key empty, which marks them as plain text for the other methods.
    size_t eq = t.find(u'=');
    if (!t.empty() && t.front() != u';' && eq != t.npos && eq > 0) {
      l.Key = std::u16string(Trim(t.substr(0, eq)));
      l.Value = Unquote(Trim(t.substr(eq + 1)));
    }
    FSections.back().Lines.push_back(std::move(l));
  }
}

// With repeated headers the first section wins, and keys in the later ones are not found.
const TIniText::TSection* TIniText::FindSection(std::u16string_view Name) const {
  for (const auto& s : FSections)
    if (s.Header && SameTextAscii(s.Name, Trim(Name))) return &s;
  return nullptr;
}

TIniText::TSection* TIniText::FindSection(std::u16string_view Name) {
  return const_cast<TSection*>(std::as_const(*this).FindSection(Name));
}

// The first matching key wins; Value is untouched when the answer is false.
bool TIniText::Find(std::u16string_view Section, std::u16string_view Key,
                    std::u16string& Value) const {
  const TSection* s = FindSection(Section);
  if (!s) return false;
  for (const auto& l : s->Lines)
    if (!l.Key.empty() && SameTextAscii(l.Key, Trim(Key))) {
      Value = l.Value;
      return true;
    }
  return false;
}

bool TIniText::SectionExists(std::u16string_view Section) const {
  return FindSection(Section) != nullptr;
}

std::vector<std::u16string> TIniText::Sections() const {
  std::vector<std::u16string> r;
  for (const auto& s : FSections)
    if (s.Header) r.push_back(s.Name);
  return r;
}

std::vector<std::u16string> TIniText::Keys(std::u16string_view Section) const {
  std::vector<std::u16string> r;
  if (const TSection* s = FindSection(Section))
    for (const auto& l : s->Lines)
      if (!l.Key.empty()) r.push_back(l.Key);
  return r;
}

void TIniText::Set(std::u16string_view Section, std::u16string_view Key,
                   std::u16string_view Value) {
  TSection* s = FindSection(Section);
  if (!s) {
    FSections.push_back(TSection{std::u16string(Trim(Section)), true, {}});
    s = &FSections.back();
    s->Lines.push_back(TLine{u"[" + s->Name + u"]", {}, {}});
  }
  std::u16string key(Trim(Key));
  for (auto& l : s->Lines)
    if (!l.Key.empty() && SameTextAscii(l.Key, key)) {
      l.Value = std::u16string(Value);
      // An empty Raw beside a key tells Text() to rebuild the line from Key and Value.
      l.Raw.clear();
      return;
    }
  // After the section's last entry, before trailing blank lines.
  size_t at = s->Lines.size();
  while (at > 1 && s->Lines[at - 1].Key.empty() && Trim(s->Lines[at - 1].Raw).empty()) --at;
  // The search stops at 1, so the header stays first. With a header, one entry and a blank line,
  // the new entry goes to index 2, ahead of the blank.
  s->Lines.insert(s->Lines.begin() + at, TLine{{}, key, std::u16string(Value)});
}

// Removes only the first match, so a later duplicate of the key becomes the one Find answers.
bool TIniText::Erase(std::u16string_view Section, std::u16string_view Key) {
  TSection* s = FindSection(Section);
  if (!s) return false;
  for (auto it = s->Lines.begin(); it != s->Lines.end(); ++it)
    if (!it->Key.empty() && SameTextAscii(it->Key, Trim(Key))) {
      s->Lines.erase(it);
      return true;
    }
  return false;
}

bool TIniText::EraseSection(std::u16string_view Section) {
  for (auto it = FSections.begin(); it != FSections.end(); ++it)
    if (it->Header && SameTextAscii(it->Name, Trim(Section))) {
      FSections.erase(it);
      return true;
    }
  return false;
}

std::u16string TIniText::Text() const {
  std::u16string r;
  for (const auto& s : FSections)
    for (const auto& l : s.Lines) {
      // A blank line also has an empty Raw, hence the test of Key. Each line ends in CR LF,
      // whatever break it was read with.
      r += !l.Key.empty() && l.Raw.empty() ? l.Key + u"=" + l.Value : l.Raw;
      r += u"\r\n";
    }
  return r;
}

} // namespace plat

// ---- TIniFile ----

namespace {
// Accepts an optional sign, then decimal digits or hexadecimal after "$" or "0x". Out is written
// only on success.
bool ParseIniInt(std::u16string_view s, int32_t& Out) {
  while (!s.empty() && s.front() <= u' ') s.remove_prefix(1);
  while (!s.empty() && s.back() <= u' ') s.remove_suffix(1);
  bool neg = false;
  if (!s.empty() && (s.front() == u'-' || s.front() == u'+')) {
    neg = s.front() == u'-';
    s.remove_prefix(1);
  }
  int base = 10;
  if (!s.empty() && s.front() == u'$') {
    base = 16;
    s.remove_prefix(1);
  } else if (s.size() > 2 && s[0] == u'0' && (s[1] == u'x' || s[1] == u'X')) {
    base = 16;
    s.remove_prefix(2);
  }
  if (s.empty()) return false;
  uint64_t v = 0;
  for (char16_t c : s) {
    // 99 is beyond either base, so a foreign character fails the test below, as does a letter in a
    // decimal number.
    int d = c >= u'0' && c <= u'9'   ? c - u'0'
            : c >= u'a' && c <= u'f' ? c - u'a' + 10
            : c >= u'A' && c <= u'F' ? c - u'A' + 10
                                     : 99;
    if (d >= base) return false;
    v = v * base + d;
    // Checking after each digit keeps v within 32 bits, so the next multiplication cannot
    // overflow.
    if (v > 0xFFFFFFFFull) return false;
  }
  int64_t r = neg ? -int64_t(v) : int64_t(v);
  // "$FFFFFFFF" thus gives -1, while decimal 4294967295 fails the range check below.
  if (base == 16 && !neg && v <= 0xFFFFFFFFull) r = int32_t(uint32_t(v)); // the bit pattern
  if (r < INT32_MIN || r > INT32_MAX) return false;
  Out = int32_t(r);
  return true;
}

std::u16string IntText(int32_t V) {
  std::string s = std::to_string(V);
  return std::u16string(s.begin(), s.end());
}
} // namespace

std::u16string TIniFile::ReadString(std::u16string_view Section, std::u16string_view Ident,
                                    std::u16string_view Default) const {
  return plat::ProfileReadString(FFileName, Section, Ident, Default);
}

int32_t TIniFile::ReadInteger(std::u16string_view Section, std::u16string_view Ident,
                              int32_t Default) const {
  int32_t v = Default;
  // The empty default makes a missing entry fail to parse, so it yields Default just as malformed
  // text does.
  return ParseIniInt(ReadString(Section, Ident, u""), v) ? v : Default;
}

// Any non-zero number is true; a word such as "true" does not parse and gives Default.
bool TIniFile::ReadBool(std::u16string_view Section, std::u16string_view Ident,
                        bool Default) const {
  return ReadInteger(Section, Ident, Default ? 1 : 0) != 0;
}

bool TIniFile::WriteString(std::u16string_view Section, std::u16string_view Ident,
                           std::u16string_view Value) {
  return plat::ProfileWriteString(FFileName, Section, Ident, Value);
}

bool TIniFile::WriteInteger(std::u16string_view Section, std::u16string_view Ident, int32_t Value) {
  return WriteString(Section, Ident, IntText(Value));
}

bool TIniFile::WriteBool(std::u16string_view Section, std::u16string_view Ident, bool Value) {
  return WriteString(Section, Ident, Value ? u"1" : u"0");
}

// A section counts only when it lists at least one key, whereas TIniText::SectionExists needs just
// a header.
bool TIniFile::SectionExists(std::u16string_view Section) const {
  return !ReadSection(Section).empty();
}

bool TIniFile::ValueExists(std::u16string_view Section, std::u16string_view Ident) const {
  for (const auto& k : ReadSection(Section))
    if (plat::SameTextAscii(k, Ident)) return true;
  return false;
}

std::vector<std::u16string> TIniFile::ReadSection(std::u16string_view Section) const {
  return plat::ProfileSectionKeys(FFileName, Section);
}

std::vector<std::u16string> TIniFile::ReadSections() const {
  return plat::ProfileSections(FFileName);
}

bool TIniFile::DeleteKey(std::u16string_view Section, std::u16string_view Ident) {
  return plat::ProfileDeleteKey(FFileName, Section, Ident);
}

bool TIniFile::EraseSection(std::u16string_view Section) {
  return plat::ProfileEraseSection(FFileName, Section);
}
