// Collections of texts and of 32-bit integers, their comma text and text files, and the
// iterators that join texts.
//
// Text items are heap text cells (std::u16string*, null for the empty text) owned by the
// collection. The stored forms of TStringColl and TStrColl write 8-bit texts in the system
// code page and add an exact Unicode copy of every text the code page may not hold, so that
// old readers still see the 8-bit texts.
#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "core/coll.h"
#include "core/dynarrays.h"
#include "core/zyxstr.h"

class TBaseStream;

// The flags bit that announces the Unicode extension after the items.
inline constexpr uint8_t StoreFlagUnicodeExt = 8;

// Texts kept in sorted order; reads and writes comma text.
class TStringColl : public TCollOf<std::u16string, TSortedCollWithPStringKey> {
  TBX_COLL_CLASS(TStringColl)
public:
  using TCollOf::TCollOf;

  uint16_t GetStreamTypeID() const override { return 51; }
  void* CopyItem(void* Item) override;
  bool Assign(TColl* Source, const TCollCopyItemFunc& AGetItemCopy = {}) override;
  // 8-bit texts: one length byte in the old stored form, two in the new one.
  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;
  void AddStoreFlags(uint8_t& Flags) override;
  void StoreExtra(TBaseStream& S, uint8_t Flags) override;
  void LoadExtra(TBaseStream& S, uint8_t Flags) override;
  // Whether the class keeps this class's item format (KeyOf, GetItem and PutItem); a
  // descendant that overrides any of them answers false, and its store has no extension.
  virtual bool KeepsItemFormat() const { return true; }
  // The class keeps its item format and some text has a character above 127.
  bool WithUnicode() const;
  // Items without framing, the duplicates byte after them; the new form when a text needs
  // the Unicode extension or would not fit the old form's 255 bytes.
  void Store(TBaseStream& S);

  // Inserts at the sorted place; a cell refused (an equal text without duplicates) is freed.
  void Add(std::u16string* P);
  void Add(std::u16string_view S) { Add(NewStrPtr(S)); }
  // Empty for a null item and, after the error, for a bad index.
  std::u16string StrAt(int32_t Index);
  // Replaces the text at Index; Index = Count appends, without regard to the order.
  void SetStrAt(int32_t Index, std::u16string_view S);
  void PushStr(std::u16string_view S) { SetStrAt(Count(), S); }
  std::u16string PopStr();
  // Inserts copies of AColl's texts (none: nothing).
  void Append(TColl* AColl);
  bool IsEqual(TStringColl* Value);

  std::u16string AsCommaText();
  void SetAsCommaText(std::u16string_view Value);
  char16_t TextDelimiter();
  void SetTextDelimiter(char16_t Value) { FTextDelimiter = Value; }

private:
  char16_t FTextDelimiter = 0;
};

// Texts in insertion order; reads and writes comma text and text files.
class TStrColl : public TCollOf<std::u16string, TColl> {
  TBX_COLL_CLASS(TStrColl)
public:
  using TCollOf::TCollOf;

  uint16_t GetStreamTypeID() const override { return 52; }
  void* CopyItem(void* Item) override;
  // Sharing cells between two owners is not allowed: nothing happens.
  void AssignPointers(TColl*) override {}
  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;
  void AddStoreFlags(uint8_t& Flags) override;
  void StoreExtra(TBaseStream& S, uint8_t Flags) override;
  void LoadExtra(TBaseStream& S, uint8_t Flags) override;
  // Items without framing; the new form with the Unicode extension when it is needed.
  void Store(TBaseStream& S);
  // The extension chunk: the exact texts of the items that hold a character above 127.
  void WriteUnicodeSymbols(TBaseStream& S);
  void ReadUnicodeSymbols(TBaseStream& S);
  // Whether the class keeps this class's item format (GetItem and PutItem).
  virtual bool KeepsItemFormat() const { return true; }

  void Insert(std::u16string_view S) { AtInsert(Count(), S); }
  void PushStr(std::u16string_view S) { AtInsert(Count(), S); }
  void AtInsert(int32_t Index, std::u16string_view S);
  void AtReplace(int32_t Index, std::u16string_view S);
  // Empty after the error for a bad index.
  std::u16string At(int32_t Index);
  // Empty for a bad index, without an error.
  std::u16string GetItemSafe(int32_t Index) const;
  std::u16string PopStr();

  // IgnoreCase folds only the letters a to z and A to Z.
  int32_t SearchStringIndex(std::u16string_view S, bool IgnoreCase = false) const;
  bool HasString(std::u16string_view S, bool IgnoreCase = false) const {
    return SearchStringIndex(S, IgnoreCase) >= 0;
  }
  void DeleteString(std::u16string_view S);
  void Remove(TStrColl* AColl, bool IgnoreCase = false);
  bool HasSameItems(TStrColl* AValue) const;
  bool IsEqual(TStrColl* Value) const;
  TDynStringArray GetAsArray() const;
  void Append(TStrColl* AColl);
  void Append(std::initializer_list<std::u16string_view> Values);
  void Append(std::span<const std::u16string> Values);
  // The texts with ConcatStr between neighbours; a ConcatStr of CR alone stands for CR LF.
  std::u16string GetTextStr(std::u16string_view ConcatStr) const;

