#include "chemcalc/isotb.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "chemcalc/chemcalc_testutil.h"
#include "core/memstreams.h"
#include "core/streamtest.h"
#include "molecule/mol_data_testutil.h"

namespace {

class IsotopeTableTest : public TElementTableTest {
protected:
  static TIsotopeTable& Global() {
    TIsotopeTable* t = GlobalIsotopeTable();
    EXPECT_NE(t, nullptr);
    return *t;
  }
  static TIsotopeList& Isotopes(std::u16string_view Symbol) {
    TIsotopeElement* e = Global().SearchElement(Symbol);
    EXPECT_NE(e, nullptr) << "no element";
    return *e->FIsotops;
  }
  static const TIsotopeItem* IsotopeOf(std::u16string_view Symbol, int32_t MassNum) {
    TIsotopeList& l = Isotopes(Symbol);
    int32_t pos = 0;
    return l.SearchByNum(MassNum, pos) ? l.Item(pos) : nullptr;
  }
};

// One isotope record of the resource, written field by field.
struct TRecord {
  uint16_t Isotope;
  std::string Abundance, Mass, HalfLife;
};

// 113 blocks: the given ones at their element-table rows, every other block empty.
std::vector<uint8_t> Blocks(const std::vector<std::pair<int, std::vector<TRecord>>>& Given) {
  auto shortStr = [](TBytes& b, const std::string& s) {
    b.U8(static_cast<uint8_t>(s.size())).Raw(s.data(), s.size());
  };
  TBytes b;
  for (int i = 0; i < IsotopeBlockCount; ++i) {
    const std::vector<TRecord>* recs = nullptr;
    for (const auto& g : Given)
      if (g.first == i) recs = &g.second;
    b.U8(recs ? static_cast<uint8_t>(recs->size()) : 0);
    if (!recs) continue;
    for (const TRecord& r : *recs) {
      b.U16(r.Isotope);
      shortStr(b, r.Abundance);
      shortStr(b, r.Mass);
      shortStr(b, r.HalfLife);
      b.U8(r.HalfLife.empty() ? 0 : 1);
    }
  }
  return b.B;
}

std::unique_ptr<TAtomsMassData> Read(const std::vector<uint8_t>& Bytes) {
  return ReadAtomsMassData(streamtest::StreamOf(Bytes).get());
}

int Row(std::u16string_view Symbol) { return ElementTable->GetNameInd(Symbol, true); }

} // namespace

TEST(HalfLife, TextsToSeconds) {
  struct Case {
    const char16_t* Text;
    double Seconds;
  };
  const Case cases[] = {
      {u"12.32 y", 388523520.0},
      {u"150 ms", 0.15},
      {u"5730 y", 5730.0 * 31536000.0},
      {u"20.3 min", 1218.0},
      {u"14.997 h", 14.997 * 3600.0},
      {u"53.22 d", 53.22 * 86400.0},
      {u"122.24 s", 122.24},
      {u"1.5 * 10^{6} y", 1.5e6 * 31536000.0},
      {u"1.55 * 10^{5}", 0},   // no unit
      {u"22.00 m", 0},         // "m" is no unit
      {u"about 5 y", 0},       // unreadable value
      {u"", 0},
      {u"  4.2 * 10^{6}   y", 4.2e6 * 31536000.0},
      {u"5 y ", 0}, // split at the last blank: no unit
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.Text, c.Text + std::char_traits<char16_t>::length(c.Text)));
    EXPECT_NEAR(HalfLifeToSeconds(c.Text), c.Seconds, c.Seconds * 1e-12);
  }
  double v = 0;
  EXPECT_TRUE(StrToFloatPow10(u"1.5 * 10^{6}", v));
  EXPECT_DOUBLE_EQ(v, 1.5e6);
  EXPECT_FALSE(StrToFloatPow10(u"10^{", v));
}

