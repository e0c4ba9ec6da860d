#include "chemfiles/sdfmolwrite.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <optional>
#include <sstream>

#include "chemfiles/ctabwrite.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/interop_fixtures.h"
#include "chemfiles/molwrite_testutil.h"
#include "chemfiles/roundtrip_fixtures.h"
#include "chemfiles/sdfmol.h"
#include "chemfiles/sdread_fixtures.h"
#include "chemfiles/sgconvert_testutil.h"
#include "chemfiles/v3000_fixtures.h"
#include "core/clock.h"
#include "core/workbudget.h"
#include "molecule/atomextinfo.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/radicals.h"
#include "platform/testsupport/scopedset.h"
#include "platform/unicode.h"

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
  TTextOut out;
  EXPECT_THROW(m->Write(out.F, true, 0), EFail) << "a stale record is not written for other options";
  EXPECT_EQ(out.Text(), "");
}

TEST_F(SDFMolWrite, AtomMapsAreNeverCut) {
  // Maps 999 and 1234: the automatic choice takes V3000, which holds both.
  auto m = ReadMol(WithCRLF(interoptest::k_ethanol_maps_v3000));
  EXPECT_EQ(AtomMapNumber(*m, 3), 1234);
  ASSERT_TRUE(m->RefreshSDF(sChooseFormatAutomatically));
  const std::string v3000 = Written(*m, sChooseFormatAutomatically, false);
  EXPECT_NE(v3000.find(" 0.0000 999\r\nM  V30 2 C "), std::string::npos) << v3000;
  EXPECT_NE(v3000.find(" 0.0000 1234\r\nM  V30 END ATOM"), std::string::npos) << v3000;
  // Forced V2000 neither cuts the larger map to 123 nor leaves it out: it is refused, naming
  // the atom and its map, and nothing is written.
  TTextOut out;
  try {
    m->Write(out.F, false, 0);
    ADD_FAILURE() << "written";
  } catch (const EFail& e) {
    EXPECT_NE(e.Message().find(u"atom 3 has the map number 1234, beyond the 999 a V2000 atom line holds"),
              std::u16string::npos)
        << plat::Utf16ToUtf8(e.Message());
  }
  EXPECT_EQ(out.Text(), "");
  // Maps the columns hold are written there.
  m->SetAtomExtAttrValue(3, AtomMapAttr, u"998");
  auto back = ReadMol(Written(*m, 0, false));
  EXPECT_EQ(AtomMapNumber(*back, 1), 999);
  EXPECT_EQ(AtomMapNumber(*back, 3), 998);
}

// A data group goes into every rebuilt record, V2000 and V3000: its field, display, atom and
// values, a long one (cut into pieces of 69 in V2000) and several lines.
TEST_F(SDFMolWrite, DataGroupsSurviveARebuiltWrite) {
  const std::string longValue(150, 'x');
  std::string text(interoptest::k_ethanol_note_dat);
  const std::string last = "M  SED   1 kept cold\n";
  text.replace(text.find(last), last.size(),
               "M  SCD   1 " + longValue.substr(0, 69) + "\nM  SCD   1 " +
                   longValue.substr(69, 69) + "\nM  SED   1 " + longValue.substr(138) + "\n");
  auto m = ReadMol(WithCRLF(text));
  ASSERT_NE(m->DataGroups, nullptr);
  ASSERT_EQ(m->DataGroups->Count(), 1);
  const std::vector<std::u16string> values = {u"grain alcohol", u"distilled twice",
                                              plat::Utf8ToUtf16(longValue), u""};
  for (TSDFMolWriteOptionsSet options : {0, int(sExportTo3000Always)}) {
    SCOPED_TRACE(options ? "V3000" : "V2000");
    auto copy = TSDFMolecule::Duplicate(m.get());
    ASSERT_TRUE(copy->RefreshSDF(options));
    const std::string written = Written(*copy, options, true);
    auto back = ReadMol(written);
    ASSERT_NE(back->DataGroups, nullptr) << written;
    ASSERT_EQ(back->DataGroups->Count(), 1);
    const TSDFSGroup& g = *back->DataGroups->At(0);
    EXPECT_EQ(g.SGType, u"DAT");
    EXPECT_EQ(g.FieldName(), u"NOTE");
    // The display's flags as read; its point where it was beside the atoms, whatever the
    // scale of the rebuilt record: its offset from the oxygen in C-O bonds, in the frame of
    // the atoms (drawing units for a flat table, else the real coordinates).
    EXPECT_EQ(g.SGFieldDisplay.substr(20), u"    DA    ALL  1       5");
    auto offset = [](TSDFMolecule& M) {
      const std::u16string& d = M.DataGroups->At(0)->SGFieldDisplay;
      const double x = std::stod(plat::Utf16ToUtf8(d.substr(0, 10)));
      const double y = std::stod(plat::Utf16ToUtf8(d.substr(10, 10)));
      const TAtom &c = *M.AtomPtr(1), &o = *M.AtomPtr(2);
      const double ox = M.PlainCTab ? o.X : o.Xr, oy = M.PlainCTab ? o.Y : o.Yr;
      const double bond =
          M.PlainCTab ? std::hypot(o.X - c.X, o.Y - c.Y) : std::hypot(o.Xr - c.Xr, o.Yr - c.Yr);
      return std::pair{(x - ox) / bond, (y - oy) / bond};
    };
    const auto [wasX, wasY] = offset(*m);
    const auto [nowX, nowY] = offset(*back);
    EXPECT_NEAR(nowX, wasX, 0.01) << plat::Utf16ToUtf8(g.SGFieldDisplay);
    EXPECT_NEAR(nowY, wasY, 0.01);
    EXPECT_EQ(g.SGAtomList, TDynInt32Array({3}));
    std::vector<std::u16string> got(g.SGData.begin(), g.SGData.end());
    // V3000 gives each value once, without the empty entry V2000's last "M  SED" leaves.
    if (options) got.push_back(u"");
    EXPECT_EQ(got, values);
    if (!options) {
      EXPECT_NE(written.find("M  SCD   1 " + longValue.substr(0, 69) + "\r\n"), std::string::npos);
      EXPECT_NE(written.find("M  SED   1 " + longValue.substr(138) + "\r\n"), std::string::npos);
    }
  }
}

