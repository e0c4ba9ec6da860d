// Actions addressed by 16-bit command identifiers, the identifiers the owner-drawn menus
// give their items: an action carrying one, a message action that posts its command to the
// window of the menu owning its list, and an action list that creates, finds, links,
// switches and deletes actions by identifier.
#pragma once
#include <cstdint>
#include <string>

#include "gui/vcl/actnlist.h"
#include "platform/menucalls.h"

// The message a message action posts: its identifier plus this, in 32 bits. Automatic
// identifiers above 0x9FFF give numbers beyond 0xFFFF; peers rely on the sum as it is.
constexpr uint32_t ActionCommandBase = 0x6000;

// Where message actions post their commands; tests record them here.
using TPostActionCommand = bool (*)(plat::TWndHandle Wnd, uint32_t Msg, uintptr_t WParam,
                                    intptr_t LParam);
extern TPostActionCommand PostActionCommand;

class TZYXAction : public TAction {
  TBX_CLASS_NAME(TZYXAction)
public:
  TZYXAction(TComponent* aOwner, uint16_t aCommand, const std::u16string& aCaption);
  TZYXAction(TComponent* aOwner, uint16_t aCommand, const std::u16string& aCaption,
             const std::u16string& aHint);
  uint16_t FCommand = 0; // 0: none
  // Running the action first inverts Checked; nothing in the system sets it.
  bool FAutoCheck = false;
  bool FTwoMessage = false; // read by nothing
  bool HandlesTarget(TObject* Target) override { return true; }
  bool Execute() override;
};

class TMessageAction : public TZYXAction {
  TBX_CLASS_NAME(TMessageAction)
public:
  TMessageAction(TComponent* aOwner, TComponent* aToolParent, uint16_t aCommand,
                 const std::u16string& aCaption);
  TMessageAction(TComponent* aOwner, TComponent* aToolParent, uint16_t aCommand,
                 const std::u16string& aCaption, const std::u16string& aHint);
  // Kept; the message goes to the menu that owns the action list, not to it.
  TComponent* FToolParent = nullptr;
  // Runs the action, then, when it is enabled and visible with a command, posts the
  // command + 0x6000 (wParam and lParam 0) to the window of the menu (or menu item's menu)
  // that owns the action list. Answers the action's own result.
  bool Execute() override;
};

// Holds TZYXAction objects only; every operation reaches the first action of an
// identifier in list order and does nothing for an identifier no action carries.
class TZYXActionList : public TActionList {
  TBX_CLASS_NAME(TZYXActionList)
public:
  using TActionList::TActionList;
  TZYXAction* GetAction(uint16_t Command) const;
  bool ActionExist(uint16_t Command) const { return GetAction(Command) != nullptr; }
  // The existing action of a non-zero identifier, else a new one owned by the list.
  TZYXAction* CreateAction(uint16_t Command, const std::u16string& aCaption);
  // The existing action of the identifier (0 included), else a new one with the hint.
  TZYXAction* CreateAction(uint16_t Command, const std::u16string& aCaption,
                           const std::u16string& aHint);
  TZYXAction* CreateMessageAction(TComponent* ToolParent, uint16_t Command,
                                  const std::u16string& aCaption, const std::u16string& aHint);
  // Takes the action out of the list and frees it.
  void DeleteAction(uint16_t Command);
  // OnExecute, then the action's Update.
  void LinkToProc(uint16_t Command, TNotifyEvent ActionProc);
  void LinkToProc(uint16_t Command, TNotifyEvent ActionProc, uint16_t HelpTopic);
  void LinkToHelp(uint16_t Command, uint16_t HelpTopic);
  // The first action whose caption equals Caption exactly.
  void LinkToHelp(const std::u16string& Caption, uint16_t HelpTopic);
  void CheckAction(uint16_t Command, bool Check);
  void EnableAction(uint16_t Command, bool Enable);
  void VisibleAction(uint16_t Command, bool Visible);

private:
  TZYXAction* Adopt(TZYXAction* Action);
};
