// Test support for the stylers: a fixture with known style parameters (the built-in ones),
// the menu-animation setting kept in a file (so tests never touch the user's setting and a
// child process sees the parent's), the stored "Styler" value as bytes, and visual themes
// switched on or off.
#pragma once
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/zyxreg.h"
#include "core/zyxwinutils.h"
#include "gui/styling/grofficestyler.h"
#include "gui/styling/grstyler.h"
#include "gui/styling/zyximglist.h"
#include "platform/files.h"
#include "platform/menuwin.h"
#include "platform/unicode.h"

namespace styler_test {

// The setting as "on" or "off" in a file of the temporary folder.
class TFileMenuAnimation : public plat::IMenuAnimation {
public:
  TFileMenuAnimation()
      : FPath(plat::Utf16ToUtf8(GetTempDir() + u"tbxtest-menuanimation.txt")) {}
  bool Get(bool& On) override {
    std::ifstream f(FPath);
    std::string v;
    if (!(f >> v)) return false;
    On = v == "on";
    return true;
  }
  bool Set(bool On) override {
    std::ofstream f(FPath, std::ios::trunc);
    f << (On ? "on" : "off");
    return bool(f);
  }
  bool IsOn() {
    bool on = false;
    return Get(on) && on;
  }

private:
  std::string FPath;
};

class TThemes : public plat::IVisualThemes {
public:
  explicit TThemes(bool On) : FOn(On) {}
  bool Active() override { return FOn; }

private:
  bool FOn;
  plat::TVisualThemesOverride FUse{*this};
};

inline std::unique_ptr<TOffice2007StyleParams> BuiltinStyle() {
  return std::make_unique<TOffice2007StyleParams>(TOffice2007StyleParams::TBuiltinOnly{});
}

struct TStylerFixture : testing::Test {
  TFileMenuAnimation Animation;
  plat::TMenuAnimationOverride UseAnimation{Animation};
  void SetUp() override {
    TConcreteStyler::FreeStyler();
    OfficeStyleParamsSource = BuiltinStyle;
    Animation.Set(true);
  }
  void TearDown() override {
    TConcreteStyler::FreeStyler();
    DoneZyxImgList();
    OfficeStyleParamsSource = nullptr;
  }
  static void StoreStylerBytes(const std::vector<uint8_t>& Bytes) {
    RegWritePlainBinary(KeyCurrentUser, GetStylerRegKey(), u"Styler", Bytes.data(), Bytes.size());
  }
  static std::vector<uint8_t> StoredStylerBytes() {
    std::vector<uint8_t> b;
    RegReadPlainBinary(KeyCurrentUser, GetStylerRegKey(), u"Styler", b);
    return b;
  }
};

} // namespace styler_test
