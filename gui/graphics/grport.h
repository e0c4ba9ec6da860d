// The abstract drawing port: its pen, brush and font with their plain value records, the
// comparison rules other code relies on, unit conversions and the per-thread chessboard
// bitmap of the pattern brush. A port kind overrides the drawing operations it supports;
// the abstract port does nothing in them.
#pragma once
#include <cstdint>
#include <span>
#include <string>

#include "core/rgeom.h"
#include "core/zyxsys.h"
#include "molecule/grfontinfo.h"
#include "platform/gdicalls.h"
#include "platform/rect.h"

class TGraphPort;
class TPortFont;

// Pen styles.
enum : uint8_t { gpsNull = 0, gpsSolid = 1, gpsDash = 2, gpsDot = 3, gpsDashDot = 4,
                 gpsDashDotDot = 5 };
// Brush styles, hatch patterns (gbpChess is the one-pixel checkerboard).
enum : uint8_t { gbsNull = 0, gbsSolid = 1, gbsHatched = 2, gbsShade = 3 };
enum : uint8_t { gbpBDiagonal = 0, gbpCross = 1, gbpDiagCross = 2, gbpFDiagonal = 3,
                 gbpHorizontal = 4, gbpVertical = 5, gbpChess = 6 };
// Font style bits; superscript and subscript draw at 65 % of the size.
enum : uint16_t { gfsBold = 0x0001, gfsItalic = 0x0004, gfsUnderline = 0x0010,
                  gfsStrikeOut = 0x0040, gfsSuperscript = 0x0100, gfsSubscript = 0x0200,
                  gfsSuperSub = 0x0300 };

struct TGrPenInfo {
  int32_t Width = 0; // port units; 0 is the one-pixel cosmetic pen
  uint8_t Style = gpsSolid;
  uint32_t Color = 0;
};

struct TGrBrushInfo {
  uint8_t Style = gbsSolid;
  uint32_t Color = 0x00FFFFFF;
  uint8_t Pattern = 0;
  uint8_t Shade = 2;
  int32_t Level = 0; // -128 darkest .. 128 lightest
};

// TGrFontInfo and its default, 10-point black Arial (DefaultGrFontInfo), live with the
// molecule model, which stores fonts before the window layer exists.

bool SamePenInfo(const TGrPenInfo& A, const TGrPenInfo& B);
bool SameBrushInfo(const TGrBrushInfo& A, const TGrBrushInfo& B);
bool SameFontInfo(const TGrFontInfo& A, const TGrFontInfo& B);
// Colour ignored, and superscript and subscript alike (both select the same platform font).
bool SameFontIgnoringColor(const TGrFontInfo& A, const TGrFontInfo& B);
int32_t CharsetCode(std::u16string_view Text);
std::u16string CharsetText(int32_t Code);

// Rounds to nearest with ties to even (the run time's Round); ETrueRound outside 32 bits.
int32_t RoundHalfEven(double X);

// The screen's vertical pixels per inch, read at start-up (InitGrPort).
extern int32_t ScreenLogPixelsY;

class TPortObject : public TBaseObject {
  TBX_CLASS_NAME(TPortObject)
public:
  TGraphPort* Port = nullptr; // not owned; nil for a free-standing object
  bool Modified = true;       // changed since the port last realised it

protected:
  // Assigns and marks the object modified only when the value differs.
  template <class T>
  void Change(T& Field, const T& Value) {
    if (Field == Value) return;
    Field = Value;
    Modified = true;
  }
};

class TPortPen : public TPortObject {
  TBX_CLASS_NAME(TPortPen)
public:
  explicit TPortPen(TGraphPort* APort);
  const TGrPenInfo& Style() const { return FStyle; }

  void SetDefPen(); // always marks modified
  void SetFrom(const TGrPenInfo& Info);
  void SetNullPen();
  void SetStyle(uint8_t Value);
  void SetWidth(int32_t Value);
  void SetColor(uint32_t Value);
  void SetPen(uint8_t AStyle, int32_t AWidth, uint32_t AColor);
  void SetSolidPen(int32_t AWidth, uint32_t AColor);
  // Wide pens of any visible style become inside-frame: their patterns are drawn by software.
  void GetLogPen(plat::TLogPen& Log) const;

private:
  TGrPenInfo FStyle;
};

class TPortBrush : public TPortObject {
  TBX_CLASS_NAME(TPortBrush)
public:
  explicit TPortBrush(TGraphPort* APort);
  const TGrBrushInfo& Style() const { return FStyle; }

  void SetDefBrush(); // always marks modified
  void SetFrom(const TGrBrushInfo& Info);
  void SetNullBrush();
  void SetSolidBrush(uint32_t AColor);
  void SetPatternBrush(uint8_t APat, uint32_t ACol);
  void SetShadeBrush(uint8_t AShade, uint32_t AColor, int32_t ALevel);
  void SetColor(uint32_t AColor);
  // Pattern 6 uses the calling thread's chessboard bitmap; a shade brush is solid here (its
  // gradient is drawn by the shade fills).
  void GetLogBrush(plat::TLogBrush& Log) const;

private:
  void Assign(const TGrBrushInfo& Info);
  TGrBrushInfo FStyle;
};

// The calling thread's 8x8 one-pixel checkerboard (monochrome), made on first use and
// deleted with the thread's store entry; nil when it could not be made.
plat::TGdiObject GetChessBoardBitmap();

