/*
 * Runs the window object layer against small fakes and compares call logs, link states and record
 * bytes with fixed expectations. The response tests build objects whose handlers write to one
 * shared log, so the order of entries shows which handler or default step ran and when. They need
 * the table of active responses, which the fixture creates before a test and drops after it. The
 * ring tests link plain nodes through a fixture-owned head and look at both the ring's answers and
 * the raw links. The rest checks style merging, owner-draw records and their temporary ID change,
 * error texts, and startup with its release.
 */
#include "gui/winobj/winobj.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "platform/winctl.h"
#include "platform/wndsys.h"

namespace {

// Result starts at 0, so a nonzero value after a call proves that a handler wrote it.
struct TMsg {
  uint32_t Msg = 0;
  uintptr_t WParam = 0;
  intptr_t LParam = 0;
  intptr_t Result = 0;
};

// A member that logs what runs on it; its table hangs under a shared ancestor table.
class TFake : public TResponder<TMsg> {
public:
  // Log is kept by reference and must outlive the object. Several fakes write to the same vector,
  // which is what makes the order of calls between parent and child visible.
  TFake(std::string Name, std::vector<std::string>& Log, const TTable* Ancestor = nullptr)
      : Table(Ancestor), FName(std::move(Name)), FLog(Log) {}
  const TTable& Responses() const override { return Table; }
  // Public so that a test can add handlers after construction; lookup goes through Responses() and
  // sees them at once.
  TTable Table;
  void Note(const std::string& What) { FLog.push_back(FName + ":" + What); }
  // Logs first and then runs the inherited step, so a command without a response leaves two
  // entries: "defcommand", then "default".
  void DefCommandProc(TMsg& M) override {
    Note("defcommand");
    TResponder::DefCommandProc(M);
  }

protected:
  // Ends the chain with a log entry and leaves Result alone, so a result seen by a test comes from
  // a handler.
  void DoDefaultProcessing(TMsg&) override { Note("default"); }

private:
  std::string FName;
  std::vector<std::string>& FLog;
};

class ResponseTest : public ::testing::Test {
protected:
  // ActiveResponses() is shared by the whole process. Setting it up per test keeps entries left by
  // one test from changing another test's Count().
  void SetUp() override { InitActiveResponses(); }
  void TearDown() override { DoneActiveResponses(); }
  std::vector<std::string> Log;
};

TEST(ResponseIndex, RangesAndBoundaries) {
  struct Row {
    const char* What;
    uint16_t Index;
    uint16_t Expected;
  };
  // One 16-bit index space holds four kinds: messages as themselves from 1 to 0x3FFF, child IDs
  // from 0x4000, notification codes from 0x5000 and commands from 0x6000. A value too large for
  // its range must give 0 and not run into the next one: child ID 0x1000 would otherwise be 0x4000
  // + 0x1000 = 0x5000, the index of notification 0.
  const Row rows[] = {
      {"message 1", MessageResponse(1), 1},
      {"message 0 never", MessageResponse(0), 0},
      {"query message", MessageResponse(0x3FFF), 0x3FFF},
      {"message 0x4000 is no message index", MessageResponse(0x4000), 0},
      {"child ID 0", ChildIdResponse(0), 0x4000},
      {"child ID 0xFFF", ChildIdResponse(0xFFF), 0x4FFF},
      {"child ID 0x1000 never", ChildIdResponse(0x1000), 0},
      {"notification 0xFFF", NotificationResponse(0xFFF), 0x5FFF},
      {"notification 0x1000 never", NotificationResponse(0x1000), 0},
      {"command 0", CommandResponse(0), 0x6000},
      {"command 0x5FFF still routed", CommandResponse(0x5FFF), 0xBFFF},
      {"command 0x6000 never", CommandResponse(0x6000), 0},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.What);
    EXPECT_EQ(r.Index, r.Expected);
  }
  // 0 is the "no response" value of the functions above. The last usable index is 0x6000 + 0x5FFF
  // = 0xBFFF.
  EXPECT_FALSE(IsLookedUpIndex(0));
  EXPECT_TRUE(IsLookedUpIndex(0xBFFF));
  EXPECT_FALSE(IsLookedUpIndex(0xC000));
}