TEST_F(SDFMolWrite, ARecordThatCannotBeWrittenSaysSo) {
  // An SD file written in a loop: the record in the middle, 1,100 atoms forced to V2000,
  // raises with nothing of it written; the records around it are written whole.
  auto ethanol = ReadMol(WithCRLF(sdtest::k_ethanol));
  auto big = std::make_unique<TSDFMolecule>();
  for (int32_t i = 0; i < 1100; ++i) {
    big->AddAtom(u"C")->X = i * 100;
    if (i > 0) big->SetBond(i, i + 1, bcSingle, true);
  }
  TTextOut out;
  ethanol->Write(out.F, true, 0);
  const std::string one = out.Text();
  try {
    big->Write(out.F, true, 0);
    ADD_FAILURE() << "written";
  } catch (const EFail& e) {
    // The writer's reason goes with the message.
    EXPECT_EQ(e.Message(), u"TSDFMolecule: fail creating object: TCTab: more than 999 atoms, "
                           u"which a V2000 table cannot number");
  }
  EXPECT_EQ(out.Text(), one);
  ethanol->Write(out.F, true, 0);
  EXPECT_EQ(out.Text(), one + one);
  // Where the format is free, the same molecule is written (as V3000).
  TTextOut free;
  big->Write(free.F, true, sChooseFormatAutomatically);
  EXPECT_NE(free.Text().find("M  V30 COUNTS 1100 1099 0 0 0"), std::string::npos);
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
      {"atom map 999", [](TSDFMolecule& M) { SetAtomMapNumber(M, 1, 999); }, false},
      {"atom map 1000", [](TSDFMolecule& M) { SetAtomMapNumber(M, 1, 1000); }, true},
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

// ---- Round trips of files from other programs ----

class RoundTrip : public sgtest::TSGroupModules {
protected:
  static std::unique_ptr<TSDFMolecule> ReadMol(std::string_view Text) {
    TTextIn in(Text);
    return TSDFMolecule::Read(in.F);
  }
  static std::string Written(TSDFMolecule& M, TSDFMolWriteOptionsSet Options) {
    TTextOut out;
    M.Write(out.F, false, Options);
    return out.Text();
  }
};

std::string Text(std::u16string_view S) { return ctftest::Narrow(S); }

// What a molecule holds, one line per atom, sub-molecules indented below their atoms: the
// facts a read and a write must keep.
void Describe(const TMolecule& M, std::string& Out, const std::string& Indent = "") {
  char buf[96];
  for (int32_t i = 1; i <= M.AtomsCount(); ++i) {
    const TAtom* a = M.AtomPtr(i - 1);
    snprintf(buf, sizeof buf, "%d [%s] charge %d iso %d rad %d nH %d val %d at %d,%d", i,
             Text(a->Name).c_str(), a->Charge, a->Isotope, a->RadicalType, a->nH, a->Valence, a->X,
             a->Y);
    // Real coordinates are left out: whether a flat table keeps them depends on its format.
    Out += Indent + buf;
    if (!a->LongName.empty()) Out += " long \"" + Text(a->LongName) + "\"";
    if (!a->AtomLabel.empty()) Out += " label \"" + Text(a->AtomLabel) + "\"";
    for (const std::u16string& key : {std::u16string(u"Stereo"), AtomMapAttr, AttachPointAttr})
      if (std::u16string v = M.GetAtomExtAttrValue(i, key); !v.empty())
        Out += " " + Text(key) + "=" + Text(v);
    std::vector<std::string> bonds;
    for (int32_t s = 0; s < MaxNeighbours; ++s) {
      const TNeighbour& e = a->NB[s];
      if (e.N <= 0) continue;
      snprintf(buf, sizeof buf, " %d/%d", e.N, e.Conn);
      std::string b = buf;
      if (a->SubMolCont) b += ">" + std::to_string(a->SubMolCont->NB[s].N);
      bonds.push_back(b);
    }
    std::sort(bonds.begin(), bonds.end());
    Out += " bonds";
    for (const std::string& b : bonds) Out += b;
    Out += "\n";
    if (const TAtomSubMolecule* sub = AtomSubMol(a)) Describe(*sub, Out, Indent + "  ");
  }
  if (const TMolDataMonomers* ms = M.MonomersOrNil())
    for (const TMolDataMonomer* m : *ms) {
      Out += Indent + "monomer";
      for (int32_t n : m->AsDynArray()) Out += " " + std::to_string(n);
      Out += " [" + Text(m->TopLabel) + "/" + Text(m->BottomLabel) + "] type " +
             std::to_string(m->BracketType) + " brackets " + std::to_string(m->BracketsCount()) + "\n";
    }
  if (M.SpecialBondsOrNil())
    Out += Indent + "special bonds " + std::to_string(M.SpecialBondsOrNil()->Count()) + "\n";
  if (M.DistrChargesOrNil())
    Out += Indent + "distributed charges " + std::to_string(M.DistrChargesOrNil()->Count()) + "\n";
}

std::string Described(const TMolecule& M) {
  std::string s;
  Describe(M, s);
  return s;
}

struct TRoundTripCase {
  const char* Name;
  std::string_view File;
  // What the molecule read holds (lines of Described).
  std::vector<std::string> Facts;
  // Text the rebuilt V2000 and V3000 records must hold.
  std::vector<std::string> InV2000, InV3000;
  // The record written as read, when it is not the file itself.
  std::string AsRead = {};
  // Why a V2000 table cannot hold the molecule rebuilt (InV2000 then empty).
  std::u16string V2000Refused = {};
};

// What a writer cannot keep it says: the caller's answer is false and WriteError holds why;
// the automatic choice takes V3000 where only V3000 holds a value.
TEST_F(RoundTrip, WhatAWriterCannotKeepItSays) {
  auto replaced = [](std::string_view Text, std::string_view From, std::string_view To) {
    std::string s(Text);
    s.replace(s.find(From), From.size(), To);
    return s;
  };
  struct TCase {
    const char* What;
    std::string File;
    TSDFMolWriteOptionsSet Options;
    std::u16string Why;
  };
  const TCase cases[] = {
      {"a value beyond V2000, forced V2000", std::string(interoptest::k_ethanol_long_note_v3000), 0,
       u"TCTab: data group \"NOTE\": a value of 251 characters, beyond the 200 a V2000 table holds"},
  };
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.What);
    auto m = ReadMol(WithCRLF(c.File));
    EXPECT_FALSE(m->RefreshSDF(c.Options));
    EXPECT_EQ(m->WriteError, c.Why);
  }
  // A data group beside the abbreviation, on a ring atom, goes with it in either format.
  for (TSDFMolWriteOptionsSet options : {TSDFMolWriteOptionsSet(0), TSDFMolWriteOptionsSet(sExportTo3000Always)}) {
    auto ring = ReadMol(WithCRLF(replaced(
        rttest::k_benzoic_acid_sup, "M  STY  1   1 SUP\n",
        "M  STY  2   1 SUP   2 DAT\nM  SAL   2  1   2\nM  SDT   2 NOTE\nM  SED   2 ring\n")));
    ASSERT_TRUE(ring->RefreshSDF(options)) << plat::Utf16ToUtf8(ring->WriteError);
    const std::string text = Written(*ring, options);
    SCOPED_TRACE(text);
    auto back = ReadMol(text);
    ASSERT_NE(back->DataGroups, nullptr);
    ASSERT_EQ(back->DataGroups->Count(), 1);
    ASSERT_FALSE(back->DataGroups->At(0)->SGData.empty());
    EXPECT_EQ(back->DataGroups->At(0)->SGData[0], u"ring");
    ASSERT_EQ(back->DataGroups->At(0)->SGAtomList.size(), 1u);
    EXPECT_EQ(back->AtomPtr(back->DataGroups->At(0)->SGAtomList[0] - 1)->X, ring->AtomPtr(1)->X);
  }
  auto note = ReadMol(WithCRLF(interoptest::k_ethanol_long_note_v3000));
  EXPECT_TRUE(NeedsV3000(*note));
  ASSERT_TRUE(note->RefreshSDF(sChooseFormatAutomatically));
  EXPECT_TRUE(note->CTab()->ExtendedMolfile());
}

