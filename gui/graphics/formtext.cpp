/*
 * Builds formatted text and works out its geometry. While BuildMode is on, appended text becomes
 * cells, each with a character, its widths and a style, held in the lines of the current
 * paragraph; EndText then stops the building and measures. HorFit may follow any number of times:
 * it re-breaks the cells, measures again and justifies, in that order. Cells and lines point at
 * styles owned by StyleList, and LineList points at lines owned by the paragraphs, so both kinds
 * of pointer are valid only as long as their owners keep the objects. Queries by line number go
 * through LineList and answer empty results during building.
 */
#include "gui/graphics/formtext.h"

#include <algorithm>
#include <limits>

#include "gui/graphics/portfont.h"
#include "platform/gdicalls.h"

namespace {

constexpr char16_t Blank = u' ';

bool IsBreak(char16_t Ch, std::u16string_view BreakChars) {
  return BreakChars.find(Ch) != std::u16string_view::npos;
}

} // namespace

// ---- Width source of the port font ----

const TGrFontInfo& TPortFontWidths::Style() { return FFont.Style(); }
int32_t TPortFontWidths::Ascent() { return FFont.Ascent(); }
int32_t TPortFontWidths::Descent() { return FFont.Descent(); }
int32_t TPortFontWidths::Height() { return FFont.Height(); }
int32_t TPortFontWidths::CellHeight() { return FFont.CellHeight(); }
void TPortFontWidths::ExtTextWidth(std::u16string_view Text, std::vector<int32_t>& Widths) {
  FFont.ExtTextWidth(Text, Widths);
}

// ---- Styles and runs ----

TSubStrStyle::TSubStrStyle(TFormTextFont& Font)
    : Style(Font.Style()), Ascent(Font.Ascent()), Descent(Font.Descent()),
      Height(Font.Height()), CellH(Font.CellHeight()) {}

// A picture stands on the baseline with its full height as ascent and no descent. The style takes
// its own copy, so the caller's picture may go away afterwards.
void TSubStrStyle::InitBitmap(const TDib& ADibInfo) {
  CellH = Height = Ascent = ADibInfo.Height();
  Descent = 0;
  DibInfo = std::make_unique<TDib>(ADibInfo);
}

// ACharW must hold at least one width per unit of AStr; W becomes their sum.
TSubString::TSubString(std::u16string_view AStr, const int32_t* ACharW, int32_t Asc,
                       int32_t Desc, int32_t AHeight, const TGrFontInfo& AStyle)
    : Style(AStyle), Count(static_cast<int32_t>(AStr.size())), S(AStr),
      CharW(ACharW, ACharW + AStr.size()), H(AHeight), Ascent(Asc), Descent(Desc) {
  for (int32_t w : CharW) W += w;
}

TSubString::TSubString(const TDib* ADibInfo, int32_t ADibW)
    : DibInfo(ADibInfo), Count(1), CharW{ADibW}, W(ADibW), H(ADibInfo->Height()),
      Ascent(ADibInfo->Height()) {}

// ---- Lines ----

int32_t TParLine::Append(std::u16string_view AText, int32_t CharPos, const int32_t* CW,
                         TSubStrStyle* AStyle) {
  // The limit counts the characters of this call, not those already in the line, so a line filled
  // by several appends can hold more than 255. CW is indexed by position in AText, like the text
  // itself.
  int32_t n = std::min<int32_t>(static_cast<int32_t>(AText.size()) - CharPos, MaxAppendPerLine);
  for (int32_t i = CharPos; i < CharPos + n; ++i) Cells.push_back({AText[i], CW[i], CW[i], AStyle});
  return CharPos + n;
}

bool TParLine::IsLastLine() const { return Par && !Par->Lines.empty() && Par->Lines.back().get() == this; }

// Starts from the default style, so a line without cells still has a height: a 13-pixel font gives
// 14, and a 20-pixel run in that line raises it to 20. Moves CurrPos down to the top of the next
// line.
void TParLine::CalcMetrics(TPoint& CurrPos) {
  LWidth = 0;
  LHeight = DefStyle->Height + 1;
  MaxAsc = DefStyle->Ascent;
  MaxDesc = DefStyle->Descent;
  for (const TCharCell& c : Cells) {
    LWidth += c.CurW;
    MaxAsc = std::max(MaxAsc, c.Style->Ascent);
    MaxDesc = std::max(MaxDesc, c.Style->Descent);
    LHeight = std::max(LHeight, c.Style->Height);
  }
  Bound = {CurrPos.X, CurrPos.Y, CurrPos.X + LWidth - 1, CurrPos.Y + LHeight - 1};
  CurrPos.Y += LHeight;
}

