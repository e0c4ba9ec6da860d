#include "chemfiles/sdfmolwrite.h"

#include <gtest/gtest.h>

#include <array>

#include "chemfiles/ctabwrite.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/molwrite_testutil.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdread_fixtures.h"
#include "chemfiles/v3000_fixtures.h"
#include "core/clock.h"
#include "molecule/atomextinfo.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/mol_dataspecialbond.h"

namespace {

using ctftest::TTextIn;
using ctftest::TTextOut;
using ctftest::WithCRLF;

class SDFMolWrite : public TMolWriteTest {
protected:
  static std::unique_ptr<TSDFMolecule> ReadMol(std::string_view Text) {
    TTextIn in(Text);
    return TSDFMolecule::Read(in.F);
  }
  static std::string Written(TSDFMolecule& M, TSDFMolWriteOptionsSet Options, bool WithEnd) {
    TTextOut out;
    M.Write(out.F, WithEnd, Options);
    return out.Text();
  }
};

constexpr std::string_view kItems = "> <ID>\nE-17\n\n> <note>\nfirst\nsecond\n\n$$$$\n";

// (S)-alanine drawn with a wedge, an OMe alias and an enhanced-stereo group.
constexpr std::string_view kAlanine = R"MOL(alanine
  -ISIS-  01012412002D
made by hand
  6  5  0  0  1  0  0  0  0  0999 V2000
    0.0000    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    0.7500    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    1.2990    2.2500    0.0000 N   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980    0.0000    0.0000 C   0  0  0  0  0  0  0  0  0  0  0  0
    2.5980   -1.5000    0.0000 O   0  0  0  0  0  0  0  0  0  0  0  0
    3.8971    0.7500    0.0000 R   0  0  0  0  0  0  0  0  0  0  0  0
  2  1  1  0  0  0  0
  2  3  1  1  0  0  0
  2  4  1  0  0  0  0
  4  5  2  0  0  0  0
  4  6  1  0  0  0  0
A    6
OMe
M  ZZO   1 &1
M  ZZO   1  1   2
M  END
)MOL";

// Atom data that fixes the gross formula, and the bonds.
struct TMolSummary {
  std::vector<std::u16string> Names, LongNames, Stereo;
  std::vector<int32_t> NH, Charges, Isotopes, Radicals;
  std::vector<std::array<int32_t, 3>> Bonds;
  bool operator==(const TMolSummary&) const = default;
};

void PrintTo(const TMolSummary& S, std::ostream* Os) {
  auto list = [Os](const char* Name, const auto& V) {
    *Os << Name << ":";
    for (const auto& x : V) {
      if constexpr (std::is_same_v<std::decay_t<decltype(x)>, std::u16string>) *Os << " " << ctftest::Narrow(x);
      else if constexpr (std::is_same_v<std::decay_t<decltype(x)>, int32_t>) *Os << " " << x;
      else *Os << " " << x[0] << "-" << x[1] << "/" << x[2];
    }
    *Os << "\n";
  };
  list("names", S.Names);
  list("long", S.LongNames);
  list("stereo", S.Stereo);
  list("nH", S.NH);
  list("charges", S.Charges);
  list("isotopes", S.Isotopes);
  list("radicals", S.Radicals);
  list("bonds", S.Bonds);
}

TMolSummary Summary(TSDFMolecule& M) {
  TMolSummary s;
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    const TAtom* a = M.AtomPtr(i - 1);
    s.Names.push_back(a->Name);
    s.LongNames.push_back(a->LongName);
    s.Stereo.push_back(M.GetAtomExtAttrValue(i, u"Stereo"));
    s.NH.push_back(a->nH);
    s.Charges.push_back(a->Charge);
    s.Isotopes.push_back(a->Isotope);
    s.Radicals.push_back(a->RadicalType);
    for (const TNeighbour& e : a->NB)
      if (e.N > i) s.Bonds.push_back({i, e.N, e.Conn});
  }
  return s;
}

TEST_F(SDFMolWrite, KeptRecordIsWrittenAsRead) {
  const std::string file = WithCRLF(std::string(sdtest::k_acetic_acid) + std::string(kItems));
  auto m = ReadMol(file);
  m->AtomPtr(0)->Charge = 1; // an edit the kept record does not see
  EXPECT_EQ(Written(*m, sChooseFormatAutomatically, true), file);
  TTextOut noEnd;
  m->Write(noEnd.F, false, sChooseFormatAutomatically);
  EXPECT_EQ(noEnd.Text(), file.substr(0, file.size() - 6)) << "no $$$$ line";
}

TEST_F(SDFMolWrite, RefreshSDFShowsTheEditWithTheOldItems) {
  auto m = ReadMol(WithCRLF(std::string(kAlanine) + std::string(kItems)));
  m->SetBond(4, 5, 0, true); // the carbonyl oxygen is cut off
  ASSERT_TRUE(m->RefreshSDF(sDoNotWriteEnhStereo));
  const std::string text = Written(*m, sDoNotWriteEnhStereo, true);
  EXPECT_EQ(text.substr(0, 40), "alanine\r\n  Zyxtrone12132601302D\r\nmade by");
  EXPECT_NE(text.find("  6  4  0  0  1"), std::string::npos) << text;
  EXPECT_NE(text.find("> <ID>\r\nE-17\r\n\r\n> <note>\r\nfirst\r\nsecond\r\n\r\n$$$$\r\n"),
            std::string::npos);
  EXPECT_EQ(m->GetDes(u"note", true), u"first; second");
}