// A data group on atoms of a superatom keeps the superatom drawn, its label beside its atoms:
// both groups are written over the atoms the file named, in either format, listed in either
// order.
TEST_F(RoundTrip, ADataGroupOnASuperatomsAtomsIsWritten) {
  const std::string_view table = rttest::k_benzoic_acid_sup.substr(0, rttest::k_benzoic_acid_sup.find("M  STY"));
  // The superatom numbered S, the data group on its oxygen D.
  auto groups = [](char S, char D) {
    std::string g = std::string("M  STY  2   ") + (S < D ? "1 SUP   2 DAT" : "1 DAT   2 SUP") + "\n";
    g += std::string("M  SAL   ") + S + "  3   7   8   9\nM  SBL   " + S + "  1   7\nM  SMT   " + S + " COOH\n";
    g += std::string("M  SAL   ") + D + "  1   8\nM  SDT   " + D + " NOTE\nM  SED   " + D + " acid\nM  END\n";
    return g;
  };
  for (const auto& [s, d] : {std::pair{'1', '2'}, std::pair{'2', '1'}}) {
    const std::string file = std::string(table) + groups(s, d);
    SCOPED_TRACE(file);
    auto m = ReadMol(WithCRLF(file));
    ASSERT_EQ(m->AtomsCount(), 9);
    ASSERT_NE(m->DataGroups, nullptr);
    ASSERT_EQ(m->DataGroups->Count(), 2);
    for (TSDFMolWriteOptionsSet options : {TSDFMolWriteOptionsSet(0), TSDFMolWriteOptionsSet(sExportTo3000Always)}) {
      ASSERT_TRUE(m->RefreshSDF(options)) << plat::Utf16ToUtf8(m->WriteError);
      auto back = ReadMol(Written(*m, options));
      ASSERT_EQ(back->AtomsCount(), 9);
      ASSERT_NE(back->DataGroups, nullptr);
      std::vector<std::pair<std::u16string, TDynInt32Array>> kept;
      for (const TSDFSGroup* g : *back->DataGroups) kept.push_back({g->SGType, g->SGAtomList});
      std::sort(kept.begin(), kept.end());
      EXPECT_EQ(kept, (std::vector<std::pair<std::u16string, TDynInt32Array>>{{u"DAT", {8}}, {u"SUP", {7, 8, 9}}}));
    }
  }
}

// A data group on a copy of a multiple group keeps the copies drawn: the group stays on the
// atom the file named, and the multiple group is written back over its copies; a data group
// on the unit alone lets the copies fold.
TEST_F(RoundTrip, ADataGroupOnACopyKeepsTheCopiesDrawn) {
  for (const auto& [atom, folded] : {std::pair{"5", false}, std::pair{"3", true}}) {
    std::string file(interoptest::k_trichloroethane_mul);
    file.replace(file.find("M  STY  1   1 MUL\n"), 18,
                 std::string("M  STY  2   1 MUL   2 DAT\nM  SAL   2  1   ") + atom +
                     "\nM  SDT   2 NOTE\nM  SED   2 copy\n");
    SCOPED_TRACE(file);
    auto m = ReadMol(WithCRLF(file));
    ASSERT_EQ(m->AtomsCount(), folded ? 3 : 5);
    ASSERT_NE(m->DataGroups, nullptr);
    std::vector<std::pair<std::u16string, TDynInt32Array>> kept;
    for (const TSDFSGroup* g : *m->DataGroups) kept.push_back({g->SGType, g->SGAtomList});
    std::sort(kept.begin(), kept.end());
    using TKept = std::vector<std::pair<std::u16string, TDynInt32Array>>;
    EXPECT_EQ(kept, (folded ? TKept{{u"DAT", {3}}} : TKept{{u"DAT", {5}}, {u"MUL", {3, 4, 5}}}));
    ASSERT_TRUE(m->RefreshSDF(sExportTo3000Always));
    const std::string v3000 = Written(*m, sExportTo3000Always);
    EXPECT_NE(v3000.find(std::string("DAT 0 ATOMS=(1 ") + (folded ? "3" : "5") + ") XBONDS=(0) FIELDNAME=NOTE"),
              std::string::npos)
        << v3000;
    EXPECT_NE(v3000.find("MUL 0 MULT=3 CONNECT=HT ATOMS=(3 3 4 5) PATOMS=(1 3) XBONDS=(3 2 3 4)"),
              std::string::npos)
        << v3000;
    auto back = ReadMol(v3000);
    EXPECT_EQ(back->AtomsCount(), m->AtomsCount());
  }
}

// A data group over every copy of a long multiple group keeps them drawn, each copy's atom
// named once.
TEST_F(RoundTrip, ADataGroupOverManyCopiesKeepsThemDrawn) {
  constexpr int kCopies = 300;
  std::string file = interoptest::AlkanediolMulV3000(kCopies);
  std::string line = "2 DAT 0 ATOMS=(" + std::to_string(kCopies);
  for (int a = 2; a <= kCopies + 1; ++a) line += ' ' + std::to_string(a);
  line += ") FIELDNAME=NOTE FIELDDATA=chain";
  std::string lines;
  while (line.size() > 72) {
    const size_t cut = line.rfind(' ', 72) + 1;
    lines += "M  V30 " + line.substr(0, cut) + "-\n";
    line.erase(0, cut);
  }
  lines += "M  V30 " + line + "\n";
  file.insert(file.find("M  V30 END SGROUP"), lines);
  // The counts line counts the second group.
  const std::string counts = " 1 0 0\nM  V30 BEGIN ATOM";
  file.replace(file.find(counts), counts.size(), " 2 0 0\nM  V30 BEGIN ATOM");
  auto m = ReadMol(file);
  ASSERT_EQ(m->AtomsCount(), kCopies + 2);
  ASSERT_NE(m->DataGroups, nullptr);
  ASSERT_EQ(m->DataGroups->Count(), 2);
  EXPECT_EQ(m->DataGroups->At(0)->SGAtomList.size(), size_t(kCopies));
  EXPECT_EQ(m->DataGroups->At(1)->SGType, u"DAT");
  EXPECT_EQ(m->DataGroups->At(1)->SGAtomList.size(), size_t(kCopies));
}

