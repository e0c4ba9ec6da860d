// The message dialog's arithmetic: its layout metrics, the button captions, the time-out
// and its count-down text, the size search of the message text, the list choice limits,
// the check box's caption and the placing of every control. The dialog window itself
// stands on these.
#pragma once
#include <algorithm>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/rect.h"

// The height of "0" in the font the dialogs' sizes are given for (8-point Tahoma at 96 pixels
// per inch); a font of another height scales them.
inline constexpr int32_t DesignZeroHeight = 13;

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
  // Once: with a "0" of height H in the dialog's font, the button sizes and the gap scale by
  // H / DesignZeroHeight and the margins follow.
  void Scale(int32_t H);
};

TMessageDialogMetrics& MessageDialogMetrics();

// The control IDs of the dialog's message text, its check box, its count-down text and its
// Help button (a driver that answers the dialog reads the text by its ID).
inline constexpr int32_t MsgDialogTextId = 50, MsgDialogCheckBoxId = 51, MsgDialogTimeTextId = 52,
                         MsgDialogHelpId = 9;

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
// the wrapped text (as WrapAtBlanks answers), for the text given.
struct TTextExtent {
  int32_t Right = 0, Bottom = 0;
};
using TMeasureTextFunc = std::function<TTextExtent(std::u16string_view Text, int32_t W)>;

// The extent of a text as the message text wraps it in Width: a line at every line break
// (CR LF), and within a paragraph as many whole words as fit, words parted by blanks only, so
// that a file's path stays whole where a line has room for it; a line counts the blanks it
// ends with, as the control counts them; a word wider than a line is cut where the line
// ends. WidthOf gives the width of a piece of one line (its tabs expanded); lines are
// LineHeight high. Right is the widest line, Bottom the lines' height. The work is a few
// measures of a line for each line (a search over its words), for any text.
using TPieceWidthFunc = std::function<int32_t(std::u16string_view Piece)>;
TTextExtent WrapAtBlanks(std::u16string_view Text, int32_t Width, int32_t LineHeight,
                         const TPieceWidthFunc& WidthOf);

// The width of the text's widest word (a run of characters between blanks and line breaks)
// with the blanks after it, as a line that holds it counts them; one measure of each word.
int32_t WidestWord(std::u16string_view Text, const TPieceWidthFunc& WidthOf);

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

// The Details button's caption: every ">" becomes "<" when the details are shown, every "<"
// becomes ">" when they are hidden.
std::u16string DetailsButtonCaption(std::u16string_view Caption, bool Shown);

// The details text's height and scroll bars from its measured size: H and TH as measured,
// ClientW its client width, TW the text's own width, CyHScroll a scroll bar's height.
struct TDetailsLayout {
  int32_t Height = 0;
  bool HScroll = false, VScroll = false;
};
TDetailsLayout LayOutDetails(int32_t H, int32_t TH, int32_t ClientW, int32_t TW, int32_t CyHScroll);

// Left of the first button of a centred row (rowWidth includes both margins).
inline int32_t ButtonRowStart(int32_t ClientWidth, int32_t RowWidth, int32_t Margin) {
  return (ClientWidth - (RowWidth - 2 * Margin)) / 2;
}

// ---- The list of choices ----

// One item's height: seven quarters of the larger of a text line and a glyph.
int32_t MessageListItemHeight(int32_t TextHeight, int32_t GlyphHeight);
// The width the items ask for: the widest text and two and a half glyphs for the box and
// its gap; 0 without items.
int32_t MessageListOptimalWidth(int32_t WidestText, int32_t Count, int32_t GlyphWidth);
// Whole rows of Columns items.
int32_t MessageListOptimalHeight(int32_t Count, int32_t Columns, int32_t ItemHeight);
// The group lays its items out in 1 .. 16 columns.
inline constexpr int32_t MaxCheckListColumns = 16;

// ---- The whole dialog ----

