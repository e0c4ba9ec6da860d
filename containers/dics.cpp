#include "containers/dics.h"

#include <cstdio>

#include "platform/unicode.h"

int SimpleStrKeyCompare(const std::u16string& A, const std::u16string& B) {
  // char16_t is unsigned: the standard comparison is the ordinal one.
  int c = A.compare(B);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void DebugWriteLine(const std::u16string& Line) {
  std::string s = plat::Utf16ToUtf8(Line);
  s += '\n';
  std::fwrite(s.data(), 1, s.size(), stdout);
}

namespace {
std::u16string Decimal(int32_t V) { return plat::AsciiToUtf16(std::to_string(V)); }
} // namespace

std::u16string TStrIntDicAbstract::ToString(std::u16string_view ADelimiter) const {
  std::u16string s;
  ForEachItem([&](const TItem& I) {
    s += I.Key;
    s += ADelimiter;
    s += Decimal(I.Data);
    s += u"\r\n";
  });
  return s;
}

void TStrIntDicAbstract::DebugWriteItem(const TItem& Item) const {
  DebugWriteLine(Item.Key + u" " + Decimal(Item.Data));
}

void TStrIntDicAbstract::DebugWrite() const {
  UpwardTraversal([this](const TItem& I) { DebugWriteItem(I); });
}

void TStrPtrDicAbstract::DebugWriteItem(const TItem& Item) const {
  char hex[17];
  std::snprintf(hex, sizeof hex, "%08llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(Item.Data)));
  DebugWriteLine(Item.Key + u" " + plat::AsciiToUtf16(hex));
}

void TStrPtrDicAbstract::DebugWrite() const {
  UpwardTraversal([this](const TItem& I) { DebugWriteItem(I); });
}

// Stored item forms; the stream is added with the stream library.
void TIntIntDic::WriteItem(TBaseStream&, const TItem&) { RaiseAbstractUnknown(); }
void TIntIntDic::ReadItem(TBaseStream&, TItem&) { RaiseAbstractUnknown(); }
void TIntStrDic::WriteItem(TBaseStream&, const TItem&) { RaiseAbstractUnknown(); }
void TIntStrDic::ReadItem(TBaseStream&, TItem&) { RaiseAbstractUnknown(); }
void TStrIntDicAbstract::WriteItem(TBaseStream&, const TItem&) { RaiseAbstractUnknown(); }
void TStrIntDicAbstract::ReadItem(TBaseStream&, TItem&) { RaiseAbstractUnknown(); }
void TStrStrDicAbstract::WriteItem(TBaseStream&, const TItem&) { RaiseAbstractUnknown(); }
void TStrStrDicAbstract::ReadItem(TBaseStream&, TItem&) { RaiseAbstractUnknown(); }
