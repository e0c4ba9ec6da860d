/*
 * Turns inline markup into plain text, in two separate passes that share the test for group
 * openers. One pass rewrites superscript groups as parentheses and leaves other markup standing;
 * the other drops the markup and can record where each kept character came from. A caller that
 * needs the parentheses must run the rewriting first, because stripping removes the superscript
 * opener.
 */
#include "chemcalc/formmarkup.h"

#include "core/zyxstr.h"

namespace {

bool IsGroupOpener(char16_t C) { return C == u'%' || C == u'*' || C == u'^' || C == u'_'; }

bool IsBarCode(char16_t C) {
  return C == u'+' || C == u'-' || C == u'0' || C == u'b' || C == u'g' || C == u'r';
}

} // namespace

std::u16string MarkupSuperscriptToParens(std::u16string_view Text) {
  std::u16string out;
  out.reserve(Text.size());
  std::vector<bool> groups; // true for a superscript group
  for (size_t i = 0; i < Text.size(); ++i) {
    char16_t c = Text[i];
    if (IsGroupOpener(c) && i + 1 < Text.size() && Text[i + 1] == u'{') {
      groups.push_back(c == u'^');
      if (c == u'^') {
        out += u'(';
        ++i;
      } else {
        out += c; // the "{" follows as plain text
      }
    } else if (c == u'}' && !groups.empty()) {
      out += groups.back() ? u')' : u'}';
      groups.pop_back();
    } else {
      out += c;
    }
  }
  return out;
}

bool StripFormulaMarkup(std::u16string_view Text, std::u16string& Out,
                        std::vector<int32_t>* PosMap) {
  Out.clear();
  Out.reserve(Text.size());
  // Sized for the longest output possible, one character per source character, and cut to the real
  // length at the end.
  if (PosMap) PosMap->assign(Text.size() + 1, 0);
  bool found = false, inGroup = false;
  auto put = [&](char16_t c, size_t i) {
    Out += c;
    // Out has already grown here, so its size is the 1-based output position. In C_{6} the 6 is
    // output character 2 and maps to source position 4.
    if (PosMap) (*PosMap)[Out.size()] = static_cast<int32_t>(i + 1);
  };
  const size_t n = Text.size();
  for (size_t i = 0; i < n; ++i) {
    char16_t c = Text[i];
    char16_t next = i + 1 < n ? Text[i + 1] : u'\0';
    if (c == u'$') {
      // Drops the sign alone; the letter is handled on the next turn.
      if (i + 1 < n && IsAsciiLetter(next)) {
        found = true;
      } else {
        put(c, i);
        if (next == u'$') ++i; // "$$" is one "$"
      }
    } else if (IsGroupOpener(c)) {
      if (next == u'{') {
        found = true;
        inGroup = true;
        ++i;
      } else {
        put(c, i);
      }
    } else if (c == u'|') {
      if (i + 1 < n && IsBarCode(next)) {
        found = true;
        ++i;
      } else {
        put(c, i);
      }
    } else if (c == u'}' && inGroup) {
      inGroup = false;
    } else {
      put(c, i);
    }
  }
  if (PosMap) PosMap->resize(Out.size() + 1);
  return found;
}

std::u16string StripFormulaMarkup(std::u16string_view Text) {
  std::u16string out;
  StripFormulaMarkup(Text, out);
  return out;
}