// Width of the button row: the buttons, the gaps between them and both margins.
int32_t ButtonRowWidth(const TMessageDialogMetrics& Mx, const std::vector<int32_t>& ButtonWidths);
#ifdef _WIN32
class TFont;
// Width of a caption in the system's caption font (in DialogFont when that cannot be had).
int32_t CaptionTextWidth(TFont& DialogFont, const std::u16string& Caption);
#endif
// Width of a caption in the caption font with room for the icon and the caption buttons.
inline int32_t CaptionRowWidth(int32_t CaptionTextWidth, int32_t SmallIconWidth) {
  return CaptionTextWidth + 3 * SmallIconWidth;
}
// The message text's width before it is measured: what the button row or the caption ask.
inline int32_t MessageTextStartWidth(const TMessageDialogMetrics& Mx, int32_t RowWidth,
                                     int32_t CaptionWidth) {
  return std::max(RowWidth, CaptionWidth) - Mx.TL - Mx.M;
}

// The check box's height: its caption's line, and its glyph with a pixel of room above and
// below (the system places the glyph by the caption's line, a pixel off the middle at some
// sizes, and cuts what leaves the control).
inline constexpr int32_t CheckGlyphRoom = 1;
inline int32_t CheckBoxHeight(int32_t GlyphHeight, int32_t CaptionHeight) {
  return std::max(GlyphHeight + 2 * CheckGlyphRoom, CaptionHeight);
}

// What the dialog's layout starts from; the extents of the time text's and the check box's
// captions are those measured in their fonts (Measured false: they could not be measured).
struct TMessageLayoutInput {
  int32_t W = 0, H = 0, TW = 0, TH = 0; // the message text's area and its own size
  std::vector<int32_t> ButtonWidths, ButtonHeights;
  int32_t ListCount = 0; // 0: no list
  int32_t ListOptimalWidth = 0, ListItemHeight = 0;
  bool ListOneColumn = false; // code 103: one column however many items
  bool HasTimeText = false, TimeMeasured = false;
  int32_t TimeCx = 0, TimeCy = 0;
  bool HasCheckBox = false, CheckMeasured = false;
  int32_t CheckCx = 0, CheckCy = 0;
};

// Bounds in the dialog's client area.
struct TMessageLayout {
  TRect Text;
  bool TextVScroll = false;
  TRect List;
  int32_t Columns = 1;
  TRect TimeText, CheckBox;
  std::vector<TRect> Buttons;
  int32_t ClientWidth = 0, ClientHeight = 0;
};

// The dialog laid out: the text beside the icon, the list under it, the button row, the
// check box and the time left under that, everything centred on the widest part.
TMessageLayout LayOutMessageDialog(const TMessageDialogMetrics& Mx, const TMessageLayoutInput& In);

#ifdef _WIN32
#include <memory>
#include <vector>

#include "gui/controls/zyxcustomctrls.h"
#include "gui/winobj/dialog.h"
#include "gui/winobj/owledit.h"
#include "gui/winobj/zyxmsgbox.h"

class TOWLButton;
class TOWLCheckBox;
class TOWLStatic;

// The message text: a read-only memo, without frame unless it shows the details.
class TMessageText : public TOWLMemo {
  TBX_CLASS_NAME(TMessageText)
public:
  TMessageText(TWinControl* AParent, const std::u16string& Text, bool ForDetails);
  bool ForDetails = false;
  // Taken by the window when it is made.
  TAlignment Alignment = TAlignment::taLeftJustify;

protected:
  void CreateParams(TCreateParams& Params) override;
  // Lines wrap at blanks only, as the dialog measures them: a file's path stays whole where
  // the line has room for it.
  void CreateWnd() override;
};

// The list of choices: radio buttons or check boxes, without caption and frame.
class TMessageCheckList : public TZYXCustomCheckGroup {
  TBX_CLASS_NAME(TMessageCheckList)
public:
  explicit TMessageCheckList(TWinControl* AOwner);
  void AssignItems(const std::vector<std::u16string>& Items);
  // Radio buttons: the index; check boxes: the mask of the checked items.
  int32_t CheckedItem() const;
  void SetCheckedItem(int32_t Value);
  bool WithFrameAround() override { return !DoNotShowCaption; }
  // Sizes in the list's font: one item, the widest item with its box, whole rows.
  int32_t ItemHeight();
  int32_t SuggestOptimalClientWidth();
  int32_t SuggestOptimalClientHeight();
};

