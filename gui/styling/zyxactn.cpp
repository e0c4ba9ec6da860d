/*
 * Creates, finds and switches actions by a 16-bit number and lets some of them post that number to
 * a menu's window. The list operations that take a number go through GetAction, a scan from the
 * front. New actions are constructed with the list as owner and then joined to it by Adopt. On
 * Execute a message action runs its ordinary handler first, then climbs from itself to the list
 * and on to the list's owner to find the window.
 */
#include "gui/styling/zyxactn.h"

#include "gui/vcl/menus.h"

TPostActionCommand PostActionCommand = plat::PostMenuCommand;

// ---- TZYXAction ----

TZYXAction::TZYXAction(TComponent* aOwner, uint16_t aCommand, const std::u16string& aCaption)
    : TAction(aOwner), FCommand(aCommand) {
  SetCaption(aCaption);
}

TZYXAction::TZYXAction(TComponent* aOwner, uint16_t aCommand, const std::u16string& aCaption,
                       const std::u16string& aHint)
    : TZYXAction(aOwner, aCommand, aCaption) {
  SetHint(aHint);
}

bool TZYXAction::Execute() {
  // The flip comes before the inherited Execute so that the handler sees the new state, and it
  // stays whatever that call answers.
  if (FAutoCheck) SetChecked(!Checked());
  return TAction::Execute();
}

// ---- TMessageAction ----

TMessageAction::TMessageAction(TComponent* aOwner, TComponent* aToolParent, uint16_t aCommand,
                               const std::u16string& aCaption)
    : TZYXAction(aOwner, aCommand, aCaption), FToolParent(aToolParent) {}

TMessageAction::TMessageAction(TComponent* aOwner, TComponent* aToolParent, uint16_t aCommand,
                               const std::u16string& aCaption, const std::u16string& aHint)
    : TZYXAction(aOwner, aCommand, aCaption, aHint), FToolParent(aToolParent) {}

bool TMessageAction::Execute() {
  const bool result = TZYXAction::Execute();
  // Tested after the handler has run, so a handler that disables or hides the action also stops
  // the post.
  if (!Enabled() || !Visible() || FCommand == 0 || !Owner() || !Owner()->Owner()) return result;
  TComponent* menuOwner = Owner()->Owner();
  plat::TWndHandle wnd = nullptr;
  if (auto* item = dynamic_cast<TMenuItem*>(menuOwner)) {
    if (TMenu* m = item->GetParentMenu()) wnd = m->WindowHandle();
  } else if (auto* menu = dynamic_cast<TMenu*>(menuOwner)) {
    wnd = menu->WindowHandle();
  }
  // The sum is widened first: 0xFFFE + 0x6000 gives 0x15FFE, where 16 bits would wrap to 0x5FFE.
  if (wnd) PostActionCommand(wnd, uint32_t(FCommand) + ActionCommandBase, 0, 0);
  return result;
}

// ---- TZYXActionList ----

TZYXAction* TZYXActionList::GetAction(uint16_t Command) const {
  for (int32_t i = 0; i < ActionCount(); ++i)
    if (auto* a = dynamic_cast<TZYXAction*>(Actions(i)); a && a->FCommand == Command) return a;
  return nullptr;
}

TZYXAction* TZYXActionList::Adopt(TZYXAction* Action) {
  Action->SetActionList(this);
  return Action;
}

TZYXAction* TZYXActionList::CreateAction(uint16_t Command, const std::u16string& aCaption) {
  // Number 0 is never reused here; for another number the found action comes back with its old
  // caption.
  if (TZYXAction* a = GetAction(Command); a && Command != 0) return a;
  return Adopt(new TZYXAction(this, Command, aCaption));
}

TZYXAction* TZYXActionList::CreateAction(uint16_t Command, const std::u16string& aCaption,
                                         const std::u16string& aHint) {
  if (TZYXAction* a = GetAction(Command)) return a;
  return Adopt(new TZYXAction(this, Command, aCaption, aHint));
}

TZYXAction* TZYXActionList::CreateMessageAction(TComponent* ToolParent, uint16_t Command,
                                                const std::u16string& aCaption,
                                                const std::u16string& aHint) {
  // The action found may be a plain one, which then runs without posting anything.
  if (TZYXAction* a = GetAction(Command)) return a;
  return Adopt(new TMessageAction(this, ToolParent, Command, aCaption, aHint));
}

void TZYXActionList::DeleteAction(uint16_t Command) {
  if (TZYXAction* a = GetAction(Command)) {
    // Where several actions share the number only the first goes, and the next one is found from
    // then on.
    a->SetActionList(nullptr);
    delete a;
  }
}

void TZYXActionList::LinkToProc(uint16_t Command, TNotifyEvent ActionProc) {
  if (TZYXAction* a = GetAction(Command)) {
    a->OnExecute = std::move(ActionProc);
    a->Update();
  }
}

void TZYXActionList::LinkToProc(uint16_t Command, TNotifyEvent ActionProc, uint16_t HelpTopic) {
  if (TZYXAction* a = GetAction(Command)) {
    a->OnExecute = std::move(ActionProc);
    // Set before Update, so an OnUpdate handler already sees the new topic.
    a->SetHelpContext(HelpTopic);
    a->Update();
  }
}

void TZYXActionList::LinkToHelp(uint16_t Command, uint16_t HelpTopic) {
  if (TZYXAction* a = GetAction(Command)) a->SetHelpContext(HelpTopic);
}

void TZYXActionList::LinkToHelp(const std::u16string& Caption, uint16_t HelpTopic) {
  // Wider than GetAction: the cast accepts any TCustomAction.
  for (int32_t i = 0; i < ActionCount(); ++i)
    if (auto* a = dynamic_cast<TCustomAction*>(Actions(i)); a && a->Caption() == Caption) {
      a->SetHelpContext(HelpTopic);
      return;
    }
}

void TZYXActionList::CheckAction(uint16_t Command, bool Check) {
  if (TZYXAction* a = GetAction(Command)) a->SetChecked(Check);
}

void TZYXActionList::EnableAction(uint16_t Command, bool Enable) {
  if (TZYXAction* a = GetAction(Command)) a->SetEnabled(Enable);
}

void TZYXActionList::VisibleAction(uint16_t Command, bool Visible) {
  if (TZYXAction* a = GetAction(Command)) a->SetVisible(Visible);
}
