#include "molecule/labelmemo.h"

#include <gtest/gtest.h>

#include <atomic>
#include <map>
#include <new>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/workbudget_testutil.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "molecule/labels_testutil.h"
#include "molecule/moleculs.h"
#include "platform/unicode.h"

namespace {

// Atom names with their hydrogens, "R " left out: enough to tell the labels below apart.
std::string MemoAtoms(const TMolecule& M) {
  std::map<std::string, int> counts;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    const TAtom* a = M.AtomPtr(i - 1);
    if (a->Name == u"R ") continue;
    ++counts[plat::Utf16ToUtf8(a->Name)];
    counts["H "] += a->nH;
  }
  std::string r;
  for (const auto& [name, n] : counts) r += name + std::to_string(n) + " ";
  return r;
}

std::string MemoAnswer(std::u16string_view Label) {
  try {
    return MemoAtoms(*TFromTextMolecule::Create(Label, true, TLabelSide::Unknown, TCallBudget()));
  } catch (const EFail&) {
    return "refused";
  }
}

class LabelMemory : public ShippedLabelRulesTest {
protected:
  void SetUp() override {
    ShippedLabelRulesTest::SetUp();
    // The shipped rules, never a file of the machine's.
    ExpandFoldersHook = [] { return std::vector<std::u16string>{u"/nonexistent-tbx-root"}; };
  }
  plat::test::TScopedSet<TLabelReadingHook> FReading{LabelReadingHook};
};

TEST(LabelMemo, KeepsAtMostItsBound) {
  TLabelMemo memo;
  TLabelMemo::TEntry out;
  const TLabelReadingKey a{u"OMe", true, TLabelSide::Unknown, 255, false, true};
  EXPECT_EQ(memo.Find(a, out), TLabelMemo::TFound::No);
  memo.Keep(a, {nullptr, 1234, std::nullopt});
  EXPECT_EQ(memo.Find(a, out), TLabelMemo::TFound::Refused);
  EXPECT_EQ(out.Steps, 1234) << "what the reading cost is kept with it";
  // Every field tells keys apart.
  for (TLabelReadingKey b :
       {TLabelReadingKey{u"OEt", true, TLabelSide::Unknown, 255, false, true},
        TLabelReadingKey{u"OMe", false, TLabelSide::Unknown, 255, false, true},
        TLabelReadingKey{u"OMe", true, TLabelSide::Right, 255, false, true},
        TLabelReadingKey{u"OMe", true, TLabelSide::Unknown, 1, false, true},
        TLabelReadingKey{u"OMe", true, TLabelSide::Unknown, 255, true, true},
        TLabelReadingKey{u"OMe", true, TLabelSide::Unknown, 255, false, false}})
    EXPECT_EQ(memo.Find(b, out), TLabelMemo::TFound::No);
  for (size_t i = 0; i < 3 * TLabelMemo::MaxLabels; ++i) {
    memo.Keep({plat::Utf8ToUtf16(std::to_string(i)), true, TLabelSide::Unknown, 0, false, false},
              {});
    EXPECT_LE(memo.Size(), TLabelMemo::MaxLabels);
  }
}

// The thread's parameters that change a reading are in the key: a label read under another
// radical marker is read again, not taken from the memory.
TEST_F(LabelMemory, TheThreadsParametersAreInTheKey) {
  EXPECT_EQ(MemoAnswer(u"NH3+"), "H 3 N 1 ");
  EXPECT_EQ(MemoAnswer(u"NH3+"), "H 3 N 1 ");
  EXPECT_TRUE(LastLabelWork().Remembered);
  TGlobalMolParams& p = GlobalMolParams();
  const int32_t marker = p.RadicalCharge;
  p.RadicalCharge = 1;
  MemoAnswer(u"NH3+");
  EXPECT_FALSE(LastLabelWork().Remembered);
  p.RadicalCharge = marker;
  MemoAnswer(u"NH3+");
  EXPECT_TRUE(LastLabelWork().Remembered);
}

// Out of memory and faults of the program leave the reader as themselves, and are not
// remembered as the label's refusal.
TEST_F(LabelMemory, OnlyTheReadersOwnRefusalsAreKept) {
  LabelReadingHook = [] { throw std::bad_alloc(); };
  EXPECT_THROW(TFromTextMolecule::Create(u"SO2Me", true, TLabelSide::Unknown, TCallBudget()),
               std::bad_alloc);
  LabelReadingHook = [] { throw std::logic_error("fault"); };
  EXPECT_THROW(TFromTextMolecule::Create(u"SO2Me", true, TLabelSide::Unknown, TCallBudget()),
               std::logic_error);
  LabelReadingHook = nullptr;
  EXPECT_EQ(MemoAnswer(u"SO2Me"), "C 1 H 3 O 2 S 1 ");
  EXPECT_FALSE(LastLabelWork().Remembered);
  EXPECT_EQ(MemoAnswer(u"Xx"), "refused");
  EXPECT_EQ(MemoAnswer(u"Xx"), "refused");
  EXPECT_TRUE(LastLabelWork().Remembered);
}

// Readers on several threads while the rules are dropped and loaded again: every answer is
// the one read alone, and nothing a reader uses is freed under it.
TEST_F(LabelMemory, ReadersWhileTheRulesAreReloaded) {
  const std::u16string labels[] = {u"SO2Me",   u"OMe", u"CO2Et", u"NHAc", u"Xx",
                                   u"Me2NSO2", u"OTs", u"CH2OH", u"tBu",  u"PO3H2"};
  std::vector<std::string> alone;
  for (const std::u16string& l : labels) alone.push_back(MemoAnswer(l));
  std::atomic<bool> stop{false};
  std::atomic<int> wrong{0};
  std::vector<std::thread> readers;
  for (int t = 0; t < 3; ++t)
    readers.emplace_back([&, t] {
      for (int round = 0; round < 40; ++round)
        for (size_t k = 0; k < std::size(labels); ++k) {
          const size_t i = (k + size_t(t) * 3) % std::size(labels);
          if (MemoAnswer(labels[i]) != alone[i]) ++wrong;
        }
    });
  std::thread reloader([&] {
    while (!stop) {
      FreeExpandRules();
      ExpandRules();
      std::this_thread::yield();
    }
  });
  for (std::thread& r : readers) r.join();
  stop = true;
  reloader.join();
  EXPECT_EQ(wrong, 0);
}

} // namespace
