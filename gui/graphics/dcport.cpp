/*
 * Draws lines, shapes and bitmaps through GDI on a device context lent to it from BeginDraw to
 * EndDraw; with no DC set, the drawing calls do nothing. Changed pens and brushes are only
 * flagged, and the next shape that needs them has them realised, usually by PrepareShape, which
 * also tests the clip and collects the bound. Realising picks DrawPolyLine and DrawPolygon and
 * sets UseDefDCFunc, which sends a shape either to one GDI call or to those procedures as a list
 * of points. The clip box is kept in logical units, the collected bound in device units.
 */
#include "gui/graphics/dcport.h"

#include <algorithm>
#include <cmath>

#include "gui/graphics/formtext.h"
#include "gui/graphics/gdipprocs.h"
#include "gui/graphics/grdib.h"
#include "gui/graphics/shadefill.h"

namespace {

constexpr int32_t MaxCachedFonts = 4;

TRect Normalized(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  return {std::min(X1, X2), std::min(Y1, Y2), std::max(X1, X2), std::max(Y1, Y2)};
}

} // namespace

bool IsEmptyRect(const TRect& R) { return R.Left >= R.Right || R.Top >= R.Bottom; }

TRect Intersection(const TRect& A, const TRect& B) {
  return {std::max(A.Left, B.Left), std::max(A.Top, B.Top), std::min(A.Right, B.Right),
          std::min(A.Bottom, B.Bottom)};
}

int32_t AlignedStart(int32_t Lo, int32_t Hi, int32_t Size, uint8_t Nibble) {
  switch (Nibble) {
  case 2: return Hi - Size;
  // Centred: Lo 10, Hi 110 and Size 40 give 10 + 60 / 2 = 40. A span larger than the room sticks
  // out at both ends: Lo 0, Hi 10 and Size 20 give -5.
  case 3: return Lo + (Hi - Lo - Size) / 2;
  default: return Lo; // 1, and values the callers never meant: keep the edge
  }
}

// ---- Font cache entry ----

TDCFontStyle::TDCFontStyle(const TPortFont& Font)
    : Name(Font.Style().Name), Style(Font.Style().Style), Height(Font.CellHeight()),
      CustWidth(Font.CustWidth), Escape(Font.Escape), OnlyTT(Font.OnlyTTFonts),
      Charset(CharsetCode(Font.Style().Charset)) {}

// A setting that changes the platform font has to take part here, or SelectDCFont would hand back
// a font made for other settings.
bool TDCFontStyle::IsEqual(const TDCFontStyle& O) const {
  return Name == O.Name && Height == O.Height && CustWidth == O.CustWidth &&
         Escape == O.Escape && OnlyTT == O.OnlyTT && Charset == O.Charset &&
         (Style & ~gfsSuperSub) == (O.Style & ~gfsSuperSub);
}

// ---- Lifecycle ----

TDCPort::TDCPort() {
  PortType |= ptDC;
  try {
    FormText = std::make_unique<TFormText>();
  } catch (const EFail&) {
    FormText.reset();
  }
  InitMetrics();
}

// EndDraw has to come first: it takes the port's fonts and palette out of the DC before they are
// deleted below. Called from a destructor, it is this class's EndDraw that runs, not an override
// in a derived port.
TDCPort::~TDCPort() {
  // Restores the DC of an unfinished round instead of leaking the port's objects there.
  if (DC) EndDraw();
  DeleteMemDC();
  FormText.reset();
  FreeFontList();
  if (StandardPal) plat::Gdi().DeleteObject(StandardPal);
}

// The old pen is deleted only once the new one has replaced it, because GDI does not delete an
// object that is still selected. The pen found in the DC must be the port's own, so this may be
// called only after BeginDraw has put one there.
void TDCPort::SelectLogPen(const plat::TLogPen& LogPen) {
  auto& gdi = plat::Gdi();
  plat::TGdiObject old = gdi.SelectObject(DC, gdi.CreatePenIndirect(LogPen));
  if (old) gdi.DeleteObject(old);
}

void TDCPort::InitMetrics() {
  // Remembers whether the memory DC is only borrowed for this measurement; one that existed before
  // is left in place.
  bool made = !MemDC;
  CreateMemDC();
  DPI = plat::Gdi().GetDeviceCaps(MemDC, plat::CapLogPixelsX);
  if (DPI == 0) DPI = plat::Gdi().ScreenDeviceCaps(plat::CapLogPixelsX);
  if (made) DeleteMemDC();
}

