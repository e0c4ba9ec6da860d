// Input histories: per user and per history id, the last ten texts a user entered, newest
// first, kept in the registry under "Common Settings\UserHistory" of the maker's key.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "core/zyxsys.h"
#include "gui/vcl/classes.h"

class TZYXInputHistory : public TBaseObject {
  TBX_CLASS_NAME(TZYXInputHistory)
public:
  static constexpr int32_t MaxEntries = 10;
  static constexpr char16_t SubKey[] = u"Common Settings\\UserHistory";

  // Puts Text (untrimmed) at the top; an entry equal to it without regard to case goes,
  // and so do entries beyond the tenth. Nothing for an empty id or a blank text.
  static void AddToHistoryString(const std::u16string& Id, const std::u16string& Text);
  // The newest entry, or the empty text.
  static std::u16string LoadHistoryItem(const std::u16string& Id);
  // Appends the entries, newest first, that are not empty and not in List yet.
  static void LoadHistoryList(const std::u16string& Id, TStringList& List);
  // Replaces List by the stored entries; leaves it alone for an empty id and a value that
  // is missing or not a history (wrong tag, damaged chunk or text).
  static void LoadList(const std::u16string& Id, TStringList& List);

  // The record as stored (before the registry's own framing): the tag "hist", a chunk,
  // and the entries as UTF-16 lines after a byte-order mark.
  static std::vector<uint8_t> RecordBytes(const TStringList& List);
  // The entries of a record; false when it is not one.
  static bool ReadRecord(const std::vector<uint8_t>& Bytes, TStringList& List);
};
