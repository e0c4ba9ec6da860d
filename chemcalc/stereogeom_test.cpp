#include "chemcalc/stereogeom.h"

#include <gtest/gtest.h>

#include <map>

#include "chemcalc/stereo_fixtures.h"
#include "chemcalc/stereo_testutil.h"
#ifndef _WIN32
#include "chemcalc/inchi_dll.h"
#include "core/workbudget_testutil.h"
#include "platform/unicode.h"
#endif

namespace stereotest {
namespace {

class StereoGeom : public StereoTest {};

struct TCentreCase {
  const char* Name;
  std::string_view Mol;
  const char* Key; // published standard InChIKey
  int32_t Centre;
  std::vector<int32_t> Ligands; // atom numbers, 0 the implicit hydrogen
  char16_t Letter;
};

const TCentreCase CentreCases[] = {
    {"L-alanine", k_l_alanine, "QNAYBMKLOCPYGJ-REOHCLBHSA-N", 2, {6, 3, 1, 0}, u'S'},
    {"D-alanine", k_d_alanine, "QNAYBMKLOCPYGJ-UWTATZPHSA-N", 2, {6, 3, 1, 0}, u'R'},
    // CH2SH above COOH: S outranks O at the second sphere.
    {"L-cysteine", k_l_cysteine, "XUJNEKJLAYXESH-REOHCLBHSA-N", 2, {6, 1, 3, 0}, u'R'},
    // CHO (O, O, H) above CH2OH (O, H, H).
    {"(R)-glyceraldehyde", k_r_glyceraldehyde, "MNQZXJOMYWMBOU-VKHMYHEASA-N", 2, {5, 3, 1, 0}, u'R'},
    {"L-lactic acid", k_l_lactic_acid, "JVTAAEKCZFNVCJ-REOHCLBHSA-N", 2, {6, 3, 1, 0}, u'S'},
    {"(R)-butan-2-ol", k_r_butan_2_ol, "BTANRVKWQNVYAZ-SCSAIBSYSA-N", 3, {5, 2, 4, 0}, u'R'},
    {"(R)-CHFClBr", k_r_chfclbr, "YNKZSBSRKWVMEZ-SFOWXEAESA-N", 2, {4, 3, 1, 0}, u'R'},
    {"(S)-ethanol-1-d", k_s_ethanol_1_d, "LFQSCWFLJHTTHZ-SKEHDUAGSA-N", 2, {4, 1, 3, 0}, u'S'},
    // COOH > T > D > H: by the element-table index tritium would outrank the carboxyl.
    {"(R)-CHDT-COOH", k_r_chdt_cooh, "QTBSBXVTEAMEQO-JNGZLSEDSA-N", 4, {2, 6, 5, 0}, u'R'},
};

char16_t Mirror(char16_t C) {
  switch (C) {
  case u'R': return u'S';
  case u'S': return u'R';
  case u'r': return u's';
  case u's': return u'r';
  default: return C;
  }
}

TEST_F(StereoGeom, PublishedCentresRankAndRead) {
  for (const TCentreCase& c : CentreCases) {
    SCOPED_TRACE(c.Name);
    auto m = ReadMol(c.Mol);
    ASSERT_TRUE(m);
    EXPECT_TRUE(IsCIPStereoCentre(m.get(), c.Centre));
    EXPECT_EQ(RankedLigands(m.get(), c.Centre), c.Ligands);
    EXPECT_EQ(Letter(CIPLetter(m.get(), c.Centre)), Letter(c.Letter));
    // The mirror image drawing.
    m->InvertStereoPairs();
    EXPECT_EQ(Letter(CIPLetter(m.get(), c.Centre)), Letter(Mirror(c.Letter)));
  }
}

TEST_F(StereoGeom, CholesterolHasItsEightCentres) {
  // 3S, 8S, 9S, 10R, 13R, 14S, 17R, 20R by the fixture's atom numbers.
  const std::map<int32_t, char16_t> expected = {{24, u'S'}, {17, u'S'}, {16, u'S'}, {21, u'R'},
                                                {13, u'R'}, {12, u'S'}, {9, u'R'},  {2, u'R'}};
  auto m = ReadMol(k_cholesterol);
  ASSERT_TRUE(m);
  for (bool inverted : {false, true}) {
    SCOPED_TRACE(inverted ? "mirror image" : "cholesterol");
    for (int32_t a = 1; a <= m->AtomsCount(); ++a) {
      SCOPED_TRACE(a);
      auto it = expected.find(a);
      char16_t want = it == expected.end() ? 0 : it->second;
      EXPECT_EQ(Letter(CIPLetter(m.get(), a)), Letter(inverted ? Mirror(want) : want));
    }
    m->InvertStereoPairs();
  }
}

TEST_F(StereoGeom, SymmetricAtomsAreNoCentres) {
  auto propanol = ReadMol(k_propan_2_ol);
  EXPECT_FALSE(IsCIPStereoCentre(propanol.get(), 2));
  EXPECT_EQ(CIPLetter(propanol.get(), 2), 0);
  auto pentanol = ReadMol(k_pentan_3_ol);
  EXPECT_FALSE(IsCIPStereoCentre(pentanol.get(), 3));
  EXPECT_EQ(CIPLetter(pentanol.get(), 3), 0);
}

TEST_F(StereoGeom, PseudoAsymmetricCentreOfMesoTriol) {
  auto meso = ReadMol(k_meso_pentanetriol);
  ASSERT_TRUE(meso);
  // The drawing is (2R,3s,4S): R before S decides the two carbon branches (rule 5).
  EXPECT_EQ(Letter(CIPLetter(meso.get(), 2)), "R");
  const char16_t c3 = CIPLetter(meso.get(), 4);
  EXPECT_EQ(Letter(c3), "s");
  EXPECT_EQ(RankedLigands(meso.get(), 4), (std::vector<int32_t>{5, 2, 6, 0}));
  // C2 and C4 are mirror images of each other.
  EXPECT_EQ(Letter(CIPLetter(meso.get(), 6)), Letter(Mirror(CIPLetter(meso.get(), 2))));
  // Only the wedge at C3 turned: the other meso form.
  meso->SetBond(4, 5, InvertStereoBondCode(meso->GetBond(4, 5)), true);
  EXPECT_EQ(Letter(CIPLetter(meso.get(), 4)), Letter(Mirror(c3)));

  auto rr = ReadMol(k_rr_pentanetriol);
  ASSERT_TRUE(rr);
  EXPECT_EQ(Letter(CIPLetter(rr.get(), 2)), "R");
  EXPECT_EQ(Letter(CIPLetter(rr.get(), 6)), "R");
  EXPECT_EQ(Letter(CIPLetter(rr.get(), 4)), "none");
}

#ifndef _WIN32
// The drawings themselves: their standard InChIKeys are the published ones.
TEST_F(StereoGeom, FixturesAreThePublishedStereoisomers) {
  TInchiHandler h(u"", true);
  TInchi_DllOptions std;
  std.UseDefault = true;
  for (const TCentreCase& c : CentreCases) {
    SCOPED_TRACE(c.Name);
    auto m = ReadMol(c.Mol);
    EXPECT_EQ(plat::Utf16ToUtf8(h.GetInchiKey(m.get(), &std, TCallBudget())), c.Key);
  }
  const std::pair<std::string_view, const char*> more[] = {
      {k_cholesterol, "HVYWMOMLDIMFJA-DPAQBDIFSA-N"},
      {k_meso_pentanetriol, "JJAIIULJXXEFLV-ZXFHETKHSA-N"},
      {k_e_but_2_ene, "IAQRGUVFOMOMEM-ONEGZZNKSA-N"},
      {k_z_but_2_ene, "IAQRGUVFOMOMEM-ARJAWSKDSA-N"},
      {k_tiglic_acid, "UIERETOOQGIECD-ONEGZZNKSA-N"},
      {k_angelic_acid, "UIERETOOQGIECD-ARJAWSKDSA-N"},
      {k_trans_cyclodecene, "UCIYGNATMHQYCT-OWOJBTEDSA-N"},
  };
  for (const auto& [mol, key] : more) {
    SCOPED_TRACE(key);
    auto m = ReadMol(mol);
    EXPECT_EQ(plat::Utf16ToUtf8(h.GetInchiKey(m.get(), &std, TCallBudget())), key);
  }
}
#endif

// ---- Double bonds ----

TEST_F(StereoGeom, DrawnDoubleBondsGiveEOrZ) {
  struct TCase {
    const char* Name;
    std::string_view Mol;
    int32_t N1, N2;
    bool Stereo;
    int32_t Mark; // 0 none
  } cases[] = {
      {"(E)-but-2-ene", k_e_but_2_ene, 2, 3, true, StereoMarkE},
      {"(Z)-but-2-ene", k_z_but_2_ene, 2, 3, true, StereoMarkZ},
      {"tiglic acid", k_tiglic_acid, 2, 3, true, StereoMarkE},
      {"angelic acid", k_angelic_acid, 2, 3, true, StereoMarkZ},
      // Two methyls at one end.
      {"2-methylbut-2-ene", k_methylbutene, 2, 3, true, 0},
      {"substituent at 175 degrees", k_but_2_ene_175, 2, 3, true, 0},
      {"cyclohexene", k_cyclohexene, 3, 4, false, 0},
      {"allene", k_penta_2_3_diene, 2, 3, false, 0},
      {"trans-cyclodecene", k_trans_cyclodecene, 6, 7, true, StereoMarkE},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = ReadMol(c.Mol);
    ASSERT_TRUE(m);
    EXPECT_EQ(IsStereoDoubleBond(m.get(), c.N1, c.N2), c.Stereo);
    EXPECT_EQ(IsStereoDoubleBond(m.get(), c.N2, c.N1), c.Stereo);
    m->ClearAtomMarks(4);
    DetectDoubleBondEZ(m.get(), c.N1, c.N2);
    if (c.Stereo) {
      EXPECT_EQ(m->GetAtomMark(c.N1, 4), c.Mark);
      EXPECT_EQ(m->GetAtomMark(c.N2, 4), c.Mark);
    }
  }
}

// ---- Signs and wedges ----

TEST_F(StereoGeom, SignOfFourLigands) {
  auto sign = [](std::initializer_list<TLigandInfo> L) {
    TLigandsInfo li;
    for (const TLigandInfo& l : L) li.AddLigand(l.X, l.Y, l.Z);
    return li.GetSign();
  };
  // Three ligands at 120 degrees around the centre (the fourth), the first raised.
  const TLigandInfo a{0, -100, 100}, b{87, 50, 0}, c{-87, 50, 0}, h{0, 0, 0};
  const int32_t up = sign({a, b, c, h});
  EXPECT_NE(up, 0);
  EXPECT_EQ(sign({{0, -100, -100}, b, c, h}), -up);
  EXPECT_EQ(sign({a, c, b, h}), -up);
  // Nearly collinear in-plane ligands decide nothing without a wedge among them.
  EXPECT_EQ(sign({{0, 0, 0}, {100, 1, 0}, {-100, 0, 0}, {0, 100, 0}}), 0);
  // Two neighbouring ligands raised agree; one raised and one lowered contradict.
  EXPECT_EQ(sign({a, {87, 50, 100}, c, h}), up);
  EXPECT_EQ(sign({a, {87, 50, -100}, c, h}), 0);
  EXPECT_EQ(sign({a, b, c}), 0);
}

TEST_F(StereoGeom, WedgeEndsUnderTheDirectedStereoOption) {
  auto m = ReadMol(k_l_alanine);
  // Bond 2-1 is the down wedge drawn from atom 2.
  TStereoOptions& o = GetStereoOptions();
  o.DirectedStereo = TDirectedStereo::dsThinEndOnly;
  EXPECT_TRUE(WedgeCountsDown(m.get(), 2, 1));
  EXPECT_FALSE(WedgeCountsUp(m.get(), 1, 2) || WedgeCountsDown(m.get(), 1, 2));
  EXPECT_TRUE(AtomHasWedges(m.get(), 2));
  EXPECT_FALSE(AtomHasWedges(m.get(), 1));
  o.DirectedStereo = TDirectedStereo::dsBothEnds;
  EXPECT_TRUE(WedgeCountsDown(m.get(), 2, 1));
  EXPECT_TRUE(WedgeCountsUp(m.get(), 1, 2) || WedgeCountsDown(m.get(), 1, 2));
  // The thin-end fallback: the order kept in the high word of mark 2.
  o.DirectedStereo = TDirectedStereo::dsThinEndOnly;
  m->SetAtomMark(1, 2, 5 << 16);
  m->SetAtomMark(2, 2, 3 << 16);
  EXPECT_TRUE(WedgeCountsUp(m.get(), 2, 3) == false && WedgeCountsDown(m.get(), 2, 3) == false);
  EXPECT_TRUE(WedgeCountsDown(m.get(), 1, 2));
  EXPECT_EQ(IsSuspectBond(m.get(), 2, 6), true);
  EXPECT_EQ(IsSuspectBond(m.get(), 6, 2), false);
}

TEST_F(StereoGeom, LonePairCentres) {
  auto m = std::make_unique<TMolecule>();
  // Methyl phenyl sulfoxide's sulfur (S=O terminal, two single bonds) and a phosphine.
  m->AddAtom(u"S");
  m->AddAtom(u"O");
  m->AddAtom(u"C");
  m->AddAtom(u"N");
  m->SetBond(1, 2, bcDouble, true);
  m->SetBond(1, 3, bcSingle, true);
  m->SetBond(1, 4, bcSingle, true);
  EXPECT_TRUE(IsLonePairStereoCentre(m.get(), 1));
  m->SetBond(1, 2, bcSingle, true);
  EXPECT_FALSE(IsLonePairStereoCentre(m.get(), 1));
  m->SetName(1, u"P ");
  EXPECT_TRUE(IsLonePairStereoCentre(m.get(), 1));
  EXPECT_FALSE(IsLonePairStereoCentre(m.get(), 3));
  EXPECT_FALSE(IsLonePairStereoCentre(m.get(), 99));
}

} // namespace
} // namespace stereotest