TEST_F(ResponseTest, LookupWalksAncestorsAndSkipsIndexesNeverLookedUp) {
  TFake::TTable base;
  // The handlers write different numbers, so Result tells which table answered.
  base.On(5, [](TResponder<TMsg>&, TMsg& M) { M.Result = 1; });
  base.On(0xC000, [](TResponder<TMsg>&, TMsg& M) { M.Result = 9; });
  TFake obj("obj", Log, &base);
  obj.Table.On(6, [](TResponder<TMsg>&, TMsg& M) { M.Result = 2; });
  TMsg m;
  // Index 5 is missing in the object's own table, so the lookup goes on to the ancestor and Result
  // becomes 1.
  EXPECT_TRUE(obj.Respond(5, m));
  EXPECT_EQ(m.Result, 1);
  EXPECT_TRUE(obj.Respond(6, m));
  EXPECT_EQ(m.Result, 2);
  EXPECT_FALSE(obj.Respond(0xC000, m)); // stored, never looked up
  // Added after an earlier lookup of 5 has already succeeded through the ancestor; the new entry
  // must still win.
  obj.Table.On(5, [](TResponder<TMsg>&, TMsg& M) { M.Result = 3; });
  EXPECT_TRUE(obj.Respond(5, m));
  EXPECT_EQ(m.Result, 3); // the class's own handler first
}

// Parent with a child-ID response for ID 7; child with (or without) a notification
// response for code 1.
TEST_F(ResponseTest, NotificationChain) {
  struct Row {
    const char* What;
    bool ChildResponds;
    bool ChildPassesOn;
    std::vector<std::string> Expected;
    // The flags the parent's response finds on entry; 0xFF stands for a response that never ran.
    uint8_t ParentSeesFlags;
  };
  const Row rows[] = {
      {"notification response keeps the parent's response from running", true, false,
       {"child:notify"}, 0xFF},
      {"DefNotificationProc lets the parent's response run, default not done", true, true,
       {"child:notify", "parent:child7"}, rfNotificationPassed},
      {"without notification response: default first, then the parent's response", false,
       false, {"parent:default", "parent:child7"}, rfDefaultDone},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.What);
    // The rows share the fixture's log, so leftovers of the previous row would break the
    // comparison.
    Log.clear();
    TFake parent("parent", Log), child("child", Log);
    uint8_t seen = 0xFF;
    // The lambda captures locals of this loop pass by reference. That works because the parent and
    // its table live in the same pass and the dispatch below is synchronous.
    parent.Table.On(ChildIdResponse(7), [&](TResponder<TMsg>& Self, TMsg& M) {
      static_cast<TFake&>(Self).Note("child7");
      // The flags are found by the address of the message the handler was given, and are read
      // before the default call so that they show the state on entry.
      seen = *ActiveResponses()->FlagsOf(&M);
      Self.OWLDefWndProc(M); // at most once per response
      // With the default already done, the call above must add nothing, so this handler's own note
      // is still the last entry.
      if (seen & rfDefaultDone) {
        EXPECT_EQ(Log.back(), "parent:child7");
      }
      // Written after the default call; the check at the end of the row expects this value back in
      // the caller's message.
      M.Result = 42;
    });
    if (r.ChildResponds)
      child.Table.On(NotificationResponse(1), [&](TResponder<TMsg>& Self, TMsg& M) {
        static_cast<TFake&>(Self).Note("notify");
        // Passing on is what lets the parent's child-ID response run. Without this call the chain
        // ends in the child, as in the first row.
        if (r.ChildPassesOn) Self.DefNotificationProc(M);
      });
    TMsg m{0x111};
    parent.DispatchChildNotification(&child, 1, m, 7);
    std::vector<std::string> expected = r.Expected;
    // In the second row nobody has done the default yet, so the parent's OWLDefWndProc call does
    // it and the log reads notify, child7, default. In the third row the default came first and is
    // not repeated.
    if (r.ChildPassesOn) expected.push_back("parent:default"); // the response's own call
    EXPECT_EQ(Log, expected);
    EXPECT_EQ(seen, r.ParentSeesFlags);
    // Nested responses must have taken their entries out again, whichever way the chain ended.
    EXPECT_EQ(ActiveResponses()->Count(), 0u);
    // In the first row the parent's response does not run, so nothing has set 42.
    if (seen != 0xFF) {
      EXPECT_EQ(m.Result, 42); // the copy's result comes back
    }
  }
}

