/*
 * Measures fonts to get the base units that turn dialog units into pixels. The three public
 * functions differ in where the font comes from: the default font, a window's own, or a face and
 * point size. They meet in FontUnitsOn, and the default units step in where no font is found.
 */
#include <algorithm>

#include "gui/vcl/graphics.h"
#include "gui/winobj/dlgunits.h"
#include "platform/dlgres.h"
#include "platform/winctl.h"

namespace {

TDialogBaseUnits FontUnitsOn(plat::TFontHandle Font, plat::TWndHandle Wnd) {
  plat::TDCHandle dc = plat::WindowDC(Wnd);
  if (!dc) return 0;
  plat::TFontHandle old = plat::SelectFontInto(dc, Font);
  const int32_t height = plat::FontCharHeight(dc);
  const int32_t width = plat::TextExtentOf(dc, BaseUnitLetters).X;
  plat::SelectFontInto(dc, old);
  plat::ReleaseWindowDC(Wnd, dc);
  return BaseUnitsFromMetrics(width, height);
}
} // namespace

TDialogBaseUnits DefaultDialogBaseUnits() {
  // Measured once, on the first call, and kept for the rest of the run.
  static const TDialogBaseUnits units = [] {
    TFont font;
    return FontUnitsOn(font.Handle(), nullptr);
  }();
  return units;
}

TDialogBaseUnits WindowDialogBaseUnits(plat::TWndHandle Wnd) {
  if (!Wnd) return DefaultDialogBaseUnits();
  auto font =
      reinterpret_cast<plat::TFontHandle>(plat::SendWindowMsg(Wnd, plat::wm::GetFont, 0, 0));
  return font ? FontUnitsOn(font, Wnd) : DefaultDialogBaseUnits();
}

TDialogBaseUnits FaceDialogBaseUnits(const std::u16string& Face, int32_t PointSize,
                                     plat::TWndHandle Wnd) {
  plat::TDCHandle dc = plat::WindowDC(Wnd);
  const int32_t ppi = dc ? plat::DCPixelsPerInchY(dc) : 96;
  if (dc) plat::ReleaseWindowDC(Wnd, dc);
  plat::TFontSpec spec;
  // A Windows face name holds 31 characters and a terminating zero.
  spec.Name = Face.substr(0, 31);
  // -MulDiv(size, ppi, 72): rounded to the nearest pixel.
  const int64_t num = int64_t(PointSize) * ppi;
  // Negative asks for character height, not cell height: 8 points at 96 ppi give (768 + 36) / 72 =
  // 11, so -11.
  spec.Height = -static_cast<int32_t>((num >= 0 ? num + 36 : num - 36) / 72);
  spec.CharSet = 0;
  plat::TFontHandle font = plat::CreateFontOf(spec);
  if (!font) return DefaultDialogBaseUnits();
  const TDialogBaseUnits units = FontUnitsOn(font, Wnd);
  plat::DeleteFontOf(font);
  return units;
}