// The thread's holder of the chessboard bitmap in the per-thread store.
class TChessBoardThreadSafe : public TObject {
  TBX_CLASS_NAME(TChessBoardThreadSafe)
public:
  TChessBoardThreadSafe() = default;
  ~TChessBoardThreadSafe() override;
  TChessBoardThreadSafe(const TChessBoardThreadSafe&) = delete;
  TChessBoardThreadSafe& operator=(const TChessBoardThreadSafe&) = delete;
  plat::TGdiObject HChessBoard = nullptr;
};
// The bitmap's rows as stored: 0x55 and 0xAA alternating, each padded to 16 bits.
extern const uint8_t ChessBoardBits[16];

enum : uint8_t { ptDC = 0x01, ptPointwise = 0x04 };

class TGraphPort : public TBaseObject {
  TBX_CLASS_NAME(TGraphPort)
public:
  TGraphPort();
  ~TGraphPort() override;
  TGraphPort(const TGraphPort&) = delete;
  TGraphPort& operator=(const TGraphPort&) = delete;

  TPortPen* Pen = nullptr;     // owned
  TPortBrush* Brush = nullptr; // owned
  TPortFont* Font = nullptr;   // owned
  uint8_t PortType = 0;

  virtual int32_t PixelsPerInch();
  virtual bool SupportFloatingPoint();
  virtual void GetDrawRect(TRect& ADrawRect) {}
  virtual void GetClipRect(TRect& AClipRect) {}
  virtual void Line(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {}
  virtual void LineR(float X1, float Y1, float X2, float Y2);
  virtual void PolyLine(TPoint* Points, int32_t Count) {}
  virtual void PolyLineR(TRPoint* RPoints, int32_t Count);
  virtual void Rectangle(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {}
  virtual void RoundRect(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t Rx,
                         int32_t Ry) {}
  virtual void Polygon(TPoint* Points, int32_t Count) {}
  virtual void PolygonR(TRPoint* RPoints, int32_t Count);
  virtual void Ellipse(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2) {}
  virtual void Arc(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2, int32_t X3, int32_t Y3,
                   int32_t X4, int32_t Y4) {}
  virtual void TextOut(int32_t X, int32_t Y, const std::u16string& AText) {}
  // CharW holds one advance per unit; a port refuses a shorter array.
  virtual void ExtTextOut(int32_t X, int32_t Y, const char16_t* AText, int32_t Count,
                          std::span<const int32_t> CharW) {}
  virtual void DrawText(const TRect& ARect, const std::u16string& AText, uint8_t Align) {}
  virtual void BeginTyping() {}
  virtual void EndTyping() {}
  virtual void ClearTyping() {}
  virtual void TypingOut(int32_t X, int32_t Y) {}
  virtual void GetTypingBound(TRect& ABound) {}
  virtual void DrawTyping(TRect& ARect, uint8_t Align) {}
  virtual void TypeText(const std::u16string& AText) {}
  virtual void TextHorFit(uint8_t AJust, int32_t AWidth, const char16_t* BreakChars) {}
  virtual void NewTextLine() {}
  virtual void SetCurrentPos(int32_t X, int32_t Y) {}
  virtual void GetCurrentPos(int32_t& X, int32_t& Y) {}
  virtual void DrawRegion(void* aRgn) {}
  virtual void EnablePaletteOp() {}
  virtual bool PrivatePalettesEnabled();
  virtual void StretchDIB(const TRect& DestRect, const void* Bits, void* BitsInfo, void* Pal) {}
  virtual int32_t SetRop2(int32_t ARop);
  virtual int32_t GetCurrFontTextWidth(const std::u16string& AText);
  virtual void PenChanged() {}
  virtual void BrushChanged() {}
  virtual void FontChanged() {}
  virtual void FontColorChanged() {}
  virtual void Log2Draw(void* Pt, int32_t Count) {}
  virtual void Draw2Log(void* Pt, int32_t Count) {}
  virtual void SetDrawMode() {}
  virtual void SetLogMode() {}

  bool IsDCPort() const { return PortType & ptDC; }
  void Line(TPoint A, TPoint B) { Line(A.X, A.Y, B.X, B.Y); }
  void PolyLine(std::span<TPoint> Points) { PolyLine(Points.data(), Int(Points.size())); }
  void PolyLineR(std::span<TRPoint> Points) { PolyLineR(Points.data(), Int(Points.size())); }
  void Polygon(std::span<TPoint> Points) { Polygon(Points.data(), Int(Points.size())); }
  void Rectangle(const TRect& R) { Rectangle(R.Left, R.Top, R.Right, R.Bottom); }
  // The outline as four lines, clockwise from the top-left corner.
  void RectLines(int32_t X1, int32_t Y1, int32_t X2, int32_t Y2);

  float Pix2Inch(float Pixels);
  float Pix2MM(float Pixels);
  float Pix2Point(float Pixels);
  float Point2Pix(float Points);
  float Inch2Pix(float Inches);
  float MM2Pix(float Millimetres);

  // The font's cached metrics, not refreshed.
  const plat::TTextMetricW* GetTextMetrics() const;
  bool IsInClip(const TRect& R);
  bool IsInClip(TPoint P); // right and bottom edges excluded

private:
  static int32_t Int(size_t N) { return static_cast<int32_t>(N); }
};

// Start-up reads ScreenLogPixelsY; shut-down deletes the finalising thread's chessboard.
void InitGrPort();
void DoneGrPort();
