/*
 * Loads a bitmap resource by name and draws it stretched, at icon scale while IconScalingActive is
 * set; an empty name, an unreadable resource, a size of zero or a failed drawing gives null.
 */
#include "gui/vcl/graphics.h"
#include "gui/winobj/dlgtemplate.h"
#include "gui/winobj/scaledbmp.h"
#include "platform/dlgres.h"

std::unique_ptr<TBitmap> LoadResBitmap(const TWinID& Name) {
  if (Name.IsEmpty()) return nullptr;
  auto dib = plat::FindModuleResource(plat::TResName(rtBitmap), Name.ToResName());
  int32_t w = 0, h = 0;
  if (!dib || !plat::PackedDibSize(*dib, w, h)) return nullptr;
  if (IconScalingActive) {
    w = ScaleToIconWidth(w);
    h = ScaleToIconHeight(h);
  }
  auto bmp = std::make_unique<TBitmap>();
  if (w <= 0 || h <= 0 || !bmp->SetSize(w, h)) return nullptr;
  if (!plat::StretchPackedDib(bmp->Canvas().Handle(), TRect{0, 0, w, h}, *dib)) return nullptr;
  return bmp;
}
