// The message dialog's arithmetic: its layout metrics, the button captions, the time-out
// and its count-down text, the size search of the message text, the list choice limits
// and the check box's caption. The dialog window itself stands on these.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

// Process-wide sizes of the message dialog, scaled once by the first dialog's font.
struct TMessageDialogMetrics {
  int32_t BW = 75, BH = 25, G = 8;
  int32_t M = 12;  // margin: BH div 2
  int32_t TL = 0;  // text left: M + IW + M
  int32_t IW = 32, IH = 32;
  int32_t MinW = 0, MaxW = 0, MinH = 0, MaxH = 0; // text limits from the screen
  int32_t GW = 13, GH = 13;                       // one check-box glyph
  bool Pending = true;

  // The limits from the screen and the icon and glyph sizes; scaling pending again.
  void Init(int32_t ScreenW, int32_t ScreenH, int32_t IconW, int32_t IconH, int32_t GlyphW,
            int32_t GlyphH);
  // Once: with a "0" of height H in the dialog's font (13 at the design size), the button
  // sizes and the gap scale by H / 13 and the margins follow.
  void Scale(int32_t H);
};

TMessageDialogMetrics& MessageDialogMetrics();

// Caption of a button code 1 .. 13 ("OK", "&Yes", ..., "Details>>>"); empty otherwise.
std::u16string MessageButtonCaption(int32_t Code);

// Seconds of a time-out as the dialog counts them: an hour or more counts as 3599.
int32_t TimeoutInterval(int32_t Seconds);
// "mm:ss" of the seconds left.
std::u16string TimeLeftText(int32_t Seconds);
std::u16string TimeLeftCaption(int32_t Seconds); // "Time left: mm:ss"

// The largest valid list choice for Count items: an index, or with check boxes a mask of at
// most 31 items; a choice outside 0 .. that becomes 0.
int32_t MaxListChoice(int32_t Count, bool CheckBoxes);
int32_t ClampListChoice(int32_t Value, int32_t Count, bool CheckBoxes);
inline constexpr int32_t MaxCheckListItems = 31;

// The check box's caption: one button (besides help) is not asked, it is shown.
std::u16string DontShowAgainCaption(bool LoneButton, bool Sessional);

// The size of a text that would be measured at width W: the right and bottom edges of
// the wrapped text (as DrawText with DT_CALCRECT answers), for the text given.
struct TTextExtent {
  int32_t Right = 0, Bottom = 0;
};
using TMeasureTextFunc = std::function<TTextExtent(std::u16string_view Text, int32_t W)>;

// The text as measured: an empty text is one blank; the details reserve two more lines.
std::u16string TextToFit(std::u16string_view Text, bool ForDetails);

// Finds the message text's area: wider before taller in tenths of what is left between the
// metrics' limits. W enters as the control's client width; Margins holds the left margin
// in its low word and the right one in its high word. LineHeight and ExternalLeading are
// the font's. TW, TH: the text's own size.
void FitMessageText(const TMeasureTextFunc& Measure, const TMessageDialogMetrics& Mx,
                    std::u16string_view Text, uint32_t Margins, bool ForDetails,
                    int32_t LineHeight, int32_t ExternalLeading, int32_t& W, int32_t& H,
                    int32_t& TW, int32_t& TH);

// Left of the first button of a centred row (rowWidth includes both margins).
inline int32_t ButtonRowStart(int32_t ClientWidth, int32_t RowWidth, int32_t Margin) {
  return (ClientWidth - (RowWidth - 2 * Margin)) / 2;
}
