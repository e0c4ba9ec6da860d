// Test support for drawing code: a GDI and a GDI+ that record every call instead of drawing,
// with a little state (selected objects, mix and mapping modes, current position) so that
// tests can check what the code leaves behind. Install with plat::TGdiOverride /
// plat::TGdiPlusOverride. Both builds.
#pragma once
#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/gdipcalls.h"

namespace plat {

// One recorded call. Op is the function's name, and which of the other fields are filled depends
// on it; handles appear in Args as integers.
struct TGdiCall {
  std::string Op;
  std::vector<int64_t> Args;
  std::vector<TPoint> Points; // LineTo: from and to
  std::vector<float> Floats;
};

// The call list and handle source that both recorders inherit. Each recorder has its own list and
// its own counter, so a GDI handle and a GDI+ handle can have the same value.
class TGdiCallLog {
public:
  // In call order. Clearing it between two steps of a test leaves the recorder's other state
  // alone.
  std::vector<TGdiCall> Calls;
  // Returns copies, which stay valid when later calls are logged.
  std::vector<TGdiCall> Of(std::string_view Op) const {
    std::vector<TGdiCall> r;
    for (auto& c : Calls)
      if (c.Op == Op) r.push_back(c);
    return r;
  }
  size_t Count(std::string_view Op) const { return Of(Op).size(); }

protected:
  // The reference points into Calls and is good until the next call is logged, so callers add
  // their extra details at once.
  TGdiCall& Log(std::string Op, std::vector<int64_t> Args = {}) {
    Calls.push_back(TGdiCall{std::move(Op), std::move(Args), {}, {}});
    return Calls.back();
  }
  // Makes distinct values that are not null and point at nothing: 0x10010, then 0x10020 and so on.
  // They may be compared but not dereferenced.
  void* NewHandle() { return reinterpret_cast<void*>(static_cast<uintptr_t>(0x10000 + ++FNext * 16)); }
  // Turns a handle into the integer form used in Args; null becomes 0.
  int64_t H(const void* P) const { return static_cast<int64_t>(reinterpret_cast<uintptr_t>(P)); }

private:
  uint32_t FNext = 0;
};

// A GDI that keeps just enough state to be consistent. Creating an object enters it in Kinds and
// Live, SelectObject uses its kind to find the slot it replaces, and DeleteObject takes it out of
// Live. Selected objects are kept per DC, while modes, origins, colours and the clip box are
// shared by all DCs. Tests set the answers first, run the drawing code, then check the calls and
// what is left.
class TGdiRecorder : public IGdi, public TGdiCallLog {
public:
  // Answers: the screen, the clip box, the text metrics and the width of each character.
  int32_t PixelsY = 96;
  // Wide enough to count as no clipping at all until a test or a clip call narrows it.
  TRect ClipBox{-1000000, -1000000, 1000000, 1000000};
  TTextMetricW Metrics{};
  std::map<char16_t, int32_t> Widths; // answers other than the rule below
  // An entry in Widths wins. Otherwise control characters are 0 wide and the rest 5 to 11, so that
  // different letters differ: 'A' is 65, 65 % 7 is 2, and the width is 7.
  int32_t CharWidth(char16_t Ch) const {
    auto w = Widths.find(Ch);
    return w != Widths.end() ? w->second : Ch < 32 ? 0 : 5 + Ch % 7;
  }
  uint16_t MissingGlyphFrom = 0xFFFF; // characters at and above it have no glyph

  // State a test checks after a call (one DC at a time for the modes and origins).
  int32_t Rop = 13, MapMode = 1, SaveLevel = 0;
  // Pos is not among the things SaveDC stores, so RestoreDC leaves it where the last move or line
  // put it.
  TPoint Pos, WindowOrg, ViewportOrg;
  // The objects selected into each DC, by kind; a DC starts with objects of its own.
  std::map<TGdiDC, std::map<uint32_t, TGdiObject>> CurrentOf;
  // Gives the DC its own pen, brush and font on first use. They are in Kinds, so they can be
  // selected back, but not in Live, so they do not look like leaked objects.
  std::map<uint32_t, TGdiObject>& Current(TGdiDC DC) {
    auto [it, added] = CurrentOf.try_emplace(DC);
    if (added)
      for (uint32_t k : {ObjPen, ObjBrush, ObjFont}) {
        it->second[k] = NewHandle();
        Kinds[it->second[k]] = k;
      }
    return it->second;
  }
  // Tells SelectObject which slot a handle belongs to. Entries stay after DeleteObject.
  std::map<TGdiObject, uint32_t> Kinds;
  // Empty once the tested code has deleted all it made; stock objects and a DC's first objects do
  // not enter it.
  std::set<TGdiObject> Live;              // created and not deleted

