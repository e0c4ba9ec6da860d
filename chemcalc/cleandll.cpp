#include "chemcalc/cleandll.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>
#include <vector>

#include "chemcalc/cleanstandin.h"
#include "chemcalc/stereodescr.h"
#include "chemcalc/stereogeom.h"
#include "core/basestream.h"
#include "core/gmstream.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "molecule/coordmol.h"
#include "molecule/moleculs.h"
#include "platform/files.h"
#include "platform/resources.h"
#include "resources/chemcalc_ids.h"

// ---- Parameter block ----

void* TBioSequencesCleanParams::GetItem(TBaseStream& S) {
  auto p = std::make_unique<TBioSeqCleanParams>();
  uint8_t flags = 0;
  S.StartLoad(flags);
  p->Partial = S.ReadBoolean();
  p->AtomCellWidth = S.ReadSingle();
  p->AtomCellHeight = S.ReadSingle();
  S.EndLoad();
  // The item is still owned by p here, so the throw frees it.
  if (!S.Valid()) throw EFail(u"Damaged clean-up parameters");
  return ToItem(p.release());
}

void TBioSequencesCleanParams::PutItem(TBaseStream& S, void* Item) {
  const TBioSeqCleanParams* p = FromItem(Item);
  // The order of the fields must stay that of GetItem.
  S.StartStore(0);
  S.WriteBoolean(p->Partial);
  S.WriteSingle(p->AtomCellWidth);
  S.WriteSingle(p->AtomCellHeight);
  S.EndStore();
}

namespace {
bool HasSide(const TRRect& R) {
  return R.Left != 0 || R.Top != 0 || R.Right != 0 || R.Bottom != 0;
}
} // namespace

void TCleanParams::Store(TBaseStream& S) const {
  uint16_t flags = 0;
  if (StdBondLen != 0) flags |= cpStdBondLen;
  if (BioSeqsParams && BioSeqsParams->Count() > 0) flags |= cpBioSeqs;
  // Index 0 is not used, so a table of size 1 holds nothing to store.
  if (AtomsRects.size() > 1) flags |= cpAtomsRects;
  S.StartStoreW(flags);
  if (flags & cpStdBondLen) S.WriteSingle(StdBondLen);
  if (flags & cpBioSeqs) BioSeqsParams->Store(S);
  if (flags & cpAtomsRects) {
    S.StartStore(0);
    const int64_t countPos = S.GetPos();
    // A placeholder for the count, filled in below once the rectangles with a side are known. With
    // sides at 1 and 3 of a table of size 4, highest is 3, the count 2, and the indexes written
    // are 1 and 3.
    S.WriteInt32(0);
    const auto highest =
        static_cast<uint16_t>(std::min<size_t>(AtomsRects.size() - 1, 0xFFFF));
    S.WriteUInt16(highest);
    int32_t count = 0;
    // The counter is wider than the stored index: with highest at 65535 a 16-bit one would wrap to
    // 0 and the loop would not end.
    for (uint32_t i = 1; i <= highest; ++i) {
      if (!HasSide(AtomsRects[i])) continue;
      S.WriteUInt16(static_cast<uint16_t>(i));
      WriteRRect(S, AtomsRects[i]);
      ++count;
    }
    const int64_t end = S.GetPos();
    S.Seek(countPos);
    S.WriteInt32(count);
    // Writing goes on from the end of the data, not from behind the patched count.
    S.Seek(end);
    S.EndStore();
  }
  S.EndStoreW(flags);
}