TEST_F(ResponseTest, OutsideAResponseDefaultProcessingIsNotLimited) {
  TFake obj("obj", Log);
  TMsg m;
  // Adds no entry to the log; the two entries expected below come from the two OWLDefWndProc
  // calls. The once-per-response limit needs an active response, and here there is none.
  obj.DefNotificationProc(m); // nothing outside a notification response
  obj.OWLDefWndProc(m);
  obj.OWLDefWndProc(m);
  EXPECT_EQ(Log, (std::vector<std::string>{"obj:default", "obj:default"}));
}

TEST_F(ResponseTest, OutOfRangeIdsNeverReachAResponse) {
  TFake parent("parent", Log), child("child", Log);
  // Both responses sit at number 0, where 0x1000 would land if it were cut to 12 bits. The log
  // would then show child0 or notify0.
  parent.Table.On(ChildIdResponse(0), [](TResponder<TMsg>& S, TMsg&) {
    static_cast<TFake&>(S).Note("child0");
  });
  child.Table.On(NotificationResponse(0), [](TResponder<TMsg>& S, TMsg&) {
    static_cast<TFake&>(S).Note("notify0");
  });
  TMsg m;
  // Child ID 0x1000 and code 0x1000 would wrap onto index 0x5000 and 0x6000.
  parent.DispatchChildNotification(&child, 0x1000, m, 0x1000);
  EXPECT_EQ(Log, (std::vector<std::string>{"parent:default"}));
}

TEST_F(ResponseTest, CommandRoute) {
  TFake obj("obj", Log);
  // The highest and the lowest command index are taken, so a wrong range check at either end shows
  // in the log.
  obj.Table.On(CommandResponse(0x5FFF), [](TResponder<TMsg>& S, TMsg&) {
    static_cast<TFake&>(S).Note("cmd5FFF");
  });
  obj.Table.On(CommandResponse(0), [](TResponder<TMsg>& S, TMsg&) {
    static_cast<TFake&>(S).Note("cmd0");
  });
  TMsg m;
  obj.RouteCommand(0x5FFF, m);
  // 0x6000 is past the last command index and skips DefCommandProc: it logs "default" alone, while
  // command 12 logs "defcommand" and "default".
  obj.RouteCommand(0x6000, m); // straight to default processing
  obj.RouteCommand(12, m);     // no response: the command chain
  EXPECT_EQ(Log, (std::vector<std::string>{"obj:cmd5FFF", "obj:default", "obj:defcommand",
                                           "obj:default"}));
}

TEST_F(ResponseTest, AFailingResponseIsUnregistered) {
  TFake parent("parent", Log), child("child", Log);
  // Result is set before the throw, so the test can tell whether the value survives the exception.
  child.Table.On(NotificationResponse(2), [](TResponder<TMsg>&, TMsg& M) {
    M.Result = 5;
    throw std::runtime_error("boom");
  });
  TMsg m;
  // The exception must pass through the dispatch to the caller, yet the active entry must be gone
  // and Result 5 must have been carried back.
  EXPECT_THROW(parent.DispatchChildNotification(&child, 2, m, 3), std::runtime_error);
  EXPECT_EQ(ActiveResponses()->Count(), 0u);
  EXPECT_EQ(m.Result, 5);
}

// Ring members with their links; odd members take no part in iteration.
struct TNode {
  int Id;
  bool Member = true;
  TWindowLinkT<TNode> Link{};
};

class RingTest : public ::testing::Test {
protected:
  // Holds the ring's head in ChildList. It is declared before Ring because members are constructed
  // in order and Ring is built from it.
  TWindowLinkT<TNode> Own;
  // The ring knows nothing of the node type: the first function finds a node's link, the second
  // decides whether iteration visits the node.
  TChildRing<TNode> Ring{Own, [](TNode* N) { return &N->Link; },
                         [](TNode* N) { return N->Member; }};
  TNode A{1}, B{2}, C{3};
};

