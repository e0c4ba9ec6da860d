#include "platform/component.h"

#include <algorithm>

TComponent::~TComponent() { RemoveFreeNotifications(); }

void TComponent::RemoveFreeNotifications() {
  // Unlink first, then tell: the loop ends whatever the notified component does.
  while (!FFreeNotifies.empty()) {
    TComponent* other = FFreeNotifies.back();
    FFreeNotifies.pop_back();
    if (other != this) other->Unlink(this);
    other->Notification(this, TOperation::opRemove);
  }
}

void TComponent::FreeNotification(TComponent* AComponent) {
  if (!AComponent) return;
  if (std::find(FFreeNotifies.begin(), FFreeNotifies.end(), AComponent) == FFreeNotifies.end()) {
    FFreeNotifies.push_back(AComponent);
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
