/*
 * Implements the parts of molecule access that need only abstract atom and molecule handles, so
 * that they work for whatever kind of molecule lies behind a proxy. TMolProxyClass answers
 * questions about one atom's element or sub-molecule, and for geometry it creates a short-lived
 * proxy and forwards the call. TAbstractMolProxy walks atoms, neighbours and bio sequences through
 * its own accessors. To place a new atom, CalcNewAtomCoords handles none or one neighbour itself
 * and otherwise goes through BisectorOfMaxAngle to BisectorsSortedArray.
 */
#include "molecule/molproxy.h"

#include "containers/rbmaps.h"

// ---- TMolProxyClass ----

int32_t TMolProxyClass::GetElemNumber(TAbstractAtom A) const {
  const TElement* e = GetElem(A);
  return e ? e->Numb : 0;
}

bool TMolProxyClass::IsSubMolOf(TAbstractAtom Atom, TSubMolClass Class) const {
  // Class is called as a test on the sub-molecule. Without a class or a sub-molecule the answer is
  // false.
  if (!Class) return false;
  TMolOrEdMol obj = GetAtomSubMolObj(Atom);
  return obj && Class(obj);
}

// The result has lost its type, and the four getters below cast it back without a check.
// SubMolInterface must therefore return a pointer to exactly the interface that belongs to Kind.
void* TMolProxyClass::InterfaceOf(TAbstractAtom A, TSubMolInterface Kind) const {
  TMolOrEdMol obj = GetAtomSubMolObj(A);
  return obj ? SubMolInterface(obj, Kind) : nullptr;
}

IBioSubMol* TMolProxyClass::GetIBioSubMol(TAbstractAtom A) const {
  return static_cast<IBioSubMol*>(InterfaceOf(A, TSubMolInterface::Bio));
}

IBsqGroupSubMol* TMolProxyClass::GetIGroupBioSubMol(TAbstractAtom A) const {
  return static_cast<IBsqGroupSubMol*>(InterfaceOf(A, TSubMolInterface::Group));
}

INonTemplateBioSubMol* TMolProxyClass::GetINonTemplateBioSubMol(TAbstractAtom A) const {
  return static_cast<INonTemplateBioSubMol*>(InterfaceOf(A, TSubMolInterface::NonTemplate));
}

IPackedBioSubMol* TMolProxyClass::GetIPackedBioSubMol(TAbstractAtom A) const {
  return static_cast<IPackedBioSubMol*>(InterfaceOf(A, TSubMolInterface::Packed));
}

// The temporary proxy is a unique_ptr: it goes also when the call raises.
TDynMRealArray TMolProxyClass::BisectorsSortedArray(TMolOrEdMol Mol, TAbstractAtom Atom,
                                                    float BondLen, TDynRPointArray& BisecPts,
                                                    int32_t ResCount) const {
  return Create(Mol)->BisectorsSortedArray(Atom, BondLen, BisecPts, ResCount);
}

float TMolProxyClass::BisectorOfMaxAngle(TMolOrEdMol Mol, TAbstractAtom Atom, float BondLen,
                                         float& NewX, float& NewY) const {
  return Create(Mol)->BisectorOfMaxAngle(Atom, BondLen, NewX, NewY);
}

void TMolProxyClass::CalcNewAtomCoords(TMolOrEdMol Mol, TAbstractAtom Atom, float& NewX,
                                       float& NewY, float BondLen, bool AnAdditionalDifSidesFlag,
                                       bool APiAngleFlag) const {
  Create(Mol)->CalcNewAtomCoords(Atom, NewX, NewY, BondLen, AnAdditionalDifSidesFlag,
                                 APiAngleFlag);
}

// ---- TAbstractMolProxy ----

bool TAbstractMolProxy::IsBsqLinker(TAbstractAtom Atom) const {
  if (!IsBsqGroup(Atom)) return false;
  IBsqGroupSubMol* g = GetIGroupBioSubMol(Atom);
  // As long as the hook is not set, no group counts as a linker.
  return g && BsqGroupIsLinkerHook && BsqGroupIsLinkerHook(g);
}

void TAbstractMolProxy::ForEachBioAtom(const TBioAtomProc& Action) {
  ForEachBioSequence([&](TAbstractBiosequence Bsq) {
    for (int32_t i = 0; i < GetBioSeqAtomsCount(Bsq); ++i) Action(GetBioSeqAtom(Bsq, i));
  });
}

// The caller owns the collection but not the sequences in it, which must outlive its use.
std::unique_ptr<TNotOwnerColl> TAbstractMolProxy::GetBioSequences() {
  auto r = std::make_unique<TNotOwnerColl>(10, 10);
  ForEachBioSequence([&](TAbstractBiosequence Bsq) { r->Insert(Bsq); });
  return r;
}