// A phenyl with atom 7 of Symbol on ring atom 6 and the given property lines.
std::string PhenylWith(const char* Symbol, const std::string& Props) {
  return WithCRLF(ctftest::PhenylWith(Symbol, Props));
}

// The aliases are read within the file's budget: one that runs out on them names no atom, and
// the label it cut short is not kept as unreadable (read again with steps, it names atom 7).
TEST_F(RoundTrip, AliasesAreReadWithinTheFilesBudget) {
  plat::test::TScopedStart fromTextStarted(InitFromText, DoneFromText);
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  auto m = ReadMol(PhenylWith("O", "A    7\nOMe\n"));
  TWorkBudget spent(1);
  std::u16string alias;
  EXPECT_EQ(AliasNamingMore(*m, alias, spent), 0);
  EXPECT_TRUE(spent.Spent());
  EXPECT_EQ(spent.EndedIn(), TWorkKind::Labels);
  TWorkBudget enough;
  EXPECT_EQ(AliasNamingMore(*m, alias, enough), 7);
  EXPECT_EQ(alias, u"OMe");
}

// An alias on an element's atom line is read as its label with the element kept: every
// writer writes the element with the alias beside it (never R or *), and one that names
// more than its element with its hydrogens is named for the search's refusal.
TEST_F(RoundTrip, AnAliasKeepsItsAtomsElement) {
  // The label reader, as the library starts it.
  plat::test::TScopedStart fromTextStarted(InitFromText, DoneFromText);
  plat::test::TScopedStart radicalsStarted(InitRadicals, DoneRadicals);
  struct TCase {
    const char* Element;
    const char* Alias;
    const char* Props; // before the alias
    bool NamesMore;
  } cases[] = {{"O", "OMe", "", true},        {"C", "CO2H", "", true}, {"N", "NHAc", "", true},
               {"O", "ONa", "M  CHG  1   7  -1\n", true}, {"O", "OH", "", false}, {"C", "Me", "", false},
               {"N", "NH2", "", false}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Alias);
    auto m = ReadMol(PhenylWith(c.Element, std::string(c.Props) + "A    7\n" + c.Alias + "\n"));
    ASSERT_EQ(m->AtomsCount(), 7);
    EXPECT_EQ(m->AtomPtr(6)->LongName, plat::Utf8ToUtf16(c.Alias));
    EXPECT_EQ(AliasElement(*m, 7), plat::Utf8ToUtf16(c.Element));
    std::u16string alias;
    TWorkBudget budget;
    EXPECT_EQ(AliasNamingMore(*m, alias, budget), c.NamesMore ? 7 : 0);
    if (c.NamesMore) {
      EXPECT_EQ(alias, plat::Utf8ToUtf16(c.Alias));
    }
    const std::string v2000 = Written(*m, 0), v3000 = Written(*m, sExportTo3000Always);
    // Columns 32-34 of the seventh atom line, and the alias beside it.
    std::vector<std::string> lines;
    for (size_t at = 0, end; at < v2000.size(); at = end + 2) {
      end = v2000.find("\r\n", at);
      if (end == std::string::npos) end = v2000.size();
      lines.push_back(v2000.substr(at, end - at));
    }
    ASSERT_GT(lines.size(), 10u);
    EXPECT_EQ(lines[10].substr(31, 3), std::string(c.Element) + std::string(3 - std::strlen(c.Element), ' '));
    EXPECT_NE(v2000.find(std::string("A    7\r\n") + c.Alias + "\r\n"), std::string::npos) << v2000;
    EXPECT_NE(v3000.find(std::string("M  V30 7 ") + c.Element + " "), std::string::npos) << v3000;
    EXPECT_NE(v3000.find(std::string("ZYXLAB=") + c.Alias), std::string::npos) << v3000;
    for (const std::string& text : {v2000, v3000}) {
      auto back = ReadMol(text);
      EXPECT_EQ(AliasElement(*back, 7), plat::Utf8ToUtf16(c.Element));
      EXPECT_EQ(back->AtomPtr(6)->LongName, plat::Utf8ToUtf16(c.Alias));
    }
  }
}

// A generic alias on an element's atom line (an R, an R-group, X, A, Q, an aryl, a wildcard)
// keeps the element too: every writer writes the element with the alias beside it (never the
// generic atom, an R-group line or a query symbol), which reads back as the same atom.
TEST_F(RoundTrip, AGenericAliasKeepsItsAtomsElement) {
  struct TCase {
    const char* Element;
    const char* Alias;
  } cases[] = {{"C", "R1"}, {"C", "R12"}, {"N", "R2"}, {"C", "R"}, {"C", "X"}, {"C", "A"},
               {"C", "Q"},  {"C", "Ar"},  {"O", "R#"}, {"C", "*"}, {"C", "$"}};
  for (const TCase& c : cases) {
    SCOPED_TRACE(c.Alias);
    auto m = ReadMol(PhenylWith(c.Element, std::string("A    7\n") + c.Alias + "\n"));
    ASSERT_EQ(m->AtomsCount(), 7);
    EXPECT_EQ(AliasElement(*m, 7), plat::Utf8ToUtf16(c.Element));
    const std::string v2000 = Written(*m, 0), v3000 = Written(*m, sExportTo3000Always);
    const std::string automatic = Written(*m, sChooseFormatAutomatically);
    // The table without its header line of the time written.
    auto table = [](const std::string& Text) { return Text.substr(Text.find(" V2000\r\n") - 33); };
    for (const std::string& text : {v2000, automatic}) {
      // Columns 32-34 of the seventh atom line: the element; the alias beside it.
      const std::string t = table(text);
      size_t line = 0;
      for (int k = 0; k < 7; ++k) line = t.find("\r\n", line) + 2;
      EXPECT_EQ(t.substr(line + 31, 3), std::string(c.Element) + std::string(3 - std::strlen(c.Element), ' '))
          << text;
      EXPECT_NE(text.find(std::string("A    7\r\n") + c.Alias + "\r\n"), std::string::npos) << text;
      EXPECT_EQ(text.find("M  RGP"), std::string::npos) << text;
    }
    EXPECT_NE(v3000.find(std::string("M  V30 7 ") + c.Element + " "), std::string::npos) << v3000;
    EXPECT_NE(v3000.find(std::string("ZYXLAB=") + c.Alias), std::string::npos) << v3000;
    EXPECT_EQ(v3000.find("RGROUPS"), std::string::npos) << v3000;
    for (const std::string& text : {v2000, v3000}) {
      auto back = ReadMol(text);
      EXPECT_EQ(AliasElement(*back, 7), plat::Utf8ToUtf16(c.Element));
      EXPECT_EQ(back->AtomPtr(6)->LongName, plat::Utf8ToUtf16(c.Alias));
      EXPECT_EQ(table(Written(*back, 0)), table(v2000));
    }
  }
}