  // Ascent and descent add up to the height, 13 + 3 = 16, as code that places baselines expects.
  TGdiRecorder() {
    Metrics.tmHeight = 16;
    Metrics.tmAscent = 13;
    Metrics.tmDescent = 3;
    Metrics.tmAveCharWidth = 7;
    Metrics.tmPitchAndFamily = TmpfTrueType;
  }

  int32_t ScreenDeviceCaps(int32_t Index) override {
    Log("ScreenDeviceCaps", {Index});
    return Index == CapLogPixelsY ? PixelsY : 0;
  }
  TGdiObject GetStockObject(int32_t Index) override {
    Log("GetStockObject", {Index});
    // One handle per index, so asking twice gives the same object. The reference stays valid
    // because adding to a map does not move its entries.
    auto& h = FStock[Index];
    if (!h) {
      h = NewHandle();
      Kinds[h] = Index == StockNullPen ? ObjPen : Index == StockSystemFont ? ObjFont : ObjBrush;
    }
    return h;
  }
  TGdiObject SelectObject(TGdiDC DC, TGdiObject Obj) override {
    Log("SelectObject", {H(Obj)});
    auto k = Kinds.find(Obj);
    // An unknown handle, null included, changes nothing and answers null.
    if (k == Kinds.end()) return nullptr;
    // Answers the object replaced, which the caller needs to restore it. A DC starts without a
    // bitmap, so the first one selected answers null. Current may add to Kinds here, which leaves
    // the iterator k valid.
    return std::exchange(Current(DC)[k->second], Obj);
  }
  // Not logged, so a test counting calls does not see it.
  TGdiObject GetCurrentObject(TGdiDC DC, uint32_t Kind) override { return Current(DC)[Kind]; }
  bool DeleteObject(TGdiObject Obj) override {
    Log("DeleteObject", {H(Obj)});
    // Counts each DC slot that still holds the object. The deletion goes ahead all the same, so a
    // test has to check SelectedDeletes itself.
    for (auto& [dc, sel] : CurrentOf)
      for (auto& [k, h] : sel)
        if (h == Obj) ++SelectedDeletes;
    // False for a second deletion and for objects that were not created here, such as stock
    // objects.
    return Live.erase(Obj) > 0;
  }
  int32_t SelectedDeletes = 0; // objects deleted while selected
  TGdiObject CreateSolidBrush(uint32_t Color) override {
    Log("CreateSolidBrush", {Color});
    return Made(ObjBrush);
  }
  TGdiObject CreatePenIndirect(const TLogPen& P) override {
    Log("CreatePenIndirect", {P.lopnStyle, P.lopnWidth.X, P.lopnColor});
    return Made(ObjPen);
  }
  TGdiObject CreateBrushIndirect(const TLogBrush& B) override {
    Log("CreateBrushIndirect", {B.lbStyle, B.lbColor, static_cast<int64_t>(B.lbHatch)});
    return Made(ObjBrush);
  }
  TGdiObject CreateBitmap(int32_t W, int32_t Ht, uint32_t Planes, uint32_t Bpp,
                          const void* Bits) override {
    auto& c = Log("CreateBitmap", {W, Ht, Planes, Bpp});
    auto* b = static_cast<const uint8_t*>(Bits);
    // Appends the first 16 bytes after the four sizes, whatever those are, so Bits must hold at
    // least that many. An 8 by 8 one-bit pattern takes just that, with each row padded to two
    // bytes.
    for (int i = 0; Bits && i < 16; ++i) c.Args.push_back(b[i]);
    return Made(7);
  }
  bool MoveToEx(TGdiDC, int32_t X, int32_t Y, TPoint* Old) override {
    Log("MoveToEx", {X, Y});
    if (Old) *Old = Pos;
    Pos = {X, Y};
    return true;
  }
  bool LineTo(TGdiDC, int32_t X, int32_t Y) override {
    // Logged before Pos moves, so the first point is where the line starts.
    Log("LineTo", {X, Y}).Points = {Pos, TPoint{X, Y}};
    Pos = {X, Y};
    return true;
  }
  bool Polyline(TGdiDC, const TPoint* P, int32_t N) override {
    Log("Polyline", {N}).Points.assign(P, P + N);
    return true;
  }
  bool Polygon(TGdiDC DC, const TPoint* P, int32_t N) override {
    // The mix mode and the selected pen and brush are recorded with the call, because they may
    // have been replaced by the time a test looks.
    Log("Polygon", {N, Rop, H(Current(DC)[ObjPen]), H(Current(DC)[ObjBrush])})
        .Points.assign(P, P + N);
    return true;
  }
  bool PatBlt(TGdiDC DC, int32_t X, int32_t Y, int32_t W, int32_t Ht, uint32_t R) override {
    Log("PatBlt", {X, Y, W, Ht, R, H(Current(DC)[ObjBrush])});
    return true;
  }
  // Answers the new level, 1 for the first save. All DCs share one stack, so saves and restores on
  // different DCs must nest.
  int32_t SaveDC(TGdiDC DC) override {
    Log("SaveDC");
    FSaved.push_back({Rop, MapMode, WindowOrg, ViewportOrg, Current(DC), ClipBox});
    return ++SaveLevel;
  }
  bool RestoreDC(TGdiDC DC, int32_t Saved) override {
    Log("RestoreDC", {Saved});
    // With three saves open, -1 becomes 3 and -2 becomes 2.
    if (Saved < 0) Saved += SaveLevel + 1; // relative to the latest
    // A level that is not open fails and leaves the state as it was.
    if (Saved <= 0 || Saved > SaveLevel) return false;
    // Drops the saves made after the wanted one. Restoring level 1 of 3 discards 2 and 3, takes
    // the first and ends at level 0.
    FSaved.resize(static_cast<size_t>(Saved));
    SaveLevel = Saved;
    auto& s = FSaved.back();
    Rop = s.Rop, MapMode = s.MapMode, WindowOrg = s.WindowOrg, ViewportOrg = s.ViewportOrg;
    ClipBox = s.ClipBox;
    Current(DC) = s.Current;
    FSaved.pop_back();
    --SaveLevel;
    return true;
  }
  int32_t SetROP2(TGdiDC, int32_t Mode) override {
    Log("SetROP2", {Mode});
    // Like the other setters that exchange, it answers the old value, so the tested code can put
    // it back.
    return std::exchange(Rop, Mode);
  }
  int32_t GetROP2(TGdiDC) override { return Rop; }
  int32_t SetMapMode(TGdiDC, int32_t Mode) override {
    Log("SetMapMode", {Mode});
    return std::exchange(MapMode, Mode);
  }
  int32_t GetMapMode(TGdiDC) override { return MapMode; }
  bool SetWindowOrgEx(TGdiDC, int32_t X, int32_t Y, TPoint* Old) override {
    Log("SetWindowOrgEx", {X, Y});
    if (Old) *Old = WindowOrg;
    WindowOrg = {X, Y};
    return true;
  }
  bool SetViewportOrgEx(TGdiDC, int32_t X, int32_t Y, TPoint* Old) override {
    Log("SetViewportOrgEx", {X, Y});
    if (Old) *Old = ViewportOrg;
    ViewportOrg = {X, Y};
    return true;
  }
  bool GetWindowOrgEx(TGdiDC, TPoint& Org) override {
    Org = WindowOrg;
    return true;
  }
  bool GetViewportOrgEx(TGdiDC, TPoint& Org) override {
    Org = ViewportOrg;
    return true;
  }
  int32_t GetClipBox(TGdiDC, TRect& Box) override {
    Log("GetClipBox");
    Box = ClipBox;
    return 2;
  }
  // Text mapping only: logical = device + viewport origin - window origin.
  bool LPtoDP(TGdiDC, TPoint* P, int32_t N) override {
    Log("LPtoDP", {N});
    // With window origin 10 and viewport origin 3, a logical 15 becomes 15 - 10 + 3 = 8.
    for (int32_t i = 0; i < N; ++i)
      P[i] = {P[i].X - WindowOrg.X + ViewportOrg.X, P[i].Y - WindowOrg.Y + ViewportOrg.Y};
    return true;
  }
  // The new DC does not enter Live; to find one that was not deleted, compare these calls with
  // those of DeleteDC.
  TGdiDC CreateCompatibleDC(TGdiDC) override {
    Log("CreateCompatibleDC");
    return NewHandle();
  }
  bool DeleteDC(TGdiDC DC) override {
    Log("DeleteDC", {H(DC)});
    return true;
  }
  TGdiObject CreateFontIndirectW(const TLogFontW& F) override {
    Log("CreateFontIndirectW", {F.lfHeight, F.lfWeight});
    TGdiObject h = Made(ObjFont);
    // Kept with its sign, as asked for; GetTextMetricsW takes the magnitude.
    FontHeights[h] = F.lfHeight;
    return h;
  }
  // The metrics of a selected font made here follow its height: ascent 4/5 of it; else
  // Metrics.
  bool GetTextMetricsW(TGdiDC DC, TTextMetricW& M) override {
    Log("GetTextMetricsW");
    M = Metrics;
    // Looks at the font selected now, so the answer changes with SelectObject.
    auto f = FontHeights.find(Current(DC)[ObjFont]);
    if (f != FontHeights.end()) {
      M.tmHeight = f->second < 0 ? -f->second : f->second;
      M.tmAscent = M.tmHeight * 4 / 5;
      // The remainder, so that rounding cannot break the sum: a height of -13 gives 13, split into
      // 10 and 3.
      M.tmDescent = M.tmHeight - M.tmAscent;
    }
    return true;
  }
  std::map<TGdiObject, int32_t> FontHeights;
  bool GetOutlineLines(TGdiDC, TOutlineLines& L) override {
    Log("GetOutlineLines");
    L = {1, -2, 1, 5};
    return true;
  }
  bool GetCharWidth32W(TGdiDC, uint32_t First, uint32_t Last, int32_t* W) override {
    Log("GetCharWidth32W", {First, Last});
    // Both ends are included, so W needs Last - First + 1 entries. The wide counter lets the loop
    // end even when Last is 0xFFFF.
    for (uint32_t c = First; c <= Last; ++c) W[c - First] = CharWidth(static_cast<char16_t>(c));
    return true;
  }
  bool GetTextExtentPoint32W(TGdiDC, const char16_t* T, int32_t N, TPoint& S) override {
    Log("GetTextExtentPoint32W", {N});
    // The height comes from Metrics even when a font made here is selected, unlike in
    // GetTextMetricsW.
    S = {0, Metrics.tmHeight};
    for (int32_t i = 0; i < N; ++i) S.X += CharWidth(T[i]);
    return true;
  }
  uint32_t GetGlyphIndicesW(TGdiDC, const char16_t* T, int32_t N, uint16_t* I,
                            uint32_t) override {
    Log("GetGlyphIndicesW", {N});
    // A character's glyph index is its own code, which makes recorded glyphs readable as text;
    // 0xFFFF marks a missing one.
    for (int32_t i = 0; i < N; ++i) I[i] = T[i] >= MissingGlyphFrom ? 0xFFFF : T[i];
    return static_cast<uint32_t>(N);
  }
  bool IsCharAlphaNumericW(char16_t Ch) override { return Ch >= 0x80; }

