// What a check box shows of its glyph, read from the picture the control paints of its
// client area (WM_PRINTCLIENT): only the control's own size clips it, never the screen or
// the windows over it. The glyph the system draws is the independent measure the tests hold
// the glyph sizes and the check boxes' rectangles to.
#pragma once
#ifdef _WIN32
#include <algorithm>
#include <optional>

#include "gui/vcl/controls.h"
#include "gui/vcl/graphics.h"
#include "platform/winctl.h"

struct TShownGlyph {
  TRect Glyph;             // in the client area; empty when nothing is drawn
  uint32_t Background = 0; // the colour around it
};

// The glyph at the left of the box's picture: from its first column with anything but the
// background up to the next column of background only, over the rows with anything in those
// columns. The background is the picture's bottom right pixel unless it is given.
inline TShownGlyph ShownCheckGlyph(plat::TWndHandle Box, std::optional<uint32_t> Background = {}) {
  constexpr uintptr_t PrfClient = 4;
  TShownGlyph s;
  const TRect r = plat::ClientRectOf(Box);
  TBitmap shot;
  if (!shot.SetSize(r.Width(), r.Height())) return s;
  plat::SendWindowMsg(Box, plat::wm::PrintClient,
                      reinterpret_cast<uintptr_t>(shot.Canvas().Handle()), PrfClient);
  s.Background = Background ? *Background : shot.Pixel(r.Width() - 1, r.Height() - 1);
  TRect g{r.Width(), r.Height(), -1, -1};
  for (int32_t x = 0; x < r.Width(); ++x) {
    bool any = false;
    for (int32_t y = 0; y < r.Height(); ++y)
      if (shot.Pixel(x, y) != s.Background) {
        any = true;
        g = TRect{std::min(g.Left, x), std::min(g.Top, y), std::max(g.Right, x + 1),
                  std::max(g.Bottom, y + 1)};
      }
    if (!any && g.Right >= 0) break;
  }
  if (g.Right >= 0) s.Glyph = g;
  return s;
}

// The glyph the system draws in this check box when the box has all the room it could want:
// the control is made Room pixels square for the picture, then put back.
inline TShownGlyph FreeCheckGlyph(TWinControl& Box, int32_t Room = 200) {
  const TRect was = Box.BoundsRect();
  Box.SetBounds(was.Left, was.Top, Room, Room);
  const TShownGlyph s = ShownCheckGlyph(Box.Handle());
  Box.SetBoundsRect(was);
  return s;
}
#endif