// The window of the library's message boxes.
class TMessageDialog : public TDialog {
  TBX_CLASS_NAME(TMessageDialog)
public:
  TMessageDialog(TWndHandle Owner, const std::u16string& Text, const std::u16string& Caption,
                 const std::vector<std::u16string>& List, int32_t* ListIndex,
                 const std::vector<int32_t>& Codes, const std::u16string& Details);
  ~TMessageDialog() override;

  void InsertButton(int32_t Element);
  void InsertHelpButton(int32_t Topic);
  void InsertCustomButton(const std::u16string& ACaption, int32_t Element);
  void SetTimeout(int32_t Seconds) { FTimeoutInterval = TimeoutInterval(Seconds); }
  void AddDontShowAgain(const std::u16string& Key) { FDontShowAgain = Key; }
  // Takes ownership of the icon.
  void SetIcon(void* Icon);
  void CenterText() { FMemo->Alignment = TAlignment::taCenter; }
  void* IconHandle() const;
  bool UnInterruptable = false, BeepForUser = false, UnInterruptableBeep = false,
       SessionalDSMA = false, NoDSMAForNo = false;

  int32_t ShowModal() override;
  void EndDlg(int32_t Code) override;
  void SetupWindow() override;
  void DefChildProc(TMessage& M) override;
  void Dispatch(TMessage& M) override;
  void CopyWholeMessage();
  void CopySelectedText();
  // The details text: laid out under the other controls, shown or hidden as the user last
  // chose for boxes of the same caption.
  void LayoutDetails();
  void ShowDetails(bool Show);
  void ToggleDetails();

  const std::vector<TOWLButton*>& Buttons() const { return FButtonList; }
  TOWLCheckBox* CheckBox() const { return FCheckBox; }
  TMessageText* Memo() const { return FMemo; }
  TMessageCheckList* ListBox() const { return FListBox; }
  TMessageText* DetailsMemo() const { return fDetailsMemo; }
  TOWLStatic* TimeText() const { return FTimeText; }
  int32_t DefaultButtonID() const { return FDefaultButtonID; }
  int32_t TimeoutSeconds() const { return FTimeoutInterval; }
  // A tick of the count-down, as timer 1 gives it.
  void CountDown();

private:
  // Every control shows the dialog's font.
  template <class C>
  C* InDialogFont(C* Control) {
    Control->Font().Assign(Font());
    return Control;
  }
  TOWLButton* ButtonOfCode(int32_t Code) const;
  TOWLButton* ButtonOfId(int32_t Id) const;
  void AddButton(TOWLButton* B, int32_t Element);
  void TimeTextNotify();
  void Copy(const std::vector<std::u16string>& Lines);

  std::vector<TOWLButton*> FButtonList;
  TMessageText* FMemo = nullptr;
  TOWLImage* FImage = nullptr;
  std::u16string FDontShowAgain;
  TOWLCheckBox* FCheckBox = nullptr;
  TDsmaParams FDsmaParams;
  int32_t FTimeoutInterval = -1;
  uint32_t FStartTickCount = 0;
  bool FRemainsTimer = false;
  TOWLStatic* FTimeText = nullptr;
  int32_t FDefaultButtonID = -1;
  bool FTimerStopped = false;
  bool FBeepTimer = false;
  std::vector<std::u16string> FList;
  int32_t* FListIndex = nullptr;
  TMessageCheckList* FListBox = nullptr;
  std::vector<int32_t> FFlags;
  int32_t FListDSMAIndex = 0;  // the remembered list choice
  bool FListDSMAUsed = false;  // ... read and applied
  std::u16string FDetails;
  TMessageText* fDetailsMemo = nullptr;
};

// The message dialog of a prepared box, its buttons, icon, caption, options and key set
// from the parameters (the caller's icon is copied, not taken).
std::unique_ptr<TMessageDialog> NewMessageDialog(TZYXMsgBoxParams& Params,
                                                 plat::TWndHandle Owner);
// Shows a prepared box as the message dialog: the code of the button that closed it.
int32_t ShowMessageDialog(TZYXMsgBoxParams& Params, plat::TWndHandle Owner);
#endif
