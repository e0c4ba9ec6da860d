#include "gui/styling/regmapper.h"

#include <cstring>

namespace {
// The longest path the system knows, 32767 characters, and its terminator.
constexpr uint32_t MaxTextBytes = (32767 + 1) * 2;
} // namespace

std::u16string FormatRegName(int32_t N) {
  std::string d = std::to_string(N);
  if (d.size() < 3) d.insert(0, 3 - d.size(), '0');
  return std::u16string(d.begin(), d.end());
}

TRegMapper::TRegMapper(TRegKey AKey, std::u16string_view ARoot)
    : fKey(AKey), fRoot(ARoot), fKey2Reg(std::make_unique<TS2SRBMap>()) {
  LoadMap();
}

TRegMapper::~TRegMapper() = default;

void TRegMapper::LoadMap() {
  fNextReg = 1;
  fKey2Reg->Clear();
  std::u16string path, found;
  GetRegPath(path);
  // Values as long as any path (a cut text would map a long root path to a new name every
  // time); the system allocates the buffer per value, so it is not unbounded.
  EnumRegValues(
      fKey, path,
      [&](const TRegValueRec& Rec) {
        if (Rec.regType != plat::reg::Sz || Rec.regName.empty()) return false;
        std::u16string text(Rec.regValSz / 2, u'\0');
        if (!text.empty()) std::memcpy(text.data(), Rec.regValue, text.size() * 2);
        if (auto z = text.find(u'\0'); z != std::u16string::npos) text.resize(z);
        if (!text.empty()) fKey2Reg->SetValue(text, Rec.regName);
        return false;
      },
      MaxTextBytes, found);
}

bool TRegMapper::IsRegNameUsed(const std::u16string& AName) const {
  bool used = false;
  fKey2Reg->ForEach([&](const std::u16string&, const std::u16string& V) {
    if (V == AName) used = true;
  });
  return used;
}

void TRegMapper::NewRegName(std::u16string& AName) {
  while (IsRegNameUsed(FormatRegName(fNextReg))) ++fNextReg;
  AName = FormatRegName(fNextReg);
}

void TRegMapper::GetRegName(const std::u16string& AKey, std::u16string& AValue) {
  if (fKey2Reg->Search(AKey, AValue)) return;
  NewRegName(AValue);
  fKey2Reg->SetValue(AKey, AValue);
  std::u16string path;
  GetRegPath(path);
  RegWriteStr(fKey, path, AValue, AKey);
}