  // The device-context port's calls. Colour depth and technology per DC (default 32 bits);
  // a selected clip region becomes the clip box.
  std::map<TGdiDC, int32_t> BitsPixelOf, TechnologyOf;
  uint32_t TextColor = 0;
  int32_t BkMode = 2;
  std::map<TGdiObject, TRect> Regions;
  // Filled by CreateCompatibleBitmap and MakeBitmap; objects from CreateBitmap have no entry, and
  // GetBitmapSize answers false for them.
  std::map<TGdiObject, TPoint> BitmapSizes;
  int32_t GetDeviceCaps(TGdiDC DC, int32_t Index) override {
    Log("GetDeviceCaps", {Index});
    // Counting first keeps a mere question from adding an entry for the DC.
    if (Index == CapBitsPixel) return BitsPixelOf.count(DC) ? BitsPixelOf[DC] : 32;
    if (Index == CapTechnology) return TechnologyOf.count(DC) ? TechnologyOf[DC] : 1;
    return Index == CapLogPixelsX || Index == CapLogPixelsY ? PixelsY : 0;
  }
  uint32_t SetTextAlign(TGdiDC, uint32_t A) override {
    Log("SetTextAlign", {A});
    return 0;
  }
  uint32_t SetTextColor(TGdiDC, uint32_t C) override {
    Log("SetTextColor", {C});
    return std::exchange(TextColor, C);
  }
  int32_t SetBkMode(TGdiDC, int32_t M) override {
    Log("SetBkMode", {M});
    return std::exchange(BkMode, M);
  }
  TGdiObject CreateRectRgn(int32_t L, int32_t T, int32_t R, int32_t B) override {
    Log("CreateRectRgn", {L, T, R, B});
    TGdiObject h = Made(8);
    Regions[h] = {L, T, R, B};
    return h;
  }
  int32_t SelectClipRgn(TGdiDC, TGdiObject Rgn) override {
    auto& c = Log("SelectClipRgn", {H(Rgn)});
    // No region means no clipping: the box from before the first clip returns, if there was one.
    if (!Rgn) {
      ClipBox = FUnclipped ? *FUnclipped : ClipBox;
      return 2;
    }
    // Remembered at the first clip only; a second region must not overwrite the unclipped box with
    // a clipped one.
    if (!FUnclipped) FUnclipped = ClipBox;
    // Replaces the clip box and does not intersect with it.
    ClipBox = Regions[Rgn];
    // The resulting box follows the handle in the record, so a test need not look the region up.
    c.Args.insert(c.Args.end(), {ClipBox.Left, ClipBox.Top, ClipBox.Right, ClipBox.Bottom});
    return 2;
  }
  bool GetWindowExtEx(TGdiDC, TPoint& E) override {
    // The extents are fixed at one to one; setting them is recorded but changes no answer.
    E = {1, 1};
    return true;
  }
  bool GetViewportExtEx(TGdiDC, TPoint& E) override {
    E = {1, 1};
    return true;
  }
  bool SetWindowExtEx(TGdiDC, int32_t X, int32_t Y) override {
    Log("SetWindowExtEx", {X, Y});
    return true;
  }
  bool SetViewportExtEx(TGdiDC, int32_t X, int32_t Y) override {
    Log("SetViewportExtEx", {X, Y});
    return true;
  }
  bool DPtoLP(TGdiDC, TPoint* P, int32_t N) override {
    // The inverse of LPtoDP: with the same origins 8 becomes 8 + 10 - 3 = 15. Not logged.
    for (int32_t i = 0; i < N; ++i)
      P[i] = {P[i].X + WindowOrg.X - ViewportOrg.X, P[i].Y + WindowOrg.Y - ViewportOrg.Y};
    return true;
  }
  bool Rectangle(TGdiDC DC, int32_t L, int32_t T, int32_t R, int32_t B) override {
    // The text colour in force comes after the four edges, then the selected pen and brush.
    Log("Rectangle", {L, T, R, B, TextColor, H(Current(DC)[ObjPen]), H(Current(DC)[ObjBrush])});
    return true;
  }
  bool RoundRect(TGdiDC, int32_t L, int32_t T, int32_t R, int32_t B, int32_t W,
                 int32_t Ht) override {
    Log("RoundRect", {L, T, R, B, W, Ht});
    return true;
  }
  bool Ellipse(TGdiDC, int32_t L, int32_t T, int32_t R, int32_t B) override {
    Log("Ellipse", {L, T, R, B});
    return true;
  }
  bool Arc(TGdiDC, int32_t L, int32_t T, int32_t R, int32_t B, int32_t X3, int32_t Y3,
           int32_t X4, int32_t Y4) override {
    Log("Arc", {L, T, R, B, X3, Y3, X4, Y4});
    return true;
  }
  bool FillRect(TGdiDC, const TRect& R, TGdiObject Brush) override {
    Log("FillRect", {R.Left, R.Top, R.Right, R.Bottom, H(Brush)});
    return true;
  }
  uint32_t SetPixel(TGdiDC, int32_t X, int32_t Y, uint32_t C) override {
    Log("SetPixel", {X, Y, C});
    return C;
  }
  bool PaintRgn(TGdiDC, TGdiObject Rgn) override {
    Log("PaintRgn", {H(Rgn)});
    return true;
  }
  TGdiObject CreateCompatibleBitmap(TGdiDC, int32_t W, int32_t Ht) override {
    Log("CreateCompatibleBitmap", {W, Ht});
    TGdiObject h = Made(7);
    BitmapSizes[h] = {W, Ht};
    return h;
  }
  // A bitmap for tests: a live object of the given size.
  TGdiObject MakeBitmap(int32_t W, int32_t Ht) {
    // No call is logged, so the test's own bitmap does not show among those of the tested code,
    // but it counts in Live until deleted.
    TGdiObject h = Made(7);
    BitmapSizes[h] = {W, Ht};
    return h;
  }
  bool GetBitmapSize(TGdiObject Bmp, TPoint& Size) override {
    auto b = BitmapSizes.find(Bmp);
    if (b == BitmapSizes.end()) return false;
    Size = b->second;
    return true;
  }
  bool BitBlt(TGdiDC, int32_t X, int32_t Y, int32_t W, int32_t Ht, TGdiDC, int32_t SX,
              int32_t SY, uint32_t Rop) override {
    // Rop is the parameter here, which hides the recorder's mix mode of the same name.
    Log("BitBlt", {X, Y, W, Ht, SX, SY, Rop});
    return true;
  }
  TGdiObject SelectPalette(TGdiDC, TGdiObject Pal, bool Bk) override {
    Log("SelectPalette", {H(Pal), Bk});
    // One palette for all DCs, null at first.
    return std::exchange(FPalette, Pal);
  }
  uint32_t RealizePalette(TGdiDC) override {
    Log("RealizePalette");
    return 0;
  }
  int32_t SetStretchBltMode(TGdiDC, int32_t M) override {
    Log("SetStretchBltMode", {M});
    return 0;
  }
  bool GetBrushOrgEx(TGdiDC, TPoint& Org) override {
    Log("GetBrushOrgEx");
    Org = {};
    return true;
  }
  bool SetBrushOrgEx(TGdiDC, int32_t X, int32_t Y) override {
    Log("SetBrushOrgEx", {X, Y});
    return true;
  }
  int32_t StretchDIBits(TGdiDC, int32_t X, int32_t Y, int32_t W, int32_t Ht, int32_t SX,
                        int32_t SY, int32_t SW, int32_t SH, const void*, const void*,
                        uint32_t Rop) override {
    Log("StretchDIBits", {X, Y, W, Ht, SX, SY, SW, SH, Rop});
    // Answers the number of source lines, as if all were copied. Neither the pixels nor their
    // header are recorded.
    return SH;
  }
  bool AlphaBlend(TGdiDC, int32_t X, int32_t Y, int32_t W, int32_t Ht, TGdiDC, int32_t SX,
                  int32_t SY, int32_t SW, int32_t SH, uint8_t A) override {
    Log("AlphaBlend", {X, Y, W, Ht, SX, SY, SW, SH, A});
    return true;
  }
  bool TransparentBlt(TGdiDC, int32_t X, int32_t Y, int32_t W, int32_t Ht, TGdiDC, int32_t SX,
                      int32_t SY, int32_t SW, int32_t SH, uint32_t C) override {
    Log("TransparentBlt", {X, Y, W, Ht, SX, SY, SW, SH, C});
    return true;
  }

