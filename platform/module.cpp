#include "platform/module.h"

namespace plat {

namespace {

bool IsDigit(char16_t C) { return C >= u'0' && C <= u'9'; }
bool IsBlank(char16_t C) { return C == u' ' || C == u'\t' || C == u'\r' || C == u'\n'; }

// The path's last part; the path itself when it has no folder.
std::u16string_view FileNameOf(std::u16string_view Path) {
  const size_t slash = Path.find_last_of(u"\\/");
  return slash == std::u16string_view::npos ? Path : Path.substr(slash + 1);
}

// The path named by its name, inserts filled and escapes taken in one pass (a path may hold a
// "%" of its own); line breaks stay blanks of some kind for the next step.
std::u16string FillInserts(std::u16string_view Text, std::u16string_view Path,
                           std::u16string_view Name) {
  std::u16string r;
  for (size_t i = 0; i < Text.size(); ++i) {
    if (Name.size() < Path.size() && Text.substr(i).starts_with(Path)) {
      r.append(Name);
      i += Path.size() - 1;
      continue;
    }
    const char16_t c = Text[i];
    if (c != u'%' || i + 1 == Text.size()) {
      r.push_back(c);
      continue;
    }
    const char16_t e = Text[++i];
    if (e == u'0') break;
    if (IsDigit(e)) {
      size_t end = i + 1;
      if (end < Text.size() && IsDigit(Text[end])) ++end; // %1 .. %99
      const bool first = end == i + 1 && e == u'1';
      // A format of the insert: "!...!".
      if (end < Text.size() && Text[end] == u'!') {
        const size_t close = Text.find(u'!', end + 1);
        if (close != std::u16string_view::npos) end = close + 1;
      }
      if (first) r.append(Name);
      i = end - 1;
      continue;
    }
    switch (e) {
    case u'n':
    case u'r':
      r.push_back(u'\n');
      break;
    case u't':
      r.push_back(u' ');
      break;
    default:
      r.push_back(e); // %% %. %! "% "
    }
  }
  return r;
}

} // namespace

std::u16string PlainModuleError(std::u16string_view SystemText, std::u16string_view Path) {
  const std::u16string text = FillInserts(SystemText, Path, FileNameOf(Path));
  std::u16string r;
  for (char16_t c : text) {
    if (IsBlank(c)) {
      if (!r.empty() && r.back() != u' ') r.push_back(u' ');
      continue;
    }
    if ((c == u'.' || c == u',' || c == u';' || c == u':' || c == u')') && !r.empty() &&
        r.back() == u' ')
      r.pop_back();
    r.push_back(c);
  }
  // The end of a sentence, or what an insert that went left of it.
  while (!r.empty() && std::u16string_view(u" .,;:").find(r.back()) != std::u16string_view::npos)
    r.pop_back();
  return r;
}

} // namespace plat
