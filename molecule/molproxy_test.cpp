/*
 * Exercises the operations that TAbstractMolProxy and TMolProxyClass build on their virtual ones,
 * through TMoleculeProxy over tiny molecules. The geometry tests build atoms with MakeMol, give
 * them coordinates with Place, then ask the proxy where a new neighbour or a free direction lies.
 * The others cover saving and restoring marks, sorting atoms by residue kind, walking sequences,
 * and class-level calls that work through a temporary proxy. MakeMol bonds and Place count atoms
 * from 1, while GetAtom and AtomPtr count from 0.
 */
#include "molecule/molproxy.h"

#include <gtest/gtest.h>

#include <cmath>

#include "containers/rbmaps.h"
#include "molecule/atomsubmol.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molbuild_testutil.h"
#include "molecule/moleculeproxy.h"

namespace {

// N is the 1-based atom number, hence N - 1 for AtomPtr. The atom must already exist, because its
// pointer is written through unchecked.
void Place(TMolecule& M, int32_t N, float X, float Y) {
  TAtom* a = M.AtomPtr(N - 1);
  a->HasRealCoord = true;
  a->Xr = X;
  a->Yr = Y;
}

// Tolerance for results that pass through trigonometry or rounded input such as 0.866.
constexpr float Eps = 1e-3f;

} // namespace

TEST(MolProxy, NewAtomOfAnIsolatedAtomGoesAlongX) {
  auto m = MakeMol({u"C"}, {});
  Place(*m, 1, 10, 20);
  TMoleculeProxy p(m.get());
  float x = 0, y = 0;
  // With no bond to turn from, the offset is BondLen along +X: (10 + 5, 20).
  p.CalcNewAtomCoords(p.GetAtom(0), x, y, 5, false, false);
  EXPECT_FLOAT_EQ(x, 15);
  EXPECT_FLOAT_EQ(y, 20);
  // Terminal means exactly one neighbour, so an atom with none does not qualify.
  EXPECT_FALSE(p.IsTerminalAtom(p.GetAtom(0)));
}

TEST(MolProxy, NewAtomBesideOneNeighbourTurns120OrGoesOppositeOnATripleBond) {
  // Atom 1 at the origin, its neighbour 2 at (1, 0).
  auto m = MakeMol({u"C", u"C"}, {{1, 2, bcSingle}});
  Place(*m, 1, 0, 0);
  Place(*m, 2, 1, 0);
  TMoleculeProxy p(m.get());
  EXPECT_TRUE(p.IsTerminalAtom(p.GetAtom(0)));
  float x = 0, y = 0;
  p.CalcNewAtomCoords(p.GetAtom(0), x, y, 1, false, false);
  // Only the distance and x are checked here, because y may have either sign: both sides of the
  // bond are 120 degrees from it.
  EXPECT_NEAR(std::hypot(x, y), 1, Eps);
  EXPECT_NEAR(x, -0.5f, Eps); // 120 degrees from the bond
  // With APiAngleFlag set, the new atom goes straight opposite the neighbour at (1, 0), to (-1,
  // 0).
  p.CalcNewAtomCoords(p.GetAtom(0), x, y, 1, false, true);
  EXPECT_NEAR(x, -1, Eps);
  EXPECT_NEAR(y, 0, Eps);

  // Raising the same bond to a triple one gives the straight direction although APiAngleFlag is
  // now False.
  m->SetBond(1, 2, bcTriple, true);
  p.CalcNewAtomCoords(p.GetAtom(0), x, y, 1, false, false);
  EXPECT_NEAR(x, -1, Eps);
  EXPECT_NEAR(y, 0, Eps);
}

