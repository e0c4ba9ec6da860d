/*
 * Keeps a port's pen and brush settings, turns them into platform records, and supplies the shared
 * arithmetic of the abstract port. Setters other than the resets to default compare new settings
 * with the stored ones and raise Modified only on a difference; GetLogPen and GetLogBrush build
 * their record afresh from what is stored. Real coordinates are rounded and handed to the integer
 * virtuals that a port kind overrides. The checkerboard bitmap is held per thread, so DoneGrPort
 * has to run on the thread whose bitmap it is to delete.
 */
#include "gui/graphics/grport.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "containers/zyxlocks.h"
#include "core/strnum.h"
#include "gui/graphics/portfont.h"

int32_t ScreenLogPixelsY = 0;

// Relies on the default floating-point rounding mode, under which 2.5 gives 2 and 3.5 gives 4. A
// result too large for the cast goes to TrueRound, which raises the error.
int32_t RoundHalfEven(double X) {
  double r = std::nearbyint(X);
  return std::fabs(r) > 2147483647.0 ? TrueRound(r) : static_cast<int32_t>(r);
}

// ---- Value records ----

bool SamePenInfo(const TGrPenInfo& A, const TGrPenInfo& B) {
  return A.Width == B.Width && A.Style == B.Style && A.Color == B.Color;
}

// Compares only the fields that the style draws with: two solid brushes match whatever their
// patterns, and two null brushes match whatever their colours. Assign depends on this to decide
// whether to store a record.
bool SameBrushInfo(const TGrBrushInfo& A, const TGrBrushInfo& B) {
  if (A.Style != B.Style) return false;
  switch (A.Style) {
  case gbsSolid: return A.Color == B.Color;
  case gbsHatched: return A.Color == B.Color && A.Pattern == B.Pattern;
  case gbsShade: return A.Color == B.Color && A.Shade == B.Shade && A.Level == B.Level;
  default: return true;
  }
}

bool SameFontInfo(const TGrFontInfo& A, const TGrFontInfo& B) {
  return A.Style == B.Style && A.Size == B.Size && A.Color == B.Color && A.Name == B.Name &&
         CharsetCode(A.Charset) == CharsetCode(B.Charset);
}

bool SameFontIgnoringColor(const TGrFontInfo& A, const TGrFontInfo& B) {
  if (A.Name != B.Name || A.Size != B.Size || CharsetCode(A.Charset) != CharsetCode(B.Charset))
    return false;
  if (A.Style == B.Style) return true;
  // Masks out both script bits once each side has one: italic superscript 0x0104 and italic
  // subscript 0x0204 both leave 0x0004 and match. Plain against subscript fails the first test.
  return (A.Style & gfsSuperSub) && (B.Style & gfsSuperSub) &&
         (A.Style & ~gfsSuperSub) == (B.Style & ~gfsSuperSub);
}

int32_t CharsetCode(std::u16string_view Text) {
  int32_t code = 0;
  // The whole text must be a number: "204" gives 204, while "12x" gives 1.
  return TryParseInt(Text, code) ? code : 1;
}

std::u16string CharsetText(int32_t Code) { return IntStr(Code); }

// ---- Pen ----

TPortPen::TPortPen(TGraphPort* APort) {
  Port = APort;
  SetDefPen();
}

void TPortPen::SetDefPen() {
  FStyle = TGrPenInfo{};
  Modified = true;
}

void TPortPen::SetFrom(const TGrPenInfo& Info) {
  if (SamePenInfo(FStyle, Info)) return;
  FStyle = Info;
  Modified = true;
}

void TPortPen::SetNullPen() { SetStyle(gpsNull); }

void TPortPen::SetStyle(uint8_t Value) { Change(FStyle.Style, Value); }

void TPortPen::SetWidth(int32_t Value) { Change(FStyle.Width, Value); }

void TPortPen::SetColor(uint32_t Value) { Change(FStyle.Color, Value); }

void TPortPen::SetPen(uint8_t AStyle, int32_t AWidth, uint32_t AColor) {
  // The record starts with the width, so the first two arguments change places here.
  SetFrom(TGrPenInfo{AWidth, AStyle, AColor});
}

void TPortPen::SetSolidPen(int32_t AWidth, uint32_t AColor) {
  SetFrom(TGrPenInfo{AWidth, gpsSolid, AColor});
}

