/*
 * Supplies the GDI+ interface where there is no GDI+, so that callers can be built and run
 * unchanged. GdiplusStart reports that nothing was started, and SystemGdiPlus still hands out an
 * object whose methods all return GpNotImplemented. Methods that would create something also set
 * the caller's handle to null through one shared helper. The object keeps no state, so calls may
 * come in any order.
 */
#include "platform/gdipcalls.h"

namespace plat {

namespace {

// No GDI+ here: nothing is created or drawn.
class TNoGdiPlus final : public IGdiPlus {
  // Clears the handle before reporting failure, so a caller that ignores the status holds null and
  // not an uninitialised pointer. Passing a handle's address as void** works only while the handle
  // types are plain void pointers; a distinct type would need its own version.
  static TGpStatus None(void** Out) {
    *Out = nullptr;
    return GpNotImplemented;
  }

public:
  TGpStatus CreateFromHDC(TGdiDC, TGpGraphics* G) override { return None(G); }
  // Deleting has nothing to release, because no create method here ever gives out an object.
  TGpStatus DeleteGraphics(TGpGraphics) override { return GpNotImplemented; }
  TGpStatus SetSmoothingMode(TGpGraphics, int32_t) override { return GpNotImplemented; }
  TGpStatus SetTextRenderingHint(TGpGraphics, int32_t) override { return GpNotImplemented; }
  TGpStatus TranslateWorldTransform(TGpGraphics, float, float, int32_t) override {
    return GpNotImplemented;
  }
  TGpStatus RotateWorldTransform(TGpGraphics, float, int32_t) override {
    return GpNotImplemented;
  }
  TGpStatus ScaleWorldTransform(TGpGraphics, float, float, int32_t) override {
    return GpNotImplemented;
  }
  TGpStatus CreatePen1(TGpArgb, float, int32_t, TGpPen* Pen) override { return None(Pen); }
  TGpStatus DeletePen(TGpPen) override { return GpNotImplemented; }
  TGpStatus SetPenDashStyle(TGpPen, int32_t) override { return GpNotImplemented; }
  TGpStatus SetPenDashArray(TGpPen, const float*, int32_t) override { return GpNotImplemented; }
  TGpStatus SetPenLineCap197819(TGpPen, int32_t, int32_t, int32_t) override {
    return GpNotImplemented;
  }
  TGpStatus CreateSolidFill(TGpArgb, TGpBrush* B) override { return None(B); }
  TGpStatus CreateHatchBrush(int32_t, TGpArgb, TGpArgb, TGpBrush* B) override { return None(B); }
  TGpStatus CreateLineBrushFromRect(const TGpRectF&, TGpArgb, TGpArgb, int32_t, int32_t,
                                    TGpBrush* B) override {
    return None(B);
  }
  TGpStatus DeleteBrush(TGpBrush) override { return GpNotImplemented; }
  TGpStatus CreatePath(int32_t, TGpPath* P) override { return None(P); }
  TGpStatus DeletePath(TGpPath) override { return GpNotImplemented; }
  TGpStatus StartPathFigure(TGpPath) override { return GpNotImplemented; }
  TGpStatus AddPathLineI(TGpPath, int32_t, int32_t, int32_t, int32_t) override {
    return GpNotImplemented;
  }
  TGpStatus DrawLineI(TGpGraphics, TGpPen, int32_t, int32_t, int32_t, int32_t) override {
    return GpNotImplemented;
  }
  TGpStatus DrawLine(TGpGraphics, TGpPen, float, float, float, float) override {
    return GpNotImplemented;
  }
  TGpStatus DrawPath(TGpGraphics, TGpPen, TGpPath) override { return GpNotImplemented; }
  TGpStatus FillPolygonI(TGpGraphics, TGpBrush, const TPoint*, int32_t, int32_t) override {
    return GpNotImplemented;
  }
  TGpStatus DrawEllipseI(TGpGraphics, TGpPen, int32_t, int32_t, int32_t, int32_t) override {
    return GpNotImplemented;
  }
  TGpStatus DrawArc(TGpGraphics, TGpPen, float, float, float, float, float, float) override {
    return GpNotImplemented;
  }
  TGpStatus CreateFontFromLogfontW(TGdiDC, const TLogFontW&, TGpFont* F) override {
    return None(F);
  }
  TGpStatus DeleteFont(TGpFont) override { return GpNotImplemented; }
  // The rectangle for the result is left unwritten, unlike the handles of the create methods, so
  // it has meaning only after a successful status.
  TGpStatus MeasureDriverString(TGpGraphics, const char16_t*, int32_t, TGpFont,
                                const TGpPointF*, int32_t, TGpRectF&) override {
    return GpNotImplemented;
  }
  TGpStatus DrawDriverString(TGpGraphics, const char16_t*, int32_t, TGpFont, TGpBrush,
                             const TGpPointF*, int32_t) override {
    return GpNotImplemented;
  }
};

} // namespace

// The object is made at the first call and lives until the program ends; callers get a reference
// and must not delete it.
IGdiPlus& SystemGdiPlus() {
  static TNoGdiPlus g;
  return g;
}

// Token is zeroed even though the start fails, so the caller's variable has a defined value.
bool GdiplusStart(uintptr_t& Token) {
  Token = 0;
  return false;
}
// Accepts any token, including the zero from a failed start, and does nothing.
void GdiplusStop(uintptr_t) {}

} // namespace plat
