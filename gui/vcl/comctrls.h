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

// The system's list box with a check box before each item.
class TCheckListBox : public TSystemControl {
  TBX_CLASS_NAME(TCheckListBox)
public:
  using TSystemControl::TSystemControl;
  TListBoxStyle Style = TListBoxStyle::lbStandard;

protected:
  void CreateParams(TCreateParams& Params) override {
    TSystemControl::CreateParams(Params);
    Params.WinClassName = u"LISTBOX";
  }
};
