// What the ten control classes of the window-object family share beyond the family: their
// constructors over the family's ways in (from data under a window-object parent, taking
// over a dialog child, standing for a control of a common dialog), the check of their
// custom window class and closing. Windows builds only.
#pragma once
#ifdef _WIN32
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "gui/winobj/winobj.h"
#include "platform/unicode.h"

// The platform's pointer of a transfer item's text: wide characters, terminated within the
// item or cut at its end.
std::u16string TransferText(const void* DataPtr, size_t MaxChars);
// Copies Text into Dest, at most MaxChars characters and a NUL; answers the characters copied.
int32_t CopyTextInto(char16_t* Dest, const std::u16string& Text, int32_t MaxChars);

// Sends a message to a control: through its window when it has one, else straight to it.
intptr_t SendToControl(TWinControl* C, uint32_t Msg, uintptr_t WParam, intptr_t LParam);

template <class Base>
class TOWLControl : public TOWLFamily<Base> {
public:
  explicit TOWLControl(TComponent* AOwner) : TOWLFamily<Base>(AOwner) {}

  // When the control may close, its window is asked to release it.
  void CloseWindow() override {
    if (this->CanClose() && this->HandleAllocated())
      plat::PostWindowMsg(this->Handle(), CM_RELEASE, 0, 0);
  }
  // The family's responses and WM_CLOSE: closing the control (a class's own WM_CLOSE
  // response comes first).
  const typename TOWLFamily<Base>::TTable& Responses() const override {
    using TTable = typename TOWLFamily<Base>::TTable;
    static const TTable table = [this] {
      TTable t(&TOWLFamily<Base>::Responses());
      t.On(MessageResponse(plat::wm::Close),
           [](TResponder<TMessage>& R, TMessage&) { TOWLControl::Self(R).CloseWindow(); });
      return t;
    }();
    return table;
  }

  // A new control of class T under AParent after the family's CreateByData steps (no
  // title: each class sets its own text); freed when they fail.
  template <class T, class... TArgs>
  static T* NewByData(TWinControl* AParent, int32_t AnId, int32_t X, int32_t Y, int32_t W,
                      int32_t H, TArgs&&... Args) {
    auto c = std::make_unique<T>(AParent, std::forward<TArgs>(Args)...);
    static_cast<TOWLObject&>(*c).InitByData(AParent, AnId, std::u16string(), X, Y, W, H);
    return c.release();
  }

  // A new control of class T that takes over AParent's child with the ID through the
  // family's CreateResource; Prepare runs first, Copy when that child is a T too.
  template <class T, class TPrepare, class TCopy>
  static T* NewResource(TWinControl* AParent, int32_t ID, TPrepare Prepare, TCopy Copy) {
    auto c = std::make_unique<T>(AParent);
    T& self = *c;
    Prepare(self);
    self.FCopyReplaced = [&self, &Copy](TControl& Old) {
      if (auto* o = dynamic_cast<T*>(&Old)) Copy(self, *o);
    };
    struct TClear {
      std::function<void(TControl&)>& F;
      ~TClear() { F = nullptr; }
    } clear{self.FCopyReplaced};
    static_cast<TOWLObject&>(self).InitResource(AParent, ID);
    return c.release();
  }
  // A new hidden control of class T without parent that stands for a control of a common
  // dialog.
  template <class T, class... TArgs>
  static T* NewForCommonDialog(TComponent* AOwner, int32_t ID, TArgs&&... Args) {
    auto c = std::make_unique<T>(AOwner, std::forward<TArgs>(Args)...);
    static_cast<TOWLObject&>(*c).InitForCommonDialog(ID);
    return c.release();
  }

  // The controls take double clicks.
  void GetWindowClass(TWndClassRec& AWndClass) override {
    TOWLFamily<Base>::GetWindowClass(AWndClass);
    AWndClass.Style |= plat::cs::DblClks;
  }

  // The class's own copying of a replaced control, set while NewResource runs.
  void AssignFromReplaced(TControl& Old) override {
    if (FCopyReplaced)
      FCopyReplaced(Old);
    else
      TOWLFamily<Base>::AssignFromReplaced(Old);
  }

protected:
  using TOWLObject::FWindowStyle;

  // Default processing of the control's own notification (a WM_COMMAND from its window)
  // is the platform's handling of it, as the platform reflects it to the control.
  void DoDefaultProcessing(TMessage& M) override {
    if (M.Msg == plat::wm::Command && this->HandleAllocated() &&
        M.LParam == reinterpret_cast<intptr_t>(this->Handle())) {
      TMessage reflected{CN_COMMAND, M.WParam, M.LParam, 0};
      Base::Dispatch(reflected);
      M.Result = reflected.Result;
      return;
    }
    TOWLFamily<Base>::DoDefaultProcessing(M);
  }
  // A message of the custom window class's older form: with woCustomControl the answer of
  // the own window to AsMsg, else default processing.
  void AnswerFromCustomWindow(TMessage& M, uint32_t AsMsg) {
    if (this->IsFlagSet(woCustomControl))
      M.Result = plat::SendWindowMsg(this->Handle(), AsMsg, M.WParam, M.LParam);
    else
      this->OWLDefWndProc(M);
  }

  // Adds style bits to the word.
  void AddStyle(uint32_t Bits) { this->SetWindowStyle(this->WindowStyle() | Bits); }

  // Flag 128 when the own window is of the named custom class.
  void CheckBorClassName(std::u16string_view Name) {
    const bool bor = this->HandleAllocated() &&
                     plat::SameTextAscii(plat::WindowClassName(this->Handle()).substr(0, 255), Name);
    this->SetFlags(woCustomControl, bor);
  }
  static bool IsClass(const std::u16string& ClassName, std::u16string_view Name) {
    return plat::SameTextAscii(ClassName, Name);
  }

private:
  std::function<void(TControl&)> FCopyReplaced;
};

// The bits of a custom class's own style that a template item's word loses.
constexpr uint32_t BorClassBits = 0x8000 | 0x2000 | 0x1000;
#endif