  std::u16string AsCommaText();
  void SetAsCommaText(std::u16string_view Value);
  char16_t TextDelimiter();
  void SetTextDelimiter(char16_t Value) { FTextDelimiter = Value; }

  // The class keeps its item format and some text has a character above 127.
  bool WithUnicode() const;

  // Appends the lines of the stream, skipping those whose first character is in
  // IgnoreLinesFirstChars; whether the stream is free of errors afterwards. The collection
  // is not cleared first.
  bool LoadTextStream(TBaseStream* Strm, const TCharSet& IgnoreLinesFirstChars = {});
  // False when the file cannot be opened (the collection is then unchanged).
  bool LoadTextFile(const std::u16string& FileName, const TCharSet& IgnoreLinesFirstChars = {});
  // Every text as an 8-bit line ending in CR LF.
  bool WriteTextStream(TBaseStream* Strm);
  bool WriteTextFile(const std::u16string& FileName);

private:
  char16_t FTextDelimiter = 0;
};

// Texts in sorted order (by character code, the empty text first).
class TSortedStrColl : public TCollOf<std::u16string, TSortedColl> {
  TBX_COLL_CLASS(TSortedStrColl)
public:
  using TCollOf::TCollOf;

  uint16_t GetStreamTypeID() const override { return 53; }
  void* CopyItem(void* Item) override;
  // 8-bit texts; characters outside the system code page are lost.
  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;
  int32_t Compare(void* Key1, void* Key2) const override;
  using TSortedColl::Search;
  virtual bool Search(std::u16string_view Key, int32_t& Index) const;
  bool Contains(std::u16string_view Key) const {
    int32_t i;
    return Search(Key, i);
  }
  bool SearchFirst(std::u16string_view Key, int32_t& Index) const;
  bool SearchLast(std::u16string_view Key, int32_t& Index) const;

  // At the sorted place; an equal text without duplicates is not inserted.
  void Insert(std::u16string_view S);
  // At Index, without regard to the order.
  void AtInsert(int32_t Index, std::u16string_view S);
  void AtReplace(int32_t Index, std::u16string_view S);
  std::u16string At(int32_t Index);
  void Append(TSortedStrColl* AColl);
  std::u16string GetTextStr(std::u16string_view AConcatStr) const;
};

// Signed 32-bit values held in the item slots.
class TInt32Coll : public TColl {
  TBX_COLL_CLASS(TInt32Coll)
public:
  explicit TInt32Coll(int32_t aLimit = 10, int32_t aDelta = 10) : TColl(aLimit, aDelta) {
    SetShouldFreeItem(false);
  }
  ~TInt32Coll() override { DeleteAll(); }

  uint16_t GetStreamTypeID() const override { return 40; }
  void FreeItem(void*) override {}
  void* CopyItem(void* Item) override { return Item; }
  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;

  static void* ToItem(int32_t V) { return reinterpret_cast<void*>(static_cast<intptr_t>(V)); }
  static int32_t FromItem(void* P) { return static_cast<int32_t>(reinterpret_cast<intptr_t>(P)); }

  // 0 after the error for a bad index.
  int32_t At(int32_t Index) { return FromItem(TColl::At(Index)); }
  void AtInsert(int32_t Index, int32_t S) { TColl::AtInsert(Index, ToItem(S)); }
  void AtReplace(int32_t Index, int32_t S) { TColl::AtReplace(Index, ToItem(S)); }
  using TColl::Insert;
  // Appends.
  void Insert(int32_t S) { TColl::Insert(ToItem(S)); }
  int32_t SearchIndex(int32_t S) const;
  // Copies the values to the start of Items when they fit; otherwise copies nothing.
  bool GetAllItems(std::span<int32_t> Items) const;
  void PutAllItems(std::span<const int32_t> Items);
};

// Joins the texts of a collection.
class TStrIterator : public TBaseObject {
  TBX_CLASS_NAME(TStrIterator)
public:
  explicit TStrIterator(const TColl* AColl) : fColl(AColl) {}
  virtual void GetStr(int32_t Index, std::u16string& S) const = 0;
  int32_t Count() const { return TColl::GetCount(fColl); }
  // The texts with ConcatStr between neighbours; a ConcatStr of CR alone stands for CR LF.
  std::u16string GetTextStr(std::u16string_view ConcatStr) const;

protected:
  // The text at Index; empty for a null item or a bad index.
  std::u16string TextAt(int32_t Index) const;
  const TColl* fColl; // not owned
};

class TStrCollIterator : public TStrIterator {
  TBX_CLASS_NAME(TStrCollIterator)
public:
  explicit TStrCollIterator(const TStrColl* AStrColl) : TStrIterator(AStrColl) {}
  void GetStr(int32_t Index, std::u16string& S) const override;
};

class TSortedStrCollIterator : public TStrIterator {
  TBX_CLASS_NAME(TSortedStrCollIterator)
public:
  explicit TSortedStrCollIterator(const TSortedStrColl* AStrColl) : TStrIterator(AStrColl) {}
  void GetStr(int32_t Index, std::u16string& S) const override;
};
