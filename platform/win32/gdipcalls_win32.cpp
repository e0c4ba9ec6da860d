/*
 * Reaches GDI+ through its flat C functions, looked up by name at run time, so the program still
 * starts where gdiplus.dll can't be loaded. A method of TWinGdiPlus finds its function once, keeps
 * the pointer and forwards its arguments; if the lookup fails it returns GpGenericError.
 * GdiplusStart must succeed before drawing calls are made, and its token goes to GdiplusStop after
 * the last GDI+ object has been deleted.
 */
#include <windows.h>

#include "platform/gdipcalls.h"
#include "platform/win32/handles_win32.h"

namespace plat {

namespace {

// gdiplus.dll is loaded on first use and never started here.
HMODULE GdiplusModule() {
  // The result of the first attempt is kept for the life of the process, including a null from a
  // failed load, so loading is not tried again.
  static HMODULE h = LoadLibraryW(L"gdiplus.dll");
  return h;
}

void* Resolve(const char* Name) {
  HMODULE h = GdiplusModule();
  // Null stands for both a missing library and a missing function, and Call turns either into an
  // error status.
  return h ? reinterpret_cast<void*>(GetProcAddress(h, Name)) : nullptr;
}

// Calls a flat-API function whose parameters are exactly the arguments' types.
template <class... A>
TGpStatus Call(void* Proc, A... Args) {
  if (!Proc) return GpGenericError;
  // The function type is built from the deduced argument types, and the compiler can't compare it
  // with the real signature. An argument of the wrong width, such as a double where GDI+ takes a
  // float, would compile and pass garbage, so variables must be declared with the exact types.
  return reinterpret_cast<TGpStatus(WINAPI*)(A...)>(Proc)(Args...);
}

// Expands to a static variable and a return, so it must be the last thing in a method. Being
// inside the method, the static gives that method its own cached pointer. DeletePen, for instance,
// resolves "GdipDeletePen" on its first call and reuses the address afterwards.
#define TBX_GDIP(Name, ...)                                                                        \
  static void* const proc = Resolve("Gdip" #Name);                                                 \
  return Call(proc, __VA_ARGS__)

class TWinGdiPlus final : public IGdiPlus {
public:
  TGpStatus CreateFromHDC(TGdiDC DC, TGpGraphics* G) override {
    *G = nullptr;
    // The output was cleared beforehand because a failed lookup never reaches GDI+; the caller
    // then sees null rather than an uninitialized handle. The other creating methods do the same.
    TBX_GDIP(CreateFromHDC, D(DC), G);
  }
  TGpStatus DeleteGraphics(TGpGraphics G) override { TBX_GDIP(DeleteGraphics, G); }
  TGpStatus SetSmoothingMode(TGpGraphics G, int32_t Mode) override {
    TBX_GDIP(SetSmoothingMode, G, Mode);
  }
  TGpStatus SetTextRenderingHint(TGpGraphics G, int32_t Hint) override {
    TBX_GDIP(SetTextRenderingHint, G, Hint);
  }
  TGpStatus TranslateWorldTransform(TGpGraphics G, float Dx, float Dy, int32_t Order) override {
    TBX_GDIP(TranslateWorldTransform, G, Dx, Dy, Order);
  }
  TGpStatus RotateWorldTransform(TGpGraphics G, float Angle, int32_t Order) override {
    TBX_GDIP(RotateWorldTransform, G, Angle, Order);
  }
  TGpStatus ScaleWorldTransform(TGpGraphics G, float Sx, float Sy, int32_t Order) override {
    TBX_GDIP(ScaleWorldTransform, G, Sx, Sy, Order);
  }
  TGpStatus CreatePen1(TGpArgb Color, float Width, int32_t Unit, TGpPen* Pen) override {
    *Pen = nullptr;
    TBX_GDIP(CreatePen1, Color, Width, Unit, Pen);
  }
  TGpStatus DeletePen(TGpPen Pen) override { TBX_GDIP(DeletePen, Pen); }
  TGpStatus SetPenDashStyle(TGpPen Pen, int32_t Style) override {
    TBX_GDIP(SetPenDashStyle, Pen, Style);
  }
  TGpStatus SetPenDashArray(TGpPen Pen, const float* Dashes, int32_t Count) override {
    TBX_GDIP(SetPenDashArray, Pen, Dashes, Count);
  }
  TGpStatus SetPenLineCap197819(TGpPen Pen, int32_t Start, int32_t End, int32_t Dash) override {
    TBX_GDIP(SetPenLineCap197819, Pen, Start, End, Dash);
  }
  TGpStatus CreateSolidFill(TGpArgb Color, TGpBrush* B) override {
    *B = nullptr;
    TBX_GDIP(CreateSolidFill, Color, B);
  }
  TGpStatus CreateHatchBrush(int32_t Style, TGpArgb Fore, TGpArgb Back, TGpBrush* B) override {
    *B = nullptr;
    TBX_GDIP(CreateHatchBrush, Style, Fore, Back, B);
  }
  TGpStatus CreateLineBrushFromRect(const TGpRectF& Rect, TGpArgb Color1, TGpArgb Color2,
                                    int32_t Mode, int32_t Wrap, TGpBrush* B) override {
    *B = nullptr;
    TBX_GDIP(CreateLineBrushFromRect, &Rect, Color1, Color2, Mode, Wrap, B);
  }
  TGpStatus DeleteBrush(TGpBrush B) override { TBX_GDIP(DeleteBrush, B); }
  TGpStatus CreatePath(int32_t FillMode, TGpPath* P) override {
    *P = nullptr;
    TBX_GDIP(CreatePath, FillMode, P);
  }
  TGpStatus DeletePath(TGpPath P) override { TBX_GDIP(DeletePath, P); }
  TGpStatus StartPathFigure(TGpPath P) override { TBX_GDIP(StartPathFigure, P); }
  TGpStatus AddPathLineI(TGpPath P, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override {
    TBX_GDIP(AddPathLineI, P, X1, Y1, X2, Y2);
  }
  TGpStatus DrawLineI(TGpGraphics G, TGpPen Pen, int32_t X1, int32_t Y1, int32_t X2,
                      int32_t Y2) override {
    TBX_GDIP(DrawLineI, G, Pen, X1, Y1, X2, Y2);
  }
  TGpStatus DrawLine(TGpGraphics G, TGpPen Pen, float X1, float Y1, float X2,
                     float Y2) override {
    TBX_GDIP(DrawLine, G, Pen, X1, Y1, X2, Y2);
  }
  TGpStatus DrawPath(TGpGraphics G, TGpPen Pen, TGpPath P) override {
    TBX_GDIP(DrawPath, G, Pen, P);
  }
  TGpStatus FillPolygonI(TGpGraphics G, TGpBrush B, const TPoint* Points, int32_t Count,
                         int32_t FillMode) override {
    TBX_GDIP(FillPolygonI, G, B, Points, Count, FillMode);
  }
  TGpStatus DrawEllipseI(TGpGraphics G, TGpPen Pen, int32_t X, int32_t Y, int32_t W,
                         int32_t H) override {
    TBX_GDIP(DrawEllipseI, G, Pen, X, Y, W, H);
  }
  TGpStatus DrawArc(TGpGraphics G, TGpPen Pen, float X, float Y, float W, float H, float Start,
                    float Sweep) override {
    TBX_GDIP(DrawArc, G, Pen, X, Y, W, H, Start, Sweep);
  }
  TGpStatus CreateFontFromLogfontW(TGdiDC DC, const TLogFontW& Font, TGpFont* F) override {
    *F = nullptr;
    // GDI+ reads Font as a LOGFONTW, so TLogFontW must keep that layout. The font is taken
    // relative to DC, which must be valid.
    TBX_GDIP(CreateFontFromLogfontW, D(DC), &Font, F);
  }
  TGpStatus DeleteFont(TGpFont F) override { TBX_GDIP(DeleteFont, F); }
  TGpStatus MeasureDriverString(TGpGraphics G, const char16_t* Text, int32_t Count, TGpFont F,
                                const TGpPointF* Positions, int32_t Flags,
                                TGpRectF& Box) override {
    // A typed variable is needed: a bare nullptr would be deduced as nullptr_t instead of a
    // pointer parameter. Null means that no extra matrix is applied.
    const void* noMatrix = nullptr;
    TBX_GDIP(MeasureDriverString, G, Text, Count, F, Positions, Flags, noMatrix, &Box);
  }
  TGpStatus DrawDriverString(TGpGraphics G, const char16_t* Text, int32_t Count, TGpFont F,
                             TGpBrush B, const TGpPointF* Positions, int32_t Flags) override {
    const void* noMatrix = nullptr;
    TBX_GDIP(DrawDriverString, G, Text, Count, F, B, Positions, Flags, noMatrix);
  }
};

// GdiplusStartupInput.
struct TStartupInput {
  // The fields must keep the order and types of the system structure, since GdiplusStartup reads
  // this memory directly. Version 1 is the basic form of the structure.
  UINT32 Version = 1;
  void* DebugEventCallback = nullptr;
  BOOL SuppressBackgroundThread = FALSE;
  BOOL SuppressExternalCodecs = FALSE;
};

} // namespace

IGdiPlus& SystemGdiPlus() {
  static TWinGdiPlus g;
  return g;
}

bool GdiplusStart(uintptr_t& Token) {
  Token = 0;
  HMODULE h = GdiplusModule();
  auto start = h ? reinterpret_cast<TGpStatus(WINAPI*)(ULONG_PTR*, const TStartupInput*, void*)>(
                       reinterpret_cast<void*>(GetProcAddress(h, "GdiplusStartup")))
                 : nullptr;
  if (!start) return false;
  TStartupInput in;
  ULONG_PTR token = 0;
  // The output argument may be null only because SuppressBackgroundThread is FALSE. On failure
  // Token keeps the 0 set at the top, so it can still be handed to GdiplusStop.
  if (start(&token, &in, nullptr) != GpOk) return false;
  Token = token;
  return true;
}

void GdiplusStop(uintptr_t Token) {
  HMODULE h = GdiplusModule();
  auto stop = h ? reinterpret_cast<void(WINAPI*)(ULONG_PTR)>(
                      reinterpret_cast<void*>(GetProcAddress(h, "GdiplusShutdown")))
                : nullptr;
  // A zero token means that no start succeeded, so there is nothing to shut down.
  if (stop && Token) stop(Token);
}

} // namespace plat
