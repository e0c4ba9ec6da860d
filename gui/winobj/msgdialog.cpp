#include "gui/winobj/msgdialog.h"

#include <algorithm>
#include <array>
#include <vector>

#include "core/strnum.h"
#include "core/zyxsys.h"
#include "platform/muldiv.h"
#include "resources/msgdialog_ids.h"

namespace {

std::u16string TwoDigits(int32_t N) {
  std::u16string s = IntStr(N);
  return s.size() < 2 ? u"0" + s : s;
}

} // namespace

void TMessageDialogMetrics::Init(int32_t ScreenW, int32_t ScreenH, int32_t IconW, int32_t IconH,
                                 int32_t GlyphW, int32_t GlyphH) {
  *this = TMessageDialogMetrics{};
  IW = IconW;
  IH = IconH;
  GW = GlyphW;
  GH = GlyphH;
  MinW = ScreenW / 6;
  MaxW = ScreenW * 2 / 3;
  MinH = ScreenH / 10;
  MaxH = ScreenH * 2 / 5;
  M = BH / 2;
  TL = M + IW + M;
}

void TMessageDialogMetrics::Scale(int32_t H) {
  if (!Pending) return;
  Pending = false;
  if (H == DesignZeroHeight || H <= 0) return;
  BW = plat::MulDiv(BW, H, DesignZeroHeight);
  BH = plat::MulDiv(BH, H, DesignZeroHeight);
  G = plat::MulDiv(G, H, DesignZeroHeight);
  M = BH / 2;
  TL = M + IW + M;
}

TMessageDialogMetrics& MessageDialogMetrics() {
  static TMessageDialogMetrics m;
  return m;
}

std::u16string MessageButtonCaption(int32_t Code) {
  static const std::array<const char16_t*, 13> Captions{
      u"OK",          u"&Yes",        u"&No",    u"&Abort", u"&Retry",  u"&Ignore",    u"Y&es All",
      u"N&o All",     u"I&gnore All", u"Cancel", u"Help",   u"Custom",  u"Details>>>"};
  return Code >= 1 && Code <= 13 ? Captions[Code - 1] : u"";
}

int32_t TimeoutInterval(int32_t Seconds) {
  // An hour or more is 59:59; nothing below a second (splitting a negative or a huge
  // count into 8-bit hours, minutes and seconds wrapped).
  return std::clamp(Seconds, 0, 3599);
}

std::u16string TimeLeftText(int32_t Seconds) {
  if (Seconds < 0) Seconds = 0;
  return TwoDigits(Seconds / 60) + u":" + TwoDigits(Seconds % 60);
}

std::u16string TimeLeftCaption(int32_t Seconds) { return u"Time left: " + TimeLeftText(Seconds); }

int32_t MaxListChoice(int32_t Count, bool CheckBoxes) {
  if (!CheckBoxes) return Count - 1;
  Count = std::clamp(Count, 0, MaxCheckListItems);
  return static_cast<int32_t>((uint32_t{1} << Count) - 1);
}

int32_t ClampListChoice(int32_t Value, int32_t Count, bool CheckBoxes) {
  return Value < 0 || Value > MaxListChoice(Count, CheckBoxes) ? 0 : Value;
}

std::u16string DontShowAgainCaption(bool LoneButton, bool Sessional) {
  std::u16string s = LoadStrById(LoneButton ? IDS_MD_DONT_SHOW_AGAIN : IDS_MD_DONT_ASK_AGAIN);
  if (Sessional) s += LoadStrById(IDS_MD_IN_THIS_SESSION);
  return s;
}

std::u16string TextToFit(std::u16string_view Text, bool ForDetails) {
  std::u16string s = Text.empty() ? std::u16string(u" ") : std::u16string(Text);
  if (ForDetails) s += u"\r\nA\r\nA";
  return s;
}

