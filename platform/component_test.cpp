/*
 * Exercises links and ownership by deleting components in different orders and looking at what the
 * survivors recorded. Listener notes each removal it hears of and then passes it to the base
 * class, which drops the link.
 */
#include "platform/component.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
struct Listener : TComponent {
  std::vector<TComponent*> Removed;
  // Runs while the override and Removed still exist; from the base destructor the call would reach
  // only TComponent::Notification.
  ~Listener() override { RemoveFreeNotifications(); }
  void Notification(TComponent* c, TOperation op) override {
    if (op == TOperation::opRemove) Removed.push_back(c);
    TComponent::Notification(c, op);
  }
};
} // namespace

TEST(Component, FreeNotificationReachesTheOtherSideOnce) {
  Listener a;
  auto* b = new Listener;
  a.FreeNotification(b);
  a.FreeNotification(b); // linking twice keeps one link
  EXPECT_TRUE(b->IsLinkedTo(&a));
  TComponent* gone = b;
  delete b;
  ASSERT_EQ(a.Removed.size(), 1u);
  EXPECT_EQ(a.Removed[0], gone);
  EXPECT_FALSE(a.IsLinkedTo(gone));
}

TEST(Component, RemovedLinkIsSilentAndSelfLinkHearsItsOwnEnd) {
  Listener a;
  auto* b = new Listener;
  a.FreeNotification(b);
  a.RemoveFreeNotification(b);
  delete b;
  EXPECT_TRUE(a.Removed.empty());

  auto* self = new Listener;
  self->FreeNotification(self);
  delete self; // hears of itself once, must not loop or touch freed memory
}

TEST(Component, OwnerFreesItsComponentsAndLoadedClearsTheLoadingState) {
  auto* owner = new Listener;
  auto* a = new Listener;
  owner->InsertComponent(a);
  auto* b = new TComponent(owner);
  a->FreeNotification(b);
  EXPECT_EQ(owner->ComponentCount(), 2);
  EXPECT_EQ(b->ComponentIndex(), 1);
  EXPECT_EQ(b->Owner(), owner);
  owner->SetLoadingState(true);
  EXPECT_TRUE(owner->HasState(csLoading | csReading));
  owner->Loaded();
  // HasState is true when either bit is set, so comparing the whole state with 0 is what proves
  // that both were cleared.
  EXPECT_EQ(owner->ComponentState(), 0u);
  delete owner; // b goes first, and a hears of it
  SUCCEED();
}

TEST(Component, AComponentFreedFirstLeavesItsOwner) {
  TComponent owner;
  auto* c = new TComponent(&owner);
  // Deleted directly, the component must take itself out of the owner's list, or the owner would
  // free it again at the end of the test.
  delete c;
  EXPECT_EQ(owner.ComponentCount(), 0);
}
