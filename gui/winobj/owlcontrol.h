// What the ten control classes of the window-object family share beyond the family: the
// first steps of their constructors (from data under a window-object parent, taking over a
// dialog child, standing for a control of a common dialog), the check of their custom
// window class and closing. Windows builds only.
#pragma once
#ifdef _WIN32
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
  void Dispatch(TMessage& M) override {
    if (M.Msg == plat::wm::Close) {
      CloseWindow();
      return;
    }
    TOWLFamily<Base>::Dispatch(M);
  }

  // A new control of class T under AParent after CreateByData's first steps; freed when
  // they fail.
  template <class T, class... TArgs>
  static T* NewByData(TWinControl* AParent, int32_t AnId, int32_t X, int32_t Y, int32_t W,
                      int32_t H, TArgs&&... Args) {
    auto* c = new T(AParent, std::forward<TArgs>(Args)...);
    try {
      c->InitByData(AParent, AnId, X, Y, W, H);
    } catch (...) {
      delete c;
      throw;
    }
    return c;
  }

  // A new control of class T that takes over AParent's child with the ID (see
  // InitResource); Prepare runs first, Copy when that child is a T too.
  template <class T, class TPrepare, class TCopy>
  static T* NewResource(TWinControl* AParent, int32_t ID, TPrepare Prepare, TCopy Copy) {
    auto* c = new T(AParent);
    TControl* old = c->InitResource(AParent, ID);
    Prepare(*c);
    if (auto* o = dynamic_cast<T*>(old)) Copy(*c, *o);
    c->FinishResource(old);
    return c;
  }
  // A new hidden control of class T without parent that stands for a control of a common
  // dialog.
  template <class T, class... TArgs>
  static T* NewForCommonDialog(TComponent* AOwner, int32_t ID, TArgs&&... Args) {
    auto* c = new T(AOwner, std::forward<TArgs>(Args)...);
    c->InitCommonDialog(ID);
    return c;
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

  // The first steps of CreateByData: the parent must be a window object (else EOWLError
  // "AParent for %s [ID: %d] is not an OWL-like window [...]"); the control joins its ring
  // with the bounds, the ID, WS_CHILD when the word is still 0, and flags 4 and 64.
  void InitByData(TWinControl* AParent, int32_t AnId, int32_t X, int32_t Y, int32_t W, int32_t H) {
    if (!IsWindowObject(AParent)) {
      std::vector<std::u16string> parents;
      if (AParent) parents.push_back(AParent->ClassName());
      throw EOWLError(NotOwlParentText(this->ClassName(), AnId, parents));
    }
    TControl* self = this;
    WOQuery(AParent, wqAddChild, &self);
    this->SetBounds(X, Y, W, H);
    this->SetId(AnId);
    if (!FWindowStyle) this->SetWindowStyle(plat::ws::Child);
    this->SetFlags(woAutoCreate | woFrameworkObject, true);
  }
  // Adds style bits to the word.
  void AddStyle(uint32_t Bits) { this->SetWindowStyle(this->WindowStyle() | Bits); }

  // The first steps of CreateResource: the child of AParent with the ID is taken over
  // (bounds, states, help context, style word) and answered, for the class to copy its
  // own properties before FinishResource frees it; without one the control will attach to
  // the dialog item of the ID (flag 2, style WS_CHILD | WS_VISIBLE).
  TControl* InitResource(TWinControl* AParent, int32_t ID) {
    this->SetId(ID);
    this->SetFlags(woAutoCreate | woFrameworkObject, true);
    if (!AParent) return nullptr;
    TWQChildWithID q{static_cast<uint32_t>(ID), nullptr};
    WOQuery(AParent, wqChildWithID, &q);
    auto* old = static_cast<TControl*>(q.Result);
    TControl* self = this;
    if (old) {
      this->SetBounds(old->Left(), old->Top(), old->Width(), old->Height());
      this->SetEnabled(old->Enabled());
      this->SetVisible(old->Visible());
      this->HelpContext = old->HelpContext;
      if (auto* w = dynamic_cast<TWinControl*>(old)) this->TabStop = w->TabStop;
      uint32_t style = 0;
      WOQuery(old, wqGetWindowStyle, &style);
      if (old->Parent()) this->SetParent(old->Parent());
      WOQuery(AParent, wqAddChild, &self);
      if (style) this->SetWindowStyle(style);
      return old;
    }
    WOQuery(AParent, wqAddChild, &self);
    this->SetFlags(woAttachToItem, true);
    this->SetWindowStyle(plat::ws::Child | plat::ws::Visible);
    return nullptr;
  }
  // Tells the controls of the parent that this control replaces Old, then frees Old.
  void FinishResource(TControl* Old) {
    if (!Old) return;
    if (TWinControl* p = this->Parent()) {
      TMessage m{WOM_CONTROLREPLACED, reinterpret_cast<uintptr_t>(Old),
                 reinterpret_cast<intptr_t>(static_cast<TControl*>(this)), 0};
      p->Broadcast(m);
    }
    delete Old;
  }
  // InitForCommonDialog: the ID, no parent, hidden, flag 4.
  void InitCommonDialog(int32_t ID) {
    this->SetId(ID);
    this->SetVisible(false);
    this->SetFlags(woAutoCreate, true);
  }
  // Flag 128 when the own window is of the named custom class.
  void CheckBorClassName(std::u16string_view Name) {
    const bool bor = this->HandleAllocated() &&
                     plat::SameTextAscii(plat::WindowClassName(this->Handle()).substr(0, 255), Name);
    this->SetFlags(woCustomControl, bor);
  }
  static bool IsClass(const std::u16string& ClassName, std::u16string_view Name) {
    return plat::SameTextAscii(ClassName, Name);
  }
};

// The bits of a custom class's own style that a template item's word loses.
constexpr uint32_t BorClassBits = 0x8000 | 0x2000 | 0x1000;
#endif
