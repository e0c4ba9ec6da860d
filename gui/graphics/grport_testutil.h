// Test support of the graphics tests: a port that records its drawing calls, with a chosen
// resolution, and that realises its font on a recorded DC as a device-context port does.
#pragma once
#include <array>
#include <vector>

#include "gui/graphics/grport.h"
#include "gui/graphics/portfont.h"

class TTestPort : public TGraphPort {
public:
  int32_t Ppi = 96;
  plat::TGdiDC DC = reinterpret_cast<plat::TGdiDC>(0x4DC0);
  TRect Clip{0, 0, 100, 50};
  std::vector<std::array<int32_t, 4>> Lines;
  std::vector<std::vector<TPoint>> Drawn; // polylines and polygons
  int32_t FontColorChanges = 0;

  int32_t PixelsPerInch() override { return Ppi; }
  void GetClipRect(TRect& R) override { R = Clip; }
  void Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override {
    Lines.push_back({X1, Y1, X2, Y2});
  }
  void PolyLine(TPoint* P, int32_t N) override { Drawn.emplace_back(P, P + N); }
  void Polygon(TPoint* P, int32_t N) override { Drawn.emplace_back(P, P + N); }
  void FontColorChanged() override { ++FontColorChanges; }
  // The font selected into the DC while its metrics are set up, then released.
  void FontChanged() override {
    auto& gdi = plat::Gdi();
    plat::TLogFontW lf;
    Font->GetLogFont(lf);
    plat::TGdiObject f = gdi.CreateFontIndirectW(lf);
    plat::TGdiObject old = gdi.SelectObject(DC, f);
    Font->SetUpMetrics(DC);
    gdi.SelectObject(DC, old);
    gdi.DeleteObject(f);
    Font->Modified = false;
  }
};