TEST_F(RingTest, PositionsCountFromTheFirstChild) {
  EXPECT_EQ(Ring.At(0), nullptr);
  EXPECT_EQ(Ring.At(1), nullptr);
  EXPECT_EQ(Ring.IndexOf(&A), 0);
  EXPECT_EQ(Ring.Count(), 0);
  Ring.Add(&A);
  Ring.Add(&B);
  Ring.Add(&C);
  // The head points at the last child and the last child's SiblingList at the first. Position 0
  // therefore means the last child, and counting starts at 1.
  EXPECT_EQ(Ring.At(0), &C); // the last
  EXPECT_EQ(Ring.At(1), &A); // the first
  EXPECT_EQ(Ring.At(3), &C);
  EXPECT_EQ(Ring.At(-1), nullptr);
  EXPECT_EQ(Ring.IndexOf(&A), 1);
  EXPECT_EQ(Ring.IndexOf(&C), 3);
  TNode stranger{9};
  // IndexOf answers 0 for a node outside the ring. That is no usable position for At(), where 0
  // gives the last child.
  EXPECT_EQ(Ring.IndexOf(&stranger), 0);
  EXPECT_EQ(Ring.Count(), 3);
  EXPECT_EQ(Ring.Next(&C), &A);
  EXPECT_EQ(Ring.Previous(&A), &C);
  EXPECT_EQ(Ring.Previous(&stranger), nullptr);
  EXPECT_FALSE(Ring.Add(nullptr));
}

TEST_F(RingTest, Removal) {
  Ring.Add(&A);
  EXPECT_TRUE(Ring.Remove(&A)); // the only child
  // Taking out the only child must clear both the head and the node's own link; the node is added
  // again right after this.
  EXPECT_EQ(Own.ChildList, nullptr);
  EXPECT_EQ(A.Link.SiblingList, nullptr);
  Ring.Add(&A);
  Ring.Add(&B);
  Ring.Add(&C);
  EXPECT_TRUE(Ring.Remove(&C)); // the last: its predecessor becomes the last
  // The head has to move back to B, and B must then close the ring to A.
  EXPECT_EQ(Own.ChildList, &B);
  EXPECT_EQ(Ring.Next(&B), &A);
  EXPECT_TRUE(Ring.Remove(&A));
  EXPECT_EQ(Ring.At(1), &B);
  EXPECT_EQ(Ring.Count(), 1);
  // C left the ring above, so a second removal reports false.
  EXPECT_FALSE(Ring.Remove(&C));
}

TEST_F(RingTest, AChildAlreadyInARingIsNotLinkedAgain) {
  Ring.Add(&A);
  Ring.Add(&B);
  Ring.Add(&C);
  // A second ring with its own head: a node has one link, so adding it elsewhere while it is still
  // linked would break the first ring.
  TWindowLinkT<TNode> otherOwn;
  TChildRing<TNode> other{otherOwn, [](TNode* N) { return &N->Link; },
                          [](TNode*) { return true; }};
  // First, middle and last child are tried, since a check that looked at one position alone could
  // miss the others.
  for (TNode* n : {&A, &B, &C}) {
    SCOPED_TRACE(n->Id);
    EXPECT_FALSE(Ring.Add(n));
    EXPECT_FALSE(other.Add(n));
    EXPECT_EQ(Ring.Count(), 3);
    EXPECT_EQ(Ring.At(1), &A);
    EXPECT_EQ(Ring.At(0), &C);
    EXPECT_EQ(Ring.Next(&C), &A);
    EXPECT_EQ(other.Count(), 0);
  }
  // Removed, it may join a ring again.
  EXPECT_TRUE(Ring.Remove(&B));
  EXPECT_TRUE(other.Add(&B));
  EXPECT_EQ(other.At(1), &B);
  // C moves up from position 3 to 2 once B is out.
  EXPECT_EQ(Ring.IndexOf(&C), 2);
}