  uint32_t BkColor = 0xFFFFFF;
  uint32_t SetBkColor(TGdiDC, uint32_t C) override {
    Log("SetBkColor", {C});
    return std::exchange(BkColor, C);
  }
  bool InvertRect(TGdiDC, const TRect& R) override {
    Log("InvertRect", {R.Left, R.Top, R.Right, R.Bottom});
    return true;
  }
  bool DrawFocusRect(TGdiDC, const TRect& R) override {
    Log("DrawFocusRect", {R.Left, R.Top, R.Right, R.Bottom});
    return true;
  }

  // Gradient fills: the mode, the clip box in force, then x, y, red, green, blue, alpha of
  // each vertex and the two indexes of each rectangle. IntersectClipRect narrows the clip box.
  bool GradientFill(TGdiDC, const TTriVertex* V, uint32_t NV, const TGradientRect* M,
                    uint32_t NM, uint32_t Mode) override {
    // The reference holds through the loops below because nothing else logs meanwhile. Two
    // vertices and one rectangle give 5 + 12 + 2 = 19 arguments.
    auto& c = Log("GradientFill", {Mode, ClipBox.Left, ClipBox.Top, ClipBox.Right, ClipBox.Bottom});
    for (uint32_t i = 0; i < NV; ++i)
      c.Args.insert(c.Args.end(), {V[i].x, V[i].y, V[i].Red, V[i].Green, V[i].Blue, V[i].Alpha});
    for (uint32_t i = 0; i < NM; ++i) c.Args.insert(c.Args.end(), {M[i].UpperLeft, M[i].LowerRight});
    return true;
  }
  int32_t IntersectClipRect(TGdiDC, int32_t L, int32_t T, int32_t R, int32_t B) override {
    Log("IntersectClipRect", {L, T, R, B});
    if (!FUnclipped) FUnclipped = ClipBox;
    // A box from 0 to 100 cut with 50 to 150 becomes 50 to 100. Without an overlap the left edge
    // can end up right of the right one, which the result below reports as 1.
    ClipBox = {std::max(ClipBox.Left, L), std::max(ClipBox.Top, T), std::min(ClipBox.Right, R),
               std::min(ClipBox.Bottom, B)};
    return ClipBox.Left < ClipBox.Right && ClipBox.Top < ClipBox.Bottom ? 2 : 1;
  }