TEST_F(IsotopeTableTest, ElementsWithoutAbundanceTextsCountWithTheirLongestLivedIsotope) {
  // Technetium and promethium as in published data; francium written with "m", which is
  // no unit, so none of its isotopes is chosen.
  auto data = Read(Blocks({
      {Row(u"Tc"),
       {{97, "", "96.9063667", "2.6 * 10^{6} y"},
        {98, "", "97.9072124", "4.2 * 10^{6} y"},
        {99, "", "98.9062508", "2.111 * 10^{5} y"}}},
      {Row(u"Pm"), {{145, "", "144.9127559", "17.7 y"}, {147, "", "146.915145", "2.6234 y"}}},
      {Row(u"Fr"), {{221, "", "221.0142552", "4.8 m"}, {223, "", "223.019736", "22.00 m"}}},
      // An abundance text, even "0", keeps the element as read.
      {Row(u"Po"), {{209, "0", "208.9824308", "124 y"}}},
      {Row(u"C"),
       {{11, "0", "11.0114336", "20.364 min"},
        {12, "98.9", "12", ""},
        {13, "1.1", "13.00335483", ""},
        {14, "0", "14.0032419884", "5730 y"}}},
  }));
  ASSERT_NE(data, nullptr);
  EXPECT_EQ((*data)[Row(u"Fr")][1].HalfLifeSec, 0);
  EXPECT_TRUE((*data)[Row(u"C")][3].Brackets);
  auto table = TIsotopeTable::InitBin(data.get());
  ASSERT_EQ(table->Count(), ElementTable->Count());

  TIsotopeList& tc = *table->SearchElement(u"Tc")->FIsotops;
  EXPECT_EQ(tc.Item(1)->MassNum, 98);
  EXPECT_EQ(tc.Item(1)->Abundance, 100);
  EXPECT_EQ(tc.Item(0)->Abundance, 0);
  EXPECT_DOUBLE_EQ(tc.GetMaxAbundMass(), 97.9072124);
  EXPECT_DOUBLE_EQ(table->SearchElement(u"Pm")->FIsotops->GetMaxAbundMass(), 144.9127559);

  TIsotopeList& fr = *table->SearchElement(u"Fr")->FIsotops;
  EXPECT_EQ(fr.GetMaxAbund(), 0);
  EXPECT_DOUBLE_EQ(fr.GetMaxAbundMass(), 221.0142552); // the lightest

  EXPECT_EQ(table->SearchElement(u"Po")->FIsotops->GetMaxAbund(), 0);

  TIsotopeList& c = *table->SearchElement(u"C")->FIsotops;
  ASSERT_EQ(c.Count(), 4);
  const int32_t nums[] = {11, 12, 13, 14};
  const double abund[] = {0, 98.9, 1.1, 0};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(c.Item(i)->MassNum, nums[i]);
    EXPECT_DOUBLE_EQ(c.Item(i)->Abundance, abund[i]);
  }
  EXPECT_EQ(c.GetMaxAbundMass(), 12);

  // Elements without a block entry are present with no isotopes.
  TIsotopeElement* n = table->SearchElement(u"N");
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->FIsotops->Count(), 0);
  EXPECT_EQ(n->FIsotops->GetMaxAbundMass(), 0);
  EXPECT_EQ(n->FAtomNum, 7);
  EXPECT_DOUBLE_EQ(n->FAverMass, 14.0067);
}

TEST_F(IsotopeTableTest, DamagedResourcesLeaveNoIsotopeData) {
  std::vector<uint8_t> good = Blocks({{Row(u"C"), {{12, "98.9", "12", ""}, {13, "1.1", "13", ""}}}});
  ASSERT_NE(Read(good), nullptr);

  std::vector<uint8_t> truncated(good.begin(), good.end() - 1);
  EXPECT_EQ(Read(truncated), nullptr);

  // The count byte claims a third record that is not there.
  std::vector<uint8_t> shortCount = good;
  shortCount[static_cast<size_t>(Row(u"C"))] = 200;
  EXPECT_EQ(Read(shortCount), nullptr);

  // A record cut inside its texts.
  std::vector<uint8_t> cut(good.begin(), good.begin() + Row(u"C") + 6);
  EXPECT_EQ(Read(cut), nullptr);

  EXPECT_EQ(Read({}), nullptr);
  EXPECT_EQ(ReadAtomsMassData(nullptr), nullptr);

  // Absurd numbers in the texts are taken as they are, without raising.
  auto absurd = Read(Blocks({{Row(u"N"), {{14, "x", "1e300", "1 y"}, {15, "1", "nan", ""}}}}));
  ASSERT_NE(absurd, nullptr);
  auto odd = TIsotopeTable::InitBin(absurd.get());
  EXPECT_EQ(odd->SearchElement(u"N")->FIsotops->Count(), 2);

  // Without raw data every element is there, without isotopes.
  auto table = TIsotopeTable::InitBin(nullptr);
  ASSERT_EQ(table->Count(), ElementTable->Count());
  EXPECT_EQ(table->SearchElement(u"Cl")->FIsotops->Count(), 0);
}