void TCleanParams::Load(TBaseStream& S) {
  uint16_t flags = 0;
  S.StartLoadW(flags);
  StdBondLen = (flags & cpStdBondLen) ? S.ReadSingle() : 0;
  BioSeqsParams.reset();
  if (flags & cpBioSeqs) BioSeqsParams = TBioSequencesCleanParams::Load<TBioSequencesCleanParams>(S);
  AtomsRects.clear();
  if (flags & cpAtomsRects) {
    S.StartLoad();
    const int32_t count = S.ReadInt32();
    const uint16_t highest = S.ReadUInt16();
    // Store writes an index at most once, so a count above highest means damage. Checking it here
    // also bounds the loop below.
    if (!S.Valid() || count < 0 || count > highest) throw EFail(u"Damaged clean-up parameters");
    // Indexes missing from the stream stay all zero, which HasSide reads as no rectangle.
    AtomsRects.assign(size_t(highest) + 1, TRRect{});
    for (int32_t k = 0; k < count && S.Valid(); ++k) {
      const uint16_t i = S.ReadUInt16();
      TRRect r;
      ReadRRect(S, r);
      if (i == 0 || i > highest) throw EFail(u"Damaged clean-up parameters");
      AtomsRects[i] = r;
    }
    S.EndLoad();
  }
  S.EndLoad();
  if (!S.Valid()) throw EFail(u"Damaged clean-up parameters");
}

// ---- Result block ----

float TCleanCoord::GetX(int32_t N) const { return N >= 1 && N <= Size() ? Coord[N - 1].X : 0; }
float TCleanCoord::GetY(int32_t N) const { return N >= 1 && N <= Size() ? Coord[N - 1].Y : 0; }
void TCleanCoord::PutX(int32_t N, float V) {
  if (N >= 1 && N <= Size()) Coord[N - 1].X = V;
}
void TCleanCoord::PutY(int32_t N, float V) {
  if (N >= 1 && N <= Size()) Coord[N - 1].Y = V;
}
void TCleanCoord::SetSize(int32_t ASize) { Coord.resize(size_t(std::max(ASize, 0))); }

void TCleanCoord::Store(TBaseStream& S) const {
  S.WriteInt32(Size());
  for (const TRPoint& p : Coord) {
    S.WriteSingle(p.X);
    S.WriteSingle(p.Y);
  }
}

std::unique_ptr<TCleanCoord> TCleanCoord::Load(TBaseStream& S) {
  auto c = std::make_unique<TCleanCoord>();
  const int32_t n = S.ReadInt32();
  const int64_t left = S.GetSize() - S.GetPos();
  // A point takes two singles, 8 bytes, so a count of 3 needs 24 bytes to be left. The product is
  // 64-bit and cannot overflow, and the check comes before SetSize so that a damaged count does
  // not cause a huge allocation.
  if (!S.Valid() || n < 0 || int64_t(n) * 8 > left) throw EFail(u"Damaged clean-up result");
  c->SetSize(n);
  for (TRPoint& p : c->Coord) {
    p.X = S.ReadSingle();
    p.Y = S.ReadSingle();
  }
  if (!S.Valid()) throw EFail(u"Damaged clean-up result");
  return c;
}

// ---- The library ----

TCleanEntries CleanEntriesOf(plat::TModuleHandle Lib) {
  TCleanEntries e;
  if (!Lib) return e;
  // The first two entries are looked up by ordinal and the other two by name.
  e.GetVersion = reinterpret_cast<TCleanAnyProc>(plat::ModuleOrdinal(Lib, 1));
  e.OptimizeMolecule = reinterpret_cast<TCleanBlockProc>(plat::ModuleOrdinal(Lib, 2));
  e.SetUseLibrary = reinterpret_cast<TCleanAnyProc>(plat::ModuleSymbol(Lib, "SetUseLibrary"));
  e.OptimizeMoleculeEx =
      reinterpret_cast<TCleanBlockProc>(plat::ModuleSymbol(Lib, "OptimizeMoleculeEx"));
  return e;
}

std::u16string CleanDllName() { return plat::LoadResString(IDS_CLEAN_DLL_NAME); }

std::u16string CleanDllPath(std::u16string_view Folder) {
  std::u16string dir(Folder);
  // The module's own folder is joined as it comes, while a folder given by the caller gets a
  // delimiter if it lacks one.
  if (dir.empty()) return GetThisModuleDir() + CleanDllName();
  if (dir.back() != plat::PathDelim) dir += plat::PathDelim;
  return dir + CleanDllName();
}