void TDCPort::CreateMemDC() {
  if (MemDC) return;
  // With no round open, or on a metafile, null is passed, which GDI takes as a request for a DC
  // compatible with the screen.
  MemDC = plat::Gdi().CreateCompatibleDC(DC && !IsMetafileDC() ? DC : nullptr);
}

void TDCPort::DeleteMemDC() {
  if (MemDC) plat::Gdi().DeleteDC(MemDC);
  MemDC = nullptr;
}

void TDCPort::BeginDraw(plat::TGdiDC ADC) {
  DC = ADC;
  if (!DC) return;
  auto& gdi = plat::Gdi();
  // The level is kept so that EndDraw returns to exactly this state, whatever was saved on the DC
  // in between.
  FSavedDC = gdi.SaveDC(DC);
  plat::TLogPen lp;
  Pen->GetLogPen(lp);
  // Pen and brush are selected here whatever their Modified flags say. The flags may have been
  // cleared in an earlier round, and PenChanged and BrushChanged would then leave this DC without
  // the port's objects. SaveInfo receives the DC's own objects.
  SaveInfo.sPen = gdi.SelectObject(DC, gdi.CreatePenIndirect(lp));
  plat::TLogBrush lb;
  Brush->GetLogBrush(lb);
  SaveInfo.sBrush = gdi.SelectObject(DC, gdi.CreateBrushIndirect(lb));
  // The stock font stands in the DC while the cache is emptied below, so no cached font is deleted
  // while selected. SelectDCFont then selects the real one.
  SelectedFont = gdi.GetStockObject(plat::StockSystemFont);
  SaveInfo.sFont = gdi.SelectObject(DC, SelectedFont);
  gdi.SetTextAlign(DC, 0); // left, top
  DCInfo.TextColor = Font->Style().Color;
  gdi.SetTextColor(DC, DCInfo.TextColor);
  DCInfo.BkMode = plat::BkTransparent;
  gdi.SetBkMode(DC, DCInfo.BkMode);
  DCInfo.Rop2 = plat::R2CopyPen;
  gdi.SetROP2(DC, DCInfo.Rop2);
  DCInfo.ClipRect = {};
  if (CanChangeClipRect()) gdi.GetClipBox(DC, DCInfo.ClipRect);
  FreeFontList();
  InitMetrics();
  SelectDCFont();
  SetCurrentPos(0, 0);
  CreateMemDC();
  CollectBounds = false;
  BoundRect = {};
  CurPalette = nullptr;
}

void TDCPort::EndDraw() {
  if (!DC) return;
  auto& gdi = plat::Gdi();
  if (TypingMode) EndTyping();
  // The DC's own font goes back before FreeFontList, and the pen and brush are swapped out before
  // they are deleted, since GDI keeps objects that are still selected.
  gdi.SelectObject(DC, SaveInfo.sFont);
  if (plat::TGdiObject p = gdi.SelectObject(DC, SaveInfo.sPen)) gdi.DeleteObject(p);
  if (plat::TGdiObject b = gdi.SelectObject(DC, SaveInfo.sBrush)) gdi.DeleteObject(b);
  FreeFontList();
  SelDCFont = nullptr;
  // The level saved by BeginDraw: states the caller saved since are dropped with it.
  gdi.RestoreDC(DC, FSavedDC);
  DC = nullptr;
  SetCurrentPos(0, 0);
  DeleteMemDC();
  CurPalette = nullptr;
}

// ---- Clip and bounds ----

bool TDCPort::IsMetafileDC() {
  return DC && plat::Gdi().GetDeviceCaps(DC, plat::CapTechnology) == plat::DtMetafile;
}

bool TDCPort::CanChangeClipRect() { return DC && !IsMetafileDC(); }

