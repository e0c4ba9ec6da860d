#include "addon/varneskoptform.h"

#include <algorithm>
#include <optional>
#include <string>

#include "addon/searchservices.h"
#include "core/strnum.h"
#include "platform/registry.h"

int32_t SearchMode = smExactStructure;
bool AskEveryTime = true;

namespace {

constexpr int32_t mrOk = 1;

std::u16string RegText(const plat::TRegValue& V) {
  std::u16string s;
  for (size_t i = 0; i + 1 < V.Data.size(); i += 2)
    s += static_cast<char16_t>(V.Data[i] | (V.Data[i + 1] << 8));
  while (!s.empty() && s.back() == 0) s.pop_back();
  return s;
}

std::optional<plat::TRegValue> ReadValue(const char16_t* Name) {
  return plat::RegReadValue(plat::TRegRoot::CurrentUser, VarneskRegKey, Name);
}

// A 4-byte number, a decimal text, or binary data of up to 8 bytes that fits 32 bits.
std::optional<int32_t> ReadInt(const char16_t* Name) {
  auto v = ReadValue(Name);
  if (!v) return std::nullopt;
  if (v->Type == plat::reg::Sz || v->Type == plat::reg::ExpandSz) {
    int32_t i = 0;
    if (TryParseInt(RegText(*v), i)) return i;
    return std::nullopt;
  }
  if (v->Data.empty() || v->Data.size() > 8) return std::nullopt;
  uint64_t u = 0;
  for (size_t i = 0; i < v->Data.size(); ++i) u |= uint64_t(v->Data[i]) << (8 * i);
  if (v->Type == plat::reg::Dword && v->Data.size() == 4) return static_cast<int32_t>(u);
  // Shorter data is an unsigned number; eight bytes a signed one.
  int64_t s = static_cast<int64_t>(u);
  if (s < -2147483647 || s > 4294967295LL) return std::nullopt;
  return static_cast<int32_t>(static_cast<uint32_t>(u));
}

// A text word ("True", "No", "On"...) or the number 1 or -1 for true and 0 for false.
std::optional<bool> ReadBool(const char16_t* Name) {
  auto v = ReadValue(Name);
  if (!v) return std::nullopt;
  if (v->Type == plat::reg::Sz || v->Type == plat::reg::ExpandSz) {
    bool b = false;
    if (TryStrToBoolean(RegText(*v), b)) return b;
    return std::nullopt;
  }
  std::optional<int32_t> i = ReadInt(Name);
  if (i == 1 || i == -1) return true;
  if (i == 0) return false;
  return std::nullopt;
}

void WriteDword(const char16_t* Name, int32_t Value) {
  auto u = static_cast<uint32_t>(Value);
  plat::TRegValue v{plat::reg::Dword,
                    {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)}};
  plat::RegWriteValue(plat::TRegRoot::CurrentUser, VarneskRegKey, Name, v); // failure ignored
}

} // namespace

void ReadSearchSettings() {
  if (std::optional<int32_t> mode = ReadInt(SearchModeValueName))
    SearchMode =
        *mode >= smExactStructure && *mode <= smFormulaWithIsotopes ? *mode : smExactStructure;
  if (std::optional<bool> ask = ReadBool(AskValueName)) AskEveryTime = *ask;
}

void InitVarneskOptForm() {
  SearchMode = smExactStructure;
  AskEveryTime = true;
  ReadSearchSettings();
}

bool ShowSearchOptions(plat::TWndHandle ParentWnd) {
  ReadSearchSettings();
  TSearchOptionsChoice choice;
  choice.ItemIndex = std::clamp(SearchMode, -1, smFormulaWithIsotopes);
  choice.AskEveryTime = AskEveryTime;
  if (SearchOptionsDialog().ShowModal(ParentWnd, choice) != mrOk) return false;
  // No choice checked keeps the mode: no search runs without one.
  if (choice.ItemIndex >= smExactStructure && choice.ItemIndex <= smFormulaWithIsotopes)
    SearchMode = choice.ItemIndex;
  AskEveryTime = choice.AskEveryTime;
  WriteDword(SearchModeValueName, SearchMode);
  WriteDword(AskValueName, AskEveryTime ? 1 : 0);
  return true;
}
