// Resources of the module that holds this code: the DLL in the product, the executable in
// tests. Both builds read the same compiled resource script.
#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace plat {

// A resource type or name: a small integer or a text (compared without case).
struct TResName {
  uint32_t Id = 0;
  std::u16string Name;
  TResName(uint32_t AId) : Id(AId) {}
  TResName(std::u16string AName) : Name(std::move(AName)) {}
  TResName(const char16_t* AName) : Name(AName) {}
  bool IsInt() const { return Name.empty(); }
};

constexpr uint32_t rtString = 6;
constexpr uint32_t rtRCData = 10;

// The module that holds this code (none in the native build, whose resources are
// embedded bytes).
void* ThisModuleInstance();

// The bytes of a resource of this module; none when it is missing. The bytes stay valid
// while the module is loaded.
std::optional<std::span<const uint8_t>> FindModuleResource(const TResName& Type,
                                                           const TResName& Name);

// The text of string resource Id of this module; empty when it is missing.
std::u16string LoadResString(uint32_t Id);

// Pure lookup over the bytes of a compiled resource file (.res): used by the native build
// over the embedded resources and by tests.
std::optional<std::span<const uint8_t>> FindInResFile(std::span<const uint8_t> Res,
                                                      const TResName& Type, const TResName& Name);
// The TYPE and NAME of a .res entry, from the header bytes that follow its two sizes
// (offset 8 up to the header size): each an ordinal (0xFFFF and a 16-bit value) or a
// zero-terminated UTF-16 text, NAME right after TYPE. False when either runs past Fields.
bool ParseResEntryIds(std::span<const uint8_t> Fields, TResName& Type, TResName& Name);
// The Id-th string of a string-table block (16 counted UTF-16 strings).
std::u16string StringFromTableBlock(std::span<const uint8_t> Block, uint32_t Id);

} // namespace plat