TEST_F(SDFMolWrite, RefreshSDFKeepsTheRecordWhenNoneCanBeBuilt) {
  auto m = ReadMol(WithCRLF(std::string(sdtest::k_ethanol) + std::string(kItems)));
  for (int32_t i = 0; i < 1000; ++i) m->AddAtom(u"C");
  EXPECT_FALSE(m->RefreshSDF(0));
  ASSERT_NE(m->SDFRec, nullptr);
  EXPECT_EQ(m->GetDes(u"ID", true), u"E-17");
  EXPECT_EQ(m->CTab()->AtomLineCount(), 3);
  EXPECT_EQ(Written(*m, 0, true), "") << "a stale record is not written for other options";
}

TEST_F(SDFMolWrite, FormatChoice) {
  struct Case {
    const char* Name;
    void (*Edit)(TSDFMolecule&);
    bool V3000;
  };
  const Case cases[] = {
      {"plain wedges", [](TSDFMolecule&) {}, false},
      {"Markush bond",
       [](TSDFMolecule& M) {
         auto sb = new TMolDataSpecialBond(bcSingle);
         sb->Atoms1()->AddAtomNum(1);
         sb->Atoms1()->AddAtomNum(4);
         sb->Atoms2()->AddAtomNum(3);
         M.SpecialBonds()->Insert(sb);
       },
       true},
      {"coordination bond", [](TSDFMolecule& M) { M.SetBond(3, 5, 149, true); }, true},
      {"enhanced stereo", [](TSDFMolecule& M) { M.SetEnhStereo(2, u"or2"); }, true},
      {"quadruple bond", [](TSDFMolecule& M) { M.SetBond(1, 2, 197, true); }, false},
      {"atom label", [](TSDFMolecule& M) { M.AtomPtr(0)->AtomLabel.assign(1, u'7'); }, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.Name);
    auto m = ReadMol(kAlanine);
    m->SetExtAttrs(nullptr);
    c.Edit(*m);
    EXPECT_EQ(NeedsV3000(*m), c.V3000);
    ASSERT_TRUE(m->RefreshSDF(sChooseFormatAutomatically));
    EXPECT_EQ(m->MolFile()->ExtendedMolfile(), c.V3000);
    EXPECT_EQ(m->SDFRec->fOptions, sChooseFormatAutomatically);
    // The table is really written in its format and reads back as the same molecule.
    const std::string text = Written(*m, sChooseFormatAutomatically, true);
    EXPECT_EQ(text.find(" V3000\r\n") != std::string::npos, c.V3000) << text;
    EXPECT_EQ(text.find(" V2000\r\n") != std::string::npos, !c.V3000) << text;
    // The edits leave the hydrogen counts as they were; the reader computes them anew.
    auto noH = [](TSDFMolecule& M) {
      TMolSummary s = Summary(M);
      s.NH.clear();
      return s;
    };
    auto back = ReadMol(text);
    EXPECT_EQ(noH(*back), noH(*m)) << text;
    EXPECT_EQ(back->HasSpecialBonds() ? back->SpecialBonds()->Count() : 0,
              m->HasSpecialBonds() ? m->SpecialBonds()->Count() : 0);
  }
  // Without enhanced stereo written, its label still needs V3000; the table has no groups.
  auto m = ReadMol(kAlanine);
  ASSERT_TRUE(m->RefreshSDF(sChooseFormatAutomatically | sDoNotWriteEnhStereo));
  EXPECT_TRUE(m->MolFile()->ExtendedMolfile());
  const std::string text = Written(*m, sChooseFormatAutomatically | sDoNotWriteEnhStereo, true);
  EXPECT_NE(text.find("M  V30 BEGIN CTAB"), std::string::npos) << text;
  EXPECT_EQ(text.find("COLLECTION"), std::string::npos) << text;
  EXPECT_EQ(ReadMol(text)->GetAtomExtAttrValue(2, u"Stereo"), u"");
  // Forced V3000 for a molecule V2000 could hold.
  auto plain = ReadMol(sdtest::k_acetic_acid);
  ASSERT_TRUE(plain->RefreshSDF(sExportTo3000Always));
  const std::string forced = Written(*plain, sExportTo3000Always, true);
  EXPECT_NE(forced.find(" V3000\r\n"), std::string::npos) << forced;
  EXPECT_EQ(Summary(*ReadMol(forced)), Summary(*plain)) << forced;
}

