// Control kinds of the framework that the system's code only tells apart: the theme
// manager chooses its window-procedure lists by them. Each is the smallest control of its
// kind; none of them paints anything of its own.
#pragma once
#include "gui/vcl/forms.h"
#include "gui/vcl/stdctrls.h"
#include "gui/vcl/textctrls.h"

// A windowed control that scrolls its children (frames).
class TScrollingWinControl : public TWinControl {
  TBX_CLASS_NAME(TScrollingWinControl)
public:
  using TWinControl::TWinControl;
};

class TCustomFrame : public TScrollingWinControl {
  TBX_CLASS_NAME(TCustomFrame)
public:
  using TScrollingWinControl::TScrollingWinControl;
};

// A caption drawn on the parent; a transparent one leaves the parent's background.
class TCustomLabel : public TGraphicControl {
  TBX_CLASS_NAME(TCustomLabel)
public:
  using TGraphicControl::TGraphicControl;
  bool Transparent = false;
  // How the caption is laid out in the label's bounds.
  TAlignment Alignment = TAlignment::taLeftJustify;
  TTextLayout Layout = TTextLayout::tlTop;
  bool WordWrap = false;
  bool ShowAccelChar = true;
};

class TSpeedButton : public TGraphicControl {
  TBX_CLASS_NAME(TSpeedButton)
public:
  using TGraphicControl::TGraphicControl;
  void Dispatch(TMessage& Message) override;
  // NumGlyphs cells side by side: up, disabled, down, exclusive.
  TBitmap& Glyph() { return FGlyph; }
  int32_t NumGlyphs = 1;
  // A flat button shows its face only under the mouse.
  bool Flat = false;
  TButtonLayout Layout = TButtonLayout::blGlyphLeft;
  // The glyph's distance from the edge and from the caption; -1 spreads the free room.
  int32_t Margin = -1, Spacing = 4;
  TButtonState State = TButtonState::bsUp;
  // Between the framework's mouse enter and mouse leave.
  bool MouseInControl() const { return FMouseInControl; }

private:
  TBitmap FGlyph;
  bool FMouseInControl = false;
};

// Two speed buttons above each other, up and down.
class TSpinButton : public TWinControl {
  TBX_CLASS_NAME(TSpinButton)
public:
  explicit TSpinButton(TComponent* AOwner);
  TSpeedButton* UpButton() const { return FUpButton; }
  TSpeedButton* DownButton() const { return FDownButton; }
  void SetBounds(int32_t ALeft, int32_t ATop, int32_t AWidth, int32_t AHeight) override;

private:
  TSpeedButton* FUpButton;
  TSpeedButton* FDownButton;
};

class TSplitter : public TGraphicControl {
  TBX_CLASS_NAME(TSplitter)
public:
  using TGraphicControl::TGraphicControl;
};

enum class TTabStyle { tsTabs, tsButtons, tsFlatButtons };

class TCustomTabControl : public TWinControl {
  TBX_CLASS_NAME(TCustomTabControl)
public:
  using TWinControl::TWinControl;
  TTabStyle Style = TTabStyle::tsTabs;
};

class TPageControl : public TCustomTabControl {
  TBX_CLASS_NAME(TPageControl)
public:
  using TCustomTabControl::TCustomTabControl;
};

class TTabSheet : public TWinControl {
  TBX_CLASS_NAME(TTabSheet)
public:
  using TWinControl::TWinControl;
  // The sheet has a tab in its page control's row.
  bool TabVisible = true;
};

class TCustomStatusBar : public TWinControl {
  TBX_CLASS_NAME(TCustomStatusBar)
public:
  using TWinControl::TWinControl;
};

enum class TTrackBarOrientation : uint8_t { trHorizontal, trVertical };

class TTrackBar : public TWinControl {
  TBX_CLASS_NAME(TTrackBar)
public:
  using TWinControl::TWinControl;
  TTrackBarOrientation Orientation = TTrackBarOrientation::trHorizontal;
};

class TAnimate : public TWinControl {
  TBX_CLASS_NAME(TAnimate)
public:
  using TWinControl::TWinControl;
  // The clip's background shows the control's colour.
  bool Transparent = false;
};

class TCustomListView : public TWinControl {
  TBX_CLASS_NAME(TCustomListView)
public:
  using TWinControl::TWinControl;
};

class TCheckListBox;
// An owner-drawn item: its index, rectangle and the owner-draw state bits (ODS_*).
using TDrawItemEvent =
    std::function<void(TWinControl* Control, int32_t Index, const TRect& Rect, uint32_t State)>;
// Answers false when the handler drew the item's text itself.
using TDrawCheckListItemEvent = std::function<bool(TCheckListBox* Sender, int32_t Index,
                                                   const TRect& Rect, uint32_t State)>;

// The system's list box with a check box before each item. Its window is owner-drawn; the
// items, their check states, enabled flags and header marks are kept here.
class TCheckListBox : public TSystemControl {
  TBX_CLASS_NAME(TCheckListBox)
public:
  using TSystemControl::TSystemControl;
  TListBoxStyle Style = TListBoxStyle::lbStandard;
  // Answers the new item's index.
  int32_t AddItem(const std::u16string& Text);
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  const std::u16string& Item(int32_t Index) const { return FItems.at(Index).Text; }
  TCheckBoxState State(int32_t Index) const { return FItems.at(Index).State; }
  void SetState(int32_t Index, TCheckBoxState Value);
  bool Checked(int32_t Index) const { return State(Index) == TCheckBoxState::cbChecked; }
  bool ItemEnabled(int32_t Index) const { return FItems.at(Index).Enabled; }
  void SetItemEnabled(int32_t Index, bool Value);
  // A header item has no check box and its own colours.
  bool Header(int32_t Index) const { return FItems.at(Index).Header; }
  void SetHeader(int32_t Index, bool Value);
  TColor HeaderColor = clInfoText, HeaderBackgroundColor = clInfoBk;
  TDrawItemEvent OnDrawItem;
  TDrawCheckListItemEvent OnDrawCheckListItem;
  TCanvas& Canvas() { return FCanvas; }

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

private:
  struct TItem {
    std::u16string Text;
    TCheckBoxState State = TCheckBoxState::cbUnchecked;
    bool Enabled = true, Header = false;
  };
  std::vector<TItem> FItems;
};
