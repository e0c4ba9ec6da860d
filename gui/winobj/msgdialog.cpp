#include "gui/winobj/msgdialog.h"

#include <algorithm>
#include <array>

#include "core/strnum.h"
#include "core/zyxsys.h"
#include "resources/msgdialog_ids.h"

namespace {

// A * B / C rounded half away from zero, as the system's MulDiv.
int32_t MulDivRound(int32_t A, int32_t B, int32_t C) {
  if (C == 0) return -1;
  int64_t p = static_cast<int64_t>(A) * B;
  int64_t half = (C < 0 ? -C : C) / 2;
  int64_t q = ((p < 0) != (C < 0)) ? (p - half) / C : (p + half) / C;
  return static_cast<int32_t>(q);
}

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
  if (H == 13 || H <= 0) return;
  BW = MulDivRound(BW, H, 13);
  BH = MulDivRound(BH, H, 13);
  G = MulDivRound(G, H, 13);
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