TEST_F(RingTest, DamagedRingWalksEnd) {
  Ring.Add(&A);
  Ring.Add(&B);
  Ring.Add(&C);
  // The head still points at C and C's link still leads to A, but walking from A no longer reaches
  // C. A walk that waits for the last child to come round would never end.
  B.Link.SiblingList = &A; // C is cut out: A -> B -> A ...
  // A and B are counted once; meeting A again stops the walk.
  EXPECT_EQ(Ring.Count(), 2);
  EXPECT_EQ(Ring.IndexOf(&C), 0);
  EXPECT_FALSE(Ring.Remove(&C)); // after C itself, the walk meets A again
  int visits = 0;
  Ring.ForEach([&](TNode*) { ++visits; });
  EXPECT_EQ(visits, 2);
}

TEST_F(RingTest, IterationVisitsMembersAndMayRemoveTheCurrentOne) {
  // B stays linked and counted but is passed over by ForEach and FirstThat.
  B.Member = false;
  Ring.Add(&A);
  Ring.Add(&B);
  Ring.Add(&C);
  std::vector<int> seen;
  Ring.ForEach([&](TNode* N) {
    seen.push_back(N->Id);
    // Removal clears the node's sibling link, so ForEach must have the next child in hand before
    // it calls this.
    Ring.Remove(N);
  });
  EXPECT_EQ(seen, (std::vector<int>{1, 3}));
  EXPECT_EQ(Ring.Count(), 1); // B, no member, stays
  // The predicate accepts anything, so nullptr shows that B was never offered to it.
  EXPECT_EQ(Ring.FirstThat([](TNode*) { return true; }), nullptr);
  C.Member = true;
  Ring.Add(&C);
  EXPECT_EQ(Ring.FirstThat([](TNode* N) { return N->Id == 3; }), &C);
}

TEST_F(RingTest, TransferPacksChildrenInRingOrder) {
  Ring.Add(&A);
  Ring.Add(&B);
  Ring.Add(&C);
  // Bytes per node by ID: A takes 2, B none, C 4.
  const uint16_t sizes[] = {2, 0, 4};
  uint8_t buf[10];
  // The filler shows any byte written past the packed data.
  std::memset(buf, 0xCC, sizeof buf);
  std::vector<ptrdiff_t> offsets;
  size_t moved = Ring.Transfer(buf, tdGetData, [&](TNode* N, void* P, uint16_t Dir) -> uint16_t {
    EXPECT_EQ(Dir, tdGetData);
    // The returned size moves the position on: A at 0, B at 0 + 2 = 2, and C also at 2 because B
    // returned 0. The total is 6.
    offsets.push_back(static_cast<uint8_t*>(P) - buf);
    uint16_t n = sizes[N->Id - 1];
    std::memset(P, N->Id, n);
    return n;
  });
  EXPECT_EQ(moved, 6u);
  EXPECT_EQ(offsets, (std::vector<ptrdiff_t>{0, 2, 2}));
  const uint8_t expected[10] = {1, 1, 3, 3, 3, 3, 0xCC, 0xCC, 0xCC, 0xCC};
  EXPECT_EQ(std::memcmp(buf, expected, sizeof buf), 0);
}

TEST(WinObjCreation, FrameBitsFollowTheObjectsStyle) {
  namespace ws = plat::ws;
  struct Row {
    const char* What;
    uint32_t Params, Object, Expected;
  };
  // Popup takes the place of Child, while Visible comes through from the parameters. Border and
  // DlgFrame follow the object in both directions. SysMenu can be lost but not gained: the second
  // row's object has it and the result does not.
  const Row rows[] = {
      {"popup replaces child", ws::Child | ws::Visible, ws::Popup, ws::Popup | ws::Visible},
      {"frame bits set and cleared", ws::ThickFrame, ws::Border | ws::DlgFrame | ws::SysMenu,
       ws::Border | ws::DlgFrame},
      {"system menu taken away", ws::SysMenu | ws::Caption, 0, 0},
      {"system menu never added", ws::Child, ws::SysMenu | ws::Child, ws::Child},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.What);
    EXPECT_EQ(MergeFrameStyle(r.Params, r.Object), r.Expected);
  }
}