TEST(MolProxy, NewAtomOnAChainEndCanBeSentAwayFromTheThirdAtom) {
  // 1 - 2 - 3 zig-zag: the new atom of 1 goes to the side away from 3 when asked.
  auto m = MakeMol({u"C", u"C", u"C"}, {{1, 2, bcSingle}, {2, 3, bcSingle}});
  Place(*m, 1, 0, 0);
  Place(*m, 2, 1, 0);
  // Atom 3 is one unit from atom 2, since 0.5 squared plus 0.866 squared is about 1, and lies on
  // the negative y side.
  Place(*m, 3, 1.5f, -0.866f);
  TMoleculeProxy p(m.get());
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  p.CalcNewAtomCoords(p.GetAtom(0), x1, y1, 1, false, false);
  // AnAdditionalDifSidesFlag only mirrors the result across the bond: y changes sign, while x
  // stays at cos 120 = -0.5.
  p.CalcNewAtomCoords(p.GetAtom(0), x2, y2, 1, true, false);
  EXPECT_LT(y1, 0); // 120 degrees lands on atom 3's side
  EXPECT_GT(y2, 0);
  EXPECT_NEAR(x2, -0.5f, Eps);
}

TEST(MolProxy, FreeDirectionsLargestGapFirst) {
  // Neighbours along +X and +Y: gaps of 90 and 270 degrees.
  auto m = MakeMol({u"C", u"C", u"C"}, {{1, 2, bcSingle}, {1, 3, bcSingle}});
  Place(*m, 1, 0, 0);
  Place(*m, 2, 1, 0);
  Place(*m, 3, 0, 1);
  TMoleculeProxy p(m.get());
  TDynRPointArray pts;
  // A ResCount of 0 sets no limit, so both gaps are returned.
  TDynMRealArray angles = p.BisectorsSortedArray(p.GetAtom(0), 2, pts, 0);
  ASSERT_EQ(angles.size(), 2u);
  ASSERT_EQ(pts.size(), 2u);
  // Angles run from the first neighbour the way screen coordinates turn: +Y lies at 270.
  EXPECT_NEAR(angles[0] * 180 / 3.14159, 135, 0.01);
  // The neighbours lie at 0 and 270 degrees. The wide gap has its middle at 270 / 2 = 135, the
  // narrow one at (270 + 360) / 2 = 315.
  EXPECT_NEAR(angles[1] * 180 / 3.14159, 315, 0.01);
  // Each point shares its index with its angle. For 315 degrees at length 2, x is 2 * cos 315 =
  // 1.414, and y is positive because angles turn against +Y.
  EXPECT_NEAR(pts[1].X, std::sqrt(2.f), Eps);
  EXPECT_NEAR(pts[1].Y, std::sqrt(2.f), Eps);
  EXPECT_NEAR(pts[0].X, -std::sqrt(2.f), Eps);
  EXPECT_NEAR(pts[0].Y, -std::sqrt(2.f), Eps);

  // The limit applies after sorting by gap, so the one direction left is the widest, 135 degrees.
  angles = p.BisectorsSortedArray(p.GetAtom(0), 2, pts, 1);
  ASSERT_EQ(angles.size(), 1u);
  EXPECT_NEAR(angles[0] * 180 / 3.14159, 135, 0.01);

  float x = 0, y = 0;
  EXPECT_NEAR(p.BisectorOfMaxAngle(p.GetAtom(0), 2, x, y) * 180 / 3.14159, 135, 0.01);
  EXPECT_NEAR(x, -std::sqrt(2.f), Eps);
  // Two neighbours: the new atom takes the largest gap.
  p.CalcNewAtomCoords(p.GetAtom(0), x, y, 2, false, false);
  EXPECT_NEAR(y, -std::sqrt(2.f), Eps);
}

