// Formatted text: styled runs and inline pictures collected into paragraphs and lines,
// re-broken to a width at break characters and justified; answers the geometry a port
// paints from, run by run. Draws nothing; widths come from a font's width source.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "core/zyxsys.h"
#include "gui/graphics/grdib.h"
#include "gui/graphics/grport.h"

class TPortFont;

// What the text needs of a font: its record, metrics and per-character widths. The port
// font provides it (TPortFontWidths); tests give fixed widths.
class TFormTextFont {
public:
  virtual ~TFormTextFont() = default;
  virtual const TGrFontInfo& Style() = 0;
  virtual int32_t Ascent() = 0;
  virtual int32_t Descent() = 0;
  virtual int32_t Height() = 0;
  virtual int32_t CellHeight() = 0;
  // One width per UTF-16 unit of Text.
  virtual void ExtTextWidth(std::u16string_view Text, std::vector<int32_t>& Widths) = 0;
};

class TPortFontWidths : public TFormTextFont {
public:
  explicit TPortFontWidths(TPortFont& AFont) : FFont(AFont) {}
  const TGrFontInfo& Style() override;
  int32_t Ascent() override;
  int32_t Descent() override;
  int32_t Height() override;
  int32_t CellHeight() override;
  void ExtTextWidth(std::u16string_view Text, std::vector<int32_t>& Widths) override;

private:
  TPortFont& FFont;
};

struct TParStyle {
  int32_t Fi = 0;
  int32_t Li = 0;
  int32_t Ri = 0;
  uint8_t Just = 0;
};

struct TTextLineMetrics {
  int32_t Height = 0;
  int32_t Width = 0;
  TPoint Org;
  int32_t MaxAsc = 0;
  int32_t MaxDesc = 0;
};

enum : uint8_t { JustLeft = 1, JustRight = 2, JustCenter = 3, JustFull = 4 };
// The character that stands for an inline picture (U+044F).
constexpr char16_t PictureChar = u'\u044F';
// A line takes at most this many characters of one append.
constexpr int32_t MaxAppendPerLine = 255;

class TSubStrStyle : public TBaseObject {
  TBX_CLASS_NAME(TSubStrStyle)
public:
  explicit TSubStrStyle(TFormTextFont& Font);
  TSubStrStyle() = default;
  void InitBitmap(const TDib& ADibInfo);

  TGrFontInfo Style;
  int32_t Ascent = 0;
  int32_t Descent = 0;
  int32_t Height = 0;
  int32_t CellH = 0;
  std::unique_ptr<TDib> DibInfo; // nil for a text style
};

// A run of cells of one style, handed to the caller, who owns it.
class TSubString : public TBaseObject {
  TBX_CLASS_NAME(TSubString)
public:
  TSubString(std::u16string_view AStr, const int32_t* ACharW, int32_t Asc, int32_t Desc,
             int32_t AHeight, const TGrFontInfo& AStyle);
  // A picture run: DibInfo is not owned.
  TSubString(const TDib* ADibInfo, int32_t ADibW);

  TGrFontInfo Style;
  const TDib* DibInfo = nullptr;
  int32_t Count = 0;
  std::u16string S;
  std::vector<int32_t> CharW;
  int32_t W = 0;
  int32_t H = 0;
  int32_t Ascent = 0;
  int32_t Descent = 0;
};

// One character with its widths and style (16 bytes in the 32-bit product).
struct TCharCell {
  char16_t Ch = 0;
  int32_t NatW = 0;
  int32_t CurW = 0;
  TSubStrStyle* Style = nullptr;
};

class TParagraph;
class TFormText;

class TParLine : public TBaseObject {
  TBX_CLASS_NAME(TParLine)
public:
  TParLine(TParagraph* APar, TSubStrStyle* AStyle) : DefStyle(AStyle), Par(APar) {}

