/*
 * Keeps two relations between components, each recorded on both sides: an owner lists its
 * components and each points back, and two linked components each list the other. Both sides
 * change together, so a component that is destroyed can take itself out of every list that names
 * it. The destructor relies on this as it tells the linked components, frees the owned ones and
 * then leaves its owner.
 */
#include "platform/component.h"

#include <algorithm>

TComponent::TComponent(TComponent* AOwner) {
  if (AOwner) AOwner->InsertComponent(this);
}

TComponent::~TComponent() {
  Destroying();
  RemoveFreeNotifications();
  DestroyComponents();
  if (FOwner) FOwner->RemoveComponent(this);
}

void TComponent::DestroyComponents() {
  while (!FComponents.empty()) {
    TComponent* c = FComponents.back();
    // Detached before the delete, so the component's destructor finds no owner and does not come
    // back to this list.
    RemoveComponent(c);
    delete c;
  }
}

int32_t TComponent::ComponentIndex() const {
  if (!FOwner) return -1;
  auto& v = FOwner->FComponents;
  return static_cast<int32_t>(std::find(v.begin(), v.end(), this) - v.begin());
}

void TComponent::InsertComponent(TComponent* AComponent) {
  if (!AComponent || AComponent->FOwner == this) return;
  // Leaving the old owner first keeps a component in one list only; in two it would be freed
  // twice.
  if (AComponent->FOwner) AComponent->FOwner->RemoveComponent(AComponent);
  FComponents.push_back(AComponent);
  AComponent->FOwner = this;
  Notification(AComponent, TOperation::opInsert);
}

void TComponent::RemoveComponent(TComponent* AComponent) {
  auto it = std::find(FComponents.begin(), FComponents.end(), AComponent);
  if (it == FComponents.end()) return;
  // The owner hears of the removal while the component is still listed and still points to it.
  Notification(AComponent, TOperation::opRemove);
  FComponents.erase(it);
  AComponent->FOwner = nullptr;
}

void TComponent::SetLoadingState(bool Loading) {
  if (Loading)
    FComponentState |= csLoading | csReading;
  else
    FComponentState &= ~(csLoading | csReading);
}

void TComponent::Loaded() { FComponentState &= ~(csLoading | csReading); }

void TComponent::RemoveFreeNotifications() {
  // Unlink first, then tell: the loop ends whatever the notified component does.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    // A self-link needs no Unlink, as its single entry was popped above.
    if (other != this) other->Unlink(this);
    other->Notification(this, TOperation::opRemove);
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(AComponent);
    // The call back ends the recursion: for a and b, a lists b, b lists a, and the third call
    // finds b already listed and stops.
    if (AComponent != this) AComponent->FreeNotification(this);
  }
}

void TComponent::Unlink(TComponent* AComponent) {
  auto it = std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent);
  if (it != FFreeNotifies.end()) FFreeNotifies.erase(it);
}

void TComponent::RemoveFreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  Unlink(AComponent);
  if (AComponent != this) AComponent->Unlink(this);
}

bool TComponent::IsLinkedTo(const TComponent* AComponent) const {
  return std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) != FFreeNotifies.end();
}

void TComponent::Notification(TComponent* AComponent, TOperation Operation) {
  if (Operation == TOperation::opRemove && AComponent) RemoveFreeNotification(AComponent);
}
