/*
 * Finds entries in the bytes of a compiled resource file and strings in a string-table block. The
 * lookup walks the entries from the start, parses the type and name of each with ParseResEntryIds
 * and returns a view into the caller's bytes, so those must outlive the result. Sizes are checked
 * against what is left before they are used, and damaged input ends in an empty result.
 */
#include <cstring>

#include "platform/resources.h"

namespace plat {

namespace {

// The top byte is widened first, because shifting it as an int could reach the sign bit.
uint32_t Rd32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t Rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

// Folds ASCII letters and leaves other characters as they are.
char16_t Upper(char16_t c) { return (c >= u'a' && c <= u'z') ? static_cast<char16_t>(c - 32) : c; }

// Reads a type or name field at Pos (an ordinal 0xFFFF nn, or a zero-terminated UTF-16
// text); false when it runs past End.
bool ReadField(const uint8_t* p, size_t end, size_t& pos, TResName& out) {
  if (pos + 2 > end) return false;
  if (Rd16(p + pos) == 0xFFFF) {
    if (pos + 4 > end) return false;
    out = TResName(Rd16(p + pos + 2));
    pos += 4;
    return true;
  }
  std::u16string name;
  while (true) {
    if (pos + 2 > end) return false;
    char16_t c = Rd16(p + pos);
    pos += 2;
    if (c == 0) break;
    name += c;
  }
  out = TResName(std::move(name));
  return true;
}

// A number and a text do not match. An empty text counts as the number 0, because IsInt looks for
// an empty Name.
bool Matches(const TResName& Have, const TResName& Want) {
  if (Have.IsInt() || Want.IsInt()) return Have.IsInt() && Want.IsInt() && Have.Id == Want.Id;
  if (Have.Name.size() != Want.Name.size()) return false;
  for (size_t i = 0; i < Have.Name.size(); ++i)
    if (Upper(Have.Name[i]) != Upper(Want.Name[i])) return false;
  return true;
}

} // namespace

std::optional<std::span<const uint8_t>> FindInResFile(std::span<const uint8_t> Res,
                                                      const TResName& Type, const TResName& Name) {
  const uint8_t* p = Res.data();
  size_t pos = 0;
  while (pos + 8 <= Res.size()) {
    uint32_t dataSize = Rd32(p + pos);
    uint32_t headerSize = Rd32(p + pos + 4);
    // The header is checked first, so the subtraction for the data size cannot wrap below zero.
    if (headerSize < 16 || headerSize > Res.size() - pos ||
        dataSize > Res.size() - pos - headerSize)
      return std::nullopt;
    size_t hdrEnd = pos + headerSize;
    TResName type(0u), name(0u);
    if (!ParseResEntryIds(Res.subspan(pos + 8, headerSize - 8), type, name)) return std::nullopt;
    // Entries without data are passed over, even when type and name match.
    if (Matches(type, Type) && Matches(name, Name) && dataSize > 0)
      return Res.subspan(hdrEnd, dataSize);
    size_t next = hdrEnd + dataSize;
    // Entries start at multiples of four: one ending at 43 is followed by one at 44.
    pos = (next + 3) & ~size_t(3);
  }
  return std::nullopt;
}

bool ParseResEntryIds(std::span<const uint8_t> Fields, TResName& Type, TResName& Name) {
  size_t pos = 0;
  return ReadField(Fields.data(), Fields.size(), pos, Type) &&
         ReadField(Fields.data(), Fields.size(), pos, Name);
}

std::u16string StringFromTableBlock(std::span<const uint8_t> Block, uint32_t Id) {
  size_t pos = 0;
  for (uint32_t i = 0; i < 16; ++i) {
    if (pos + 2 > Block.size()) return {};
    uint16_t len = Rd16(Block.data() + pos);
    pos += 2;
    // Compared in characters, two bytes each, so the product cannot run past the block.
    if (len > (Block.size() - pos) / 2) return {};
    // The low four bits pick the slot: Id 83 is slot 3.
    if (i == (Id & 15)) {
      std::u16string s(len, u'\0');
      for (uint16_t k = 0; k < len; ++k) s[k] = Rd16(Block.data() + pos + 2 * k);
      return s;
    }
    pos += 2 * size_t(len);
  }
  return {};
}

} // namespace plat