// An alias that names its atom as it is stays beside the atom: D on a hydrogen of mass 2,
// R2' on the R# of group 2 keeps the group's number, whatever the order of the lines.
TEST_F(RoundTrip, AnAliasThatNamesItsAtomStaysBesideIt) {
  for (bool aliasFirst : {false, true}) {
    SCOPED_TRACE(aliasFirst ? "alias line first" : "alias line last");
    auto lines = [aliasFirst](const std::string& Prop, const std::string& Alias) {
      const std::string a = "A    7\n" + Alias + "\n";
      return aliasFirst ? a + Prop : Prop + a;
    };
    auto d = ReadMol(PhenylWith("H", lines("M  ISO  1   7   2\n", "D")));
    EXPECT_EQ(d->AtomPtr(6)->Name, u"D ");
    EXPECT_TRUE(d->AtomPtr(6)->LongName.empty());
    const std::string dText = Written(*d, 0);
    EXPECT_NE(dText.find("A    7\r\nD\r\n"), std::string::npos) << dText;
    auto r = ReadMol(PhenylWith("R#", lines("M  RGP  1   7   2\n", "R2'")));
    EXPECT_EQ(RGroupNumberOf(*r->AtomPtr(6)), 2);
    const std::string rText = Written(*r, 0);
    EXPECT_NE(rText.find("M  RGP  1   7   2\r\n"), std::string::npos) << rText;
    EXPECT_NE(rText.find("A    7\r\nR2'\r\n"), std::string::npos) << rText;
    EXPECT_EQ(RGroupNumberOf(*ReadMol(rText)->AtomPtr(6)), 2);
  }
}