TEST(MolProxy, FreeDirectionOfAnIsolatedAndOfAFullAtom) {
  auto m = MakeMol({u"C"}, {});
  Place(*m, 1, 3, 4);
  TMoleculeProxy p(m.get());
  TDynRPointArray pts;
  TDynMRealArray angles = p.BisectorsSortedArray(p.GetAtom(0), 2, pts, 0);
  ASSERT_EQ(angles.size(), 1u);
  // An isolated atom gets one direction, a quarter turn, with its point at (3, 4 + 2).
  // CalcNewAtomCoords differs: it sends the first neighbour along +X.
  EXPECT_FLOAT_EQ(angles[0], 1.570795f);
  EXPECT_EQ(pts[0], (TRPoint{3, 6}));

  // Atoms 2 to MaxNeighbours + 1 are all bonded to atom 1, which fills its neighbour table.
  for (int32_t k = 2; k <= MaxNeighbours + 1; ++k) {
    m->AddAtom(u"H");
    Place(*m, k, float(k), 0);
    m->SetBond(1, k, bcSingle, true);
  }
  ASSERT_EQ(p.NeighsCount(p.GetAtom(0)), p.GetMaxNeighsCount());
  angles = p.BisectorsSortedArray(p.GetAtom(0), 2, pts, 0);
  ASSERT_EQ(angles.size(), 1u);
  // A full atom still yields one entry, so callers can read index 0: angle 0 and the point (3 + 2,
  // 4).
  EXPECT_EQ(angles[0], 0);
  EXPECT_EQ(pts[0], (TRPoint{5, 4}));
}

TEST(MolProxy, ClassLevelOverloadsWorkThroughATemporaryProxy) {
  auto m = MakeMol({u"C"}, {});
  Place(*m, 1, 10, 20);
  const TMolProxyClass& cls = TMoleculeProxy::Class();
  float x = 0, y = 0;
  cls.CalcNewAtomCoords(m.get(), m->AtomPtr(0), x, y, 5, false, false);
  EXPECT_EQ(x, 15);
  EXPECT_EQ(y, 20);
  TDynRPointArray pts;
  EXPECT_EQ(cls.BisectorsSortedArray(m.get(), m->AtomPtr(0), 1, pts, 0).size(), 1u);
  EXPECT_FLOAT_EQ(cls.BisectorOfMaxAngle(m.get(), m->AtomPtr(0), 1, x, y), 1.570795f);
  // The quarter turn at length 1 moves y from 20 to 21.
  EXPECT_EQ(y, 21);
  // The descriptor is the virtual constructor.
  auto p = cls.Create(m.get());
  EXPECT_EQ(p->MolObject(), static_cast<TMolOrEdMol>(m.get()));
  // Compared by address: a proxy made by a descriptor must report that same descriptor as its
  // kind.
  EXPECT_EQ(&p->ProxyClass(), &cls);
}

TEST(MolProxy, StoredMarksComeBackAndNewAtomsKeepTheirs) {
  auto m = MakeMol({u"C", u"N", u"O"}, {});
  TMoleculeProxy p(m.get());
  // Gives the three atoms the distinct marks -7, -14 and -21, so a mix-up between atoms would
  // show.
  for (int32_t i = 0; i < 3; ++i) p.SetAtomMark(p.GetAtom(i), 3, (i + 1) * -7);
  auto saved = p.StoreAtomsMark(3);
  // Nil means all atoms. Overwriting with 99 proves that the values checked later come from the
  // saved map.
  p.SetAtomsMark(3, 99, nullptr);
  // This atom is added after the save, so the map has no entry for it and its 42 must survive the
  // restore.
  m->AddAtom(u"S");
  p.SetAtomMark(p.GetAtom(3), 3, 42);
  p.RestoreAtomsMark(3, *saved);
  EXPECT_EQ(p.GetAtomMark(p.GetAtom(0), 3), -7);
  EXPECT_EQ(p.GetAtomMark(p.GetAtom(1), 3), -14);
  EXPECT_EQ(p.GetAtomMark(p.GetAtom(2), 3), -21);
  EXPECT_EQ(p.GetAtomMark(p.GetAtom(3), 3), 42);
  // Other columns are untouched.
  EXPECT_EQ(p.GetAtomMark(p.GetAtom(0), 4), 0);
}

namespace {

// A residue kind for the tests: template or not, as asked.
class TProxyResidue : public TAtomSubMolecule {
public:
  explicit TProxyResidue(bool aTemplate) : FTemplate(aTemplate) {}
  bool IsBioSubMol() const override { return true; }
  bool IsTemplateBioSubMol() const override { return FTemplate; }
  bool FTemplate;
};

} // namespace