// The item records have the system's layouts: 32-bit and 64-bit sizes and the place of the
// item window.
TEST(OwnerDrawRecords, SystemLayouts) {
  const bool wide = sizeof(void*) == 8;
  EXPECT_EQ(sizeof(plat::TDrawItemRec), wide ? 64u : 48u);
  EXPECT_EQ(sizeof(plat::TMeasureItemRec), wide ? 32u : 24u);
  EXPECT_EQ(sizeof(plat::TCompareItemRec), wide ? 56u : 32u);
  EXPECT_EQ(sizeof(plat::TDeleteItemRec), wide ? 32u : 20u);
  // Two 32-bit fields come first, so the window handle is at 8 for both pointer sizes. In the
  // delete record three come first: 12 bytes, padded to 16 where pointers need 8-byte alignment.
  EXPECT_EQ(offsetof(plat::TCompareItemRec, hwndItem), 8u);
  EXPECT_EQ(offsetof(plat::TDeleteItemRec, hwndItem), wide ? 16u : 12u);
}

// While the platform handles an owner-draw message the record's ID is the item's window;
// nothing else of the record changes, and the ID comes back.
TEST(OwnerDrawIdSwap, IdBecomesTheItemWindowForTheScope) {
  // A made-up handle that is never dereferenced. It fits in 32 bits, so it can be compared exactly
  // with the 32-bit CtlID field.
  auto* item = reinterpret_cast<plat::TWndHandle>(uintptr_t{0x1234ABCD});
  const uint32_t asId = 0x1234ABCD, id = 301;
  plat::TDrawItemRec draw{};
  plat::TCompareItemRec compare{};
  plat::TDeleteItemRec del{};
  plat::TMeasureItemRec measure{};
  // Gives padding and unused fields a known value, so whole records can be compared byte by byte.
  std::memset(static_cast<void*>(&draw), 0xCC, sizeof draw); // TRect has constructors
  std::memset(&compare, 0xCC, sizeof compare);
  std::memset(&del, 0xCC, sizeof del);
  std::memset(&measure, 0xCC, sizeof measure);
  draw.CtlID = compare.CtlID = del.CtlID = measure.CtlID = id;
  draw.hwndItem = compare.hwndItem = del.hwndItem = item;
  struct Row {
    const char* What;
    uint32_t Msg;
    void* Rec;
    size_t Size;
    uint32_t* Id;
  } rows[] = {{"draw", plat::wm::DrawItem, &draw, sizeof draw, &draw.CtlID},
              {"compare", plat::wm::CompareItem, &compare, sizeof compare, &compare.CtlID},
              {"delete", plat::wm::DeleteItem, &del, sizeof del, &del.CtlID},
              {"measure", plat::wm::MeasureItem, &measure, sizeof measure, &measure.CtlID}};
  for (const Row& r : rows) {
    SCOPED_TRACE(r.What);
    // A copy of the whole record before the swap, with the original ID in place.
    std::vector<uint8_t> before(static_cast<uint8_t*>(r.Rec),
                                static_cast<uint8_t*>(r.Rec) + r.Size);
    std::vector<uint32_t> asked;
    {
      TOwnerDrawIdSwap swap(r.Msg, reinterpret_cast<intptr_t>(r.Rec), [&](uint32_t Id) {
        asked.push_back(Id);
        return item;
      });
      // The ID is put back for the byte comparison and then set to the window value again, so the
      // swap's destructor finds the record as it left it.
      EXPECT_EQ(*r.Id, asId);
      *r.Id = id; // the rest of the record is untouched
      EXPECT_EQ(std::memcmp(before.data(), r.Rec, r.Size), 0);
      *r.Id = asId;
    }
    EXPECT_EQ(*r.Id, id);
    // Only the measuring record, which names no window, asks for the child with the ID.
    EXPECT_EQ(asked, r.Msg == plat::wm::MeasureItem ? std::vector<uint32_t>{id}
                                                  : std::vector<uint32_t>{});
  }
  // A measured item without a window gets 0 meanwhile; other messages are left alone.
  {
    TOwnerDrawIdSwap swap(plat::wm::MeasureItem, reinterpret_cast<intptr_t>(&measure),
                          [](uint32_t) -> plat::TWndHandle { return nullptr; });
    EXPECT_EQ(measure.CtlID, 0u);
  }
  EXPECT_EQ(measure.CtlID, id);
  {
    // The empty lookup function is acceptable here because a command message is not an owner-draw
    // message and the record stays as it is.
    TOwnerDrawIdSwap swap(plat::wm::Command, reinterpret_cast<intptr_t>(&draw), nullptr);
    EXPECT_EQ(draw.CtlID, id);
  }
  TOwnerDrawIdSwap none(plat::wm::DrawItem, 0, nullptr); // no record: nothing to do
}