TCleanDLL::TCleanDLL(std::u16string_view Folder) {
  // By full path only: the module's folder (or the one given), then its parent.
  Lib = plat::OpenModuleAtPath(CleanDllPath(Folder));
  if (!Lib) {
    const std::u16string parent = ExtractParentDir(GetThisModuleDir());
    if (!parent.empty()) Lib = plat::OpenModuleAtPath(CleanDllPath(parent));
  }
  if (Lib) {
    FEntries = CleanEntriesOf(Lib);
    if (!FEntries.Complete()) {
      plat::CloseModule(Lib);
      Lib = nullptr;
      FEntries = {};
    }
  }
  if (!Lib && CleanStandInEnabled) {
    if (const TCleanEntries* s = CleanStandInEntries()) FEntries = *s;
  }
}

TCleanDLL::TCleanDLL(const TCleanEntries& AEntries) {
  if (AEntries.Complete()) FEntries = AEntries;
}

TCleanDLL::~TCleanDLL() {
  if (Lib) plat::CloseModule(Lib);
}

std::u16string TCleanDLL::LastError() const {
  // While nothing is loaded the text is never empty, which callers can use as a test for the
  // library.
  return Loaded() ? FLastError : u"Unable to load library " + CleanDllName();
}

bool TCleanDLL::OptimizeToCoords(T3DCoordMolecule* Molecule, std::unique_ptr<TCleanCoord>& Coord,
                                 const TCleanParams* Params) {
  Coord.reset();
  OptimizeMoleculeExCalled = false;
  TCleanParams defaults;
  if (!Params) Params = &defaults;
  if (!Loaded() || !Molecule) return false;

  plat::TGlobalHandle in = nullptr;
  {
    // The stream lives just in this block, and its handle is taken out for the library to read.
    // The parameters follow the molecule only for OptimizeMoleculeEx; the plain entry gets the
    // molecule alone.
    auto s = TGMStream::CreateStream(4096, 4096);
    Molecule->Store(*s, true);
    if (FEntries.OptimizeMoleculeEx) Params->Store(*s);
    in = s->MemHandle;
  }
  plat::TGlobalHandle out = nullptr;
  const bool ok = plat::Guarded([&] {
    if (FEntries.OptimizeMoleculeEx) {
      OptimizeMoleculeExCalled = true;
      out = FEntries.OptimizeMoleculeEx(in);
    } else {
      out = FEntries.OptimizeMolecule(in);
    }
  });
  if (!ok) {
    FLastError = u"Fatal error in " + CleanDllName();
    out = nullptr;
  }
  // The input block is freed here whether or not the call succeeded; the result block, if there is
  // one, is freed further down, after its stream has gone.
  TGMStream::DestroyGMStreamHandle(in);

  if (out) {
    try {
      auto s = TGMStream::Open(out);
      Coord = TCleanCoord::Load(*s);
    } catch (const EFail&) {
      Coord.reset();
    }
    TGMStream::DestroyGMStreamHandle(out);
  }
  if (Coord) {
    // The comparisons are negated so that a NaN, which fails every comparison, also counts as
    // wild.
    const bool wild = std::any_of(Coord->Coord.begin(), Coord->Coord.end(), [](const TRPoint& p) {
      return !(std::fabs(p.X) <= CleanMaxCoord) || !(std::fabs(p.Y) <= CleanMaxCoord);
    });
    if (wild) Coord.reset();
  }
  // The caller matches points to atoms by position, so a result of another length is of no use.
  if (Coord && Coord->Size() == Molecule->AtomsCount()) return true;
  Coord.reset();
  return false;
}