namespace {

bool IsWrapBlank(char16_t C) { return C == u' ' || C == u'\t'; }

// One paragraph's lines into E; Para holds no line break.
void WrapParagraph(std::u16string_view Para, int32_t Width, int32_t LineHeight,
                   const TPieceWidthFunc& WidthOf, TTextExtent& E) {
  // Where a line may end: after the blanks that follow a word, and at the paragraph's end.
  std::vector<size_t> ends;
  for (size_t i = 1; i < Para.size(); ++i)
    if (IsWrapBlank(Para[i - 1]) && !IsWrapBlank(Para[i])) ends.push_back(i);
  ends.push_back(Para.size());
  auto widthTo = [&](size_t Start, size_t End) { return WidthOf(Para.substr(Start, End - Start)); };
  size_t start = 0, first = 0; // ends[first]: the first end after start
  do {
    while (ends[first] <= start) ++first;
    size_t end = 0;
    int32_t width = widthTo(start, ends[first]);
    if (width <= Width) {
      // The last end that fits (widths grow with the end): ends[lo] fits, ends[hi] does not.
      size_t lo = first, hi = ends.size();
      while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (const int32_t w = widthTo(start, ends[mid]); w <= Width) {
          lo = mid;
          width = w;
        } else {
          hi = mid;
        }
      }
      end = ends[lo];
    } else {
      // Not even the first word fits: it is cut after the last character that does, one
      // character at least.
      size_t lo = start + 1, hi = ends[first];
      width = widthTo(start, lo);
      while (hi - lo > 1) {
        const size_t mid = lo + (hi - lo) / 2;
        if (const int32_t w = widthTo(start, mid); w <= Width) {
          lo = mid;
          width = w;
        } else {
          hi = mid;
        }
      }
      end = lo;
    }
    E.Right = std::max(E.Right, width);
    E.Bottom += LineHeight;
    start = end;
  } while (start < Para.size());
}

} // namespace

TTextExtent WrapAtBlanks(std::u16string_view Text, int32_t Width, int32_t LineHeight,
                         const TPieceWidthFunc& WidthOf) {
  TTextExtent e;
  size_t start = 0;
  for (;;) {
    const size_t br = Text.find(u"\r\n", start);
    const std::u16string_view para = Text.substr(
        start, br == std::u16string_view::npos ? std::u16string_view::npos : br - start);
    if (para.empty())
      e.Bottom += LineHeight;
    else
      WrapParagraph(para, Width, LineHeight, WidthOf, e);
    if (br == std::u16string_view::npos) return e;
    start = br + 2;
  }
}

int32_t WidestWord(std::u16string_view Text, const TPieceWidthFunc& WidthOf) {
  auto blank = [](char16_t C) { return IsWrapBlank(C) || C == u'\r' || C == u'\n'; };
  int32_t widest = 0;
  for (size_t i = 0; i < Text.size();) {
    if (blank(Text[i])) {
      ++i;
      continue;
    }
    size_t end = i;
    while (end < Text.size() && !blank(Text[end])) ++end;
    // With the blanks after it, as the line that holds it counts them.
    while (end < Text.size() && IsWrapBlank(Text[end])) ++end;
    widest = std::max(widest, WidthOf(Text.substr(i, end - i)));
    i = end;
  }
  return widest;
}

void FitMessageText(const TMeasureTextFunc& Measure, const TMessageDialogMetrics& Mx,
                    std::u16string_view Text, uint32_t Margins, bool ForDetails,
                    int32_t LineHeight, int32_t ExternalLeading, int32_t& W, int32_t& H,
                    int32_t& TW, int32_t& TH) {
  const std::u16string text = TextToFit(Text, ForDetails);
  const int32_t margins = static_cast<int32_t>(Margins & 0xFFFF) + static_cast<int32_t>(Margins >> 16);
  const int32_t start = Mx.MinW + (Mx.MaxW - Mx.MinW) * 3 / 4;
  // At least a pixel a step: on a tiny screen a zero step would never end the search.
  const int32_t stepW = std::max(1, (Mx.MaxW - start) / 10);
  const int32_t stepH = std::max(1, (Mx.MaxH - Mx.MinH) / 10);
  int32_t keep = 0;
  if (W <= start) {
    keep = std::max(W, Mx.MinW);
    W = start;
    H = Mx.MinH;
  } else if (W < Mx.MaxW) {
    keep = W;
    int32_t k = (W - start + stepW - 1) / stepW;
    W = start + k * stepW;
    H = Mx.MinH + k * stepH;
  } else {
    keep = W = Mx.MaxW;
    H = Mx.MaxH;
  }
  TTextExtent e;
  for (;;) {
    e = Measure(text, W);
    e.Right += margins;
    if (e.Bottom < H) {
      TH = e.Bottom;
      TW = e.Right;
      H = e.Bottom;
      W = std::max(keep, e.Right);
      return;
    }
    W += stepW;
    H += stepH;
    if (W > Mx.MaxW) break;
  }
  // Still too tall at the widest: whole lines up to the height limit, and the text scrolls.
  TH = e.Bottom;
  TW = e.Right;
  const int32_t lineH = std::max(1, LineHeight + ExternalLeading);
  H = (Mx.MaxH / lineH) * lineH;
  if (H + LineHeight <= Mx.MaxH) H += LineHeight;
  W = std::max(TW, keep);
}