void TDCPort::SetClipRect(const TRect* ARect) {
  if (!CanChangeClipRect()) return;
  auto& gdi = plat::Gdi();
  if (ARect) {
    TRect r = *ARect;
    // The platform's clip excludes right and bottom; callers pass inclusive edges.
    if (!UsePreciseClipRect) ++r.Right, ++r.Bottom;
    TPoint pts[2] = {{r.Left, r.Top}, {r.Right, r.Bottom}};
    gdi.LPtoDP(DC, pts, 2);
    if (!UsePreciseClipRect) ++pts[1].X, ++pts[1].Y;
    TPoint wext, vext;
    gdi.GetWindowExtEx(DC, wext);
    gdi.GetViewportExtEx(DC, vext);
    // A clip region is taken in device units. Switching to MmText resets the window and viewport
    // extents, which is why both were read beforehand.
    int32_t mode = gdi.SetMapMode(DC, plat::MmText);
    plat::TGdiObject rgn = gdi.CreateRectRgn(pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
    gdi.SelectClipRgn(DC, rgn);
    // The mapping mode has to be back before the extents are set, as the fixed modes ignore them.
    // The window extent goes before the viewport extent, the order the isotropic mode requires.
    gdi.SetMapMode(DC, mode);
    gdi.SetWindowExtEx(DC, wext.X, wext.Y);
    gdi.SetViewportExtEx(DC, vext.X, vext.Y);
    // SelectClipRgn works with a copy of the region, so the port still owns this one and deletes
    // it.
    gdi.DeleteObject(rgn);
  } else {
    gdi.SelectClipRgn(DC, nullptr);
  }
  // Read after the mapping is restored, because the box comes back in logical units and
  // ClipAndCollect compares it with logical rectangles.
  gdi.GetClipBox(DC, DCInfo.ClipRect);
}

void TDCPort::UnionBoundRect(const TRect& ARect) {
  if (!DC) return;
  TPoint pts[2] = {{ARect.Left, ARect.Top}, {ARect.Right, ARect.Bottom}};
  plat::Gdi().LPtoDP(DC, pts, 2);
  // One device unit is added at the right and bottom. With a one-to-one mapping, {10, 10, 20, 20}
  // is stored as {10, 10, 21, 21}, and a later {30, 5, 40, 8} widens the bound to {10, 5, 41, 21}.
  TRect r{pts[0].X, pts[0].Y, pts[1].X + 1, pts[1].Y + 1};
  // An empty bound is replaced rather than merged; merging with the initial zeros would stretch it
  // to the origin.
  if (IsEmptyRect(BoundRect))
    BoundRect = r;
  else if (!IsEmptyRect(r))
    BoundRect = {std::min(BoundRect.Left, r.Left), std::min(BoundRect.Top, r.Top),
                 std::max(BoundRect.Right, r.Right), std::max(BoundRect.Bottom, r.Bottom)};
}

// Converts with the mapping in force at the time of the call, so the result is in the caller's
// current logical units. Without collecting or without a DC it is all zeros.
void TDCPort::GetSavedBound(TRect& ARect) {
  ARect = {};
  if (!CollectBounds || !DC) return;
  TPoint pts[2] = {{BoundRect.Left, BoundRect.Top}, {BoundRect.Right, BoundRect.Bottom}};
  plat::Gdi().DPtoLP(DC, pts, 2);
  ARect = {pts[0].X, pts[0].Y, pts[1].X, pts[1].Y};
}

void TDCPort::ClearSavedBound() {
  if (CollectBounds) BoundRect = {};
}

// ---- Palettes and mix mode ----

void TDCPort::EnablePaletteOp() {
  if (!DC) return;
  auto& gdi = plat::Gdi();
  int32_t bits = gdi.GetDeviceCaps(DC, plat::CapBitsPixel);
  if (bits == 0) bits = gdi.ScreenDeviceCaps(plat::CapBitsPixel);
  // The palette is made anew only when the colour depth changes. A depth of 8 to 15 bits gets one;
  // 32 bits gets none, and then nothing is selected below.
  if (bits != ColorBitsPerPixel) {
    if (StandardPal) gdi.DeleteObject(StandardPal);
    StandardPal = nullptr;
    ColorBitsPerPixel = bits;
    if (bits >= 8 && bits <= 15) StandardPal = CreateStandardPalette();
  }
  if (StandardPal) SetPalette(StandardPal);
}

// False until EnablePaletteOp has found a depth; after that, true only where no standard palette
// is in use.
bool TDCPort::PrivatePalettesEnabled() { return !StandardPal && ColorBitsPerPixel != 0; }

plat::TGdiObject TDCPort::SetPalette(plat::TGdiObject APalette) {
  CurPalette = nullptr;
  if (!DC || !APalette) return nullptr;
  auto& gdi = plat::Gdi();
  plat::TGdiObject old = gdi.SelectPalette(DC, APalette, false);
  gdi.RealizePalette(DC);
  CurPalette = APalette;
  return old;
}

// With a DC the answer is the mix in force before the call, also when nothing changes, so a caller
// can keep it and pass it back later.
int32_t TDCPort::SetRop2(int32_t ARop) {
  if (!DC) return 0;
  if (ARop == DCInfo.Rop2) return ARop;
  DCInfo.Rop2 = ARop;
  return plat::Gdi().SetROP2(DC, ARop);
}

// ---- Realising the drawing objects ----

TPolylineProc TDCPort::SolidPolylineProc() const {
  return PortType & ptPointwise ? PolylinePointwise : PolylineChunked;
}

// GDI's own shape calls are used only while both procedures draw plainly or draw nothing. One
// special procedure is enough to send outline and fill through the point lists: a solid pen with a
// shaded brush gives false.
void TDCPort::SetUseDefDCFunc() {
  UseDefDCFunc = (DrawPolygon == PolygonNone || DrawPolygon == PolygonPlain) &&
                 (DrawPolyLine == PolylineNone || DrawPolyLine == SolidPolylineProc());
}

// Chooses the outline procedure and, in a round, swaps the pen in the DC. Width 0 is tested before
// the style, so a dashed pen of width 0 gets the solid procedure. The antialiasing setting is read
// at this moment, so a change of it reaches the procedure only when the pen is marked Modified
// again.
void TDCPort::PenChanged() {
  if (!Pen->Modified) return;
  // Clearing the flag without a DC loses nothing: the procedure is chosen below, and BeginDraw
  // selects a pen made from the current settings.
  Pen->Modified = false;
  const TGrPenInfo& p = Pen->Style();
  if (GetUseAntialiasing())
    DrawPolyLine = PolylineAntialiased;
  else if (p.Width == 0)
    DrawPolyLine = SolidPolylineProc();
  else
    switch (p.Style) {
    case gpsNull: DrawPolyLine = PolylineNone; break;
    case gpsSolid: DrawPolyLine = SolidPolylineProc(); break;
    case gpsDash: DrawPolyLine = PolylineDash; break;
    case gpsDot: DrawPolyLine = PolylineDot; break;
    case gpsDashDot: DrawPolyLine = PolylineDashDot; break;
    case gpsDashDotDot: DrawPolyLine = PolylineDashDotDot; break;
    default: break;
    }
  SetUseDefDCFunc();
  if (DC) {
    plat::TLogPen lp;
    Pen->GetLogPen(lp);
    SelectLogPen(lp);
  }
}

// The counterpart of PenChanged for fills. The test for a shade below 8 keeps the index inside 0
// to 7; a larger shade is filled by the plain procedure.
void TDCPort::BrushChanged() {
  if (!Brush->Modified) return;
  Brush->Modified = false;
  const TGrBrushInfo& b = Brush->Style();
  if (GetUseAntialiasing())
    DrawPolygon = PolygonAntialiased;
  else if (b.Style == gbsNull)
    DrawPolygon = PolygonNone;
  else if (b.Style == gbsShade && b.Shade < 8)
    DrawPolygon = ShadeFill[b.Shade];
  else
    DrawPolygon = PolygonPlain;
  SetUseDefDCFunc();
  if (DC) {
    auto& gdi = plat::Gdi();
    plat::TLogBrush lb;
    Brush->GetLogBrush(lb);
    plat::TGdiObject old = gdi.SelectObject(DC, gdi.CreateBrushIndirect(lb));
    if (old) gdi.DeleteObject(old);
  }
}

void TDCPort::FontChanged() {
  if (!Font->Modified) return;
  double a = Font->EscapeInRad();
  SinEsc = static_cast<float>(std::sin(a));
  CosEsc = static_cast<float>(std::cos(a));
  auto& gdi = plat::Gdi();
  if (DC) {
    SelectDCFont();
    // When the check rejects the font, Arial takes its place. The new name makes a different cache
    // key, so the second SelectDCFont finds or creates another entry instead of returning the
    // rejected one.
    if (!Font->IsTTFontCorrectSelected(DC)) {
      Font->SetName(u"Arial");
      SelectDCFont();
    }
    Font->SetUpMetrics(DC);
  } else {
    // Outside a round the font is only measured: it is made for a temporary memory DC and deleted
    // again, and the cache stays untouched.
    CreateMemDC();
    plat::TLogFontW lf;
    Font->GetLogFont(lf);
    plat::TGdiObject old = gdi.SelectObject(MemDC, gdi.CreateFontIndirectW(lf));
    if (!Font->IsTTFontCorrectSelected(MemDC)) {
      Font->SetName(u"Arial");
      Font->GetLogFont(lf);
      // SelectObject returns the rejected font, which is out of the DC by then and can be deleted.
      gdi.DeleteObject(gdi.SelectObject(MemDC, gdi.CreateFontIndirectW(lf)));
    }
    Font->SetUpMetrics(MemDC);
    gdi.DeleteObject(gdi.SelectObject(MemDC, old));
    DeleteMemDC();
  }
  // Cleared last, so that the font counts as realised whatever SetName did to the flag on the way.
  Font->Modified = false;
}

void TDCPort::FontColorChanged() {
  if (!DC || Font->Style().Color == DCInfo.TextColor) return;
  DCInfo.TextColor = Font->Style().Color;
  plat::Gdi().SetTextColor(DC, DCInfo.TextColor);
}

// Looks for an entry with the same settings and creates one only when there is none. Entries stay
// in order of creation and reuse does not move them: with A, B, C and D cached, a new E makes five
// and A is deleted, even if A was used a moment ago.
void TDCPort::SelectDCFont() {
  auto key = std::make_unique<TDCFontStyle>(*Font);
  TDCFontStyle* entry = nullptr;
  for (auto& e : DCFontList)
    if (e->IsEqual(*key)) {
      entry = e.get();
      break;
    }
  auto& gdi = plat::Gdi();
  if (!entry) {
    plat::TLogFontW lf;
    Font->GetLogFont(lf);
    key->DCFont = gdi.CreateFontIndirectW(lf);
    entry = key.get();
    DCFontList.push_back(std::move(key));
  }
  // Has to run before the oldest entry is deleted below, as that font may be the one still
  // selected.
  if (entry->DCFont != SelectedFont) gdi.SelectObject(DC, entry->DCFont);
  SelectedFont = entry->DCFont;
  SelDCFont = entry;
  if (static_cast<int32_t>(DCFontList.size()) > MaxCachedFonts) {
    // The oldest entry goes; it is never the one just selected.
    gdi.DeleteObject(DCFontList.front()->DCFont);
    DCFontList.erase(DCFontList.begin());
  }
}

// The cached fonts must not be selected in a DC any more. SelDCFont is not reset here, so the
// caller clears it or selects a font anew, as EndDraw and BeginDraw do.
void TDCPort::ClearFontList() {
  for (auto& e : DCFontList) plat::Gdi().DeleteObject(e->DCFont);
  DCFontList.clear();
  SelectedFont = nullptr;
}

// ---- Shapes ----

bool TDCPort::ClipAndCollect(TRect& R) {
  R = Intersection(R, DCInfo.ClipRect);
  if (IsEmptyRect(R) || !DC) return false;
  if (CollectBounds) UnionBoundRect(R);
  return true;
}

// Realising comes first because the callers read UseDefDCFunc and the procedures right after this
// call. The bound is a copy, so the widening below affects the clip test and the collected bound
// but not the shape.
bool TDCPort::PrepareShape(TRect Bound, bool NeedPen, bool NeedBrush) {
  if (NeedPen && Pen->Modified) PenChanged();
  if (NeedBrush && Brush->Modified) BrushChanged();
  // Room for half the pen plus one: width 5 gives 3, width 0 gives 1. It also keeps straight lines
  // alive: a horizontal line from (0, 10) to (50, 10) has a box without height, which counts as
  // empty, but with m = 1 it becomes {-1, 9, 51, 11}.
  int32_t m = Pen->Style().Width / 2 + 1;
  Bound = {Bound.Left - m, Bound.Top - m, Bound.Right + m, Bound.Bottom + m};
  return ClipAndCollect(Bound);
}

// GDI's shapes leave out the right and bottom edges, while the callers mean them included. The
// extra unit is added in device units, so it is one pixel at any scale; one to one, (10, 10) to
// (20, 20) becomes {10, 10, 21, 21}. Needs a DC, hence the call after PrepareShape.
TRect TDCPort::InclusiveRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  auto& gdi = plat::Gdi();
  TRect n = Normalized(X1, Y1, X2, Y2);
  TPoint pts[2] = {{n.Left, n.Top}, {n.Right, n.Bottom}};
  gdi.LPtoDP(DC, pts, 2);
  ++pts[1].X, ++pts[1].Y;
  gdi.DPtoLP(DC, pts, 2);
  return {pts[0].X, pts[0].Y, pts[1].X, pts[1].Y};
}