namespace {
struct TComponentBox {
  int32_t Left = 0, Right = 0;
  bool Done = false;
};

int32_t SwappedWedgeCode(int32_t Code) {
  const int32_t order = BondOrderCode(Code);
  int32_t stereo = BondStereoKind(Code);
  switch (stereo) {
  // Kinds are paired 1-2, 3-4 and 5-6, so 1 becomes 2 and 4 becomes 3. A second swap gives the
  // first code back, which the undo in Clean3DCoordMolecule relies on.
  case 1: case 3: case 5: ++stereo; break;
  case 2: case 4: case 6: --stereo; break;
  default: return Code;
  }
  return MakeBondCode(stereo, order);
}

// The stereo a drawing shows: the cis/trans of the first other ligands at the two ends of
// every stereo double bond and cumulated chain, and the letter of every wedged centre,
// where the drawing decides them.
struct TDrawnStereo {
  struct TBond {
    int32_t A, B, C, D; // C at A, D at B
    bool Cis;
    bool operator==(const TBond&) const = default;
  };
  struct TCentre {
    int32_t Atom;
    char16_t Letter;
    bool operator==(const TCentre&) const = default;
  };
  std::vector<TBond> Bonds;
  std::vector<TCentre> Centres;
  bool operator==(const TDrawnStereo&) const = default;
};

// The first neighbour of A other than B by a single bond; 0 when none.
int32_t SingleLigand(const TMolecule* Mol, int32_t A, int32_t B) {
  for (const TNeighbour& nb : Mol->AtomPtr(A - 1)->NB)
    if (nb.N != B && nb.N >= 1 && nb.N <= Mol->AtomsCount() && BondMultiplicity(nb.Conn) == 1) return nb.N;
  return 0;
}

TDrawnStereo ReadDrawnStereo(T3DCoordMolecule* Mol, const TStereoConfKeeper* Keeper,
                             const TDrawnStereo* Kept) {
  auto sides = [Mol](TDrawnStereo::TBond& B) {
    const int32_t s1 = SideOfLine(Mol, B.A, B.B, B.C), s2 = SideOfLine(Mol, B.A, B.B, B.D);
    B.Cis = s1 == s2;
    return s1 != 0 && s2 != 0;
  };
  TDrawnStereo r;
  // With Kept given, the same bonds with the same ligands and the same centres are read again in
  // the same order, so that the two results can be compared with ==. Without it the drawing is
  // searched for them.
  if (Kept) {
    for (const TDrawnStereo::TBond& k : Kept->Bonds) {
      TDrawnStereo::TBond b = k;
      if (!sides(b)) b.Cis = !k.Cis; // undecided counts as lost
      r.Bonds.push_back(b);
    }
    // Kept centres have a letter, so one that is now undecided gives 0 and differs.
    for (const TDrawnStereo::TCentre& c : Kept->Centres) r.Centres.push_back({c.Atom, CIPLetter(Mol, c.Atom)});
    return r;
  }
  const int32_t n = Mol->AtomsCount();
  for (int32_t i = 1; i <= n; ++i)
    for (const TNeighbour& nb : Mol->AtomPtr(i - 1)->NB) {
      if (nb.N < 1 || nb.N > n || BondMultiplicity(nb.Conn) != 2 || IsEitherStereo(nb.Conn)) continue;
      // A chain of an odd number of double bonds (three or more) has ends that are E or Z.
      int32_t far = 0, doubles = 0;
      if (DoubleBondPartner(Mol, i, nb.N) == 0) far = CumuleneFarEnd(Mol, i, nb.N, doubles);
      if (doubles < 3 || doubles % 2 == 0) far = 0;
      if (far == 0 && nb.N > i && IsStereoDoubleBond(Mol, i, nb.N)) far = nb.N;
      // Drops the bonds with no usable far end, where far is 0, and the chains already taken from
      // their lower end.
      if (far <= i) continue;
      // No neighbour needs excluding at the far end: the one inside the chain is double bonded,
      // and SingleLigand passes over it.
      TDrawnStereo::TBond b{i, far, SingleLigand(Mol, i, nb.N), SingleLigand(Mol, far, 0), false};
      if (b.C && b.D && sides(b)) r.Bonds.push_back(b);
    }
  if (Keeper)
    for (const TStereoCenter* c : Keeper->StereoCenters)
      if (const char16_t letter = CIPLetter(Mol, c->NAtom)) r.Centres.push_back({c->NAtom, letter});
  return r;
}
} // namespace

