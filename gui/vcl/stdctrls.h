// Standard controls of the window framework: the push button, the bitmap button base and
// the group box.
#pragma once
#include "gui/vcl/controls.h"

// A push button drawn by the framework; a click sets its form's ModalResult.
class TButton : public TCustomControl {
  TBX_CLASS_NAME(TButton)
public:
  explicit TButton(TComponent* AOwner);
  int32_t ModalResult = mrNone;
  bool Default = false; // Enter presses it
  bool Cancel = false;  // Escape presses it
  void Click() override;
  void Dispatch(TMessage& Message) override;

protected:
  void PaintWindow(TCanvas& Canvas) override;
};

enum class TBitBtnKind { bkCustom, bkOK, bkCancel, bkHelp, bkYes, bkNo, bkClose, bkAbort, bkRetry,
                         bkIgnore, bkAll };

// The base of bitmap buttons: a kind gives the caption, the modal result and the keys.
class TCustomBitBtn : public TButton {
  TBX_CLASS_NAME(TCustomBitBtn)
public:
  using TButton::TButton;
  TBitBtnKind Kind() const { return FKind; }
  void SetKind(TBitBtnKind Value);
  TBitmap& Glyph() { return FGlyph; }

private:
  TBitBtnKind FKind = TBitBtnKind::bkCustom;
  TBitmap FGlyph;
};

class TCustomGroupBox : public TCustomControl {
  TBX_CLASS_NAME(TCustomGroupBox)
public:
  explicit TCustomGroupBox(TComponent* AOwner);
  bool Ctl3D = true;
  // False: no frame and no caption, and the client area is the whole box.
  virtual bool WithFrameAround() { return true; }
  void AdjustClientRect(TRect& R) override;

protected:
  void PaintWindow(TCanvas& Canvas) override;
};

class TGroupBox : public TCustomGroupBox {
  TBX_CLASS_NAME(TGroupBox)
public:
  using TCustomGroupBox::TCustomGroupBox;
};