TEST_F(RoundTrip, FilesOfOtherProgramsComeBackTheSame) {
  const std::string mul(rttest::k_propanediol_mul_v3000);
  const std::string mulAsRead = [&] {
    // The writer names the multiple group's count in its own label keyword too.
    std::string t = mul;
    const std::string last = "M  V30 0.0000 0.0000)";
    t.replace(t.find(last), last.size(), last + " ZYXLAB=3");
    return t;
  }();
  auto replaced = [](std::string_view Text, std::string_view From, std::string_view To) {
    std::string t(Text);
    t.replace(t.find(From), From.size(), To);
    return t;
  };
  const std::string dimethoxyAsRead =
      replaced(interoptest::k_dimethoxyethane_mul_v3000, "0.0000 0.0000)\n", "0.0000 0.0000) ZYXLAB=2\n");
  // The bond lines numbered as listed; the highlight names the same bonds by their new numbers.
  const std::string hiliteAsRead = replaced(
      replaced(interoptest::k_propanol_hilite_v3000, "M  V30 2 1 2 3\nM  V30 1 1 1 2\n",
               "M  V30 1 1 2 3\nM  V30 2 1 1 2\n"),
      "BONDS=(2 2 3)", "BONDS=(2 1 3)");
  const char* kAtomList = "3 [R ] charge 0 iso 0 rad 0 nH 0 val 0 at 500,0 long \"[C,N,O]\" bonds 2/-5 4/-1";
  const TRoundTripCase cases[] = {
      // The R-group definitions go back after the rebuilt V3000 table; a V2000 one refuses them.
      {"R-group query",
       rttest::k_rgroup_query_v3000,
       {"7 [R ]", "long \"R1\" bonds 1/5\n"},
       {},
       {"R#", "RGROUPS=(1 1)",
        "M  V30 END CTAB\r\nM  V30 BEGIN RGROUP 1\r\nM  V30 RLOGIC 0 0 \"\"\r\n",
        "M  V30 1 Cl 4.0000 -2.0000 0.0000 0 ATTCHPT=1\r\nM  V30 END ATOM\r\nM  V30 END CTAB\r\n"
        "M  V30 END RGROUP\r\nM  END\r\n"},
       {},
       u"TCTab: the R-group definitions of the file (RGROUP 1), which a V2000 table cannot hold"},
      // The highlight goes back in a rebuilt V3000 table on the atoms and bonds it names; a
      // V2000 table refuses it.
      {"nested unknown block",
       rttest::k_ethanol_nested_block_v3000,
       {"3 [O ]"},
       {},
       {"M  V30 MDLV30/HILITE ATOMS=(1 3)"},
       {},
       u"TCTab: the collection MDLV30/HILITE, which a V2000 table cannot hold"},
      {"multiple group",
       rttest::k_propanediol_mul_v3000,
       {"3 [O ]", "monomer 2 [hh/3] type 1 brackets 2"},
       {"M  STY  1   1 MUL", "M  SCN  1   1 HH ", "M  SAL   1  3   2   4   5", "M  SPA   1  1   2",
        "M  SBL   1  2   1   3", "M  SMT   1 3"},
       {"1 MUL 0 MULT=3 CONNECT=HH ATOMS=(3 2 4 5) PATOMS=(1 2) XBONDS=(2 1 3)"},
       mulAsRead},
      {"COOH",
       rttest::k_benzoic_acid_sup,
       {"long \"COOH\" bonds 1/5>1\n", "\n  3 [O ]"},
       {"M  STY  1   1 SUP", "M  SAL   1  3   7   8   9", "M  SMT   1 COOH",
        "M  SAP   1  1   7   1  1"},
       {"SUP 1 LABEL=COOH ATOMS=(3 7 8 9) XBONDS=(1 3) SAP=(3 7 1 1)"}},
      {"custom label",
       rttest::k_custom_label_v3000,
       {"long \"CH2_O|Me\"", "\n  3 [C ]"},
       {"M  SMT   1 CH2_O|Me"},
       {"LABEL=\"CH2_O|Me\" ATOMS=(3 8 9 10)", "SAP=(3 8 1 1)"}},
      {"quoted labels",
       rttest::k_quoted_labels_v3000,
       {"label \"C_1|a\"", "long \"Pep_2|b\""},
       {"M  ZZC   1 C_1|a", "Pep_2|b"},
       {"ZYXNUM=\"C_1|a\"", "ZYXLAB=\"Pep_2|b\""}},
      {"R-group numbers",
       rttest::k_rgroups,
       {"long \"R1\"", "long \"R2\""},
       {"M  RGP  2   7   1   8   2"},
       {" 0 RGROUPS=(1 1)\r\n", " 0 RGROUPS=(1 2)\r\n"}},
      {"atom maps",
       rttest::k_ethanol_mapped,
       {"AAMap=1", "AAMap=2", "AAMap=3"},
       {" O   0  0  0  0  0  0  0  0  0  3  0  0"},
       {"0.0000 1\r\nM  V30 2 C ", "0.0000 3\r\n"}},
      {"data group", rttest::k_acetic_acid_pka, {"4 [O ]"}, {}, {}},
      {"absolute stereo",
       rttest::k_alanine_abs_v3000,
       {"2 [C ] charge 0 iso 0 rad 0 nH 1 val 0 at 333,-577 Stereo=abs bonds 1/5 3/5 6/25"},
       {"M  ZZO   1 abs"},
       {"MDLV30/STEABS ATOMS=(1 2)"}},
      {"query bonds",
       rttest::k_query_bonds,
       {"bonds 1/-4 3/-4\n", "bonds 2/-4 4/-7\n", "bonds 3/-7 5/-1\n"},
       {"  1  2  6  0  0  0  0", "  2  3  6  0  0  0  0", "  3  4  1  0  0  2  0",
        "  4  5  8  0  0  0  0"},
       {"1 6 1 2", "2 6 2 3", "3 1 3 4 TOPO=2", "4 8 4 5"},
       {}},
      // Files other programs once read wrong from our writers (tools/interop_check.py).
      {"trichloroethane",
       interoptest::k_trichloroethane_mul,
       {"2 [C ] charge 0 iso 0 rad 0 nH 0 val 0", "3 [CL]", "monomer 3 [/3] type 1 brackets 2"},
       {"M  STY  1   1 MUL", "M  SAL   1  3   3   4   5", "M  SPA   1  1   3",
        "M  SBL   1  3   2   3   4"},
       {"1 MUL 0 MULT=3 CONNECT=HT ATOMS=(3 3 4 5) PATOMS=(1 3) XBONDS=(3 2 3 4)"}},
      {"dimethoxyethane",
       interoptest::k_dimethoxyethane_mul_v3000,
       {"2 [C ] charge 0 iso 0 rad 0 nH 1 val 0", "monomer 3 4 [eu/2]"},
       {"M  STY  1   1 MUL", "M  SAL   1  4   3   4   5   6", "M  SPA   1  2   3   4"},
       {"1 MUL 0 MULT=2 ATOMS=(4 3 4 5 6) PATOMS=(2 3 4) XBONDS=(2 2 3)"},
       dimethoxyAsRead},
      {"highlight",
       interoptest::k_propanol_hilite_v3000,
       {"4 [O ]"},
       {},
       {"M  V30 MDLV30/HILITE ATOMS=(3 2 3 4) BONDS=(2 2 3)"},
       hiliteAsRead,
       u"TCTab: the collection MDLV30/HILITE, which a V2000 table cannot hold"},
      {"atom list",
       interoptest::k_atom_list_query,
       {kAtomList, "2 [C ] charge 0 iso 0 rad 0 nH 2"},
       {" L   0  0", "M  ALS   3  3 F C   N   O   "},
       {"M  V30 3 [C,N,O] "}},
      {"atom list V3000",
       interoptest::k_atom_list_query_v3000,
       {kAtomList},
       {" L   0  0"},
       {"M  V30 3 [C,N,O] "}},
  };
  for (const TRoundTripCase& c : cases) {
    SCOPED_TRACE(c.Name);
    const std::string file = WithCRLF(c.File);
    auto first = ReadMol(file);
    const std::string facts = Described(*first);
    SCOPED_TRACE(facts);
    for (const std::string& f : c.Facts) EXPECT_NE(facts.find(f), std::string::npos) << f;
    // The kept record goes back byte for byte, and reads as the file did.
    const std::string asRead = Written(*first, sChooseFormatAutomatically);
    EXPECT_EQ(asRead, c.AsRead.empty() ? file : WithCRLF(c.AsRead));
    EXPECT_EQ(Described(*ReadMol(asRead)), facts);
    // A record rebuilt from the molecule, in either format, reads as the same molecule.
    const struct {
      TSDFMolWriteOptionsSet Options;
      const std::vector<std::string>& Holds;
    } formats[] = {{0, c.InV2000}, {sExportTo3000Always, c.InV3000}};
    for (const auto& f : formats) {
      auto copy = TSDFMolecule::Duplicate(first.get());
      if (f.Options == 0 && !c.V2000Refused.empty()) {
        EXPECT_FALSE(copy->RefreshSDF(f.Options));
        EXPECT_EQ(copy->WriteError, c.V2000Refused);
        EXPECT_TRUE(NeedsV3000(*copy));
        continue;
      }
      ASSERT_TRUE(copy->RefreshSDF(f.Options));
      const std::string text = Written(*copy, f.Options);
      SCOPED_TRACE(text);
      EXPECT_EQ(copy->CTab()->ExtendedMolfile(), f.Options != 0);
      for (const std::string& part : f.Holds) EXPECT_NE(text.find(part), std::string::npos) << part;
      EXPECT_EQ(Described(*ReadMol(text)), facts);
    }
  }
}

} // namespace