std::u16string DetailsButtonCaption(std::u16string_view Caption, bool Shown) {
  std::u16string r(Caption);
  std::replace(r.begin(), r.end(), Shown ? u'>' : u'<', Shown ? u'<' : u'>');
  return r;
}

TDetailsLayout LayOutDetails(int32_t H, int32_t TH, int32_t ClientW, int32_t TW, int32_t CyHScroll) {
  TDetailsLayout l;
  // Word wrapping on, a horizontal bar still takes room below the lines.
  l.HScroll = ClientW < TW;
  if (l.HScroll) H += 2 * CyHScroll;
  l.VScroll = H < TH;
  l.Height = H;
  return l;
}

int32_t MessageListItemHeight(int32_t TextHeight, int32_t GlyphHeight) {
  return plat::MulDiv(std::max(TextHeight, GlyphHeight), 7, 4);
}

int32_t MessageListOptimalWidth(int32_t WidestText, int32_t Count, int32_t GlyphWidth) {
  return Count > 0 ? WidestText + plat::MulDiv(GlyphWidth, 5, 2) : 0;
}

int32_t MessageListOptimalHeight(int32_t Count, int32_t Columns, int32_t ItemHeight) {
  Columns = std::max(1, Columns);
  return (Count / Columns + (Count % Columns ? 1 : 0)) * ItemHeight;
}

int32_t ButtonRowWidth(const TMessageDialogMetrics& Mx, const std::vector<int32_t>& ButtonWidths) {
  int32_t w = 2 * Mx.M;
  for (int32_t b : ButtonWidths) w += b;
  if (!ButtonWidths.empty()) w += static_cast<int32_t>(ButtonWidths.size() - 1) * Mx.G;
  return w;
}

namespace {

TRect Bounds(int32_t Left, int32_t Top, int32_t Width, int32_t Height) {
  return TRect{Left, Top, Left + Width, Top + Height};
}

void MoveTo(TRect& R, int32_t Left, int32_t Top) { R = Bounds(Left, Top, R.Width(), R.Height()); }

} // namespace