void TDCPort::Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (!PrepareShape(Normalized(X1, Y1, X2, Y2), true, false)) return;
  // The end points go on in the caller's order; only the bound above was normalised.
  TPoint pts[2] = {{X1, Y1}, {X2, Y2}};
  TGrPenInfo p = Pen->Style();
  DrawPolyLine(DC, p, pts, 2);
}

void TDCPort::PolyLine(TPoint* Points, int32_t Count) {
  if (Count <= 0) return;
  // Starting from the first point keeps the origin out of the bound. It also needs at least one
  // point, which the test above ensures.
  TRect b{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
  PointsBound(Points, Count, b);
  if (!PrepareShape(b, true, false)) return;
  DrawPolyLine(DC, Pen->Style(), Points, Count);
}

// Unlike the outlined shapes this gets no pen margin, so a rectangle without width or height
// paints nothing. GDI fills the clipped part, while the procedure receives the whole rectangle.
void TDCPort::FillRect(const TRect& ARect) {
  if (Brush->Modified) BrushChanged();
  TRect r = Normalized(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
  if (!ClipAndCollect(r)) return;
  auto& gdi = plat::Gdi();
  if (UseDefDCFunc) {
    gdi.FillRect(DC, r, gdi.GetCurrentObject(DC, plat::ObjBrush));
  } else {
    auto pts = RectPolygon(ARect.Left, ARect.Top, ARect.Right, ARect.Bottom);
    DrawPolygon(DC, Brush->Style(), pts.data(), static_cast<int32_t>(pts.size()));
  }
}

void TDCPort::Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (!PrepareShape(Normalized(X1, Y1, X2, Y2), true, true)) return;
  auto& gdi = plat::Gdi();
  if (UseDefDCFunc) {
    TRect r = InclusiveRect(X1, Y1, X2, Y2);
    // A pattern brush paints its set bits in the text colour.
    bool hatched = Brush->Style().Style == gbsHatched;
    // The colour is put back right after the call, so DCInfo.TextColor stays true without being
    // updated.
    uint32_t old = hatched ? gdi.SetTextColor(DC, Brush->Style().Color) : 0;
    gdi.Rectangle(DC, r.Left, r.Top, r.Right, r.Bottom);
    if (hatched) gdi.SetTextColor(DC, old);
  } else {
    auto pts = RectPolygon(X1, Y1, X2, Y2);
    int32_t n = static_cast<int32_t>(pts.size());
    DrawPolygon(DC, Brush->Style(), pts.data(), n);
    DrawPolyLine(DC, Pen->Style(), pts.data(), n);
  }
}

void TDCPort::RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Rx, int32_t Ry) {
  if (!PrepareShape(Normalized(X1, Y1, X2, Y2), true, true)) return;
  if (UseDefDCFunc) {
    TRect r = InclusiveRect(X1, Y1, X2, Y2);
    // Rx and Ry are radii, but GDI expects the full width and height of the corner ellipse: a
    // radius of 5 is passed as 10.
    plat::Gdi().RoundRect(DC, r.Left, r.Top, r.Right, r.Bottom, 2 * Rx, 2 * Ry);
  } else {
    auto pts = RoundRectPolygon(X1, Y1, X2, Y2, Rx, Ry);
    int32_t n = static_cast<int32_t>(pts.size());
    DrawPolygon(DC, Brush->Style(), pts.data(), n);
    DrawPolyLine(DC, Pen->Style(), pts.data(), n);
  }
}