TEST_F(IsotopeTableTest, SearchLowerCasesOnlyTheSecondCharacter) {
  EXPECT_EQ(Global().SearchElement(u"CL"), Global().SearchElement(u"Cl"));
  ASSERT_NE(Global().SearchElement(u"CL"), nullptr);
  EXPECT_EQ(Global().SearchElement(u"CL")->FAtomNum, 17);
  EXPECT_EQ(Global().SearchElement(u"cl"), nullptr);
  EXPECT_EQ(Global().SearchElement(u" C "), Global().SearchElement(u"C"));
  EXPECT_EQ(Global().SearchElement(u"c"), nullptr);
  EXPECT_EQ(Global().SearchElement(u""), nullptr);
  EXPECT_EQ(Global().SearchElement(u"Xx"), nullptr);
}

TEST_F(IsotopeTableTest, ShippedDataMatchesPublishedValues) {
  struct Case {
    const char16_t* Symbol;
    int32_t MassNum;
    double Mass;
    double Abundance; // -1: not checked
  };
  const Case cases[] = {
      {u"H", 1, 1.00782503, 99.9885},   {u"C", 12, 12.0, 98.93},
      {u"C", 13, 13.00335484, 1.07},    {u"C", 14, 14.00324199, 0},
      {u"Cl", 35, 34.96885268, 75.76},  {u"Cl", 37, 36.96590260, 24.24},
      {u"O", 16, 15.99491462, 99.757},  {u"N", 14, 14.00307401, 99.636},
      {u"Na", 23, 22.98976928, 100},    {u"Fe", 56, 55.93493633, 91.754},
      {u"Br", 79, 78.9183376, 50.69},   {u"I", 127, 126.9044719, 100},
      {u"U", 238, 238.0507884, 99.2742}, {u"Tc", 97, 96.9063667, 100},
      {u"Pm", 145, 144.9127559, 100},   {u"T", 3, 3.01604928, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.MassNum << " of row "
                                    << Row(c.Symbol));
    const TIsotopeItem* it = IsotopeOf(c.Symbol, c.MassNum);
    ASSERT_NE(it, nullptr);
    EXPECT_NEAR(it->Mass, c.Mass, 1e-8);
    EXPECT_NEAR(it->Abundance, c.Abundance, 1e-9);
  }
  struct Most {
    const char16_t* Symbol;
    int32_t MassNum;
  };
  const Most most[] = {{u"Cl", 35}, {u"Fe", 56}, {u"Sn", 120}, {u"C", 12}, {u"H", 1},
                       {u"Pb", 208}, {u"Ra", 226}, {u"Pu", 244}, {u"Fr", 223}};
  for (const Most& m : most) {
    SCOPED_TRACE(testing::Message() << "most abundant, row " << Row(m.Symbol));
    TIsotopeList& l = Isotopes(m.Symbol);
    EXPECT_EQ(TrueRound(l.GetMaxAbundMass()), m.MassNum);
  }
  // Hydrogen lists 1 to 7; deuterium and tritium are elements with one isotope each.
  EXPECT_EQ(Isotopes(u"H").Count(), 7);
  for (auto [sym, num] : {std::pair{u"D", 2}, std::pair{u"T", 3}}) {
    TIsotopeElement* e = Global().SearchElement(sym);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->FAtomNum, 1);
    ASSERT_EQ(e->FIsotops->Count(), 1);
    EXPECT_EQ(e->FIsotops->Item(0)->MassNum, num);
  }
}

TEST_F(IsotopeTableTest, ShippedDataFollowsTheAuthoringRules) {
  const TAtomsMassData* data = AtomsMassData();
  ASSERT_NE(data, nullptr);
  int32_t withIsotopes = 0;
  for (int i = 0; i < IsotopeBlockCount; ++i) {
    const TOneElementMassesData& block = (*data)[i];
    SCOPED_TRACE(testing::Message() << "row " << i);
    // Every nuclide from the lightest to the heaviest, in order, none missing between.
    for (size_t k = 1; k < block.size(); ++k) EXPECT_EQ(block[k].Isotope, block[k - 1].Isotope + 1);
    if (!block.empty()) ++withIsotopes;
    bool anyAbundance = false, allAbundance = true;
    for (const TElementMassData& r : block) {
      EXPECT_EQ(r.Brackets, !r.HalfLife.empty());
      if (!r.HalfLife.empty()) {
        EXPECT_GT(r.HalfLifeSec, 0);
      }
      anyAbundance |= !r.Abundance.empty();
      allAbundance &= !r.Abundance.empty();
    }
    EXPECT_EQ(anyAbundance, allAbundance);
  }
  EXPECT_EQ(withIsotopes, IsotopeBlockCount);
  // Every nuclide of the shipped table, read alike by every build.
  size_t records = 0;
  for (int i = 0; i < IsotopeBlockCount; ++i) records += (*data)[i].size();
  EXPECT_EQ(records, 3149u);
}

