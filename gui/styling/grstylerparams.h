// The parameters of the Office-style look: 41 colours and 43 gradients, one for each painted
// element, with their built-in values and the chunked binary style-sheet format in which they
// are read from this module's resources, from the per-user "style.bin" and from style files
// named in "zyxstyles.ini". Each source overwrites only what it holds.
#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/basestream.h"
#include "core/zyxsys.h"

enum TGRGradientDirection : uint8_t { gdHorizontal = 0, gdVertical = 1 };
enum TGradientType : uint8_t { gradLinear = 0, gradExp = 1 };

// One part of a gradient: colours change along Direction from Color[0] to Color[1].
struct TSimpleGradRec {
  TGRGradientDirection Direction = gdHorizontal;
  TGradientType Method = gradLinear;
  std::array<uint32_t, 2> Color{};
  bool operator==(const TSimpleGradRec&) const = default;
};

// 1: one part over the whole rectangle; 2: the rectangle split in two halves across the
// first part's direction. The built-in entry of gkHLPressedWFBTabs_Btn holds 0.
using TGradientIdx = uint8_t;

// One gradient entry. Params[0] and Params[1] are parts 1 and 2; the second is kept and
// stored also when Count is 1.
struct TGradientParamRec {
  uint16_t StepsNumber = 0; // colour bands asked for
  TGradientIdx Count = 1;
  std::array<TSimpleGradRec, 2> Params{};
  bool operator==(const TGradientParamRec&) const = default;
};

enum TColorKind : uint8_t {
  ckBackground, ckLight, ckShadow, ckDarkShadow, ckText, ckMainMenuText, ckMainMenuActiveText,
  ckSubMenuText, ckMenuHighlightedFrame, ckHighlightedFrame, ckTabSeparator, ckActiveTitleBk,
  ckInactiveTitleBk, ckActiveTitleText, ckInactiveTitleText, ckHighlightedBk,
  ckHighlightedInactBk, ckHighlightedItemText, ckHighlightedWFBFrame,
  ckHighlightedWFBTwinFrame, ckCapturedWFBFrame, ckHighlightedWFB2Frame,
  ckHighlightedWFB2TwinFrame, ckCapturedWFB2Frame, ckWFBTextColor1, ckWFBTextColor2,
  ckWFB2TextColor1, ckWFB2TextColor2, ckWFBIconColor1, ckWFBIconColor2, ckTabInGroupColor,
  ckSpMiniCopyActive, ckSpMiniCopyUnactive, ckSpMiniCopyPointed, ckSpMiniCopyUnActiveInGroup,
  ckSpMiniCopyPointedInGroup, ckSpecToolTipBackGround, ckWFBcommonFrame, ckTLPopUpFrame,
  ckWinTableOdd, ckMainMenuFrameBorder
};
constexpr int32_t ColorKindCount = 41;

enum TGradientKind : uint8_t {
  gkToolbar, gkPopUpToolbar, gkPressedTBBtn, gkHLTBBtn, gkHLPressedTBBtn, gkCapturedTBBtn,
  gkMenu, gkSubMenu, gkActiveMenuItem, gkActiveSubMenuItem, gkMenuCaption, gkBackground,
  gkDialogBackground, gkStatusLine, gkTabBackground, gkTabActive, gkTabUnactive, gkTabPointed,
  gkTabUnActiveInGroup, gkTabPointedInGroup, gkWFBar, gkPressedWFBBtn, gkPressedQuadWFBBtn,
  gkHLWFBBtn, gkHLPressedWFBBtn, gkCapturedWFBBtn, gkHLInGroupWFBBtn, gkHLInGroupPressedWFBBtn,
  gkWFBar2, gkPressedWFB2Btn, gkHLWFB2Btn, gkHLPressedWFB2Btn, gkCapturedWFB2Btn,
  gkHLInGroupWFB2Btn, gkHLInGroupPressedWFB2Btn, gkWFBar_Tabs, gkPressedWFBTabs_Btn,
  gkHLWFBTabs_Btn, gkHLPressedWFBTabs_Btn, gkCapturedWFBTabs_Btn, gkHLInGroupWFBTabs_Btn,
  gkHLInGroupPressedWFBTabs_Btn, gkHints
};
constexpr int32_t GradientKindCount = 43;

// The names that stand for the values in a style sheet, in value order; compared
// case-sensitively.
extern const std::array<std::string_view, 2> GradientDirectionNames;
extern const std::array<std::string_view, 2> GradientTypeNames;
extern const std::array<std::string_view, ColorKindCount> ColorKindNames;
extern const std::array<std::string_view, GradientKindCount> GradientKindNames;

// The resource type of style sheets and the sheets this module carries.
constexpr uint16_t RT_STYLE_SHEET = 12006;
inline constexpr char16_t DefGUIStyleName[] = u"DefGUIStyle";

class TOffice2007StyleParams : public TBaseObject {
  TBX_CLASS_NAME(TOffice2007StyleParams)
public:
  // The parameters in effect for this installation: the built-in values, then the sheet
  // DEFGUISTYLE, then "style.bin", else the style file named "Default". Never fails.
  TOffice2007StyleParams();
  // Only the built-in values.
  struct TBuiltinOnly {};
  explicit TOffice2007StyleParams(TBuiltinOnly);

  // The built-in values overlaid by DEFGUISTYLE and the file; EFail when the file cannot be
  // read.
  static std::unique_ptr<TOffice2007StyleParams> Open(const std::u16string& AFileName);
  static std::unique_ptr<TOffice2007StyleParams> Copy(const TOffice2007StyleParams& aParams);

  void Assign(const TOffice2007StyleParams* aParams);
  // False for nil; every colour and, for every entry, steps, count and both parts equal.
  bool IsEqual(const TOffice2007StyleParams* aParams) const;
  void InitDefault();

  // One sheet from the stream's position. True when both sets were read and the stream
  // stayed sound; what was read before a failure stays applied. Counts stop at the end of
  // their chunk or at the first stream error, so a damaged sheet never loops. A raised
  // stream error (EBaseStream) answers False; other exceptions pass.
  bool Load(TBaseStream& S);
  void Store(TBaseStream& S) const;

  bool LoadFromFile(const std::u16string& FileName);
  // The style sheet resource aResID of type 12006 (names match whatever their case).
  bool ReadStyleFromRC(const std::u16string& aResID);
  bool ReadStyleBin();
  // The style file that "zyxstyles.ini" names for AStyleName, as given or in the root.
  bool ReadStyleByStyleName(const std::u16string& AStyleName);
  bool ReadStyleByStyleNameOrResID(const std::u16string& aStyleName, const std::u16string& aResID);
  // Writes the parameters to "style.bin"; nothing in the system calls it.
  void WriteDefault() const;

  std::array<TGradientParamRec, GradientKindCount> Gradient{};
  std::array<uint32_t, ColorKindCount> Color{};
};

// "style.bin" in the per-user data folder of this installation.
std::u16string GetStyleBinFileName(bool CreateFolder = false);
// The value of AStyleName in section "Styles" of "zyxstyles.ini" in the root; empty when
// absent.
std::u16string GetStyleFileFromIni(const std::u16string& AStyleName);