  // Text drawn: the units, the position, the advances given (none: platform spacing).
  struct TTextCall {
    std::u16string Text;
    TPoint At;
    std::vector<int32_t> Widths;
    uint32_t Color = 0;
  };
  // Holds what ExtTextOutW drew and what DrawTextW drew; text that was merely measured is not
  // added.
  std::vector<TTextCall> Texts;
  bool ExtTextOutW(TGdiDC, int32_t X, int32_t Y, uint32_t Opt, const TRect*, const char16_t* T,
                   int32_t N, const int32_t* Dx) override {
    Log("ExtTextOutW", {X, Y, Opt, N});
    // Copies the text and the advances, since the caller's buffers may be gone when the test reads
    // them. T, and Dx when given, must have N entries.
    Texts.push_back({std::u16string(T, static_cast<size_t>(N)), {X, Y},
                     Dx ? std::vector<int32_t>(Dx, Dx + N) : std::vector<int32_t>{}, TextColor});
    return true;
  }
  // Measures a single line: the width of the units and the metrics' height; the height
  // grows with each 100 pixels the text overflows the rectangle (word breaking).
  int32_t DrawTextW(TGdiDC DC, const char16_t* T, int32_t N, TRect& R, uint32_t F) override {
    Log("DrawTextW", {R.Left, R.Top, R.Right, R.Bottom, F, N});
    TTextMetricW m;
    // Adds a GetTextMetricsW entry of its own after the DrawTextW one.
    GetTextMetricsW(DC, m);
    int32_t w = 0;
    // N must be the real length: no terminator is looked for.
    for (int32_t i = 0; i < N; ++i) w += CharWidth(T[i]);
    int32_t lines = 1;
    // Rounds up: text 250 wide in a rectangle of 100 takes (250 + 99) / 100 = 3 lines. The check
    // for a positive width also keeps the division from a zero.
    if ((F & DtWordBreak) && R.Right > R.Left) lines = (w + R.Right - R.Left - 1) / (R.Right - R.Left);
    // Empty text still takes the height of one line.
    if (lines < 1) lines = 1;
    if (F & DtCalcRect) {
      // Without word breaking the rectangle takes the text's width; with it the given width stays
      // and the height alone changes.
      if (!(F & DtWordBreak)) R.Right = R.Left + w;
      R.Bottom = R.Top + lines * m.tmHeight;
    } else {
      Texts.push_back({std::u16string(T, static_cast<size_t>(N)), {R.Left, R.Top}, {}, TextColor});
    }
    return lines * m.tmHeight;
  }

private:
  // The clip box from before the first clip call. It is kept from then on, so a test that changes
  // ClipBox directly afterwards does not change what a null region restores.
  std::optional<TRect> FUnclipped;
  TGdiObject FPalette = nullptr;

public:

private:
  // The way into Live for all objects created here. Kind 7 is used for bitmaps and 8 for regions.
  TGdiObject Made(uint32_t Kind) {
    TGdiObject h = NewHandle();
    Kinds[h] = Kind;
    Live.insert(h);
    return h;
  }
  // What one SaveDC stores, including the selected objects of the DC it was called for.
  struct TSaved {
    int32_t Rop, MapMode;
    TPoint WindowOrg, ViewportOrg;
    std::map<uint32_t, TGdiObject> Current;
    TRect ClipBox;
  };
  std::vector<TSaved> FSaved;
  std::map<int32_t, TGdiObject> FStock;
};

// A GDI+ that hands out handles and records the calls. Creating enters a handle in Live and
// deleting removes it, while modes and transforms are logged without being applied. Handles are
// not recorded, so a test sees the order of calls but not which pen or brush a drawing used.
class TGdiPlusRecorder : public IGdiPlus, public TGdiCallLog {
public:
  std::set<void*> Live; // created and not deleted
  // Set to another status to make font creation fail and test the fallback.
  TGpStatus FontStatus = GpOk;
  // The width reported for any text, whatever its length.
  float MeasuredWidth = 10;

