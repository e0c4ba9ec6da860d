/*
 * Checks the scroll bar control on the fixture's form: the size and direction it gets when
 * created, how range and position constrain each other, the transfer record, and the response to
 * scroll messages. The bars are made as children of Form, so notifications can be sent through it
 * just as a parent window would pass them on. The expected numbers rest on one rule that runs
 * through the tests: a position that would leave the range stops at its nearest end.
 */
#ifdef _WIN32
#include "gui/winobj/owlscrollbar.h"

#include <gtest/gtest.h>

#include <limits>

#include "gui/winobj/owltestutil.h"

namespace {

class ScrollBar : public TOwlTest {};

TEST_F(ScrollBar, ThicknessAndOrientation) {
  // The zero height asks for the system's thickness. A thickness that is given stands, as the 30
  // of the third bar does.
  auto* h = TOWLScrollBar::CreateByData(Form.get(), 5, 0, 0, 100, 0, true);
  EXPECT_EQ(h->Kind(), TScrollBarKind::sbHorizontal);
  EXPECT_EQ(h->Height(), plat::SystemMetric(plat::SmCyHScroll));
  auto* v = TOWLScrollBar::CreateByData(Form.get(), 6, 0, 0, 0, 100, false);
  EXPECT_EQ(v->Kind(), TScrollBarKind::sbVertical);
  EXPECT_EQ(v->Width(), plat::SystemMetric(plat::SmCxVScroll));
  EXPECT_TRUE(v->WindowStyle() & plat::sbs::Vert);
  auto* thick = TOWLScrollBar::CreateByData(Form.get(), 7, 0, 0, 30, 100, false);
  EXPECT_EQ(thick->Width(), 30);
  auto* tv = FromTemplate(new TOWLScrollBar(Form.get()), 70);
  EXPECT_EQ(tv->Kind(), TScrollBarKind::sbVertical);
  EXPECT_EQ(tv->Width(), plat::SystemMetric(plat::SmCxVScroll));
  auto* th = FromTemplate(new TOWLScrollBar(Form.get()), 71);
  EXPECT_EQ(th->Kind(), TScrollBarKind::sbHorizontal);
  EXPECT_EQ(th->Height(), plat::SystemMetric(plat::SmCyHScroll));
}

TEST_F(ScrollBar, RangePositionAndTransfer) {
  auto* b = TOWLScrollBar::CreateByData(Form.get(), 5, 0, 0, 100, 0, true);
  b->SetPosition(30);
  TScrollBarTransferRec rec{-1, -1, -1};
  EXPECT_EQ(b->Transfer(nullptr, tdGetData), 0);
  // Three fields of four bytes each make 12.
  EXPECT_EQ(b->Transfer(&rec, tdGetSize), 12);
  EXPECT_EQ(b->Transfer(&rec, tdGetData), 12);
  EXPECT_EQ(rec.LowValue, 0);
  EXPECT_EQ(rec.HighValue, 100);
  EXPECT_EQ(rec.Position, 30);
  // A high end below the low one is raised to it, so 10 and 5 become 10 to 10, and the position is
  // pulled from 30 to 10.
  b->SetRange(10, 5);
  int32_t lo, hi;
  b->GetRange(lo, hi);
  EXPECT_EQ(lo, 10);
  EXPECT_EQ(hi, 10);
  EXPECT_EQ(b->Position(), 10);
  rec = {0, 50, 20};
  b->Transfer(&rec, tdSetData);
  // A step of 0 just answers the position. The next two run on from there: 20 + 100 stops at 50,
  // and 50 - 100 stops at 0.
  EXPECT_EQ(b->DeltaPos(0), 20);
  EXPECT_EQ(b->DeltaPos(100), 50);
  EXPECT_EQ(b->DeltaPos(-100), 0);
  // A minimum above the maximum is refused by the platform; the range stays.
  try {
    // 60 to 70 is a proper range by itself. It fails because 60 lies above the maximum of 50 still
    // in force.
    b->SetRange(60, 70);
    ADD_FAILURE() << "no error";
  } catch (const EInvalidOperation& e) {
    EXPECT_STREQ(e.what(), "Scrollbar property out of range");
  }
  b->GetRange(lo, hi);
  EXPECT_EQ(lo, 0);
  EXPECT_EQ(hi, 50);
}

TEST_F(ScrollBar, AStepBeyond32BitsStopsAtTheEndItHeadsFor) {
  auto* b = TOWLScrollBar::CreateByData(Form.get(), 5, 0, 0, 100, 0, true);
  b->SetRange(-10, 50);
  constexpr int32_t Big = std::numeric_limits<int32_t>::max(), Low = std::numeric_limits<int32_t>::min();
  struct TRow {
    // 20 + Big and -5 + Low do not fit in 32 bits, and a wrapped sum would end at the wrong side.
    // The last row's sum does fit and is merely limited to -10.
    int32_t From, Delta, After;
  } rows[] = {{20, Big, 50}, {50, Big, 50}, {-5, Low, -10}, {-10, Low, -10}, {0, Low + 1, -10}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(testing::Message() << r.From << " + " << r.Delta);
    b->SetPosition(r.From);
    EXPECT_EQ(b->DeltaPos(r.Delta), r.After);
    EXPECT_EQ(b->Position(), r.After);
  }
}

TEST_F(ScrollBar, ScrollCodesMoveThePosition) {
  auto* b = TOWLScrollBar::CreateByData(Form.get(), 5, 0, 0, 100, 0, true);
  // Different small and large steps show which of the two a code used.
  b->SmallChange = 2;
  b->LargeChange = 10;
  b->SetPosition(50);
  b->HandleNeeded();
  // The rows form a sequence, each starting where the one before ended: 50 - 2 = 48, + 2 = 50, -
  // 10 = 40, + 10 = 50, then the two ends, and a small step that cannot pass 100.
  struct TRow {
    uint32_t Code;
    int32_t After;
  } rows[] = {{0, 48}, {1, 50}, {2, 40}, {3, 50}, {6, 0}, {7, 100}, {1, 100}};
  for (const TRow& r : rows) {
    SCOPED_TRACE(r.Code);
    TMessage m{plat::wm::HScroll, r.Code, reinterpret_cast<intptr_t>(b->Handle()), 0};
    Form->DispatchChildNotification(b, r.Code, m, 5);
    EXPECT_EQ(b->Position(), r.After);
  }
  // The thumb codes take the window's track position, not the message's.
  TMessage thumb{plat::wm::HScroll, 4 | (77u << 16), reinterpret_cast<intptr_t>(b->Handle()), 0};
  Form->DispatchChildNotification(b, 4, thumb, 5);
  EXPECT_EQ(b->Position(), 100); // no drag in progress: the window's own position
  // Code 8 has no response of the scroll bar.
  TMessage end{plat::wm::HScroll, 8, 0, 0};
  EXPECT_FALSE(b->Respond(NotificationResponse(8), end));
}

} // namespace
#endif