// The map is keyed by atom address, so marks find their atoms again even if the order has changed.
// It is of use only while the same atom objects exist.
std::unique_ptr<TPtrUI2PtrUIRBMap> TAbstractMolProxy::StoreAtomsMark(int32_t MarkNum) {
  auto r = std::make_unique<TPtrUI2PtrUIRBMap>();
  for (int32_t i = AtomsCount() - 1; i >= 0; --i) {
    TAbstractAtom a = GetAtom(i);
    // Sign-extended, so that the round trip gives negative marks back.
    r->SetValue(reinterpret_cast<uintptr_t>(a),
                static_cast<uintptr_t>(static_cast<intptr_t>(GetAtomMark(a, MarkNum))));
  }
  return r;
}

void TAbstractMolProxy::RestoreAtomsMark(int32_t MarkNum, const TPtrUI2PtrUIRBMap& Marks) {
  for (int32_t i = AtomsCount() - 1; i >= 0; --i) {
    TAbstractAtom a = GetAtom(i);
    uintptr_t v = 0;
    // An atom that is not in the map, such as one added since, keeps its present mark. A stored 0
    // is written back, because finding the key and its value are reported separately.
    if (Marks.Search(reinterpret_cast<uintptr_t>(a), v))
      SetAtomMark(a, MarkNum, static_cast<int32_t>(static_cast<intptr_t>(v)));
  }
}

TDynMRealArray TAbstractMolProxy::BisectorsSortedArray(TAbstractAtom Atom, float BondLen,
                                                       TDynRPointArray& BisecPts,
                                                       int32_t ResCount) {
  BisecPts.clear();
  TDynMRealArray angles;
  const TRPoint c = GetPosition(Atom);
  const int32_t n = NeighsCount(Atom);
  // Free directions are looked for only while the atom has room for another neighbour. A full atom
  // gets a single fallback, angle 0 and the point one bond length to the right, so callers still
  // have an entry to read.
  if (n < GetMaxNeighsCount()) {
    TDynRPointArray neighs;
    // Neighbours are numbered from 1.
    for (int32_t k = 1; k <= n; ++k) neighs.push_back(GetPosition(GetNeigh(Atom, k)));
    FreeDirections(neighs, BisecPts, ResCount, c.X, c.Y, BondLen, angles);
  } else {
    angles.push_back(0);
    BisecPts.push_back({c.X + BondLen, c.Y});
  }
  return angles;
}

float TAbstractMolProxy::BisectorOfMaxAngle(TAbstractAtom Atom, float BondLen, float& NewX,
                                            float& NewY) {
  TDynRPointArray pts;
  // Asks for one direction and reads element 0 of both arrays without a check, so
  // BisectorsSortedArray must deliver at least one entry.
  TDynMRealArray angles = BisectorsSortedArray(Atom, BondLen, pts, 1);
  NewX = pts[0].X;
  NewY = pts[0].Y;
  return angles[0];
}

void TAbstractMolProxy::CalcNewAtomCoords(TAbstractAtom Atom, float& NewX, float& NewY,
                                          float BondLen, bool AnAdditionalDifSidesFlag,
                                          bool APiAngleFlag) {
  const int32_t n = NeighsCount(Atom);
  const TRPoint p = GetPosition(Atom);
  // A lone atom gets its neighbour straight to the right: from (10, 20) with bond length 5 the new
  // point is (15, 20).
  if (n == 0) {
    NewX = p.X + BondLen;
    NewY = p.Y;
  } else if (n == 1) {
    TAbstractAtom b = GetNeigh(Atom, 1);
    const int32_t m = NeighsCount(b);
    TRPoint c;
    // When the neighbour has exactly two neighbours, one is Atom and the other one's position
    // guides the placement. In the other cases c stays unset, and m is passed along to tell
    // PlaceThirdNeighbour which case it has.
    if (m == 2) {
      TAbstractAtom other = GetNeigh(b, 1);
      if (other == Atom) other = GetNeigh(b, 2);
      c = GetPosition(other);
    }
    // Either the caller's flag or a connection of rank 3 asks for a straight continuation instead
    // of a bend.
    const bool linear = APiAngleFlag || GetConnRank(Atom, b) == 3;
    TRPoint r;
    PlaceThirdNeighbour(p, GetPosition(b), c, m, BondLen, AnAdditionalDifSidesFlag, linear, r);
    NewX = r.X;
    NewY = r.Y;
  } else {
    // With two or more neighbours the new atom goes into a free direction between them; the
    // returned angle is not needed here.
    BisectorOfMaxAngle(Atom, BondLen, NewX, NewY);
  }
}