TMessageLayout LayOutMessageDialog(const TMessageDialogMetrics& Mx, const TMessageLayoutInput& In) {
  TMessageLayout L;
  // The text beside the icon, in the middle of the icon's height when it is lower.
  L.TextVScroll = In.TH > In.H;
  L.Text = Bounds(Mx.TL, Mx.M, In.W, In.H);
  if (In.H < Mx.IH) MoveTo(L.Text, Mx.TL, Mx.M + (Mx.IH - In.H) / 2);
  // The list under the text: several columns for many items, else one column as wide as
  // its items; never taller than what leaves the text and the list 500 pixels.
  bool widened = false;
  int32_t listWidth = 0;
  if (In.ListCount > 0) {
    const int32_t optW = In.ListOptimalWidth;
    int32_t cw = L.Text.Width();
    if (In.ListCount >= 10 && !In.ListOneColumn) {
      L.Columns = optW > 0 ? std::clamp(cw / optW, 1, MaxCheckListColumns) : 1;
    } else {
      L.Columns = 1;
      if (cw > optW) {
        cw = optW;
        listWidth = cw;
      }
    }
    if (L.Columns == 1 && cw < optW) cw = optW;
    int32_t ch = MessageListOptimalHeight(In.ListCount, L.Columns, In.ListItemHeight);
    if (ch + L.Text.Height() > 500)
      ch = std::max(500 - L.Text.Height(), 2 * In.ListItemHeight);
    L.List = Bounds(L.Text.Left, L.Text.Bottom + In.ListItemHeight / 2, cw, ch);
    if (L.List.Width() > L.Text.Width()) {
      L.Text.Right = L.Text.Left + L.List.Width();
      widened = true;
    }
  }
  int32_t cw = L.Text.Width() + Mx.TL + Mx.M;
  if (In.ListCount > 0 && L.List.Width() < L.Text.Width())
    MoveTo(L.List, std::max(L.Text.Left, (cw - L.List.Width()) / 2), L.List.Top);
  int32_t ch =
      std::max(Mx.M + Mx.IH, In.ListCount > 0 ? L.List.Bottom : L.Text.Height() + Mx.M) + Mx.M;
  const int32_t buttonTop = ch;
  ch += Mx.BH + Mx.M;
  // The time left and the check box share the bottom row.
  if (In.HasTimeText)
    L.TimeText = In.TimeMeasured ? Bounds(0, ch, In.TimeCx, In.TimeCy)
                                 : Bounds(0, ch, cw / 2 - 2 * Mx.M, Mx.GH);
  if (In.HasCheckBox)
    L.CheckBox = In.CheckMeasured
                     ? Bounds(Mx.M, ch, 2 * Mx.GW + In.CheckCx, CheckBoxHeight(Mx.GH, In.CheckCy))
                     : Bounds(Mx.M, ch, cw / 2 - 2 * Mx.M, CheckBoxHeight(Mx.GH, 0));
  int32_t rowWidth2 = 0;
  if (In.HasTimeText && In.HasCheckBox) {
    const int32_t th = L.TimeText.Height(), bh = L.CheckBox.Height();
    ch += std::max(th, bh) + Mx.M;
    if (th < bh) MoveTo(L.TimeText, L.TimeText.Left, L.TimeText.Top + (bh - th) / 2);
    if (bh < th) MoveTo(L.CheckBox, L.CheckBox.Left, L.CheckBox.Top + (th - bh) / 2);
    rowWidth2 = L.CheckBox.Width() + 2 * Mx.M + L.TimeText.Width() + Mx.M;
  } else if (In.HasCheckBox) {
    ch += L.CheckBox.Height() + Mx.M;
    rowWidth2 = L.CheckBox.Width() + 2 * Mx.M;
  } else if (In.HasTimeText) {
    ch += L.TimeText.Height() + Mx.M;
    rowWidth2 = L.TimeText.Width() + 2 * Mx.M;
  }
  cw = std::max(cw, rowWidth2);
  if (In.HasTimeText)
    MoveTo(L.TimeText,
           In.HasCheckBox ? cw - L.TimeText.Width() - Mx.M : (cw - L.TimeText.Width()) / 2,
           L.TimeText.Top);
  // A text narrower than its area shrinks to its own width and moves to the middle.
  const int32_t tw = std::max(In.TW, listWidth);
  if (!widened && tw < In.W) {
    L.Text.Right = L.Text.Left + tw;
    const int32_t tl = (cw - L.Text.Width()) / 2;
    if (tl > L.Text.Left) MoveTo(L.Text, tl, L.Text.Top);
    if (In.ListCount > 0) {
      const int32_t ll = (cw - L.List.Width()) / 2;
      if (ll > L.List.Left) MoveTo(L.List, ll, L.List.Top);
    }
  }
  // The buttons centred in insertion order.
  int32_t x = ButtonRowStart(cw, ButtonRowWidth(Mx, In.ButtonWidths), Mx.M);
  for (size_t i = 0; i < In.ButtonWidths.size(); ++i) {
    const int32_t h = i < In.ButtonHeights.size() ? In.ButtonHeights[i] : Mx.BH;
    L.Buttons.push_back(Bounds(x, buttonTop, In.ButtonWidths[i], h));
    x += In.ButtonWidths[i] + Mx.G;
  }
  L.ClientWidth = cw;
  L.ClientHeight = ch;
  return L;
}
