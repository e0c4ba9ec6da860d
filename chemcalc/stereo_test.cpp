#include "chemcalc/stereo.h"

#include <gtest/gtest.h>

#include <thread>

#include "chemcalc/stereo_fixtures.h"
#include "chemcalc/stereo_testutil.h"
#include "chemfiles/sdread_fixtures.h"
#include "core/zyxreg.h"

namespace stereotest {
namespace {

class CIPRanking : public StereoTest {};

// A molecule of atoms (name, implicit hydrogens) and bonds (atom, atom, code).
std::unique_ptr<TMolecule> Build(std::initializer_list<std::pair<std::u16string_view, int32_t>> Atoms,
                                 std::initializer_list<std::array<int32_t, 3>> Bonds) {
  auto m = std::make_unique<TMolecule>();
  for (const auto& [name, nh] : Atoms) m->AddAtom(name)->nH = static_cast<uint8_t>(nh);
  for (const auto& b : Bonds) m->SetBond(b[0], b[1], b[2], true);
  return m;
}

TCodeElement* FindSub(TCodeElement* E, int32_t NCurr) {
  for (int32_t i = 0; i < E->SubCount(); ++i)
    if (E->Sub(i)->NCurr == NCurr) return E->Sub(i);
  return nullptr;
}

std::vector<std::string> Names(TCodeElement* E) {
  std::vector<std::string> r;
  for (int32_t i = 0; i < E->SubCount(); ++i)
    r.push_back(std::string(E->Sub(i)->Name.begin(), E->Sub(i)->Name.end()) +
                (E->Sub(i)->NCurr == 0 ? "*" : ""));
  return r;
}

TEST_F(CIPRanking, ParameterDefaults) {
  TGlobalStereoParams p;
  EXPECT_TRUE(p.ComparePhantomDeepthFlag);
  EXPECT_FALSE(p.DetectSugarStereoFlag || p.DetectSteroidStereoFlag || p.CheckSecStereo ||
               p.CalcRelativeStereoMarkFlag || p.AssignLittleRS || p.AssignBigRS ||
               p.AlreadyInUnique || p.BothAtomsAreChiralFlag);
  TStereoOptions o;
  EXPECT_EQ(o.DirectedStereo, TDirectedStereo::dsThinEndOnly);
  EXPECT_FALSE(o.MarkPotentialChiral || o.MarkBadStereo);
  EXPECT_EQ(o.GetAsFlags(), 8);
  o.SetByFlags(1 | 2 | 4);
  EXPECT_EQ(o.DirectedStereo, TDirectedStereo::dsBothEnds);
  EXPECT_TRUE(o.MarkPotentialChiral && o.MarkBadStereo);
  EXPECT_EQ(o.GetAsFlags(), 7);
  o.SetByFlags(0);
  EXPECT_EQ(o.DirectedStereo, TDirectedStereo::dsIgnore);
}

TEST_F(CIPRanking, OptionsRegistryRoundTrip) {
  const std::u16string_view k = StereoOptionsRegKey;
  for (const char16_t* v : {u"DirectedStereo", u"ThinEndOnly", u"MarkPotentialChiral", u"MarkBadStereo"})
    MakerRegDeleteValue(k, v);
  TStereoOptions o;
  o.DirectedStereo = TDirectedStereo::dsBothEnds;
  o.MarkBadStereo = true;
  o.WriteIni();
  bool b = false;
  EXPECT_TRUE(MakerRegReadBool(k, u"DirectedStereo", b) && b);
  EXPECT_TRUE(MakerRegReadBool(k, u"ThinEndOnly", b) && !b);
  EXPECT_TRUE(MakerRegReadBool(k, u"MarkPotentialChiral", b) && !b);
  EXPECT_TRUE(MakerRegReadBool(k, u"MarkBadStereo", b) && b);
  TStereoOptions r;
  r.ReadIni();
  EXPECT_EQ(r.GetAsFlags(), o.GetAsFlags());
  // Neither direction flag: wedges are not directed. A missing value keeps the setting.
  MakerRegWriteBool(k, u"DirectedStereo", false);
  MakerRegDeleteValue(k, u"MarkBadStereo");
  r.ReadIni();
  EXPECT_EQ(r.DirectedStereo, TDirectedStereo::dsIgnore);
  EXPECT_TRUE(r.MarkBadStereo);
  for (const char16_t* v : {u"DirectedStereo", u"ThinEndOnly", u"MarkPotentialChiral", u"MarkBadStereo"})
    MakerRegDeleteValue(k, v);
}

TEST_F(CIPRanking, ParametersBelongToTheirThread) {
  TGlobalStereoParams& mine = GetGlobalStereoParams();
  EXPECT_EQ(&mine, &GetGlobalStereoParams());
  mine.DetectSugarStereoFlag = true;
  GetStereoOptions().DirectedStereo = TDirectedStereo::dsBothEnds;
  bool otherSugar = true, otherGrowth = false;
  TDirectedStereo otherMode = TDirectedStereo::dsBothEnds;
  {
    TTreeGrowthOff off;
    std::thread t([&] {
      otherSugar = GetGlobalStereoParams().DetectSugarStereoFlag;
      otherMode = GetStereoOptions().DirectedStereo;
      otherGrowth = TreeGrowthEnabled();
      GetGlobalStereoParams().CheckSecStereo = true;
    });
    t.join();
    EXPECT_FALSE(TreeGrowthEnabled());
  }
  EXPECT_TRUE(TreeGrowthEnabled());
  EXPECT_FALSE(otherSugar);
  EXPECT_EQ(otherMode, TDirectedStereo::dsThinEndOnly);
  EXPECT_TRUE(otherGrowth);
  EXPECT_FALSE(mine.CheckSecStereo);
}

TEST_F(CIPRanking, ElementRanks) {
  // T > D > H > fictive h, all below every other element; the rest by atomic number.
  const char16_t* order[] = {u"U ", u"I ", u"BR", u"CL", u"S ", u"O ", u"N ", u"C ", u"HE", u"T ", u"D ", u"H ", u"h "};
  for (size_t i = 0; i + 1 < std::size(order); ++i) {
    SCOPED_TRACE(i);
    EXPECT_GT(ElementRank(order[i]), ElementRank(order[i + 1]));
    TCodeElement a, b;
    a.Name = order[i];
    b.Name = order[i + 1];
    a.DoNextStep = b.DoNextStep = false;
    EXPECT_EQ(TCodeElements::QuickCompare(&a, &b), -1);
    EXPECT_EQ(TCodeElements::QuickCompare(&b, &a), 1);
  }
  TCodeElement em, h;
  em.Name = u"em";
  h.Name = u"h ";
  EXPECT_EQ(TCodeElements::QuickCompare(&em, &h), 1);
  EXPECT_EQ(TCodeElements::QuickCompare(&em, &em), 0);
}

TEST_F(CIPRanking, DoubleBondsAddDuplicates) {
  // Acetic acid from its methyl: the carboxyl carbon sees O, O and a duplicate O, the
  // carbonyl oxygen a duplicate of the carbon.
  auto m = ReadMol(sdtest::k_acetic_acid);
  auto root = TCodeElement::CreateAndCollectSubcodes(m.get(), false, true, 1);
  TCodeElement* c = FindSub(root.get(), 2);
  ASSERT_TRUE(c);
  EXPECT_EQ(Names(c), (std::vector<std::string>{"O ", "O ", "O *"}));
  TCodeElement* carbonyl = FindSub(c, 3);
  ASSERT_TRUE(carbonyl);
  EXPECT_EQ(Names(carbonyl), (std::vector<std::string>{"C *"}));
  EXPECT_EQ(Names(root.get()), (std::vector<std::string>{"C ", "H *", "H *", "H *"}));
}

TEST_F(CIPRanking, AlternatingBondsGiveOneAveragedDuplicate) {
  auto benzene = ReadMol(sdtest::k_benzene);
  auto rootB = TCodeElement::CreateAndCollectSubcodes(benzene.get(), false, true, 1);
  TRearrangableBonds* rb = rootB->RearrangableBonds();
  for (int32_t a = 1; a <= 6; ++a) EXPECT_TRUE(rb->IsAlternatingBond(a, a % 6 + 1));
  // Each ring carbon: one plain carbon duplicate, whichever Kekule bond is double.
  TCodeElement* c2 = FindSub(rootB.get(), 2);
  ASSERT_TRUE(c2);
  EXPECT_EQ(Names(c2), (std::vector<std::string>{"C ", "C *", "H *"}));

  auto pyridine = ReadMol(sdtest::k_pyridine);
  auto root = TCodeElement::CreateAndCollectSubcodes(pyridine.get(), false, true, 1);
  TCodeElement* c = FindSub(root.get(), 2); // the carbon beside N
  ASSERT_TRUE(c);
  TCodeElement* avg = nullptr;
  for (int32_t i = 0; i < c->SubCount(); ++i)
    if (c->Sub(i)->IsAromaPhantom()) avg = c->Sub(i);
  ASSERT_TRUE(avg);
  EXPECT_DOUBLE_EQ(avg->APhValue, 6.5);
  EXPECT_EQ(avg->APhName, u"cn");
  EXPECT_FALSE(avg->DoNextStep);

  // A chain double bond does not alternate.
  auto acid = ReadMol(sdtest::k_acetic_acid);
  TRearrangableBonds chain(acid.get());
  EXPECT_FALSE(chain.IsAlternatingBond(2, 3));
}

TEST_F(CIPRanking, RingClosureDuplicatesCarryTheirDepth) {
  // Cyclobutane: from C1 around the ring the path closes on C1 (path mark 1) at depth 4.
  auto m = Build({{u"C", 2}, {u"C", 2}, {u"C", 2}, {u"C", 2}},
                 {{1, 2, 1}, {2, 3, 1}, {3, 4, 1}, {4, 1, 1}});
  auto root = TCodeElement::CreateAndCollectSubcodes(m.get(), false, true, 1);
  TCodeElement* c3 = FindSub(FindSub(root.get(), 2), 3);
  ASSERT_TRUE(c3);
  TCodeElement* c4 = FindSub(c3, 4);
  ASSERT_TRUE(c4);
  ASSERT_EQ(Names(c4), (std::vector<std::string>{"C *", "H *", "H *"}));
  EXPECT_EQ(c4->Sub(0)->Deepth, 1);
  // Duplicates of one element: the one closing nearer the root ranks higher when asked.
  TCodeElement near, far;
  near.Name = far.Name = u"C ";
  near.DoNextStep = far.DoNextStep = false;
  near.Deepth = 1;
  far.Deepth = 3;
  EXPECT_EQ(TCodeElements::QuickCompare(&near, &far), -1);
  GetGlobalStereoParams().ComparePhantomDeepthFlag = false;
  EXPECT_EQ(TCodeElements::QuickCompare(&near, &far), 0);
}

TEST_F(CIPRanking, SugarFlagRanksByMark3) {
  auto m = Build({{u"C", 0}, {u"F", 0}, {u"CL", 0}, {u"BR", 0}, {u"I", 0}},
                 {{1, 2, 5}, {1, 3, 5}, {1, 4, 5}, {1, 5, 5}});
  EXPECT_EQ(RankedLigands(m.get(), 1), (std::vector<int32_t>{5, 4, 3, 2}));
  GetGlobalStereoParams().DetectSugarStereoFlag = true;
  for (int32_t a = 2; a <= 5; ++a) m->SetAtomMark(a, 3, a - 1);
  EXPECT_EQ(RankedLigands(m.get(), 1), (std::vector<int32_t>{2, 3, 4, 5}));
  // Marked ligands stand above the hydrogen, whatever their element.
  auto ala = ReadMol(k_l_alanine);
  ala->SetAtomMark(1, 3, 1);
  ala->SetAtomMark(3, 3, 2);
  ala->SetAtomMark(6, 3, 3);
  EXPECT_EQ(RankedLigands(ala.get(), 2), (std::vector<int32_t>{1, 3, 6, 0}));
}

TEST_F(CIPRanking, TreesStopAtDepthTen) {
  // CHF with two chains of n carbons ending in Cl and Br: the halogens stand at depth n + 1.
  auto chains = [](int32_t n) {
    auto m = Build({{u"C", 1}, {u"F", 0}}, {{1, 2, 5}});
    for (int32_t side = 0; side < 2; ++side) {
      int32_t prev = 1;
      for (int32_t i = 0; i < n; ++i) {
        m->AddAtom(u"C")->nH = 2;
        m->SetBond(prev, m->AtomsCount(), 5, true);
        prev = m->AtomsCount();
      }
      m->AddAtom(side ? u"BR" : u"CL");
      m->SetBond(prev, m->AtomsCount(), 5, true);
    }
    return m;
  };
  auto seen = chains(9);
  EXPECT_TRUE(IsCIPStereoCentre(seen.get(), 1));
  auto beyond = chains(10);
  EXPECT_FALSE(IsCIPStereoCentre(beyond.get(), 1));
}

TEST_F(CIPRanking, IsotopesDecideOnlyBesideSuspectBonds) {
  // Propan-2-ol with one 13C methyl: not a centre, unless C2 carries a wedge.
  auto m = ReadMol(k_propan_2_ol);
  m->SetAtomIsotope(1, 13);
  EXPECT_FALSE(IsCIPStereoCentre(m.get(), 2));
  m->SetBond(2, 3, 15, true); // a down wedge from C2
  EXPECT_TRUE(IsCIPStereoCentre(m.get(), 2));
  EXPECT_EQ(RankedLigands(m.get(), 2), (std::vector<int32_t>{4, 1, 3, 0}));
  m->SetAtomIsotope(1, 0);
  EXPECT_FALSE(IsCIPStereoCentre(m.get(), 2));
}

TEST_F(CIPRanking, UniqueOfShortLists) {
  TCodeElements none(&GetGlobalStereoParams());
  EXPECT_TRUE(none.Unique());
  auto m = Build({{u"C", 3}, {u"O", 1}}, {{1, 2, 5}});
  auto root = TCodeElement::CreateAndCollectSubcodes(m.get(), false, false, 1);
  EXPECT_EQ(root->SubCount(), 1);
  EXPECT_TRUE(root->SubCodes->Unique());
  // With the hydrogens three leaves tie.
  auto withH = TCodeElement::CreateAndCollectSubcodes(m.get(), false, true, 1);
  EXPECT_FALSE(withH->SubCodes->Unique());
  // The root counts every node: the oxygen, its hydrogen and the three hydrogens.
  EXPECT_EQ(withH->Count, 5);
}

} // namespace
} // namespace stereotest