void TPortPen::GetLogPen(plat::TLogPen& Log) const {
  Log = plat::TLogPen{};
  Log.lopnColor = FStyle.Color;
  Log.lopnWidth.X = FStyle.Width;
  // The dash and dot styles reach the platform only at width 0; with another width just the null
  // style is kept apart.
  if (FStyle.Width != 0) {
    Log.lopnStyle = FStyle.Style == gpsNull ? plat::PsNull : plat::PsInsideFrame;
    return;
  }
  switch (FStyle.Style) {
  case gpsNull: Log.lopnStyle = plat::PsNull; break;
  case gpsSolid: Log.lopnStyle = plat::PsSolid; break;
  case gpsDash: Log.lopnStyle = plat::PsDash; break;
  case gpsDot: Log.lopnStyle = plat::PsDot; break;
  case gpsDashDot: Log.lopnStyle = plat::PsDashDot; break;
  case gpsDashDotDot: Log.lopnStyle = plat::PsDashDotDot; break;
  default: break;
  }
}

// ---- Brush ----

TPortBrush::TPortBrush(TGraphPort* APort) {
  Port = APort;
  SetDefBrush();
}

void TPortBrush::SetDefBrush() {
  FStyle = TGrBrushInfo{};
  Modified = true;
}

void TPortBrush::Assign(const TGrBrushInfo& Info) {
  // An equal record is dropped before the write, so fields the style ignores keep their old
  // values.
  if (SameBrushInfo(FStyle, Info)) return;
  FStyle = Info;
  Modified = true;
}

void TPortBrush::SetFrom(const TGrBrushInfo& Info) { Assign(Info); }

void TPortBrush::SetNullBrush() { Change(FStyle.Style, uint8_t{gbsNull}); }

void TPortBrush::SetSolidBrush(uint32_t AColor) {
  // Starts from the current record so that pattern, shade and level survive a change to solid.
  TGrBrushInfo b = FStyle;
  b.Style = gbsSolid;
  b.Color = AColor;
  Assign(b);
}

void TPortBrush::SetPatternBrush(uint8_t APat, uint32_t ACol) {
  TGrBrushInfo b = FStyle;
  b.Style = gbsHatched;
  b.Pattern = APat;
  b.Color = ACol;
  Assign(b);
}

void TPortBrush::SetShadeBrush(uint8_t AShade, uint32_t AColor, int32_t ALevel) {
  TGrBrushInfo b = FStyle;
  b.Style = gbsShade;
  b.Shade = AShade;
  b.Color = AColor;
  b.Level = ALevel;
  Assign(b);
}

void TPortBrush::SetColor(uint32_t AColor) { Change(FStyle.Color, AColor); }

void TPortBrush::GetLogBrush(plat::TLogBrush& Log) const {
  Log = plat::TLogBrush{};
  Log.lbColor = FStyle.Color;
  switch (FStyle.Style) {
  case gbsNull: Log.lbStyle = plat::BsNull; break;
  case gbsSolid: Log.lbStyle = plat::BsSolid; break;
  case gbsHatched: {
    static constexpr uint32_t hatches[] = {plat::HsBDiagonal,  plat::HsCross,
                                           plat::HsDiagCross,  plat::HsFDiagonal,
                                           plat::HsHorizontal, plat::HsVertical};
    Log.lbStyle = plat::BsHatched;
    // The table follows the order of the gbp values 0 to 5, so the two must change together.
    // Pattern 6 lies past its end and is handled below; a higher number leaves the reset lbHatch.
    if (FStyle.Pattern < std::size(hatches)) {
      Log.lbHatch = hatches[FStyle.Pattern];
    } else if (FStyle.Pattern == gbpChess) {
      Log.lbStyle = plat::BsPattern;
      // The handle still belongs to the thread's holder, so whoever receives this record must not
      // delete it.
      Log.lbHatch = reinterpret_cast<uintptr_t>(GetChessBoardBitmap());
    }
    break;
  }
  case gbsShade: Log.lbStyle = plat::BsSolid; break;
  default: break;
  }
}

// ---- Chessboard ----

const uint8_t ChessBoardBits[16] = {0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0,
                                    0x55, 0, 0xAA, 0, 0x55, 0, 0xAA, 0};

namespace {
constexpr std::u16string_view ChessBoardKey = u"grport.ChessBoardThreadSafe";
// The calling thread's holder, so that shut-down finds it without making a store for a
// thread that never had one.
thread_local TChessBoardThreadSafe* ThreadHolder = nullptr;
} // namespace

// Freed with the thread's store entry, so that no thread leaves its bitmap behind.
TChessBoardThreadSafe::~TChessBoardThreadSafe() {
  if (HChessBoard) plat::Gdi().DeleteObject(HChessBoard);
  // Without this, DoneGrPort on this thread would follow a pointer to a freed holder.
  if (ThreadHolder == this) ThreadHolder = nullptr;
}

