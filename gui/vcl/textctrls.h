// More of the system's controls in the window framework: the memo (multi-line edit), the
// list box, the scroll bar and the static text. Each keeps its state in the object and
// hands it to its window when the window is made, so it can be set up before.
#pragma once
#include <vector>

#include "gui/vcl/popupmenu.h"
#include "gui/vcl/stdctrls.h"

enum class TScrollStyle { ssNone, ssHorizontal, ssVertical, ssBoth };

// The system's edit of several lines; lines end with CR LF in its text.
class TMemo : public TCustomEdit {
  TBX_CLASS_NAME(TMemo)
public:
  explicit TMemo(TComponent* AOwner);
  bool WantReturns = true, WantTabs = false, WordWrap = true;
  TScrollStyle ScrollBars = TScrollStyle::ssNone;
  // As the window counts them; without a window, from the text.
  int32_t LineCount();
  int32_t LineFromChar(int32_t CharPos);
  int32_t LineIndex(int32_t Line);
  std::u16string Line(int32_t Index);
  void Dispatch(TMessage& Message) override;

protected:
  void CreateParams(TCreateParams& Params) override;
};

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
using TContextPopupEvent = std::function<void(TObject* Sender, TPoint MousePos, bool& Handled)>;

// The system's list box over a list of texts, with single or multiple selection.
class TListBox : public TSystemControl {
  TBX_CLASS_NAME(TListBox)
public:
  explicit TListBox(TComponent* AOwner);
  ~TListBox() override;
  TStringList& Items() { return FItems; }
  // Adds a text in order, or at its sorted place when Sorted; answers its index.
  int32_t AddItem(const std::u16string& S);
  bool Sorted() const { return FSorted; }
  void SetSorted(bool Value);
  bool MultiSelect() const { return FMultiSelect; }
  void SetMultiSelect(bool Value);
  bool ExtendedSelect = true, IntegralHeight = true;
  int32_t TabWidth = 0, Columns = 0;
  TListBoxStyle Style = TListBoxStyle::lbStandard;
  // The selected item (the focused one of a multiple selection); -1 for none.
  int32_t ItemIndex();
  void SetItemIndex(int32_t Value);
  bool Selected(int32_t Index);
  void SetSelected(int32_t Index, bool Value);
  int32_t SelCount();
  void Clear() { FItems.Clear(); }
  // The menu shown on a context-menu request; not owned.
  TPopupMenu* PopupMenu = nullptr;
  // Runs first on a context-menu request; Handled keeps the menu away.
  TContextPopupEvent OnContextPopup;
  void Dispatch(TMessage& Message) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

private:
  void FillWindow();
  TStringList FItems;
  bool FSorted = false, FMultiSelect = false;
  int32_t FItemIndex = -1;
  std::vector<bool> FSelected;
};

enum class TScrollBarKind { sbHorizontal, sbVertical };

// The system's scroll bar: a position between a minimum and a maximum.
class TScrollBar : public TSystemControl {
  TBX_CLASS_NAME(TScrollBar)
public:
  explicit TScrollBar(TComponent* AOwner);
  TScrollBarKind Kind() const { return FKind; }
  void SetKind(TScrollBarKind Value);
  int32_t Min() const { return FMin; }
  int32_t Max() const { return FMax; }
  int32_t Position() const { return FPosition; }
  void SetMin(int32_t Value) { SetParams(FPosition, Value, FMax); }
  void SetMax(int32_t Value) { SetParams(FPosition, FMin, Value); }
  void SetPosition(int32_t Value) { SetParams(Value, FMin, FMax); }
  // A maximum below the minimum or the page size raises EInvalidOperation "Scrollbar
  // property out of range" and changes nothing; the position is kept inside the range.
  void SetParams(int32_t APosition, int32_t AMin, int32_t AMax);
  int32_t SmallChange = 1, LargeChange = 1, PageSize = 0;

protected:
  void CreateParams(TCreateParams& Params) override;
  void CreateWnd() override;

private:
  TScrollBarKind FKind = TScrollBarKind::sbHorizontal;
  int32_t FMin = 0, FMax = 100, FPosition = 0;
};

// A window of the system's static class showing its caption.
class TCustomStaticText : public TSystemControl {
  TBX_CLASS_NAME(TCustomStaticText)
public:
  using TSystemControl::TSystemControl;
  TAlignment Alignment = TAlignment::taLeftJustify;
  // False: "&" is shown as it is rather than underlining the next character.
  bool ShowAccelChar = true;

protected:
  void CreateParams(TCreateParams& Params) override;
};

// The system's static text; with AutoSize it takes the size of its caption.
class TStaticText : public TCustomStaticText {
  TBX_CLASS_NAME(TStaticText)
public:
  explicit TStaticText(TComponent* AOwner);
  ~TStaticText() override;
  bool AutoSize() const { return FAutoSize; }
  void SetAutoSize(bool Value);
  // The control the caption's accelerator focuses; the text lets go of it when it is freed.
  TWinControl* FocusControl() const { return FFocusControl; }
  void SetFocusControl(TWinControl* Value);
  void Dispatch(TMessage& Message) override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;
  void SetText(const std::u16string& Value) override;

private:
  void AdjustBounds();
  bool FAutoSize = true;
  TWinControl* FFocusControl = nullptr;
};
