// Shared helpers of the stereo tests: the molecule modules started as at start-up, V2000
// drawings read through the MOL reader, and the ranked ligands of an atom.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "chemcalc/stereo.h"
#include "chemcalc/stereogeom.h"
#include "chemfiles/ctfile_testutil.h"
#include "chemfiles/sdfmol.h"
#include "containers/zyxlocks.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/moleculs.h"
#include "molecule/molresearch.h"
#include "molecule/valence.h"

namespace stereotest {

// The reader's hydrogens and ring bond codes come from the modules it finds started.
class StereoTest : public testing::Test {
protected:
  static void SetUpTestSuite() {
    InitElements();
    InitValence();
    InitAtomParams();
    InitMolResearch();
    if (!GlobalLock()) InitZyxLocks();
  }
  static void TearDownTestSuite() {
    DoneMolResearch();
    DoneAtomParams();
  }
  void SetUp() override {
    FSavedParams = CopyParams(GetGlobalStereoParams());
    FSavedOptions = GetStereoOptions().GetAsFlags();
  }
  void TearDown() override {
    RestoreParams(GetGlobalStereoParams(), FSavedParams);
    GetStereoOptions().SetByFlags(FSavedOptions);
  }

  static std::unique_ptr<TSDFMolecule> ReadMol(std::string_view Text) {
    ctftest::TTextIn in(Text);
    auto m = TSDFMolecule::Read(in.F);
    EXPECT_TRUE(m);
    return m;
  }

private:
  struct TFlags {
    bool Sugar, Steroid, Relative, Sec, Cec, Depth, Both;
  };
  static TFlags CopyParams(const TGlobalStereoParams& P) {
    return {P.DetectSugarStereoFlag, P.DetectSteroidStereoFlag, P.CalcRelativeStereoMarkFlag,
            P.CheckSecStereo,        P.DetectCecRSStereoFlag,   P.ComparePhantomDeepthFlag,
            P.BothAtomsAreChiralFlag};
  }
  static void RestoreParams(TGlobalStereoParams& P, const TFlags& F) {
    P.DetectSugarStereoFlag = F.Sugar;
    P.DetectSteroidStereoFlag = F.Steroid;
    P.CalcRelativeStereoMarkFlag = F.Relative;
    P.CheckSecStereo = F.Sec;
    P.DetectCecRSStereoFlag = F.Cec;
    P.ComparePhantomDeepthFlag = F.Depth;
    P.BothAtomsAreChiralFlag = F.Both;
  }
  TFlags FSavedParams{};
  int32_t FSavedOptions = 0;
};

// The direct ligands of Atom from the highest priority down, after sphere resorting and
// the tie-breaks: atom numbers, 0 for an implicit hydrogen; empty when not all differ.
inline std::vector<int32_t> RankedLigands(TMolecule* M, int32_t Atom) {
  auto root = TCodeElement::CreateAndCollectSubcodes(M, false, true, Atom);
  root->ResortSubcodesBySpheres();
  std::vector<int32_t> r;
  if (!root->SubCodes || !root->SubCodes->Unique()) return r;
  for (int32_t i = 0; i < root->SubCount(); ++i) r.push_back(root->Sub(i)->NCurr);
  return r;
}

// E or Z of the double bond A=B as drawn (StereoMarkE, StereoMarkZ); 0 when the drawing
// does not decide.
inline int32_t DrawnEZ(TMolecule* M, int32_t A, int32_t B) {
  M->ClearAtomMarks(4);
  DetectDoubleBondEZ(M, A, B);
  const int32_t r = M->GetAtomMark(A, 4);
  M->ClearAtomMarks(4);
  return r;
}

inline std::string Letter(char16_t C) { return C ? std::string(1, char(C)) : std::string("none"); }

} // namespace stereotest