// Answers the natural width without trailing blanks and, on the way, sets each CurW back to NatW,
// which undoes an earlier full justification.
int32_t TParLine::GetLineWidth() {
  int32_t end = Count();
  while (end > 0 && Cells[end - 1].Ch == Blank) --end;
  int32_t w = 0;
  for (int32_t i = 0; i < Count(); ++i) {
    Cells[i].CurW = Cells[i].NatW;
    if (i < end) w += Cells[i].NatW;
  }
  return w;
}

// Needs LWidth from a preceding CalcMetrics. Placement uses the width without trailing blanks, but
// the bound spans LWidth, which includes them, so on a right-justified line they hang past AWidth.
// A line wider than AWidth gets a negative diff, and thus a negative Left when right-justified.
void TParLine::Justify(uint8_t AJust, int32_t AWidth) {
  int32_t lw = GetLineWidth();
  int32_t diff = AWidth - lw;
  switch (AJust) {
  case JustLeft:
    Bound.Left = 0;
    Bound.Right = LWidth;
    break;
  case JustRight:
    Bound.Left = diff;
    Bound.Right = Bound.Left + LWidth;
    break;
  case JustCenter:
    Bound.Left = diff / 2;
    Bound.Right = Bound.Left + LWidth;
    break;
  case JustFull: {
    Bound.Left = 0;
    Bound.Right = LWidth;
    // A line that is full, holds only blanks or ends its paragraph keeps its natural widths.
    if (lw >= AWidth || lw == 0 || IsLastLine()) return;
    Bound.Right = AWidth;
    int32_t last = Count() - 1;
    while (last >= 0 && Cells[last].Ch == Blank) --last;
    float s = 0;
    for (int32_t i = 0; i <= last; ++i)
      if (Cells[i].Ch == Blank) s += static_cast<float>(Cells[i].NatW);
    // Without an inner blank there is nothing to stretch, and the division below would be by zero.
    if (s == 0) return;
    // Stretches the inner blanks in proportion to their widths. With three blanks of 5 and 10
    // pixels to spare, f is 25 / 15; from the right they become 8.33, 8.67 and 8.0, stored as 8, 9
    // and 8. The carry passes each rounding error on, so the sum stays 25.
    float f = (static_cast<float>(diff) + s) / s;
    float carry = 0;
    for (int32_t i = last; i >= 0; --i) {
      if (Cells[i].Ch != Blank) continue;
      float e = static_cast<float>(Cells[i].NatW) * f + carry;
      Cells[i].CurW = TrueRound(e);
      carry = e - static_cast<float>(Cells[i].CurW);
    }
    break;
  }
  default:
    break;
  }
}

// A new run starts where the style pointer changes. Appends in an equal font share one style and
// merge, while each picture has a style of its own and stays a separate run. GetSubStr must split
// by the same rule.
int32_t TParLine::SubStrCount() const {
  int32_t n = 0;
  for (int32_t i = 0; i < Count(); ++i)
    if (i == 0 || Cells[i].Style != Cells[i - 1].Style) ++n;
  return n;
}

std::unique_ptr<TSubString> TParLine::GetSubStr(int32_t SubStrN) const {
  if (SubStrN < 0) return nullptr;
  int32_t run = -1;
  for (int32_t i = 0; i < Count(); ++i) {
    if (i > 0 && Cells[i].Style == Cells[i - 1].Style) continue;
    if (++run != SubStrN) continue;
    int32_t end = i + 1;
    while (end < Count() && Cells[end].Style == Cells[i].Style) ++end;
    const TSubStrStyle* st = Cells[i].Style;
    // The run only borrows the picture from its style, so it must not be used after Clear.
    if (st->DibInfo) return std::make_unique<TSubString>(st->DibInfo.get(), Cells[i].CurW);
    std::u16string text;
    std::vector<int32_t> widths;
    for (int32_t k = i; k < end; ++k) {
      text += Cells[k].Ch;
      widths.push_back(Cells[k].CurW);
    }
    return std::make_unique<TSubString>(text, widths.data(), st->Ascent, st->Descent, st->Height,
                                        st->Style);
  }
  return nullptr;
}

// ---- Paragraphs ----

TParagraph::TParagraph(TFormText* AForm, TSubStrStyle* AStyle) : Form(AForm) {
  // The empty line gives a paragraph without text a height and a place in LineList.
  Lines.push_back(std::make_unique<TParLine>(this, AStyle));
}

void TParagraph::Append(std::u16string_view AText, TSubStrStyle* AStyle, const int32_t* CW) {
  if (Lines.empty()) Lines.push_back(std::make_unique<TParLine>(this, AStyle));
  int32_t pos = 0;
  int32_t len = static_cast<int32_t>(AText.size());
  while (pos < len) {
    pos = Lines.back()->Append(AText, pos, CW, AStyle);
    // Opens a line only while text remains, so no empty line is left at the end.
    if (pos < len) Lines.push_back(std::make_unique<TParLine>(this, AStyle));
  }
}