TEST_F(SDFMolWrite, FeatureFlagsByMode) {
  auto m = ReadMol(kAlanine);
  EXPECT_EQ(MolfileFeatureFlags(*m, false), 0u);
  EXPECT_EQ(MolfileFeatureFlags(*m, true), uint32_t(mffEnhStereo));
  m->SetExtAttrs(nullptr);
  m->SetBond(1, 2, 139, true); // coordination of stereo digit 13
  m->SetBond(2, 4, 195, true); // quadruple
  m->SetBond(4, 5, 56, true);  // double of stereo kind 5
  EXPECT_EQ(MolfileFeatureFlags(*m, false), uint32_t(mffCoordination | mffQuadruple | mffDoubleKind5));
  EXPECT_EQ(MolfileFeatureFlags(*m, true), uint32_t(mffQuadruple | mffDoubleKind5));
}

TEST_F(SDFMolWrite, RoundTripsKeepAtomsBondsAndData) {
  const std::string_view fixtures[] = {sdtest::k_ethanol,     sdtest::k_acetic_acid,
                                       sdtest::k_benzene,     sdtest::k_pyridine,
                                       sdtest::k_glycine_zwitterion, sdtest::k_ammonium,
                                       sdtest::k_methyl_radical, sdtest::k_methane_13c,
                                       sdtest::k_methane_d1,  kAlanine,
                                       v3test::k_alanine_v3000, v3test::k_glycine_zwitterion_v3000,
                                       v3test::k_methane_13c_v3000};
  for (TSDFMolWriteOptionsSet options : {TSDFMolWriteOptionsSet(0), TSDFMolWriteOptionsSet(sExportTo3000Always)})
    for (std::string_view f : fixtures) {
      SCOPED_TRACE(std::string(f.substr(0, f.find('\n'))) + (options ? " V3000" : " V2000"));
      auto first = ReadMol(std::string(f) + std::string(kItems));
      ASSERT_TRUE(first->RefreshSDF(options));
      const std::string text = Written(*first, options, true);
      EXPECT_NE(text.find(options ? " V3000\r\n" : " V2000\r\n"), std::string::npos) << text;
      auto second = ReadMol(text);
      TMolSummary expected = Summary(*first);
      // The V3000 collection names group 1 without its number: "&1" reads back as "&".
      if (options)
        for (std::u16string& l : expected.Stereo)
          if (l == u"&1" || l == u"or1") l.pop_back();
      EXPECT_EQ(Summary(*second), expected) << text;
      EXPECT_EQ(second->GetMolName(), first->GetMolName());
      EXPECT_EQ(second->GetDes(u"note", true), u"first; second");
    }
}

TEST_F(SDFMolWrite, RecordsOfMoleculesWithoutOne) {
  TSDFMolecule m;
  m.AddAtom(u"N");
  m.PutDes(u"CAS", u"7664-41-7");
  ASSERT_NE(m.MolFile(), nullptr);
  EXPECT_EQ(m.CTab()->AtomLineCount(), 1) << "the record is built from the molecule";
  EXPECT_EQ(m.MolFile()->GetMolInfo(), u"  Zyxtrone12132601302D");
  TSDFMolecule dummy;
  dummy.MakeDummySDFRec();
  ASSERT_NE(dummy.MolFile(), nullptr);
  EXPECT_EQ(dummy.CTab()->AtomLineCount(), 0);
  // The coordinates of the molecule reach the kept lines.
  m.AddAtom(u"C")->X = 100;
  m.SetBond(1, 2, bcSingle, true);
  m.RefreshSDFCoords();
  EXPECT_FLOAT_EQ(m.CTab()->AtomLine(1)->X, 0) << "one line is kept, the new atom has none";
  ASSERT_TRUE(m.RefreshSDF(0));
  m.AtomPtr(1)->X = 200;
  m.RefreshSDFCoords();
  EXPECT_FLOAT_EQ(m.CTab()->AtomLine(2)->X, 1.33f);
}

TEST_F(SDFMolWrite, StartUpFillsTheReadersSlots) {
  EXPECT_NE(MakeSDFRecHook, nullptr);
  EXPECT_NE(LabelMolfileHook, nullptr);
  DoneSDFMolWrite();
  EXPECT_EQ(MakeSDFRecHook, nullptr);
  EXPECT_EQ(LabelMolfileHook, nullptr);
  InitSDFMolWrite();
}

TEST_F(SDFMolWrite, PiecesForTheBioSequenceExport) {
  auto m = ReadMol(sdtest::k_ethanol);
  auto residue = MoleculeOfResidueAtom(*m->AtomPtr(1));
  ASSERT_EQ(residue->AtomsCount(), 1);
  EXPECT_EQ(residue->GetName(1), u"C ");
  EXPECT_EQ(residue->AtomPtr(0)->NB[0].N, 0) << "no bonds";
  ASSERT_EQ(residue->SpecialBondsOrNil()->Count(), 1);
  EXPECT_TRUE(residue->SpecialBondsOrNil()->At(0)->IsBioSequence());
  // The molfile is V3000.
  std::unique_ptr<TMolFile> mf = MolFileOfMolecule(*m);
  ASSERT_NE(mf, nullptr);
  EXPECT_TRUE(mf->ExtendedMolfile());
}

} // namespace