TEST(MolProxy, ResidueKindsOfAtoms) {
  auto m = MakeMol({u"C", u"C", u"C", u"C"}, {});
  static TProxyResidue tmpl(true); // shared, never freed by a container
  SetAtomSubMolCont(m->AtomPtr(1), new TAtomSubMolContainer(&tmpl, false));
  // Here the container is told to own its object, unlike the static one above, which must outlive
  // every container.
  SetAtomSubMolCont(m->AtomPtr(2), new TAtomSubMolContainer(new TProxyResidue(false), true));
  SetAtomSubMolCont(m->AtomPtr(3), new TAtomSubMolContainer(new TAtomSubMolecule(), true));
  TMoleculeProxy p(m.get());
  // Expected answers per atom: no sub-molecule, template residue, other residue, and a plain
  // sub-molecule. The last is not NonTemplate either, since that requires a residue first.
  struct Row {
    int32_t Index;
    bool HasSubMol, Bio, Template, NonTemplate;
  } rows[] = {
      {0, false, false, false, false},
      {1, true, true, true, false},
      {2, true, true, false, true},
      {3, true, false, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.Index);
    TAbstractAtom a = p.GetAtom(r.Index);
    EXPECT_EQ(p.HasAtomSubMol(a), r.HasSubMol);
    EXPECT_EQ(p.HasBioSubMol(a), r.Bio);
    EXPECT_EQ(p.HasTemplateBioSubMol(a), r.Template);
    EXPECT_EQ(p.HasNonTemplateBioSubMol(a), r.NonTemplate);
    EXPECT_FALSE(p.HasPackedBioSubMol(a));
    EXPECT_FALSE(p.IsBsqGroup(a));
    EXPECT_FALSE(p.IsBsqLinker(a));
    EXPECT_EQ(p.GetIBioSubMol(a), nullptr); // no residue interfaces yet
    // The call returns a new proxy, which is freed at the end of this statement.
    EXPECT_EQ(p.GetAtomSubMol(a) != nullptr, r.HasSubMol);
  }
  auto sub = p.GetAtomSubMol(p.GetAtom(2));
  ASSERT_TRUE(sub);
  // The new proxy wraps the atom's own sub-molecule object and not a copy.
  EXPECT_EQ(sub->MolObject(), p.GetAtomSubMolObj(p.GetAtom(2)));
}

TEST(MolProxy, BioAtomsInSequenceOrder) {
  auto m = MakeMol({u"C", u"C", u"C", u"C"}, {});
  TMoleculeProxy p(m.get());
  EXPECT_EQ(p.GetBioSequences()->Count(), 0);
  TOwnedBiosequence b1 = p.CreateBioSeq();
  // Atom 2 goes in before atom 0, so the walk below can show that it follows sequence position and
  // not atom index.
  p.InsertAtomToBioSeq(b1.get(), p.GetAtom(2));
  p.InsertAtomToBioSeq(b1.get(), p.GetAtom(0));
  TOwnedBiosequence b2 = p.CreateBioSeq();
  p.InsertAtomToBioSeq(b2.get(), p.GetAtom(3));
  // The raw pointers are kept now, because release() empties the holders below.
  TAbstractBiosequence s1 = b1.get(), s2 = b2.get();
  // The molecule becomes the owner here, so the holder must let go or the sequence would be freed
  // twice.
  EXPECT_TRUE(p.InsertBioSeq(b1.release()));
  // Placed between the two sequences so that the walk has to step over an entry of another kind.
  m->SpecialBonds()->Insert(new TMolDataSpecialBond(5)); // not a sequence
  EXPECT_TRUE(p.InsertBioSeq(b2.release()));

  std::vector<TAbstractAtom> seen;
  p.ForEachBioAtom([&](TAbstractAtom A) { seen.push_back(A); });
  EXPECT_EQ(seen, (std::vector<TAbstractAtom>{p.GetAtom(2), p.GetAtom(0), p.GetAtom(3)}));
  auto all = p.GetBioSequences();
  ASSERT_EQ(all->Count(), 2);
  EXPECT_EQ(all->At(0), s1);
  EXPECT_EQ(all->At(1), s2);
}

