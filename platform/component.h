// The platform's component: the part of it the system uses is free-notification, by
// which two linked components each learn of the other's destruction.
#pragma once
#include <vector>

#include "platform/object.h"

enum class TOperation { opInsert, opRemove };

class TComponent : public TObject {
  TBX_CLASS_NAME(TComponent)
public:
  TComponent() = default;
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  // Tells every linked component that this one goes away.
  ~TComponent() override;

  // Links both ways; linking a component to itself makes it hear of its own destruction.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  bool IsLinkedTo(const TComponent* AComponent) const;

protected:
  // Tells the linked components that this one goes away. A class that overrides
  // Notification calls it first thing in its destructor, so that a self-link still reaches
  // the override.
  void RemoveFreeNotifications();
  // A removal unlinks the component; overrides call this after their own handling.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
  void Unlink(TComponent* AComponent);
  std::vector<TComponent*> FFreeNotifies;
};