  // Takes up to 255 characters from CharPos; answers the position after them.
  int32_t Append(std::u16string_view AText, int32_t CharPos, const int32_t* CW,
                 TSubStrStyle* AStyle);
  bool IsLastLine() const;
  void CalcMetrics(TPoint& CurrPos);
  int32_t GetLineWidth();
  void Justify(uint8_t AJust, int32_t AWidth);
  int32_t SubStrCount() const;
  std::unique_ptr<TSubString> GetSubStr(int32_t SubStrN) const;
  int32_t Count() const { return static_cast<int32_t>(Cells.size()); }

  std::vector<TCharCell> Cells;
  int32_t LWidth = 0;
  int32_t LHeight = 0;
  int32_t MaxAsc = 0;
  int32_t MaxDesc = 0;
  TRect Bound;
  TSubStrStyle* DefStyle = nullptr; // not owned
  TParagraph* Par = nullptr;
};

class TParagraph : public TBaseObject {
  TBX_CLASS_NAME(TParagraph)
public:
  // With one empty line of AStyle.
  TParagraph(TFormText* AForm, TSubStrStyle* AStyle);

  void Append(std::u16string_view AText, TSubStrStyle* AStyle, const int32_t* CW);
  void CalcMetrics(TPoint& CurrPos);
  int32_t CalcMinWidth(std::u16string_view BreakChars) const;
  void HorFit(int32_t AWidth, std::u16string_view BreakChars);
  void Justify(uint8_t AJust, int32_t AWidth);
  int32_t Count() const { return static_cast<int32_t>(Lines.size()); }

  std::vector<std::unique_ptr<TParLine>> Lines;
  TFormText* Form = nullptr;
  TRect Bound;
  int32_t ParWidth = 0;
  int32_t ParHeight = 0;
  TParStyle Style; // kept, not used
};

class TFormText : public TBaseObject {
  TBX_CLASS_NAME(TFormText)
public:
  TFormText() = default;
  ~TFormText() override;
  TFormText(const TFormText&) = delete;
  TFormText& operator=(const TFormText&) = delete;

  void Clear();
  void Append(std::u16string_view AStr, TFormTextFont& Font);
  void Append(std::u16string_view AStr, TPortFont& Font);
  // Keeps its own copy of the picture; also outside build mode.
  void AppendBitmap(const TDib& ADibInfo);
  void ParBreak(TFormTextFont& Font);
  void ParBreak(TPortFont& Font);
  void EndText();
  void CalcMetrics();
  // Re-breaks from the natural widths at BreakChars and blanks, then justifies.
  void HorFit(uint8_t AJust, int32_t AWidth, std::u16string_view BreakChars);
  void GetBound(TRect& ABound) const;
  int32_t LinesCount() const;
  TParLine* GetLine(int32_t LineN) const;
  void GetLineBound(int32_t LineN, TRect& ABound) const;
  void GetLineMetrics(int32_t LineN, TTextLineMetrics& LM) const;
  int32_t SubStrCount(int32_t LineN) const;
  std::unique_ptr<TSubString> GetSubStr(int32_t LineN, int32_t SubStrN) const;
  int32_t Count() const { return static_cast<int32_t>(Pars.size()); }

  std::vector<std::unique_ptr<TParagraph>> Pars;
  bool BuildMode = true;
  TParagraph* CurrPar = nullptr;
  int32_t TextHeight = 0;
  int32_t TextWidth = 0;
  std::vector<std::unique_ptr<TSubStrStyle>> StyleList;
  std::vector<TParLine*> LineList; // every line in order, owning none
  TParStyle CurrParStyle;          // kept, not used
  int32_t FormWidth = 0;           // kept, not used

private:
  TSubStrStyle* FindStyle(TFormTextFont& Font, bool TextOnly);
  void EnsurePar(TSubStrStyle* Style);
};

// The width of the first Count units of Text in the context's selected font.
int32_t TextExtentWidth(void* DC, const char16_t* Text, int32_t Count);