plat::TGdiObject GetChessBoardBitmap() {
  auto* holder = GetThreadParams<TChessBoardThreadSafe>(ChessBoardKey);
  ThreadHolder = holder;
  if (!holder) return nullptr;
  // A failed creation leaves the handle null, so the next call tries again.
  if (!holder->HChessBoard) holder->HChessBoard = plat::Gdi().CreateBitmap(8, 8, 1, 1, ChessBoardBits);
  return holder->HChessBoard;
}

// ---- Port ----

TGraphPort::TGraphPort() {
  Pen = new TPortPen(this);
  Brush = new TPortBrush(this);
  Font = new TPortFont(this);
}

TGraphPort::~TGraphPort() {
  FreeAndNilObj(Font);
  FreeAndNilObj(Brush);
  FreeAndNilObj(Pen);
}

int32_t TGraphPort::PixelsPerInch() { return 300; }
bool TGraphPort::SupportFloatingPoint() { return false; }
bool TGraphPort::PrivatePalettesEnabled() { return false; }
int32_t TGraphPort::SetRop2(int32_t) { return 0; }
int32_t TGraphPort::GetCurrFontTextWidth(const std::u16string& AText) {
  return Font->TextWidth(AText);
}

void TGraphPort::LineR(float X1, float Y1, float X2, float Y2) {
  Line(TrueRound(X1), TrueRound(Y1), TrueRound(X2), TrueRound(Y2));
}

namespace {
// Rounds every point before anything is drawn, so a coordinate that TrueRound refuses stops the
// whole figure. A negative Count gives an empty vector instead of a huge size.
std::vector<TPoint> RoundPoints(const TRPoint* RPoints, int32_t Count) {
  std::vector<TPoint> pts(Count > 0 ? Count : 0);
  for (size_t i = 0; i < pts.size(); ++i)
    pts[i] = TPoint{TrueRound(RPoints[i].X), TrueRound(RPoints[i].Y)};
  return pts;
}
} // namespace

void TGraphPort::PolyLineR(TRPoint* RPoints, int32_t Count) {
  auto pts = RoundPoints(RPoints, Count);
  PolyLine(pts.data(), Count);
}

void TGraphPort::PolygonR(TRPoint* RPoints, int32_t Count) {
  auto pts = RoundPoints(RPoints, Count);
  Polygon(pts.data(), Count);
}

void TGraphPort::RectLines(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {
  // Each side starts where the last one ended, so the four corners are covered even if a port's
  // Line leaves out its end pixel.
  Line(X1, Y1, X2, Y1);
  Line(X2, Y1, X2, Y2);
  Line(X2, Y2, X1, Y2);
  Line(X1, Y2, X1, Y1);
}

// These conversions ask the virtual PixelsPerInch, so a port kind changes all six by overriding
// it. At 300, 150 pixels are 0.5 inch or 36 points.
float TGraphPort::Pix2Inch(float Pixels) { return Pixels / PixelsPerInch(); }
float TGraphPort::Pix2MM(float Pixels) { return Pixels * 25.4f / PixelsPerInch(); }
float TGraphPort::Pix2Point(float Pixels) { return Pixels / PixelsPerInch() * 72; }
float TGraphPort::Point2Pix(float Points) { return PixelsPerInch() * (Points / 72); }
float TGraphPort::Inch2Pix(float Inches) { return PixelsPerInch() * Inches; }
float TGraphPort::MM2Pix(float Millimetres) { return PixelsPerInch() * Millimetres / 25.4f; }

const plat::TTextMetricW* TGraphPort::GetTextMetrics() const { return &Font->Metrics; }

bool TGraphPort::IsInClip(const TRect& R) {
  TRect c;
  GetClipRect(c);
  // The overlap must have a positive width and height. With a clip of 0 to 100, a rectangle
  // starting at 100 gives 100 < 100 and is outside.
  return std::max(c.Left, R.Left) < std::min(c.Right, R.Right) &&
         std::max(c.Top, R.Top) < std::min(c.Bottom, R.Bottom);
}

bool TGraphPort::IsInClip(TPoint P) {
  TRect c;
  GetClipRect(c);
  return c.Contains(P);
}

// ---- Start-up ----

void InitGrPort() { ScreenLogPixelsY = plat::Gdi().ScreenDeviceCaps(plat::CapLogPixelsY); }

void DoneGrPort() {
  // The holder stays in the store. Clearing its handle keeps its destructor from deleting the
  // bitmap twice and lets a later request make a new one.
  if (ThreadHolder && ThreadHolder->HChessBoard) {
    plat::Gdi().DeleteObject(ThreadHolder->HChessBoard);
    ThreadHolder->HChessBoard = nullptr;
  }
}
