// The font of a graphics port: the font record plus a custom width, an escapement and a
// TrueType-only switch; its platform description both ways, and the metrics text layout
// needs (text metrics, the full-size base metrics of super- and subscripts, the widths of
// the 128 ASCII characters), cached when the port realises the font.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "gui/graphics/grport.h"

using TASCIICharWidths = std::array<int32_t, 128>;

class TPortFont : public TPortObject {
  TBX_CLASS_NAME(TPortFont)
public:
  explicit TPortFont(TGraphPort* APort);
  ~TPortFont() override;
  TPortFont(const TPortFont&) = delete;
  TPortFont& operator=(const TPortFont&) = delete;

  TASCIICharWidths CharWidth{}; // entry 0 always 0
  plat::TTextMetricW Metrics{};
  plat::TTextMetricW BMetrics{}; // the full-size base font of a super- or subscript
  plat::TGdiDC LastDC = nullptr; // owned: measures characters the table lacks
  plat::TGdiObject LastDCFont = nullptr;
  int32_t CustWidth = 0; // average character width; 0: the face's own
  int32_t Escape = 0;    // tenths of a degree, counterclockwise
  bool OnlyTTFonts = true;

  const TGrFontInfo& Style() const { return FStyle; }

  void SetDefFont();
  void DeleteLastDC();
  void SetFrom(const TGrFontInfo& Info);
  void SetFont(const std::u16string& AName, int32_t ASize, uint16_t AStyle, uint32_t AColor);
  void SetColor(uint32_t AColor);
  void SetName(const std::u16string& AName);
  void SetSize(int32_t ASize);
  void SetHeight(int32_t AHeight);
  void SetAveWidth(int32_t AWidth);
  void SetTextEscape(int32_t AEscape);
  // Nothing when any of the bits is set already; superscript and subscript exclude each other.
  void StyleOn(uint16_t Bits);
  void StyleOff(uint16_t Bits);
  void SetStyleSet(uint16_t Bits);
  void UseAllFonts();
  void UseOnlyTTFonts();

  void GetLogFont(plat::TLogFontW& Log) const;
  // Sizes come out in whole points at the screen's resolution, whatever the port.
  void SetLogFont(const plat::TLogFontW& Log);

  int32_t HPtSize() const { return FStyle.Size; }
  int32_t CellHeight() const;
  // The refreshing queries realise a modified font through the port first.
  int32_t Height();
  int32_t CharHeight();
  int32_t AveWidth();
  int32_t MaxWidth(); // the width of "W"
  int32_t Ascent();
  int32_t Descent();
  double EscapeInRad() const;

  int32_t GetCharWidth(char16_t Ch);
  int32_t TextWidth(std::u16string_view Text);
  // Per-unit advances into Widths (resized to the text); a surrogate pair's width goes to
  // its lead unit and 0 to the trail unit.
  int32_t ExtTextWidth(std::u16string_view Text, std::vector<int32_t>& Widths);
  void GetASCIICharWidths(TASCIICharWidths& Widths) const { Widths = CharWidth; }
  void FitHeightToRect(const TRect& R, double FitFactor);

  // For the port realising the font on a device context.
  bool IsTTFontCorrectSelected(plat::TGdiDC DC);
  void SetUpMetrics(plat::TGdiDC DC);

private:
  void Refresh();
  int32_t PortPixelsPerInch() const;
  void ColorChanged();
  TGrFontInfo FStyle;
};
