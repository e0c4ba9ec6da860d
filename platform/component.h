// The platform's component: ownership (an owner frees the components it owns), a name,
// a state, and free-notification, by which two linked components each learn of the
// other's destruction.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/object.h"

enum class TOperation { opInsert, opRemove };

// Bits of TComponent::ComponentState.
constexpr uint32_t csLoading = 0x1, csReading = 0x2, csDestroying = 0x4, csDesigning = 0x8;

class TComponent : public TObject {
  TBX_CLASS_NAME(TComponent)
public:
  TComponent() = default;
  // Joins the owner's components; the owner frees it.
  explicit TComponent(TComponent* AOwner);
  TComponent(const TComponent&) = delete;
  TComponent& operator=(const TComponent&) = delete;
  // Tells every linked component that this one goes away, frees the owned components and
  // leaves the owner.
  ~TComponent() override;

  TComponent* Owner() const { return FOwner; }
  int32_t ComponentCount() const { return static_cast<int32_t>(FComponents.size()); }
  TComponent* Components(int32_t Index) const { return FComponents.at(Index); }
  int32_t ComponentIndex() const;
  void InsertComponent(TComponent* AComponent);
  void RemoveComponent(TComponent* AComponent);
  const std::u16string& Name() const { return FName; }
  void SetName(const std::u16string& Value) { FName = Value; }
  uint32_t ComponentState() const { return FComponentState; }
  bool HasState(uint32_t Bits) const { return (FComponentState & Bits) != 0; }
  // What a builder of the component marks while it sets the properties, then clears.
  void SetLoadingState(bool Loading);
  // Called once all properties are set; clears csLoading and csReading.
  virtual void Loaded();

  // Links both ways; linking a component to itself makes it hear of its own destruction.
  void FreeNotification(TComponent* AComponent);
  void RemoveFreeNotification(TComponent* AComponent);
  bool IsLinkedTo(const TComponent* AComponent) const;

protected:
  // Tells the linked components that this one goes away. A class that overrides
  // Notification calls it first thing in its destructor, so that a self-link still reaches
  // the override.
  void RemoveFreeNotifications();
  // Frees the owned components, last first. Classes whose components need them still
  // alive call it first thing in their destructor.
  void DestroyComponents();
  void Destroying() { FComponentState |= csDestroying; }
  // A removal unlinks the component; overrides call this after their own handling.
  virtual void Notification(TComponent* AComponent, TOperation Operation);

private:
  void Unlink(TComponent* AComponent);
  std::vector<TComponent*> FFreeNotifies;
  TComponent* FOwner = nullptr;
  std::vector<TComponent*> FComponents;
  std::u16string FName;
  uint32_t FComponentState = 0;
};