namespace {

int LiveProxies = 0;

// A proxy whose positions cannot be read, counting its instances.
class TFailingProxy : public TMoleculeProxy {
public:
  explicit TFailingProxy(TMolecule* M) : TMoleculeProxy(M) { ++LiveProxies; }
  ~TFailingProxy() override { --LiveProxies; }
  const TMolProxyClass& ProxyClass() const override;
  // Any calculation that reads an x coordinate raises while the temporary proxy is still alive.
  float GetPositionX(TAbstractAtom) override { throw EFail(std::u16string(u"no position")); }
};

// Its descriptor: TMoleculeProxy's class-level answers, its own constructor.
class TFailingProxyClass : public TMolProxyClass {
public:
  // Shared source of the class-level answers that this descriptor does not fix itself.
  const TMolProxyClass& Base() const { return TMoleculeProxy::Class(); }
  // Mol must be a TMolecule, as the cast does not check it. The object made here is what
  // LiveProxies counts.
  std::unique_ptr<TAbstractMolProxy> Create(TMolOrEdMol Mol) const override {
    return std::make_unique<TFailingProxy>(static_cast<TMolecule*>(Mol));
  }
  TSubMolClass GetBioSubMolClass() const override { return nullptr; }
  TSubMolClass GetGroupBioSubMolClass() const override { return nullptr; }
  TSubMolClass GetTemplateBioSubMolClass() const override { return nullptr; }
  TSubMolClass GetPackedBioSubMolClass() const override { return nullptr; }
  std::unique_ptr<TAbstractMolProxy> GetAtomSubMol(TAbstractAtom A) const override {
    return Base().GetAtomSubMol(A);
  }
  bool HasAtomSubMol(TAbstractAtom A) const override { return Base().HasAtomSubMol(A); }
  std::u16string GetAtomSubName(TAbstractAtom A) const override { return Base().GetAtomSubName(A); }
  void SetAtomSubName(TAbstractAtom A, std::u16string_view S) const override {
    Base().SetAtomSubName(A, S);
  }
  int32_t NeighsCount(TAbstractAtom A) const override { return Base().NeighsCount(A); }
  PElement GetElem(TAbstractAtom A) const override { return Base().GetElem(A); }
  bool IsStdBsqGroup(std::u16string_view) const override { return false; }
  IAcidsTemplates* GetBsqAcidsTemplates() const override { return nullptr; }
  IUserAcidsTemplates* GetBsqUserAcidsTemplates() const override { return nullptr; }
  TMolOrEdMol GetAtomSubMolObj(TAbstractAtom A) const override { return Base().GetAtomSubMolObj(A); }
  int32_t GetMaxNeighsCount() const override { return Base().GetMaxNeighsCount(); }
};

// Defined after the descriptor class because it needs the complete type. The function-local static
// gives every instance the same descriptor.
const TMolProxyClass& TFailingProxy::ProxyClass() const {
  static const TFailingProxyClass c;
  return c;
}

} // namespace

TEST(MolProxy, ClassLevelOverloadsFreeTheirProxyWhenTheCallRaises) {
  auto m = MakeMol({u"C"}, {});
  TFailingProxy probe(m.get());
  const TMolProxyClass& cls = probe.ProxyClass();
  // The probe itself accounts for the one live instance, which is the baseline for the last check.
  ASSERT_EQ(LiveProxies, 1);
  float x = 0, y = 0;
  TDynRPointArray pts;
  EXPECT_THROW(cls.CalcNewAtomCoords(m.get(), m->AtomPtr(0), x, y, 1, false, false), EFail);
  EXPECT_THROW(cls.BisectorOfMaxAngle(m.get(), m->AtomPtr(0), 1, x, y), EFail);
  EXPECT_THROW(cls.BisectorsSortedArray(m.get(), m->AtomPtr(0), 1, pts, 0), EFail);
  // Each call raised the count to 2 through Create, and unwinding must have brought it back to 1.
  EXPECT_EQ(LiveProxies, 1);
}
