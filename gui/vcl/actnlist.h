// Actions of the window framework: a command with its caption, state and handler, kept in
// an action list and shared by the menu items linked to it, which follow its changes.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "gui/vcl/classes.h"

class TActionList;

class TBasicAction : public TComponent {
  TBX_CLASS_NAME(TBasicAction)
public:
  explicit TBasicAction(TComponent* AOwner) : TComponent(AOwner) {}
  ~TBasicAction() override;
  TNotifyEvent OnExecute;
  TNotifyEvent OnUpdate;
  // Whether the action serves Target (a control asking for it); the base serves none.
  virtual bool HandlesTarget(TObject* Target) { return false; }
  // Runs OnExecute; false when none is assigned. The action's state does not stop it:
  // clients check Enabled before they execute.
  virtual bool Execute();
  // Runs OnUpdate; false when none is assigned.
  virtual bool Update();
  // Clients (menu items) hear of every change of the action's properties.
  void RegisterChanges(const void* Client, std::function<void()> OnChange);
  void UnRegisterChanges(const void* Client);

protected:
  void Change();

private:
  std::vector<std::pair<const void*, std::function<void()>>> FClients;
};

// An action that belongs to an action list.
class TContainedAction : public TBasicAction {
  TBX_CLASS_NAME(TContainedAction)
public:
  using TBasicAction::TBasicAction;
  ~TContainedAction() override;
  TActionList* ActionList() const { return FActionList; }
  // Leaves the former list and joins the new one at its end; none leaves only.
  void SetActionList(TActionList* AList);
  int32_t Index() const;

private:
  TActionList* FActionList = nullptr;
};

class TCustomAction : public TContainedAction {
  TBX_CLASS_NAME(TCustomAction)
public:
  using TContainedAction::TContainedAction;
  const std::u16string& Caption() const { return FCaption; }
  void SetCaption(const std::u16string& Value);
  const std::u16string& Hint() const { return FHint; }
  void SetHint(const std::u16string& Value);
  bool Checked() const { return FChecked; }
  void SetChecked(bool Value);
  bool Enabled() const { return FEnabled; }
  void SetEnabled(bool Value);
  bool Visible() const { return FVisible; }
  void SetVisible(bool Value);
  int32_t HelpContext() const { return FHelpContext; }
  void SetHelpContext(int32_t Value);

private:
  std::u16string FCaption, FHint;
  bool FChecked = false, FEnabled = true, FVisible = true;
  int32_t FHelpContext = 0;
};

class TAction : public TCustomAction {
  TBX_CLASS_NAME(TAction)
public:
  using TCustomAction::TCustomAction;
};

// The list does not own its actions; their owner (usually the list) frees them.
class TActionList : public TComponent {
  TBX_CLASS_NAME(TActionList)
  friend class TContainedAction;

public:
  explicit TActionList(TComponent* AOwner) : TComponent(AOwner) {}
  ~TActionList() override;
  int32_t ActionCount() const { return static_cast<int32_t>(FActions.size()); }
  TContainedAction* Actions(int32_t Index) const { return FActions.at(Index); }

private:
  std::vector<TContainedAction*> FActions;
};
