/*
 * Stores each history as one binary registry value and turns it into a string list and back.
 * Adding a text is a read-modify-write: LoadList fetches the old entries through ReadRecord, the
 * new text goes in front, and RecordBytes builds the value that replaces the old one. A value that
 * cannot be read counts as no entries, so the next addition overwrites it. Nothing is cached
 * between calls.
 */
#include "gui/controls/zyx_input_hist.h"

#include "core/memstreams.h"
#include "core/zyxreg.h"
#include "core/zyxstr.h"

namespace {
constexpr char16_t HistoryTag[] = u"hist";
} // namespace

std::vector<uint8_t> TZYXInputHistory::RecordBytes(const TStringList& List) {
  TMemStream s;
  s.WriteString(HistoryTag);
  s.StartStore(0);
  std::vector<uint8_t> lines = List.SaveToUtf16();
  s.Write(lines.data(), static_cast<int32_t>(lines.size()));
  // For the one entry "ab" the finished chunk's length is 15: 4 length bytes, one zero byte and 10
  // bytes of text.
  s.EndStore();
  std::vector<uint8_t> out(static_cast<size_t>(s.GetSize()));
  s.Seek(0);
  s.Read(out.data(), static_cast<int32_t>(out.size()));
  return out;
}

bool TZYXInputHistory::ReadRecord(const std::vector<uint8_t>& Bytes, TStringList& List) try {
  TMemStream s;
  s.Write(Bytes.data(), static_cast<int32_t>(Bytes.size()));
  s.Seek(0);
  // A damaged record sets the stream's status instead of raising.
  s.SetExceptOnError(false);
  if (s.ReadString() != HistoryTag || !s.Valid()) return false;
  // The chunk runs to the end of the record: its length field counts itself and the rest.
  const size_t at = static_cast<size_t>(s.Position());
  // Without four length bytes and one more after the tag, the reads below would run past the end.
  if (Bytes.size() < at + 5) return false;
  const uint32_t len = Bytes[at] | Bytes[at + 1] << 8 | Bytes[at + 2] << 16 | uint32_t(Bytes[at + 3]) << 24;
  if (len != Bytes.size() - at) return false;
  s.StartLoad();
  if (!s.Valid()) return false;
  int64_t left = s.GetSize() - s.Position();
  std::vector<uint8_t> body(static_cast<size_t>(left > 0 ? left : 0));
  s.Read(body.data(), static_cast<int32_t>(body.size()));
  s.EndLoad();
  if (!s.Valid()) return false;
  TStringList read;
  if (!read.LoadFrom(body)) return false;
  // List changes only here, after every check has passed, so a refused record leaves it as it was.
  List.Assign(read);
  return true;
} catch (const Exception&) {
  return false; // a stream error of a damaged record
}

void TZYXInputHistory::LoadList(const std::u16string& Id, TStringList& List) {
  if (Id.empty()) return;
  std::vector<uint8_t> bytes;
  if (!MakerRegReadBinary(SubKey, Id, bytes)) return;
  ReadRecord(bytes, List);
}

void TZYXInputHistory::AddToHistoryString(const std::u16string& Id, const std::u16string& Text) {
  if (Id.empty() || TrimStr(Text).empty()) return;
  TStringList list;
  LoadList(Id, list);
  if (int32_t i = list.IndexOf(Text); i >= 0) list.Delete(i);
  list.Insert(0, Text);
  while (list.Count() > MaxEntries) list.Delete(list.Count() - 1);
  std::vector<uint8_t> bytes = RecordBytes(list);
  MakerRegWriteBinary(SubKey, Id, bytes.data(), bytes.size());
}

std::u16string TZYXInputHistory::LoadHistoryItem(const std::u16string& Id) {
  TStringList list;
  LoadList(Id, list);
  return list.Count() > 0 ? list[0] : std::u16string();
}

void TZYXInputHistory::LoadHistoryList(const std::u16string& Id, TStringList& List) {
  TStringList stored;
  LoadList(Id, stored);
  for (const std::u16string& s : stored.Items())
    if (!s.empty() && List.IndexOf(s) < 0) List.Add(s);
}