// Nuclides of medicine, of the PET and of the drip lines are known: each mass number a file
// may give them is found (the search refuses only one no nuclide has).
TEST_F(IsotopeTableTest, EveryKnownNuclideIsFound) {
  const std::pair<const char16_t*, int32_t> known[] = {
      {u"Bi", 213}, {u"Sc", 44}, {u"Y", 86}, {u"C", 15}, {u"C", 10}, {u"C", 9}, {u"C", 20},
      {u"H", 4},    {u"Li", 11}, {u"U", 242}, {u"C", 8}, {u"C", 22}, {u"Ac", 225}, {u"Lu", 177}};
  for (const auto& [symbol, mass] : known) {
    SCOPED_TRACE(testing::Message() << Row(symbol) << " " << mass);
    int32_t at = -1;
    EXPECT_TRUE(Isotopes(symbol).SearchByNum(mass, at));
    EXPECT_GE(at, 0);
  }
  // None lighter or heavier than the known ones, nor of an element past them.
  int32_t at = -1;
  for (int32_t mass : {7, 23, 183, 226}) EXPECT_FALSE(Isotopes(u"C").SearchByNum(mass, at)) << mass;
  // The masses of the isotopes added are those of the nuclides: carbon 9 is 9.03104 u.
  EXPECT_TRUE(Isotopes(u"C").SearchByNum(9, at));
  EXPECT_NEAR(Isotopes(u"C").Item(at)->Mass, 9.0310367, 1e-6);
  // An element without a natural composition still stands for its longest-lived isotope.
  EXPECT_EQ(TrueRound(Isotopes(u"Tc").GetMaxAbundMass()), 97);
}

TEST_F(IsotopeTableTest, StreamFormsReadBack) {
  TMemStream s;
  Global().Store(s);
  s.Seek(0);
  auto back = TSortedColl::Load<TIsotopeTable>(s);
  ASSERT_TRUE(s.Valid());
  ASSERT_EQ(back->Count(), Global().Count());
  for (int32_t i = 0; i < back->Count(); ++i) {
    const TIsotopeElement* a = Global().Item(i);
    const TIsotopeElement* b = back->Item(i);
    ASSERT_EQ(a->FElem, b->FElem);
    EXPECT_EQ(a->FAtomNum, b->FAtomNum);
    ASSERT_EQ(a->FIsotops->Count(), b->FIsotops->Count());
    for (int32_t k = 0; k < a->FIsotops->Count(); ++k) {
      EXPECT_EQ(a->FIsotops->Item(k)->Mass, b->FIsotops->Item(k)->Mass);
      EXPECT_EQ(a->FIsotops->Item(k)->Abundance, b->FIsotops->Item(k)->Abundance);
      EXPECT_EQ(a->FIsotops->Item(k)->MassNum, b->FIsotops->Item(k)->MassNum);
    }
  }

  // An element whose list is damaged keeps its symbol and has no isotopes.
  TMemStream e;
  e.WriteInt16(6);
  e.WriteShortString(u"C");
  e.WriteInt16(5); // count
  e.WriteInt16(3); // limit below the count
  e.WriteInt16(5);
  e.Seek(0);
  TIsotopeElement damaged(e);
  EXPECT_EQ(damaged.FElem, u"C");
  EXPECT_EQ(damaged.FIsotops->Count(), 0);
}

TEST_F(IsotopeTableTest, ThreadsShareOneTable) {
  // Built afresh by whichever thread comes first.
  FreeIsotopeData();
  std::vector<TIsotopeTable*> seen(4, nullptr);
  std::vector<std::thread> threads;
  for (size_t i = 0; i < seen.size(); ++i)
    threads.emplace_back([&seen, i] { seen[i] = GlobalIsotopeTable(); });
  for (std::thread& t : threads) t.join();
  for (TIsotopeTable* t : seen) EXPECT_EQ(t, GlobalIsotopeTable());
  EXPECT_NE(GlobalIsotopeTable(), nullptr);
}
