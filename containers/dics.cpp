/*
 * Supplies the parts of the dictionaries that depend on the concrete key and value types: the
 * order of text keys, the stored form of an item, copies into lists and diagnostic output. The
 * tree itself comes from the base templates, whose traversals hand over the entries in ascending
 * key order. Each WriteItem has a ReadItem that must take the same fields in the same order, or
 * stored data can no longer be read back.
 */
#include "containers/dics.h"

#include <cstdio>

#include "platform/unicode.h"

// Units are compared, not code points: U+10000 begins with the unit 0xD800 and so sorts before
// U+FFFF.
int SimpleStrKeyCompare(const std::u16string& A, const std::u16string& B) {
  // char16_t is unsigned: the standard comparison is the ordinal one.
  int c = A.compare(B);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

void DebugWriteLine(const std::u16string& Line) {
  std::string s = plat::Utf16ToUtf8(Line);
  s += '\n';
  // Written by length, so a zero character inside the text does not cut the line short.
  std::fwrite(s.data(), 1, s.size(), stdout);
}

namespace {
std::u16string Decimal(int32_t V) { return plat::AsciiToUtf16(std::to_string(V)); }
} // namespace

// Entries a = 1 and b = 2 with delimiter "=" give "a=1", CR LF, "b=2", CR LF; an empty dictionary
// gives an empty string.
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
  // Room for the 16 digits of a 64-bit pointer and the closing zero. Short values are padded to 8
  // digits, so null prints as 00000000.
  char hex[17];
  std::snprintf(hex, sizeof hex, "%08llX",
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(Item.Data)));
  DebugWriteLine(Item.Key + u" " + plat::AsciiToUtf16(hex));
}

void TStrPtrDicAbstract::DebugWrite() const {
  UpwardTraversal([this](const TItem& I) { DebugWriteItem(I); });
}

// ---- Stored item forms ----

void TIntIntDic::WriteItem(TBaseStream& VStream, const TItem& Item) {
  // Key and value as one block of two little-endian int32.
  uint8_t b[8];
  // Shifting fixes the byte order whatever the machine's own is: 258 becomes 02 01 00 00. The
  // unsigned cast lets negative numbers keep their bit pattern.
  for (int i = 0; i < 4; ++i) {
    b[i] = static_cast<uint8_t>(static_cast<uint32_t>(Item.Key) >> (8 * i));
    b[4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(Item.Data) >> (8 * i));
  }
  VStream.Write(b, 8);
}

void TIntIntDic::ReadItem(TBaseStream& VStream, TItem& Item) {
  uint8_t b[8];
  VStream.Read(b, 8);
  // Put together as unsigned, so that the top byte is not shifted into a sign bit.
  uint32_t k = 0, v = 0;
  for (int i = 0; i < 4; ++i) {
    k |= uint32_t(b[i]) << (8 * i);
    v |= uint32_t(b[4 + i]) << (8 * i);
  }
  Item.Key = static_cast<int32_t>(k);
  Item.Data = static_cast<int32_t>(v);
}

void TIntStrDic::WriteItem(TBaseStream& VStream, const TItem& Item) {
  VStream.WriteInt32(Item.Key);
  VStream.WriteString(Item.Data);
}

void TIntStrDic::ReadItem(TBaseStream& VStream, TItem& Item) {
  Item.Key = VStream.ReadInt32();
  Item.Data = VStream.ReadString();
}

void TStrIntDicAbstract::WriteItem(TBaseStream& VStream, const TItem& Item) {
  VStream.WriteString(Item.Key);
  VStream.WriteInt32(Item.Data);
}

void TStrIntDicAbstract::ReadItem(TBaseStream& VStream, TItem& Item) {
  Item.Key = VStream.ReadString();
  Item.Data = VStream.ReadInt32();
}

void TStrStrDicAbstract::WriteItem(TBaseStream& VStream, const TItem& Item) {
  VStream.WriteString(Item.Key);
  VStream.WriteString(Item.Data);
}

void TStrStrDicAbstract::ReadItem(TBaseStream& VStream, TItem& Item) {
  Item.Key = VStream.ReadString();
  Item.Data = VStream.ReadString();
}

// ---- Copies into lists ----

void TStrIntDicAbstract::CopyToStrLstWithData(TStrLst& S, TInt32Vector& DataVector) const {
  // CopyKeysAndValues sizes both lists first, then puts a key and its value at the same index.
  CopyKeysAndValues(S, DataVector, [](TInt32Vector& L, int32_t I, int32_t V) { L.PutAt(I, V); });
}

void TStrPtrDicAbstract::CopyToStrLstWithData(TStrLst& S, TPointerVector& DataVector) const {
  CopyKeysAndValues(S, DataVector, [](TPointerVector& L, int32_t I, TObject* V) { L.PutAt(I, V); });
}

// Copies the pointers, not the objects, so both containers then refer to the same ones.
void TStrPtrDicAbstract::CopyToDataVector(TPointerVector& DataVector) const {
  DataVector.SetCount(Count());
  int32_t i = 0;
  ForEachItem([&](const TItem& I) { DataVector.PutAt(i++, I.Data); });
}

void TStrStrDicAbstract::CopyToStrLstWithData(TStrLst& S, TStrLst& DataList) const {
  CopyKeysAndValues(S, DataList,
                    [](TStrLst& L, int32_t I, const std::u16string& V) { L.PutAt(I, V); });
}