namespace {

// The fields of "M  SPL" lines: each child's parent.
std::map<int, int> V2000Parents(const std::string& Text) {
  std::map<int, int> r;
  std::istringstream lines(Text);
  for (std::string l; std::getline(lines, l);) {
    if (l.rfind("M  SPL", 0) != 0) continue;
    const int n = std::stoi(l.substr(6, 3));
    for (int i = 0; i < n; ++i) r[std::stoi(l.substr(9 + 8 * i, 4))] = std::stoi(l.substr(13 + 8 * i, 4));
  }
  return r;
}

// The type of each V2000 S-group by its number.
std::map<int, std::string> V2000Types(const std::string& Text) {
  std::map<int, std::string> r;
  std::istringstream lines(Text);
  for (std::string l; std::getline(lines, l);) {
    if (l.rfind("M  STY", 0) != 0) continue;
    const int n = std::stoi(l.substr(6, 3));
    for (int i = 0; i < n; ++i) r[std::stoi(l.substr(9 + 8 * i, 4))] = l.substr(14 + 8 * i, 3);
  }
  return r;
}

// What other programs' files hold beside the molecule goes back in every rebuilt record:
// enhanced stereo inside a superatom or a residue, attachment points and link nodes (each once
// lost); what a V2000 table cannot hold refuses that form by name, and the automatic choice
// takes V3000.
TEST_F(RoundTrip, WhatFilesHoldBesideTheMoleculeGoesBack) {
  const TRoundTripCase cases[] = {
      // Enhanced stereo inside a superatom and a residue goes out with the atoms that hold it.
      {"AND1 inside a superatom",
       interoptest::k_and1_in_superatom_v3000,
       {"Stereo=&", "long \"Ala\""},
       {"M  ZZO   1 &", "M  ZZO   1  1   "},
       {"MDLV30/STERAC1 ATOMS=(1 "}},
      {"OR1 inside a superatom",
       interoptest::k_or1_in_superatom_abs_v3000,
       {"Stereo=or", "Stereo=abs"},
       {"M  ZZO   2 or"},
       {"MDLV30/STEREL1 ATOMS=(1 ", "MDLV30/STEABS ATOMS=(1 "}},
      {"racemic residue",
       interoptest::k_racemic_ala_residue_v3000,
       {"Stereo=&"},
       {"M  ZZO   1 &"},
       {"MDLV30/STERAC1 ATOMS=(1 "}},
      // Attachment points and link nodes in both forms; a node only V3000 holds refuses V2000.
      {"attachment points",
       interoptest::k_ethyl_attachment_points,
       {"AttachPoint=1", "AttachPoint=2"},
       {"M  APO  2   1   1   2   2"},
       {"ATTCHPT=1", "ATTCHPT=2"}},
      {"both attachment points",
       interoptest::k_methanol_attachment_points_v3000,
       {"AttachPoint=3"},
       {"M  APO  1   1   3"},
       {"ATTCHPT=-1"}},
      {"link node",
       interoptest::k_glycol_link_node,
       {"2 [C ]"},
       {"M  LIN  1   2   4   1   3"},
       {"M  V30 LINKNODE 1 4 2 2 1 2 3"}},
      {"link node from twice",
       interoptest::k_glycol_link_node_v3000,
       {"2 [C ]"},
       {},
       {"M  V30 LINKNODE 2 5 2 2 1 2 3"},
       {},
       u"TCTab: the link node on atom line 2 (repeated 2 to 5 times, 2 bonds), which a V2000 "
       u"table cannot hold"},
  };
  for (const TRoundTripCase& c : cases) {
    SCOPED_TRACE(c.Name);
    auto first = ReadMol(WithCRLF(c.File));
    const std::string facts = Described(*first);
    SCOPED_TRACE(facts);
    for (const std::string& f : c.Facts) EXPECT_NE(facts.find(f), std::string::npos) << f;
    EXPECT_EQ(NeedsV3000(*first), !c.V2000Refused.empty() ||
                                      c.Name == std::string_view("AND1 inside a superatom") ||
                                      c.Name == std::string_view("OR1 inside a superatom") ||
                                      c.Name == std::string_view("racemic residue"));
    const struct {
      TSDFMolWriteOptionsSet Options;
      const std::vector<std::string>& Holds;
    } formats[] = {{0, c.InV2000}, {sExportTo3000Always, c.InV3000}};
    for (const auto& f : formats) {
      auto copy = TSDFMolecule::Duplicate(first.get());
      if (f.Options == 0 && !c.V2000Refused.empty()) {
        EXPECT_FALSE(copy->RefreshSDF(f.Options));
        EXPECT_EQ(copy->WriteError, c.V2000Refused);
        continue;
      }
      ASSERT_TRUE(copy->RefreshSDF(f.Options));
      const std::string text = Written(*copy, f.Options);
      SCOPED_TRACE(text);
      for (const std::string& part : f.Holds) EXPECT_NE(text.find(part), std::string::npos) << part;
      EXPECT_EQ(Described(*ReadMol(text)), facts);
    }
  }
}

} // namespace

// A data group keeps its parent's kind in every rebuilt record, however the parent is written
// anew: a repeat unit with hydrogens the reader took into it, a multiple group drawn out with
// the data group on a copy or on every copy, a repeat unit holding a superatom drawn out.
TEST_F(RoundTrip, DataGroupsKeepTheirParents) {
  const std::string note = "M  SDT %3d NOTE                          T\nM  SDD %3d     0.0000    0.0000    DA    ALL  1       5\nM  SED %3d x\n";
  auto dat = [&note](int G) {
    char buf[256];
    std::snprintf(buf, sizeof buf, note.c_str(), G, G, G);
    return std::string(buf);
  };
  const std::string sruWithH = ctftest::MolFile2000(
      {{-1.299, 0, "*"}, {0, 0, "C"}, {1.299, 0.75, "C"}, {2.598, 0.75, "*"}, {0, 0.9, "H"}, {1.299, 1.65, "H"}},
      {{2, 3}, {1, 2}, {3, 4}, {2, 5}, {3, 6}},
      "M  STY  2   1 SRU   2 DAT\nM  SCN  1   1 HT \nM  SAL   1  2   2   3\nM  SBL   1  2   2   3\n"
      "M  SMT   1 n\nM  SAL   2  1   2\n" + dat(2) + "M  SPL  1   2   1\n");
  auto mulWith = [&dat](const char* Atoms) {
    return ctftest::MolFile2000(
        {{-1.299, 0, "O"}, {0, 0, "C"}, {1.299, 0.75, "C"}, {2.598, 0, "C"}, {3.897, 0.75, "C"}, {5.196, 0, "O"}},
        {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 6}},
        std::string("M  STY  2   1 MUL   2 DAT\nM  SAL   1  4   2   3   4   5\nM  SBL   1  2   1   5\n"
                    "M  SPA   1  2   2   3\nM  SMT   1 2\n") +
            Atoms + dat(2) + "M  SPL  1   2   1\n");
  };
  const std::string supInSru = ctftest::MolFile2000(
      {{-1.299, 0, "*"}, {0, 0, "C"}, {1.299, 0.75, "C"}, {2.598, 0.75, "*"}, {1.299, 2.25, "C"}, {2.5, 3, "O"},
       {0, 3, "O"}},
      {{2, 3}, {1, 2}, {3, 4}, {3, 5}, {5, 6, 2}, {5, 7}},
      "M  STY  3   1 SRU   2 SUP   3 DAT\nM  SCN  1   1 HT \nM  SAL   1  5   2   3   5   6   7\n"
      "M  SBL   1  2   2   3\nM  SMT   1 n\nM  SAL   2  3   5   6   7\nM  SBL   2  1   4\nM  SMT   2 COOH\n"
      "M  SAL   3  1   2\n" + dat(3) + "M  SPL  2   2   1   3   1\n");
  const struct {
    const char* Case;
    std::string Text;
    const char* Parent;
  } cases[] = {
      {"a repeat unit with its hydrogens", sruWithH, "SRU"},
      {"a multiple group, on a copy", mulWith("M  SAL   2  1   4\n"), "MUL"},
      {"a multiple group, on every copy", mulWith("M  SAL   2  4   2   3   4   5\n"), "MUL"},
      {"a repeat unit around a superatom", supInSru, "SRU"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    auto m = ReadMol(c.Text);
    ASSERT_NE(m->DataGroups, nullptr);
    const std::string v2000 = Written(*m, 0);
    const std::map<int, std::string> types = V2000Types(v2000);
    int data = 0;
    for (const auto& [g, type] : types)
      if (type == "DAT") data = g;
    ASSERT_NE(data, 0) << v2000;
    const std::map<int, int> parents = V2000Parents(v2000);
    ASSERT_TRUE(parents.count(data)) << v2000;
    EXPECT_EQ(types.at(parents.at(data)), c.Parent) << v2000;
    const std::string v3000 = Written(*m, sExportTo3000Always);
    // The data group's line, however it is wrapped, names its parent.
    const size_t line = v3000.find(" DAT 0 ");
    ASSERT_NE(line, std::string::npos) << v3000;
    EXPECT_LT(v3000.find("PARENT=", line), v3000.find("END SGROUP", line)) << v3000;
    // Read back, each form keeps the parent.
    for (const std::string& text : {v2000, v3000}) {
      auto back = ReadMol(text);
      ASSERT_NE(back->DataGroups, nullptr);
      const TSDFSGroup* d = nullptr;
      for (const TSDFSGroup* g : *back->DataGroups)
        if (g->IsData()) d = g;
      ASSERT_NE(d, nullptr) << text;
      EXPECT_EQ(d->KeptParentType, plat::Utf8ToUtf16(c.Parent)) << text;
    }
  }
}