// Adds its lines to the form's LineList, which TFormText::CalcMetrics empties beforehand; calling
// this alone would list them twice.
void TParagraph::CalcMetrics(TPoint& CurrPos) {
  ParWidth = ParHeight = 0;
  Bound = {CurrPos.X, CurrPos.Y, CurrPos.X, CurrPos.Y};
  for (auto& line : Lines) {
    line->CalcMetrics(CurrPos);
    ParWidth = std::max(ParWidth, line->LWidth);
    ParHeight += line->LHeight;
    if (Form) Form->LineList.push_back(line.get());
  }
  Bound.Right += ParWidth - 1;
  Bound.Bottom += ParHeight - 1;
}

// Answers the widest unbreakable piece, counted with the break character that ends it. Pieces run
// on across line ends, so the result does not depend on the current breaks.
int32_t TParagraph::CalcMinWidth(std::u16string_view BreakChars) const {
  int32_t widest = 0, piece = 0;
  for (const auto& line : Lines)
    for (const TCharCell& c : line->Cells) {
      piece += c.NatW;
      if (IsBreak(c.Ch, BreakChars)) {
        widest = std::max(widest, piece);
        piece = 0;
      }
    }
  return std::max(widest, piece);
}

// Pours the cells of the old lines into words, each ending with its break character, and deals
// these out to new lines. All earlier line ends disappear, including those made by the
// 255-character limit.
void TParagraph::HorFit(int32_t AWidth, std::u16string_view BreakChars) {
  if (Lines.empty()) return;
  std::vector<std::unique_ptr<TParLine>> fresh;
  fresh.push_back(std::make_unique<TParLine>(this, Lines.front()->DefStyle));
  std::vector<TCharCell> word;
  int32_t lineW = 0, wordW = 0;
  auto place = [&] {
    if (word.empty()) return;
    TParLine* cur = fresh.back().get();
    // A word is never split: one wider than AWidth goes on a line of its own. Leading blanks stay
    // behind on the old line, so a surplus blank does not start a new one.
    if (lineW != 0 && lineW + wordW > AWidth) {
      size_t blanks = 0;
      while (blanks < word.size() && word[blanks].Ch == Blank) ++blanks;
      cur->Cells.insert(cur->Cells.end(), word.begin(), word.begin() + blanks);
      if (blanks < word.size()) {
        fresh.push_back(std::make_unique<TParLine>(this, word[blanks].Style));
        fresh.back()->Cells.assign(word.begin() + blanks, word.end());
        lineW = wordW;
      }
    } else {
      cur->Cells.insert(cur->Cells.end(), word.begin(), word.end());
      lineW += wordW;
    }
    word.clear();
    wordW = 0;
  };
  for (auto& line : Lines)
    for (TCharCell c : line->Cells) {
      c.CurW = c.NatW;
      word.push_back(c);
      wordW += c.NatW;
      if (IsBreak(c.Ch, BreakChars)) place();
    }
  // The last word may have no break character to flush it.
  place();
  // Frees the old lines; LineList points at freed memory until the next CalcMetrics.
  Lines = std::move(fresh);
}

void TParagraph::Justify(uint8_t AJust, int32_t AWidth) {
  // Opposite extremes, so the first line sets both sides.
  Bound.Left = std::numeric_limits<int32_t>::max();
  Bound.Right = -std::numeric_limits<int32_t>::max();
  for (auto& line : Lines) {
    line->Justify(AJust, AWidth);
    Bound.Left = std::min(Bound.Left, line->Bound.Left);
    Bound.Right = std::max(Bound.Right, line->Bound.Right);
  }
}

// ---- The text ----

TFormText::~TFormText() = default;

// LineList goes first because it points into Pars. The old text sizes stay, but GetBound ignores
// them while BuildMode is on.
void TFormText::Clear() {
  LineList.clear();
  Pars.clear();
  StyleList.clear();
  CurrPar = nullptr;
  BuildMode = true;
}

// TextOnly skips picture styles: text cells carrying one would come back from GetSubStr as a
// picture.
TSubStrStyle* TFormText::FindStyle(TFormTextFont& Font, bool TextOnly) {
  auto fresh = std::make_unique<TSubStrStyle>(Font);
  for (auto& st : StyleList)
    if ((!TextOnly || !st->DibInfo) && SameFontInfo(st->Style, fresh->Style)) return st.get();
  StyleList.push_back(std::move(fresh));
  return StyleList.back().get();
}