void TDCPort::Polygon(TPoint* Points, int32_t Count) {
  if (Count <= 0) return;
  TRect b{Points[0].X, Points[0].Y, Points[0].X, Points[0].Y};
  PointsBound(Points, Count, b);
  if (!PrepareShape(b, true, true)) return;
  DrawPolygon(DC, Brush->Style(), Points, Count);
  // The style is asked for itself because PenChanged does not give every null pen the empty
  // procedure: one of width 0 gets the solid one.
  if (Pen->Style().Style != gpsNull) DrawPolyLine(DC, Pen->Style(), Points, Count);
}

void TDCPort::Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  if (!PrepareShape(Normalized(X1, Y1, X2, Y2), true, true)) return;
  // In the exclusive-or mix a pixel painted twice gets its old colour back, which a separate fill
  // and outline could cause, so GDI draws the ellipse in one call even when special procedures are
  // chosen.
  if (DCInfo.Rop2 == plat::R2XorPen || UseDefDCFunc) {
    TRect r = InclusiveRect(X1, Y1, X2, Y2);
    plat::Gdi().Ellipse(DC, r.Left, r.Top, r.Right, r.Bottom);
    return;
  }
  auto pts = EllipsePolygon(X1, Y1, X2, Y2);
  int32_t n = static_cast<int32_t>(pts.size());
  DrawPolygon(DC, Brush->Style(), pts.data(), n);
  if (GetUseAntialiasing())
    EllipseOutlineAntialiased(DC, Pen->Style(), X1, Y1, X2, Y2);
  else
    DrawPolyLine(DC, Pen->Style(), pts.data(), n);
}

