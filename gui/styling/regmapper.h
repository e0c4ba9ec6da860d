// Short, stable registry names for long texts: under one key, one REG_SZ value per text,
// named by a three-digit number ("001", "002", ...) and holding the text. Every
// installation finds its settings key by its root folder this way.
#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "containers/rbmaps.h"
#include "core/zyxreg.h"
#include "core/zyxsys.h"

// "001" for 1, "042" for 42; 1000 and above keep all their digits.
std::u16string FormatRegName(int32_t N);

class TRegMapper : public TBaseObject {
  TBX_CLASS_NAME(TRegMapper)
public:
  // Loads the mapping found under AKey\ARoot now; a missing key gives an empty map.
  TRegMapper(TRegKey AKey, std::u16string_view ARoot);
  ~TRegMapper() override;

  // The name of the text, allocating and writing a new one when the text is new. A failed
  // write is not reported: the name is answered all the same.
  void GetRegName(const std::u16string& AKey, std::u16string& AValue);
  std::u16string GetRegName(const std::u16string& AKey) {
    std::u16string v;
    GetRegName(AKey, v);
    return v;
  }

  virtual void GetRegPath(std::u16string& APath) const { APath = fRoot; }
  // The first free number from fNextReg on; fNextReg stays on it, so the next call finds it
  // used once it is handed out.
  virtual void NewRegName(std::u16string& AName);
  // Whether some text already maps to exactly this name.
  bool IsRegNameUsed(const std::u16string& AName) const;
  void LoadMap();

protected:
  TRegKey fKey;
  std::u16string fRoot;
  std::unique_ptr<TS2SRBMap> fKey2Reg;
  int32_t fNextReg = 1;
};
