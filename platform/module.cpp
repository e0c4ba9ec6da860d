/*
 * Turns system error text into one plain line about a library, and lists the libraries a Windows
 * image imports from the bytes of its file. For messages, a first pass fills in inserts, escapes
 * and the path, and a second closes up blanks and trims the end; the second must come last because
 * a dropped insert can leave a blank behind. The import reader goes from header to header through
 * bounds-checked field reads.
 */
#include "platform/module.h"

#include <algorithm>
#include <optional>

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
    // A path without a folder equals its name and needs no replacing. The size test also keeps out
    // an empty path, which would match everywhere and stop the loop from advancing.
    if (Name.size() < Path.size() && Text.substr(i).starts_with(Path)) {
      r.append(Name);
      i += Path.size() - 1;
      continue;
    }
    const char16_t c = Text[i];
    // A lone "%" at the very end stays as text.
    if (c != u'%' || i + 1 == Text.size()) {
      r.push_back(c);
      continue;
    }
    const char16_t e = Text[++i];
    if (e == u'0') break;
    if (IsDigit(e)) {
      size_t end = i + 1;
      if (end < Text.size() && IsDigit(Text[end])) ++end; // %1 .. %99
      // Only a single digit 1 stands for the path: "%1" becomes the name, while "%12" is dropped.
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

namespace {

// Little-endian fields of the image's bytes; none past their end.
std::optional<uint32_t> ImageField(std::string_view Image, size_t At, size_t Bytes) {
  // The first test keeps the subtraction from wrapping below zero.
  if (At > Image.size() || Image.size() - At < Bytes) return std::nullopt;
  uint32_t v = 0;
  for (size_t i = 0; i < Bytes; ++i)
    v |= static_cast<uint32_t>(static_cast<unsigned char>(Image[At + i])) << (8 * i);
  return v;
}

struct TImageSection {
  uint32_t Address, Size, RawOffset, RawSize;
};

} // namespace

// A header that fails a check gives an empty list. A bad descriptor or name further on only ends
// the walk, so the names gathered before it are still returned.
std::vector<std::string> PeImportNames(std::string_view Image) {
  constexpr uint32_t Pe32 = 0x10B, Pe32Plus = 0x20B, ImportDirectory = 1;
  constexpr size_t DescriptorSize = 20, SectionHeaderSize = 40, MaxName = 260;
  std::vector<std::string> names;
  if (Image.substr(0, 2) != "MZ") return names;
  const std::optional<uint32_t> pe = ImageField(Image, 0x3C, 4);
  // The offset is tested first because substr throws when it starts past the end.
  if (!pe || *pe > Image.size() || Image.substr(*pe, 4) != std::string_view("PE\0\0", 4))
    return names;
  const size_t coff = size_t{*pe} + 4, optional = coff + 20;
  const auto sectionCount = ImageField(Image, coff + 2, 2), optionalSize = ImageField(Image, coff + 16, 2),
             magic = ImageField(Image, optional, 2);
  if (!sectionCount || !optionalSize || !magic || (*magic != Pe32 && *magic != Pe32Plus))
    return names;
  const size_t directories = optional + (*magic == Pe32 ? 96 : 112);
  // The count of directories sits just before the first one. The import entry has index 1, so a
  // count of 1 does not reach it.
  const auto directoryCount = ImageField(Image, directories - 4, 4);
  if (!directoryCount || *directoryCount <= ImportDirectory) return names;
  const auto importAddress = ImageField(Image, directories + 8 * ImportDirectory, 4);
  if (!importAddress || *importAddress == 0) return names;
  std::vector<TImageSection> sections;
  for (uint32_t i = 0; i < *sectionCount; ++i) {
    const size_t at = optional + *optionalSize + i * SectionHeaderSize;
    const auto size = ImageField(Image, at + 8, 4), address = ImageField(Image, at + 12, 4),
               rawSize = ImageField(Image, at + 16, 4), rawOffset = ImageField(Image, at + 20, 4);
    if (!size || !address || !rawSize || !rawOffset) return names;
    sections.push_back({*address, std::max(*size, *rawSize), *rawOffset, *rawSize});
  }
  // Where an address of the loaded image lies in the file.
  auto offsetOf = [&](uint32_t Address) -> std::optional<size_t> {
    for (const TImageSection& s : sections)
      if (Address >= s.Address && Address - s.Address < s.Size) {
        // With a section at 0x1000 whose 0x200 stored bytes start at 0x400 in the file, address
        // 0x1010 gives 0x410; 0x1250 lies past the stored bytes and gives none.
        const uint32_t within = Address - s.Address;
        if (within >= s.RawSize) return std::nullopt;
        return size_t{s.RawOffset} + within;
      }
    return std::nullopt;
  };
  const std::optional<size_t> table = offsetOf(*importAddress);
  if (!table) return names;
  // Descriptors up to the empty one that ends the table, each naming its library.
  for (size_t at = *table; Image.size() >= DescriptorSize && at <= Image.size() - DescriptorSize;
       at += DescriptorSize) {
    if (Image.substr(at, DescriptorSize).find_first_not_of('\0') == std::string_view::npos) break;
    // The loop condition guarantees 20 bytes from here, so the 4-byte field at 12 can be
    // dereferenced without a test.
    const std::optional<size_t> name = offsetOf(*ImageField(Image, at + 12, 4));
    if (!name || *name >= Image.size()) break;
    // One more than the longest name leaves room for its ending zero.
    const std::string_view rest = Image.substr(*name, MaxName + 1);
    const size_t end = rest.find('\0');
    if (end == std::string_view::npos || end == 0) break;
    names.emplace_back(rest.substr(0, end));
  }
  return names;
}

std::u16string PlainModuleError(std::u16string_view SystemText, std::u16string_view Path) {
  const std::u16string text = FillInserts(SystemText, Path, FileNameOf(Path));
  std::u16string r;
  for (char16_t c : text) {
    if (IsBlank(c)) {
      // A run of blanks adds one, and blanks at the start add none.
      if (!r.empty() && r.back() != u' ') r.push_back(u' ');
      continue;
    }
    // In "Cannot load %2." the insert goes, the blank left before the full stop is taken back
    // here, and the trim at the end leaves "Cannot load".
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