void TFormText::EnsurePar(TSubStrStyle* Style) {
  if (CurrPar) return;
  Pars.push_back(std::make_unique<TParagraph>(this, Style));
  CurrPar = Pars.back().get();
}

void TFormText::Append(std::u16string_view AStr, TFormTextFont& Font) {
  // Empty text returns before a paragraph is made.
  if (!BuildMode || AStr.empty()) return;
  TSubStrStyle* style = FindStyle(Font, true);
  EnsurePar(style);
  std::vector<int32_t> widths;
  Font.ExtTextWidth(AStr, widths);
  widths.resize(AStr.size()); // a source answering fewer widths leaves zeros
  CurrPar->Append(AStr, style, widths.data());
}

void TFormText::Append(std::u16string_view AStr, TPortFont& Font) {
  TPortFontWidths src(Font);
  Append(AStr, src);
}

// After EndText the picture joins the current paragraph, if one is still open, but sizes and
// LineList do not reflect it until the next CalcMetrics.
void TFormText::AppendBitmap(const TDib& ADibInfo) {
  auto style = std::make_unique<TSubStrStyle>();
  style->InitBitmap(ADibInfo);
  TSubStrStyle* st = style.get();
  StyleList.push_back(std::move(style));
  EnsurePar(st);
  int32_t w = ADibInfo.Width();
  const char16_t pic[1] = {PictureChar};
  CurrPar->Append(std::u16string_view(pic, 1), st, &w);
}

// After text this only closes the paragraph; with none open it first makes an empty one, so two
// breaks in a row leave a blank line.
void TFormText::ParBreak(TFormTextFont& Font) {
  if (!BuildMode) return;
  TSubStrStyle* style = FindStyle(Font, false);
  EnsurePar(style);
  CurrPar = nullptr;
}

void TFormText::ParBreak(TPortFont& Font) {
  TPortFontWidths src(Font);
  ParBreak(src);
}

void TFormText::EndText() {
  BuildMode = false;
  CalcMetrics();
}

void TFormText::CalcMetrics() {
  LineList.clear();
  TextWidth = TextHeight = 0;
  TPoint pos{0, 0};
  for (auto& par : Pars) {
    par->CalcMetrics(pos);
    TextWidth = std::max(TextWidth, par->ParWidth);
    TextHeight += par->ParHeight;
  }
}

void TFormText::HorFit(uint8_t AJust, int32_t AWidth, std::u16string_view BreakChars) {
  if (BuildMode) return;
  std::u16string breaks(BreakChars);
  breaks += Blank;
  for (auto& par : Pars) par->HorFit(AWidth, breaks);
  // Justify needs the fresh LWidth, and it overwrites the left and right edges set here.
  CalcMetrics();
  for (auto& par : Pars) par->Justify(AJust, AWidth);
}

void TFormText::GetBound(TRect& ABound) const {
  // Right and bottom are the last pixel inside: a width of 50 gives 49.
  if (BuildMode) ABound = {0, 0, 0, 0};
  else ABound = {0, 0, TextWidth - 1, TextHeight - 1};
}

int32_t TFormText::LinesCount() const {
  return BuildMode ? 0 : static_cast<int32_t>(LineList.size());
}

TParLine* TFormText::GetLine(int32_t LineN) const {
  if (LineN < 0 || LineN >= LinesCount()) return nullptr;
  return LineList[LineN];
}

void TFormText::GetLineBound(int32_t LineN, TRect& ABound) const {
  TParLine* line = GetLine(LineN);
  ABound = line ? line->Bound : TRect{0, 0, 0, 0};
}

void TFormText::GetLineMetrics(int32_t LineN, TTextLineMetrics& LM) const {
  TParLine* line = GetLine(LineN);
  // For a missing line LM keeps what the caller put there.
  if (!line) return;
  LM.Height = line->LHeight;
  LM.Width = line->LWidth;
  LM.Org = {line->Bound.Left, line->Bound.Top};
  LM.MaxAsc = line->MaxAsc;
  LM.MaxDesc = line->MaxDesc;
}

int32_t TFormText::SubStrCount(int32_t LineN) const {
  TParLine* line = GetLine(LineN);
  return line ? line->SubStrCount() : 0;
}

std::unique_ptr<TSubString> TFormText::GetSubStr(int32_t LineN, int32_t SubStrN) const {
  TParLine* line = GetLine(LineN);
  return line ? line->GetSubStr(SubStrN) : nullptr;
}

int32_t TextExtentWidth(void* DC, const char16_t* Text, int32_t Count) {
  TPoint size;
  if (!plat::Gdi().GetTextExtentPoint32W(DC, Text, Count, size)) return 0;
  return size.X;
}