void TDCPort::Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3,
                  int32_t X4, int32_t Y4) {
  if (GetUseAntialiasing()) {
    if (DC) ArcAntialiased(DC, Pen->Style(), X1, Y1, X2, Y2, X3, Y3, X4, Y4);
    return;
  }
  DrawGdiArc(X1, Y1, X2, Y2, X3, Y3, X4, Y4);
}

void TDCPort::DrawGdiArc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3,
                         int32_t Y3, int32_t X4, int32_t Y4) {
  // The brush is realised too, although an arc has no fill, because UseDefDCFunc depends on both
  // procedures.
  if (!PrepareShape(Normalized(X1, Y1, X2, Y2), true, true)) return;
  // There is no polygon form of an arc: with software procedures it is not drawn at all.
  if (DCInfo.Rop2 != plat::R2XorPen && !UseDefDCFunc) return;
  TRect r = InclusiveRect(X1, Y1, X2, Y2);
  // The last two points go through unchanged: they only give the directions from the centre in
  // which the arc starts and ends, and are not edges to be included.
  plat::Gdi().Arc(DC, r.Left, r.Top, r.Right, r.Bottom, X3, Y3, X4, Y4);
}

void TDCPort::PatBlt(const TRect& ARect) {
  if (Brush->Modified) BrushChanged();
  // The edges are inclusive: Left 10 and Right 20 paint 11 units. Of the mixes only exclusive-or
  // is followed; any other one copies the pattern.
  TRect r{ARect.Left, ARect.Top, ARect.Right + 1, ARect.Bottom + 1};
  if (!ClipAndCollect(r)) return;
  plat::Gdi().PatBlt(DC, r.Left, r.Top, r.Width(), r.Height(),
                     DCInfo.Rop2 == plat::R2XorPen ? plat::RopPatInvert : plat::RopPatCopy);
}