// The chiral flag is written as the table read gives it: a V3000 table of an AND group alone
// with flag 0 stays 0 in every form, as does a V2000 table with a wedge and flag 0; a table
// with flag 1 stays 1. A molecule read from no table gets 1 where it has a wedge.
TEST_F(RoundTrip, TheChiralFlagIsWrittenAsRead) {
  const std::string racemic = R"(alanine, racemic
  test

  0  0  0     0  0  0  0  0  0999 V3000
M  V30 BEGIN CTAB
M  V30 COUNTS 6 5 0 0 0
M  V30 BEGIN ATOM
M  V30 1 C 0 0 0 0
M  V30 2 N -1.299 -0.75 0 0
M  V30 3 C 1.299 -0.75 0 0
M  V30 4 C 0 1.5 0 0
M  V30 5 O 2.598 0 0 0
M  V30 6 O 1.299 -2.25 0 0
M  V30 END ATOM
M  V30 BEGIN BOND
M  V30 1 1 1 2
M  V30 2 1 1 3
M  V30 3 1 1 4 CFG=1
M  V30 4 1 3 5
M  V30 5 2 3 6
M  V30 END BOND
M  V30 BEGIN COLLECTION
M  V30 MDLV30/STERAC1 ATOMS=(1 1)
M  V30 END COLLECTION
M  V30 END CTAB
M  END
)";
  std::string absolute = racemic;
  absolute.replace(absolute.find("COUNTS 6 5 0 0 0"), 16, "COUNTS 6 5 0 0 1");
  absolute.replace(absolute.find("STERAC1"), 7, "STEABS");
  auto flags = [](const std::string& Text) {
    if (Text.find(" V3000") != std::string::npos) {
      const size_t c = Text.find("COUNTS ");
      return Text.substr(Text.find("\r\n", c) - 1, 1);
    }
    return Text.substr(Text.find(" V2000") - 19, 1);
  };
  const struct {
    const char* Case;
    std::string Text;
    const char* Flag;
  } cases[] = {
      {"V3000, an AND group, flag 0", racemic, "0"},
      {"V3000, an ABS group, flag 1", absolute, "1"},
      {"V2000, a wedge, flag 0", ctftest::MolFile2000({{0, 0, "C"}, {-1.3, -0.75, "N"}, {1.3, -0.75, "O"}, {0, 1.5, "C"}},
                                                    {{1, 2}, {1, 3}, {1, 4, 1, 1}}),
       "0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.Case);
    auto m = ReadMol(WithCRLF(c.Text));
    for (TSDFMolWriteOptionsSet o : {TSDFMolWriteOptionsSet(0), TSDFMolWriteOptionsSet(sExportTo3000Always),
                                     TSDFMolWriteOptionsSet(sChooseFormatAutomatically)}) {
      SCOPED_TRACE(int(o));
      ASSERT_TRUE(m->RefreshSDF(o));
      const std::string text = Written(*m, o);
      EXPECT_EQ(flags(text), c.Flag) << text;
      EXPECT_EQ(ReadMol(text)->ChiralFlag, std::optional<bool>(std::string(c.Flag) == "1"));
    }
    // Duplicate keeps the flag read.
    EXPECT_EQ(TSDFMolecule::Duplicate(m.get())->ChiralFlag, m->ChiralFlag);
  }
  auto built = TSDFMolecule::MakeCopy(ReadMol(WithCRLF(racemic)).get());
  EXPECT_FALSE(built->ChiralFlag.has_value());
  EXPECT_EQ(flags(Written(*built, 0)), "1");
}

// A label of a bracket whose caption its kind gives (a mixture's, a formulation's, their
// components') is written back in every form.
TEST_F(RoundTrip, LabelsOfMixturesAndComponentsAreKept) {
  for (const char* kind : {"MIX", "FOR"}) {
    SCOPED_TRACE(kind);
    const std::string text = ctftest::MolFile2000(
        {{0, 0, "C"}, {1.3, 0.75, "C"}, {2.6, 0, "O"}, {0, 3, "O"}, {1.3, 3.75, "O"}},
        {{1, 2}, {2, 3}, {4, 5}},
        std::string("M  STY  3   1 ") + kind +
            "   2 COM   3 COM\nM  SNC  2   2   1   3   2\nM  SAL   1  5   1   2   3   4   5\n"
            "M  SAL   2  3   1   2   3\nM  SAL   3  2   4   5\nM  SMT   1 blend\nM  SMT   2 A\n"
            "M  SMT   3 c1\nM  SPL  2   2   1   3   1\n");
    auto m = ReadMol(text);
    const std::string v2000 = Written(*m, 0), v3000 = Written(*m, sExportTo3000Always);
    for (const char* label : {"blend", "A", "c1"}) {
      SCOPED_TRACE(label);
      EXPECT_NE(v2000.find(std::string(" ") + label + "\r\n"), std::string::npos) << v2000;
      EXPECT_NE(v3000.find(std::string("LABEL=") + label), std::string::npos) << v3000;
    }
    EXPECT_NE(v2000.find("M  SNC  2   2   1   3   2"), std::string::npos) << v2000;
  }
}