  TGpStatus CreateFromHDC(TGdiDC, TGpGraphics* G) override { return Made("CreateFromHDC", G); }
  TGpStatus DeleteGraphics(TGpGraphics G) override { return Gone("DeleteGraphics", G); }
  TGpStatus SetSmoothingMode(TGpGraphics, int32_t M) override {
    Log("SetSmoothingMode", {M});
    return GpOk;
  }
  TGpStatus SetTextRenderingHint(TGpGraphics, int32_t M) override {
    Log("SetTextRenderingHint", {M});
    return GpOk;
  }
  TGpStatus TranslateWorldTransform(TGpGraphics, float Dx, float Dy, int32_t) override {
    // The matrix order is not recorded, here or in the two calls below.
    Log("TranslateWorldTransform").Floats = {Dx, Dy};
    return GpOk;
  }
  TGpStatus RotateWorldTransform(TGpGraphics, float A, int32_t) override {
    Log("RotateWorldTransform").Floats = {A};
    return GpOk;
  }
  TGpStatus ScaleWorldTransform(TGpGraphics, float Sx, float Sy, int32_t) override {
    Log("ScaleWorldTransform").Floats = {Sx, Sy};
    return GpOk;
  }
  TGpStatus CreatePen1(TGpArgb C, float W, int32_t U, TGpPen* P) override {
    Made("CreatePen1", P);
    // Made has just logged this call, so the last entry is the one to complete; nothing may log in
    // between.
    Calls.back().Args = {C, U};
    Calls.back().Floats = {W};
    return GpOk;
  }
  TGpStatus DeletePen(TGpPen P) override { return Gone("DeletePen", P); }
  TGpStatus SetPenDashStyle(TGpPen, int32_t S) override {
    Log("SetPenDashStyle", {S});
    return GpOk;
  }
  TGpStatus SetPenDashArray(TGpPen, const float* D, int32_t N) override {
    Log("SetPenDashArray", {N}).Floats.assign(D, D + N);
    return GpOk;
  }
  TGpStatus SetPenLineCap197819(TGpPen, int32_t S, int32_t E, int32_t D) override {
    Log("SetPenLineCap197819", {S, E, D});
    return GpOk;
  }
  TGpStatus CreateSolidFill(TGpArgb C, TGpBrush* B) override {
    Made("CreateSolidFill", B);
    Calls.back().Args = {C};
    return GpOk;
  }
  TGpStatus CreateHatchBrush(int32_t S, TGpArgb F, TGpArgb Bk, TGpBrush* B) override {
    Made("CreateHatchBrush", B);
    Calls.back().Args = {S, F, Bk};
    return GpOk;
  }
  TGpStatus CreateLineBrushFromRect(const TGpRectF& R, TGpArgb C1, TGpArgb C2, int32_t M,
                                    int32_t W, TGpBrush* B) override {
    Made("CreateLineBrushFromRect", B);
    Calls.back().Args = {C1, C2, M, W};
    Calls.back().Floats = {R.X, R.Y, R.Width, R.Height};
    return GpOk;
  }
  TGpStatus DeleteBrush(TGpBrush B) override { return Gone("DeleteBrush", B); }
  TGpStatus CreatePath(int32_t M, TGpPath* P) override {
    Made("CreatePath", P);
    Calls.back().Args = {M};
    return GpOk;
  }
  TGpStatus DeletePath(TGpPath P) override { return Gone("DeletePath", P); }
  TGpStatus StartPathFigure(TGpPath) override {
    Log("StartPathFigure");
    return GpOk;
  }
  TGpStatus AddPathLineI(TGpPath, int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) override {
    Log("AddPathLineI", {X1, Y1, X2, Y2});
    return GpOk;
  }
  TGpStatus DrawLineI(TGpGraphics, TGpPen, int32_t X1, int32_t Y1, int32_t X2,
                      int32_t Y2) override {
    Log("DrawLineI", {X1, Y1, X2, Y2});
    return GpOk;
  }
  TGpStatus DrawLine(TGpGraphics, TGpPen, float X1, float Y1, float X2, float Y2) override {
    Log("DrawLine").Floats = {X1, Y1, X2, Y2};
    return GpOk;
  }
  TGpStatus DrawPath(TGpGraphics, TGpPen, TGpPath) override {
    Log("DrawPath");
    return GpOk;
  }
  TGpStatus FillPolygonI(TGpGraphics, TGpBrush, const TPoint* P, int32_t N,
                         int32_t M) override {
    Log("FillPolygonI", {N, M}).Points.assign(P, P + N);
    return GpOk;
  }
  TGpStatus DrawEllipseI(TGpGraphics, TGpPen, int32_t X, int32_t Y, int32_t W,
                         int32_t Ht) override {
    Log("DrawEllipseI", {X, Y, W, Ht});
    return GpOk;
  }
  TGpStatus DrawArc(TGpGraphics, TGpPen, float X, float Y, float W, float Ht, float S,
                    float Sw) override {
    Log("DrawArc").Floats = {X, Y, W, Ht, S, Sw};
    return GpOk;
  }
  TGpStatus CreateFontFromLogfontW(TGdiDC, const TLogFontW& F, TGpFont* Out) override {
    // The failed attempt is logged too, with three arguments instead of four, and no handle enters
    // Live.
    if (FontStatus != GpOk) {
      *Out = nullptr;
      Log("CreateFontFromLogfontW", {F.lfHeight, F.lfUnderline, F.lfStrikeOut});
      return FontStatus;
    }
    Made("CreateFontFromLogfontW", Out);
    Calls.back().Args = {F.lfHeight, F.lfUnderline, F.lfStrikeOut, F.lfWidth};
    return GpOk;
  }
  TGpStatus DeleteFont(TGpFont F) override { return Gone("DeleteFont", F); }
  TGpStatus MeasureDriverString(TGpGraphics, const char16_t* T, int32_t N, TGpFont,
                                const TGpPointF* P, int32_t Fl, TGpRectF& Box) override {
    // The third argument is the first unit of the text, or 0 when the text is empty.
    Log("MeasureDriverString", {N, Fl, N > 0 ? T[0] : 0});
    Box = {P ? P[0].X : 0, 0, MeasuredWidth, 10};
    return GpOk;
  }
  TGpStatus DrawDriverString(TGpGraphics, const char16_t* T, int32_t N, TGpFont, TGpBrush,
                             const TGpPointF* P, int32_t Fl) override {
    auto& c = Log("DrawDriverString", {N, Fl, N > 0 ? T[0] : 0});
    // Two floats per unit, so unit i is at 2 * i and 2 * i + 1. P must have N points.
    for (int32_t i = 0; i < N; ++i) c.Floats.insert(c.Floats.end(), {P[i].X, P[i].Y});
    return GpOk;
  }

private:
  TGpStatus Made(const char* Op, void** Out) {
    *Out = NewHandle();
    Live.insert(*Out);
    // Logged without arguments; callers that have some add them to this last entry.
    Log(Op);
    return GpOk;
  }
  TGpStatus Gone(const char* Op, void* Obj) {
    Log(Op);
    // Deleting twice, or deleting an unknown handle, is logged like any deletion but answers an
    // error.
    return Live.erase(Obj) ? GpOk : GpGenericError;
  }
};

} // namespace plat