// Takes the colour straight from the pen's style, so no pen has to be realised. It bypasses
// ClipAndCollect and therefore adds to the bound itself.
void TDCPort::SetPixel(int32_t X, int32_t Y) {
  if (!DC) return;
  if (CollectBounds) UnionBoundRect({X, Y, X + 1, Y + 1});
  plat::Gdi().SetPixel(DC, X, Y, Pen->Style().Color);
}

void TDCPort::DrawRegion(void* aRgn) {
  if (DC && aRgn) plat::Gdi().PaintRgn(DC, aRgn);
}

// A port without transparency draws the line opaque and ignores the alpha. A derived port that
// answers true to SupportTransparency has to override this and TransparentRectangle, as nothing is
// drawn here then.
void TDCPort::TransparentLine(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, uint8_t) {
  if (!SupportTransparency()) Line(X1, Y1, X2, Y2);
}

void TDCPort::TransparentRectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, uint8_t) {
  if (!SupportTransparency()) Rectangle(X1, Y1, X2, Y2);
}

// ---- Bitmaps ----

void TDCPort::BlitBitmap(const TRect& Dest, plat::TGdiObject ABitmap, TPoint Src) {
  if (!DC || !ABitmap || !MemDC) return;
  TRect r = Dest;
  if (!ClipAndCollect(r)) return;
  auto& gdi = plat::Gdi();
  plat::TGdiObject old = gdi.SelectObject(MemDC, ABitmap);
  // The source moves along with a clipped left or top edge: if Dest starts at 0 and the clip at
  // 30, copying begins 30 columns further into the bitmap.
  gdi.BitBlt(DC, r.Left, r.Top, r.Width(), r.Height(), MemDC, Src.X + r.Left - Dest.Left,
             Src.Y + r.Top - Dest.Top, plat::RopSrcCopy);
  // A bitmap can be in only one DC at a time and cannot be deleted while selected, so it is
  // released to its owner at once.
  gdi.SelectObject(MemDC, old);
}

void TDCPort::DrawBitMap(TRect& ARect, plat::TGdiObject ABitmap, uint8_t Align) {
  TPoint size;
  if (!DC || !ABitmap || !plat::Gdi().GetBitmapSize(ABitmap, size)) return;
  TRect src{0, 0, size.X, size.Y};
  DrawBitMap(ARect, src, ABitmap, Align);
}

// Both rectangles are changed for the caller: ABMPRect is cut to the bitmap and ARect becomes the
// place drawn at. Nothing is scaled, and a bitmap larger than ARect is not cut to it.
void TDCPort::DrawBitMap(TRect& ARect, TRect& ABMPRect, plat::TGdiObject ABitmap,
                         uint8_t Align) {
  TPoint size;
  if (!DC || !ABitmap || !plat::Gdi().GetBitmapSize(ABitmap, size)) return;
  ABMPRect = Intersection(ABMPRect, {0, 0, size.X, size.Y});
  if (IsEmptyRect(ABMPRect)) return;
  int32_t w = ABMPRect.Width(), h = ABMPRect.Height();
  // A 40 by 20 bitmap in {0, 0, 100, 60} with Align 0x32 goes right (2) and vertically centred
  // (3): x = 100 - 40 = 60, y = 40 / 2 = 20, so ARect becomes {60, 20, 100, 40}.
  int32_t x = AlignedStart(ARect.Left, ARect.Right, w, Align & 0x0F);
  int32_t y = AlignedStart(ARect.Top, ARect.Bottom, h, Align >> 4);
  ARect = {x, y, x + w, y + h};
  BlitBitmap(ARect, ABitmap, {ABMPRect.Left, ABMPRect.Top});
}