TEST(WinObjErrors, ExactTexts) {
  struct Row {
    std::vector<std::u16string> Parents;
    std::u16string Expected;
  };
  // The whole parent chain is printed when it has four names. The row with three names prints the
  // first alone, and an empty chain prints nil.
  const Row rows[] = {
      {{}, u"AParent for TOWLEdit [ID: 101] is not an OWL-like window [nil]"},
      {{u"TPanel"}, u"AParent for TOWLEdit [ID: 101] is not an OWL-like window [TPanel]"},
      {{u"TPanel", u"TCustomPanel", u"TCustomControl"},
       u"AParent for TOWLEdit [ID: 101] is not an OWL-like window [TPanel]"},
      {{u"TPanel", u"TCustomPanel", u"TCustomControl", u"TWinControl"},
       u"AParent for TOWLEdit [ID: 101] is not an OWL-like window "
       u"[TPanel => TCustomPanel => TCustomControl => TWinControl]"},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Parents.size());
    EXPECT_EQ(NotOwlParentText(u"TOWLEdit", 101, r.Parents), r.Expected);
  }
  // The number is printed signed, so -1 stays -1.
  EXPECT_EQ(InvalidOwnerText(u"TOWLButton", -1), u"Invalid owner at TOWLButton [ID: -1]");
  EXPECT_EQ(NoCreatedParentText(u"TOWLEdit"), u"TOWLEdit has no created parent");
  EXPECT_EQ(NoChildWithIdText(u"TOWLEdit", 12), u"TOWLEdit doesn't has child with ID = 12");
  EXPECT_EQ(AlreadyAttachedText(12), u"Window (ID = 12) is already attached to an object");
  // The error takes UTF-16 text and what() gives it back as narrow characters.
  EOWLError e(InvalidOwnerText(u"TOWLButton", 3));
  EXPECT_STREQ(e.what(), "Invalid owner at TOWLButton [ID: 3]");
}

TEST(WinObjStartup, RegistersMessagesAndAtomAndReleasesThem) {
  // Both numbers are padded to 8 hex digits, so 0x1F4 becomes 000001F4 and the name has 10 + 8 + 8
  // = 26 characters.
  EXPECT_EQ(WndProcPtrAtomName(0x10000000, 0x1F4), u"WndProcPtr10000000000001F4");
  InitWinObj();
  EXPECT_NE(CommDlgHelpMessage, 0u);
  // Registering the same text again yields the same number, so the stored value can be checked
  // without knowing it.
  EXPECT_EQ(CommDlgHelpMessage, plat::RegisterWindowMsg(u"commdlg_help"));
  EXPECT_EQ(CommDlgFindReplaceMessage, plat::RegisterWindowMsg(u"commdlg_FindReplace"));
  const uint16_t atom = WndProcPtrAtom();
  ASSERT_NE(atom, 0);
  // Prefix and length are compared, not the digits.
  EXPECT_EQ(plat::GlobalAtomName(atom).substr(0, 10), u"WndProcPtr");
  EXPECT_EQ(plat::GlobalAtomName(atom).size(), 26u);
  ASSERT_NE(ActiveResponses(), nullptr);
  int wnd = 0;
  EXPECT_EQ(OwnerWindowHook(&wnd), &wnd);
  DoneWinObj();
  EXPECT_EQ(ActiveResponses(), nullptr);
  EXPECT_EQ(WndProcPtrAtom(), 0);
  // The number was saved in a local because WndProcPtrAtom() is already 0; an empty name shows
  // that the atom itself was deleted.
  EXPECT_EQ(plat::GlobalAtomName(atom), u"");
}

} // namespace