bool TCleanDLL::Clean3DCoordMolecule(T3DCoordMolecule* Mol, bool KeepStereoConf,
                                     const TCleanParams* Params) {
  if (!Loaded() || !Mol || Mol->AtomsCount() == 0) return false;
  FLastError.clear();
  std::unique_ptr<TStereoConfKeeper> keeper;
  TDrawnStereo kept;
  std::vector<T3DRPoint> oldCoord;
  std::vector<std::pair<int32_t, int32_t>> oldXY;
  if (KeepStereoConf) {
    try {
      keeper = std::make_unique<TStereoConfKeeper>(Mol);
    } catch (const EFail&) {
      // Without a keeper the double bonds are still compared later, but no centres.
      keeper.reset();
    }
    // Has to happen before the positions change, as must the snapshot below.
    kept = ReadDrawnStereo(Mol, keeper.get(), nullptr);
    for (int32_t i = 1; i <= Mol->AtomsCount(); ++i) {
      const T3DRPoint* p = Mol->Coord(i - 1);
      oldCoord.push_back(p ? *p : T3DRPoint{});
      oldXY.emplace_back(Mol->AtomPtr(i - 1)->X, Mol->AtomPtr(i - 1)->Y);
    }
  }
  Mol->DetectCoherences(false);
  TDynInt32Array cohs;
  const int32_t comps = Mol->MarkCoherencesEx(cohs);
  const int32_t n = Mol->AtomsCount();

  std::vector<TComponentBox> boxes(size_t(std::max(comps, 0)) + 1);
  int64_t totalWidth = 0;
  int32_t maxHeight = 0, minTop = 0;
  bool any = false;
  for (int32_t k = 1; k <= comps; ++k) {
    TDynInt32Array use(size_t(n) + 1, 0);
    for (int32_t i = 1; i <= n; ++i) use[i] = cohs[i] == k ? 1 : 0;
    std::unique_ptr<T3DCoordMolecule> part;
    try {
      part = T3DCoordMolecule::ExtractEx(Mol, use, 1);
    } catch (const EFail&) {
      // A component that cannot be extracted or laid out keeps its positions and is left out of
      // the scaling.
      continue;
    }
    std::unique_ptr<TCleanCoord> coord;
    if (!OptimizeToCoords(part.get(), coord, Params)) continue;
    int32_t j = 0;
    int32_t left = std::numeric_limits<int32_t>::max(), right = std::numeric_limits<int32_t>::min();
    int32_t top = left, bottom = right;
    for (int32_t i = 1; i <= n; ++i) {
      if (cohs[i] != k) continue;
      // j is the atom's number inside the extracted part, which is taken to keep the order of Mol:
      // for a component of atoms 4 and 7 they are 1 and 2.
      ++j;
      const float x = coord->GetX(j), y = coord->GetY(j);
      // The real point keeps the library's scale; the scaling below changes just X and Y.
      if (T3DRPoint* p = Mol->Coord(i - 1)) *p = {x, y, 0};
      TAtom* a = Mol->AtomPtr(i - 1);
      a->X = TrueRound(x);
      a->Y = TrueRound(y);
      left = std::min(left, a->X), right = std::max(right, a->X);
      top = std::min(top, a->Y), bottom = std::max(bottom, a->Y);
    }
    if (j == 0) continue;
    boxes[k] = {left, right, true};
    // Widths add up, with a tenth for spacing, while of the heights the largest counts. The 1
    // keeps the total above zero for a single atom, so the division below has a divisor.
    totalWidth += TrueRound((right - left) * 1.1) + 1;
    maxHeight = std::max(maxHeight, bottom - top);
    minTop = std::min(minTop, top);
    any = true;
  }

  if (totalWidth != 0 || maxHeight != 0) {
    // One component 1000 wide and 500 high gives a total of 1101 and a scale of about 9.083, so it
    // is drawn 9083 wide and 4541 high.
    const double scale = 10000.0 / double(std::max<int64_t>(totalWidth, maxHeight));
    int64_t offset = 0;
    for (int32_t k = 1; k <= comps; ++k) {
      if (!boxes[k].Done) continue;
      int32_t largest = std::numeric_limits<int32_t>::min();
      int32_t smallest = std::numeric_limits<int32_t>::max();
      for (int32_t i = 1; i <= n; ++i) {
        if (cohs[i] != k) continue;
        TAtom* a = Mol->AtomPtr(i - 1);
        a->X = TrueRound((a->X - boxes[k].Left) * scale + double(offset));
        a->Y = TrueRound((a->Y - minTop) * scale);
        largest = std::max(largest, a->X);
        smallest = std::min(smallest, a->X);
      }
      // The next component starts 5 percent of this one's width plus 333 further right: after one
      // from 0 to 9083 that is 9083 + 787 = 9870.
      offset = largest;
      offset += TrueRound((largest - smallest) * 0.05 + 333);
    }
  }

  if (!KeepStereoConf) return any;
  std::vector<std::pair<int32_t, int32_t>> swapped;
  auto swapWedges = [&] {
    for (auto [n1, n2] : swapped)
      if (const int32_t code = Mol->GetBond(n1, n2); code > 0) Mol->SetBond(n1, n2, SwappedWedgeCode(code), true);
  };
  if (keeper) {
    // The keeper holds the configuration from before the layout. Bonds it reports as inverted get
    // their wedge swapped, and the list is kept for a possible undo.
    keeper->CheckMolConfig(Mol);
    for (int32_t i = 0; i < keeper->InvertedBondsCount(); ++i) {
      int32_t n1 = -1, n2 = -1;
      keeper->GetInvertedBond(i, n1, n2);
      swapped.emplace_back(n1, n2);
    }
    swapWedges();
  }
  // The layout may still turn a double bond over or leave a centre undecided: then the
  // drawing the caller had is worth more than a tidy one.
  if (!any || ReadDrawnStereo(Mol, keeper.get(), &kept) == kept) return any;
  // The same swap again restores the old wedges, so they fit the old positions put back below.
  swapWedges();
  for (int32_t i = 1; i <= Mol->AtomsCount() && size_t(i) <= oldXY.size(); ++i) {
    if (T3DRPoint* p = Mol->Coord(i - 1)) *p = oldCoord[size_t(i) - 1];
    Mol->AtomPtr(i - 1)->X = oldXY[size_t(i) - 1].first;
    Mol->AtomPtr(i - 1)->Y = oldXY[size_t(i) - 1].second;
  }
  FLastError = CleanStereoLostText;
  return false;
}

bool TCleanDLL::CleanMolecule(TMolecule* Mol, bool KeepStereoConf, const TCleanParams* Params) {
  if (!Mol || Mol->AtomsCount() == 0) return false;
  FLastError.clear();
  std::unique_ptr<T3DCoordMolecule> copy;
  try {
    copy = T3DCoordMolecule::CopyMolecule(Mol);
  } catch (const EFail&) {
    return false;
  }
  const bool result = Clean3DCoordMolecule(copy.get(), KeepStereoConf, Params);
  const int32_t n = std::min(Mol->AtomsCount(), copy->AtomsCount());
  for (int32_t i = 0; i < n; ++i) {
    Mol->AtomPtr(i)->X = copy->AtomPtr(i)->X;
    Mol->AtomPtr(i)->Y = copy->AtomPtr(i)->Y;
  }
  if (KeepStereoConf) {
    // The wedges were swapped on the copy, so its bond codes have to be carried over along with
    // the positions.
    for (int32_t i = 1; i <= n; ++i)
      for (const TNeighbour& nb : copy->AtomPtr(i - 1)->NB)
        if (nb.N > i && nb.N <= n) Mol->SetBond(i, nb.N, nb.Conn, true);
  }
  return result;
}