void TDCPort::PutBitMap(int32_t X, int32_t Y, plat::TGdiObject ABitmap) {
  TPoint size;
  if (!ABitmap || !plat::Gdi().GetBitmapSize(ABitmap, size)) return;
  PutBitMap(X, Y, ABitmap, size.X, size.Y);
}

void TDCPort::PutBitMap(int32_t X, int32_t Y, plat::TGdiObject ABitmap, int32_t AWidth,
                        int32_t AHeight) {
  BlitBitmap({X, Y, X + AWidth, Y + AHeight}, ABitmap, {0, 0});
}

void TDCPort::StretchDIB(const TRect& DestRect, const void* Bits, void* BitsInfo, void* Pal) {
  if (!DC || !Bits || !BitsInfo) return;
  TRect r = DestRect;
  if (!ClipAndCollect(r)) return;
  auto& gdi = plat::Gdi();
  if (Pal) SetPalette(Pal);
  if (GetUseAntialiasing()) {
    // Halftone resets the brush origin; the platform wants it set again.
    TPoint org;
    gdi.GetBrushOrgEx(DC, org);
    gdi.SetStretchBltMode(DC, plat::StretchHalftone);
    gdi.SetBrushOrgEx(DC, org.X, org.Y);
  } else {
    gdi.SetStretchBltMode(DC, plat::StretchColorOnColor);
  }
  auto* hdr = static_cast<const TBitmapInfoHeader*>(BitsInfo);
  // The full rectangle is passed, not the clipped r, since cutting the target alone would change
  // the scale; the DC's clip does the cutting. The + 1 includes the right and bottom edges. A
  // negative biHeight marks rows stored from the top down, hence the absolute value.
  gdi.StretchDIBits(DC, DestRect.Left, DestRect.Top, DestRect.Width() + 1,
                    DestRect.Height() + 1, 0, 0, hdr->biWidth, std::abs(hdr->biHeight), Bits,
                    BitsInfo, plat::RopSrcCopy);
}

// Copies the DIB unscaled to a temporary bitmap, then scales it onto the DC while leaving out
// TranspColor or blending by alpha. DestRect excludes its right and bottom edges here, unlike in
// StretchDIB.
void TDCPort::TransparentStretchDIB(const TRect& DestRect, const void* Bits, void* BitsInfo,
                                    void* Pal, uint32_t TranspColor) {
  if (!DC || !Bits || !BitsInfo) return;
  TRect r = DestRect;
  if (!ClipAndCollect(r)) return;
  auto& gdi = plat::Gdi();
  if (Pal) SetPalette(Pal);
  auto* hdr = static_cast<const TBitmapInfoHeader*>(BitsInfo);
  int32_t w = hdr->biWidth, h = std::abs(hdr->biHeight);
  plat::TGdiDC tmp = gdi.CreateCompatibleDC(DC);
  plat::TGdiObject bmp = gdi.CreateCompatibleBitmap(DC, w, h);
  // Released on every path: the platform's calls do not raise, the copy below may.
  struct TRelease {
    plat::TGdiDC Dc;
    plat::TGdiObject Bmp, Old = nullptr;
    ~TRelease() {
      auto& g = plat::Gdi();
      if (Dc && Old) g.SelectObject(Dc, Old);
      if (Bmp) g.DeleteObject(Bmp);
      if (Dc) g.DeleteDC(Dc);
    }
  } release{tmp, bmp};
  if (!tmp || !bmp) return;
  release.Old = gdi.SelectObject(tmp, bmp);
  gdi.SetStretchBltMode(tmp, plat::StretchColorOnColor);
  // Source and target have the same size, so no pixels are merged and the transparent colour is
  // still exact when TransparentBlt compares it.
  gdi.StretchDIBits(tmp, 0, 0, w, h, 0, 0, w, h, Bits, BitsInfo, plat::RopSrcCopy);
  if (TranspColor == TranspAlphaChannel)
    gdi.AlphaBlend(DC, DestRect.Left, DestRect.Top, DestRect.Width(), DestRect.Height(), tmp, 0,
                   0, w, h, 255);
  else
    gdi.TransparentBlt(DC, DestRect.Left, DestRect.Top, DestRect.Width(), DestRect.Height(),
                       tmp, 0, 0, w, h, TranspColor);
}
