// Changing a molecule's atoms and bonds: adding atoms, setting and deleting bonds (each in
// both atoms' tables), stereo edits, removal and renumbering of atoms, extraction of parts,
// replacing a part by one atom, grafting and collapsing atoms into a sub-molecule.
//
// Old-to-new maps are indexed by the old atom number and give the new one, 0 for an atom
// that goes. Every operation that moves or clears neighbour entries moves or clears the
// sub-molecule attachment entries of the same slots with them.
#include <algorithm>

#include "core/workcount.h"
#include "core/zyxstr.h"
#include "molecule/atomsubmol.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculs.h"
#include "molecule/molhooks.h"

namespace {

// RemapAtomNeighbours holds the hydrogen count at this value before narrowing it to uint8_t, where
// a sum above 255 would wrap round: 253 plus 3 for a lost triple bond gives 254, not 0.
constexpr int32_t MaxImplicitH = 254;

// cmhwe_SetRadicals falls under the default branch, so an extraction with placeholders adds no
// hydrogens for lost bonds.
bool HCorrectionOn(TCorrectMolHWhenExtract DoCorrectH) {
  switch (DoCorrectH) {
  case TCorrectMolHWhenExtract::cmhwe_Yes:
    return true;
  case TCorrectMolHWhenExtract::cmhwe_Default:
    return GlobalMolParams().CorrectHWhenExtract;
  default:
    return false;
  }
}

// The attachment table of the container runs parallel to the atom's own NB, slot by slot. An atom
// without a container has no attachments to clear.
void ClearAttachEntry(TAtom& Atom, int32_t Index) {
  if (Atom.SubMolCont) Atom.SubMolCont->NB[Index] = TNeighbour{};
}

// The code as the second atom of a bond stores it.
int32_t CodeSeenFromPartner(int32_t Conn) {
  int32_t d = BondOrderCode(Conn);
  return BondStereoKind(Conn) > 0 || d == 8 || d == 9 ? ReverseBondCode(Conn) : Conn;
}

// With DoCheckDupl an entry for Partner takes the code; otherwise the first empty entry
// takes both. A full table records nothing.
// False where the table has no room for a new entry.
bool WriteBondEntry(TAtom& Atom, int32_t Partner, int32_t Code, bool DoCheckDupl) {
  // Slots count from 1 and 0 means none, hence the -1 on each access. Without the duplicate check
  // the search is skipped, so a second entry for the same partner can arise, which
  // CollapseToSubMol relies on.
  int32_t slot = DoCheckDupl ? GetNeighNum(&Atom, Partner) : 0;
  if (slot == 0) {
    slot = GetFreeNeigh(&Atom);
    if (slot == 0) return false;
    Atom.NB[slot - 1].N = Partner;
  }
  // An entry found for the partner gets a new code and nothing else: its Aroma flag and its
  // attachment stay as they were.
  Atom.NB[slot - 1].Conn = Code;
  return true;
}

// A bond of code Conn (not 0) between A1 (number N1) and A2 (N2) written into both their
// tables; whether both hold it.
bool WriteBondEntries(TAtom& A1, int32_t N1, TAtom& A2, int32_t N2, int32_t Conn,
                      bool DoCheckDupl) {
  // Both results are stored before they are joined; a call placed directly after && would be
  // skipped when the first table is full.
  const bool first = WriteBondEntry(A1, N2, Conn, DoCheckDupl);
  const bool second = WriteBondEntry(A2, N1, CodeSeenFromPartner(Conn), DoCheckDupl);
  TWorkCount::Add(TCountedWork::BondSet);
  return first && second;
}

// Keeps, in order, the entries with a code for atoms other than Partner; marks stay put.
void RemoveEntriesFor(TAtom& Atom, int32_t Partner) {
  // k is the next slot to fill and never runs ahead of i, so the table can be compacted in place.
  // Every duplicate entry for Partner goes, not just the first.
  int32_t k = 0;
  for (int32_t i = 0; i < MaxNeighbours; ++i) {
    const TNeighbour e = Atom.NB[i];
    if (e.N == Partner || e.Conn == 0) continue;
    Atom.NB[k] = e;
    if (Atom.SubMolCont) Atom.SubMolCont->NB[k] = Atom.SubMolCont->NB[i];
    ++k;
  }
  // The slots behind the last kept entry still hold old copies after the shift and are emptied
  // together with their attachments.
  for (int32_t i = k; i < MaxNeighbours; ++i) {
    Atom.NB[i] = TNeighbour{};
    ClearAttachEntry(Atom, i);
  }
}

// The attachment of the last entry for Partner (the one a bond written without the
// duplicate check went to).
void SetLastAttach(TAtom* Atom, int32_t Partner, int32_t Value) {
  if (!Atom || !Atom->SubMolCont) return;
  for (int32_t i = MaxNeighbours - 1; i >= 0; --i)
    if (Atom->NB[i].N == Partner) {
      Atom->SubMolCont->NB[i].N = Value;
      return;
    }
}

int32_t DefAttachAtom(const TAtom* Atom, int32_t K) {
  const TAtomSubMolecule* s = AtomSubMol(Atom);
  return s ? s->GetDefAttachAtomNum(K) : 0;
}

// What happens to an atom that loses a neighbour, fixed once per operation.
struct TRemapRules {
  // The global parameters are read here, once, so one operation treats all its atoms alike. If
  // both outcomes are on, RemapAtomNeighbours lets the hydrogens win and leaves the charge alone.
  TRemapRules(bool aDoSetRadical, TCorrectMolHWhenExtract DoCorrectH)
      : CorrectH(HCorrectionOn(DoCorrectH)),
        RadicalCharge(aDoSetRadical ? GlobalMolParams().RadicalCharge : NoRadicalMarking) {}
  bool CorrectH;
  int32_t RadicalCharge; // NoRadicalMarking: leave the charge alone
};

// Moves the entries of an atom to the new numbering. An entry whose neighbour goes is
// cleared; the lost bond turns into hydrogens with the correction, else into the radical
// marker. RMarks (by new number) flags "R " placeholders; a bond between two of them is
// dropped.
void RemapAtomNeighbours(TAtom& Atom, const TDynInt32Array& Old2New, const TRemapRules& Rules,
                         const TDynBooleanArray* RMarks = nullptr) {
  // Without RMarks no number is a placeholder. Number 0, an atom that goes, is not one either.
  auto isPlaceholder = [RMarks](int32_t N) {
    return RMarks && N > 0 && static_cast<size_t>(N) < RMarks->size() && (*RMarks)[N];
  };
  for (int32_t i = 0; i < MaxNeighbours; ++i) {
    TNeighbour& e = Atom.NB[i];
    if (!IsUsedNeighbour(e)) continue;
    // A neighbour number beyond the map counts as a lost atom, the same as one mapped to 0.
    int32_t nb = static_cast<size_t>(e.N) < Old2New.size() ? Old2New[e.N] : 0;
    if (nb <= 0) {
      nb = 0;
      // An atom with one hydrogen that loses a double bond ends with three. The multiplicity has
      // to be read here, before the code is zeroed below.
      if (Rules.CorrectH)
        Atom.nH = static_cast<uint8_t>(
            std::min(MaxImplicitH, Atom.nH + BondMultiplicity(e.Conn)));
      else if (Rules.RadicalCharge != NoRadicalMarking)
        Atom.Charge = Rules.RadicalCharge;
      e.Conn = 0;
      ClearAttachEntry(Atom, i);
    }
    e.N = nb;
    // Atom.Num is looked up in RMarks by new number, so a caller that passes RMarks must renumber
    // the atom first, as DoExtractEx does. Cleared slots stay where they are; closing the gaps is
    // left to the caller.
    if (isPlaceholder(Atom.Num) && isPlaceholder(nb)) e.Conn = 0;
  }
}

// A map covers every atom (AtomsCount + 1 entries) and sends each to 0..AtomsCount.
bool ValidRenumbering(const TDynInt32Array& Old2New, int32_t Count) {
  // Entry 0 is not looked at, since atom numbers start at 1. The callers test the map before they
  // touch an atom, so a refused map leaves the molecule as it was.
  if (Old2New.size() < static_cast<size_t>(Count) + 1) return false;
  for (int32_t n = 1; n <= Count; ++n)
    if (Old2New[n] < 0 || Old2New[n] > Count) return false;
  return true;
}

// The selection of an old fixed array, at most its 256 entries.
int32_t LegacyCount(const TMolecule* M) {
  return std::min(M->AtomsCount() + 1, MaxStructureAtoms() + 1);
}

// DoExtractEx raises when nothing is selected. Here that becomes a null result, so an empty half
// does not stop FactorizeEx from building the other one.
std::unique_ptr<TMolecule> ExtractOrNil(TMolecule* M, const TDynInt32Array& Use, int32_t L) {
  try {
    return TMolecule::ExtractEx(M, Use, L, true, TCorrectMolHWhenExtract::cmhwe_Default);
  } catch (const EFail&) {
    return nullptr;
  }
}

} // namespace

// ---- Adding atoms ----

TAtom* TMolecule::AddAtom(std::u16string_view Name) {
  // The number is taken before Insert raises the count: the first atom of an empty molecule gets
  // 1. The list holds the record from Insert on, hence the release.
  TAtom* a = NewAtomRecord(AtomsCount() + 1, Name).release();
  Insert(a);
  int32_t valence = 0;
  CalcAtomParamsFixedCharge(a, this, valence);
  return a;
}

void TMolecule::AddAtoms(std::u16string_view Name, int32_t aCount) {
  for (int32_t i = 0; i < aCount; ++i) AddAtom(Name);
}

// The number is the one thing changed in the copy. Neighbour entries come along as they are, so
// they must already use this molecule's numbering; AddPart shifts them itself for that reason.
TAtom* TMolecule::AddAtom(const TAtom& Atom) {
  TAtom* a = CopyAtomRecord(&Atom).release();
  a->Num = AtomsCount() + 1;
  Insert(a);
  return a;
}

// ---- Bonds ----

void TMolecule::SetBond(int32_t N1, int32_t N2, int32_t Conn, bool DoCheckDupl) {
  // An unknown atom number or a bond from an atom to itself is ignored without an error. Code 0
  // asks for deletion, since an entry with code 0 does not count as a bond.
  TAtom* a1 = AtomOf(N1);
  TAtom* a2 = AtomOf(N2);
  if (!a1 || !a2 || N1 == N2) return;
  // The connection matrix is derived from the neighbour tables and would be stale after the
  // change.
  FreeConnMatrix();
  if (Conn == 0) {
    DeleteBond(N1, N2);
    return;
  }
  WriteBondEntries(*a1, N1, *a2, N2, Conn, DoCheckDupl);
}

void TMolecule::SetBond(TAtom* A1, TAtom* A2, int32_t LSMA, int32_t RSMA, int32_t Conn,
                        bool DoCheckDupl) {
  // The atoms are passed on by number, so both must belong to this molecule. The bond is written
  // first because the attachments are then set on the entry for the partner.
  if (!A1 || !A2) return;
  SetBond(A1->Num, A2->Num, Conn, DoCheckDupl);
  SetSubMolAttachAtom(A1, A2->Num, LSMA);
  SetSubMolAttachAtom(A2, A1->Num, RSMA);
}

// The order of the arguments matters: A1 comes earlier in the chain and bonds through its default
// attachment 2, A2 through its attachment 1. An atom without a sub-molecule gives 0.
void TMolecule::ConnectBioNeibs(TAtom* A1, TAtom* A2) {
  if (!A1 || !A2) return;
  SetBond(A1, A2, DefAttachAtom(A1, 2), DefAttachAtom(A2, 1), bcSingle, true);
}

bool TMolecule::SmartSetBond(int32_t N1, int32_t N2, int32_t Conn, bool DoCheck) {
  TAtom* a1 = AtomOf(N1);
  TAtom* a2 = AtomOf(N2);
  // Two atoms of the molecule (every bond a file gives): the entries written say whether the
  // bond holds, without asking the tables again.
  if (DoCheck && Conn != 0 && a1 && a2 && N1 != N2) {
    FreeConnMatrix();
    return WriteBondEntries(*a1, N1, *a2, N2, Conn, true);
  }
  // What is left is a deletion, an unchecked call or a pair that cannot be bonded. Without DoCheck
  // the answer is true whether or not the tables had room.
  SetBond(N1, N2, Conn, true);
  if (!DoCheck || Conn == 0) return true;
  return GetBond(N1, N2) == Conn && NeighAtoms(N2, N1);
}

void TMolecule::DeleteBond(int32_t N1, int32_t N2) {
  // A number beyond the molecule names no bond.
  TAtom* a1 = AtomOf(N1);
  TAtom* a2 = AtomOf(N2);
  if (!a1 || !a2) return;
  // Hydrogen counts and charges are not adjusted for the lost bond; a caller that needs this does
  // it itself, as ReattachBond does.
  RemoveEntriesFor(*a1, N2);
  RemoveEntriesFor(*a2, N1);
  FreeConnMatrix();
}

void TMolecule::DoSetAromaBond(int32_t N1, int32_t N2, bool Aroma) {
  TAtom* a1 = AtomOf(N1);
  TAtom* a2 = AtomOf(N2);
  if (!a1 || !a2) return;
  // The flag is kept in both atoms' entries. A pair that is not bonded has no slot and stays
  // unchanged; no bond is created.
  if (int32_t s = GetNeighNum(a1, N2)) a1->NB[s - 1].Aroma = Aroma;
  if (int32_t s = GetNeighNum(a2, N1)) a2->NB[s - 1].Aroma = Aroma;
}

void TMolecule::SetBondConnection(int32_t NumAtom1, int32_t NumAtom2, int32_t NewConnection) {
  int32_t present = GetBond(NumAtom1, NumAtom2);
  // A change of order keeps an existing stereo mark unless the new code brings stereo of its own:
  // a marked single bond set to a plain double code becomes a double bond with the old mark.
  if (ConnHasStereoMark(present) && BondStereoKind(NewConnection) == 0)
    NewConnection += MakeBondCode(BondStereoKind(present), 0);
  SetBond(NumAtom1, NumAtom2, NewConnection, true);
}

void TMolecule::RemoveStereoOnBond(int32_t NumAtom1, int32_t NumAtom2) {
  int32_t present = GetBond(NumAtom1, NumAtom2);
  if (ConnHasStereoMark(present)) SetBond(NumAtom1, NumAtom2, BondOrderCode(present), true);
}

void TMolecule::ChangeStereoOnBond(int32_t NumAtom1, int32_t NumAtom2, int32_t NewConnection) {
  int32_t present = GetBond(NumAtom1, NumAtom2);
  if (present == 0) return;
  auto plainOrMarked = [](int32_t Code) {
    return ConnHasStereoMark(Code) || BondStereoKind(Code) == 0;
  };
  // The order comes from the present bond and only the stereo part from NewConnection, so a plain
  // NewConnection removes the mark. If either code has a stereo kind that is not a mark, the bond
  // is left alone.
  if (plainOrMarked(present) && plainOrMarked(NewConnection))
    SetBond(NumAtom1, NumAtom2, MakeBondCode(BondStereoKind(NewConnection), BondOrderCode(present)),
            true);
}

void TMolecule::InvertStereoPairs() {
  // Going through every atom reaches both entries of a bond, so the two sides are inverted
  // together.
  for (TAtom* a : *this)
    if (a)
      for (TNeighbour& e : a->NB)
        if (ConnHasStereoMark(e.Conn)) e.Conn = InvertStereoBondCode(e.Conn);
}

void TMolecule::SetBeautifulStereos() {
  // Turns a stereo bond into kind 5 (up) or 6 (down) when both its atoms have another bond
  // pointing the same way. The present order is kept: order code 1 becomes 51 or 61.
  const int32_t n = AtomsCount();
  // Another entry of X (not for Partner) points the same way as the bond.
  auto sameWayElsewhere = [this](int32_t X, int32_t Partner, bool Up) {
    for (const TNeighbour& f : AtomOf(X)->NB) {
      if (!IsUsedNeighbour(f) || f.N == Partner) continue;
      int32_t k = BondStereoKind(f.Conn);
      if (Up ? (k == 4 || k == 5) : (k == 3 || k == 6)) return true;
    }
    return false;
  };
  for (int32_t n1 = 1; n1 <= n; ++n1) {
    // Bonds are rewritten in place: the record stays, its entries are read afresh.
    const TNeighbours& nb = AtomOf(n1)->NB;
    for (int32_t i = 0; i < MaxNeighbours; ++i) {
      // A bond stands in two tables; taking it from the lower number handles it once.
      if (nb[i].N <= n1 || nb[i].N > n) continue;
      // A copy is needed because SetBond below overwrites this very entry. Bonds already rewritten
      // to kind 5 or 6 fail the range test on st and are not changed again.
      const TNeighbour e = nb[i];
      int32_t st = BondStereoKind(e.Conn);
      if (st < 1 || st > 4) continue;
      bool up = IsUpStereoBond(e.Conn);
      if (sameWayElsewhere(n1, e.N, up) && sameWayElsewhere(e.N, n1, up))
        SetBond(n1, e.N, BondOrderCode(e.Conn) + (up ? 50 : 60), true);
    }
  }
}

void TMolecule::ReattachBond(int32_t N1, int32_t NewN1, int32_t N2) {
  TAtom* a1 = AtomOf(N1);
  TAtom* a2 = AtomOf(N2);
  if (!a1 || !a2 || !AtomOf(NewN1) || NewN1 == N2) return;
  // The code and both attachments are read while the entries still exist, since DeleteBond clears
  // them. The code is as seen from N1, and NewN1 takes the first place in SetBond, so a stereo
  // direction is kept.
  int32_t code = GetBond(N1, N2);
  if (code == 0) return;
  int32_t sma1 = SubMolAttachAtom(a1, N2);
  int32_t sma2 = SubMolAttachAtom(a2, N1);
  DeleteBond(N1, N2);
  SetBond(NewN1, N2, code, true);
  SetSubMolAttachAtom(AtomOf(NewN1), N2, sma1);
  SetSubMolAttachAtom(a2, NewN1, sma2);
  // The freed atom gains what the new one gives up: moving a double bond adds two hydrogens to N1
  // and takes two from NewN1.
  int32_t m = BondMultiplicity(code);
  IncNH(N1, m);
  IncNH(NewN1, -m);
}

void TMolecule::CopyCoord(TMolecule* M, bool UseMarker) {
  if (!M) return;
  const int32_t count = std::min(AtomsCount(), M->AtomsCount());
  for (int32_t i = 0; i < count; ++i) {
    const TAtom* s = M->AtomPtr(i);
    // With UseMarker the mark on the source atom is the number of the target atom; otherwise atoms
    // are paired by position. A source atom whose mark names no atom here is skipped.
    TAtom* t = UseMarker ? AtomOf(s->Reserved[AtomMapMark - 1]) : AtomPtr(i);
    if (!t) continue;
    t->X = s->X;
    t->Y = s->Y;
  }
}

void TMolecule::RemoveTrivialMarkushBonds() {
  if (!FSpecialBonds) return;
  for (int32_t i = 0; i < FSpecialBonds->Count(); ++i) {
    TMolDataSpecialBond* b = FSpecialBonds->At(i);
    if (!b || !b->Markush1() || !b->Markush2() || b->Atoms1()->Count() != 1 ||
        b->Atoms2()->Count() != 1)
      continue;
    int32_t first = (*b->Atoms1())[0];
    int32_t second = (*b->Atoms2())[0];
    // A special bond with a single atom at each end is an ordinary bond. The min keeps the count
    // from going below zero: one hydrogen and a double bond give 0, not -1.
    int32_t nh = GetNH(first);
    SetNh(first, nh - std::min(BondMultiplicity(b->BondConn), nh));
    SetBond(first, second, b->BondConn, true);
    // The slot is emptied rather than removed so that i stays valid for the rest of the loop; Pack
    // closes the gaps afterwards.
    FSpecialBonds->AtPut(i, nullptr);
    delete b;
  }
  FSpecialBonds->Pack();
}

// ---- Removing and renumbering atoms ----

void TMolecule::DeleteAtom(int32_t N, bool DoSetRadical) {
  TAtom* a = AtomOf(N);
  if (!a) return;
  // Number 0 marks an atom for removal. ReNum drops every atom so marked, including those marked
  // before this call.
  a->Num = 0;
  ReNum(DoSetRadical);
}

void TMolecule::ReNum(bool DoSetRadical) {
  FreeConnMatrix();
  const int32_t n = AtomsCount();
  // The map must be complete before any entry is moved, because an atom can have a neighbour with
  // a higher number. With the second of three atoms marked, old2New is 0, 1, 0, 2.
  TDynInt32Array old2New(n + 1, 0);
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i)
    if (const TAtom* a = AtomPtr(i); a && a->Num != 0) old2New[i + 1] = ++k;
  k = 0;
  int32_t removed = 0;
  const TRemapRules rules(DoSetRadical, TCorrectMolHWhenExtract::cmhwe_Default);
  for (int32_t i = 0; i < n; ++i) {
    TAtom* a = AtomPtr(i);
    if (a && a->Num != 0) {
      RemapAtomNeighbours(*a, old2New, rules);
      a->Num = ++k;
    } else {
      // The slot is emptied before the record is disposed of, so the list does not point to a dead
      // atom. Positions stay fixed until Pack, which keeps i in step with the map.
      AtPut(i, nullptr);
      DisposeAtom(a);
      ++removed;
    }
  }
  Pack();
  RenumAddData(old2New);
  // Without a removal the atoms keep their places and the rings remain usable.
  if (removed > 0) FreeRings();
}

int32_t TMolecule::DeleteZeroAtoms(int32_t Flags) {
  FreeConnMatrix();
  const int32_t n = AtomsCount();
  TDynInt32Array map(n + 1, 0);
  bool anyZero = false;
  int32_t k = 0;
  for (int32_t i = 0; i < n; ++i) {
    const TAtom* a = AtomPtr(i);
    if (a && a->Num != 0)
      map[i + 1] = ++k;
    else
      anyZero = true;
  }
  // The map is built by position, just as in ReNum. Without a marked atom the work is skipped and
  // the result, the number of atoms removed, is 0.
  return anyZero ? DeleteZeroAtomsEx(map, Flags) : 0;
}

int32_t TMolecule::DeleteZeroAtomsEx(const TDynInt32Array& aNewAtomNums, int32_t Flags) {
  const int32_t n = AtomsCount();
  if (!ValidRenumbering(aNewAtomNums, n)) return 0;
  FreeConnMatrix();
  // Noted before the changes, as the answer afterwards may differ. It decides whether dzaResearch
  // has an effect at the end.
  const bool wasResearched = Researched();
  // Unlike ReNum, this routine does not turn lost bonds into hydrogens or radical marks; hydrogens
  // are corrected through the hook, if dzaCorrectNh asks for it. Records keep their order, so the
  // map must number the surviving atoms in list order.
  RecalcAdditionalAtomNumbers(aNewAtomNums);
  int32_t removed = 0;
  for (int32_t i = 0; i < n; ++i) {
    TAtom* a = AtomPtr(i);
    if (a && a->Num != 0) {
      for (int32_t s = 0; s < MaxNeighbours; ++s) {
        TNeighbour& e = a->NB[s];
        if (e.N == 0) continue;
        e.N = e.N > 0 && e.N <= n ? aNewAtomNums[e.N] : 0;
        // An entry left without its neighbour is no bond.
        if (e.N == 0) {
          e.Conn = 0;
          ClearAttachEntry(*a, s);
        }
      }
      a->Num = aNewAtomNums[i + 1];
    } else {
      AtPut(i, nullptr);
      DisposeAtom(a);
      ++removed;
    }
  }
  if (removed == 0) return 0;
  Pack();
  // The hook gets final atom numbers, so it has to run after Pack. Rings and research follow once
  // the hydrogen counts are settled.
  if ((Flags & dzaCorrectNh) && CorrectAtomNhHook)
    for (int32_t k = 1; k <= AtomsCount(); ++k) CorrectAtomNhHook(this, k);
  if (!(Flags & dzaKeepRings)) FreeRings();
  if (wasResearched && (Flags & dzaResearch) && ResearchHook) ResearchHook(this);
  return removed;
}

bool TMolecule::RenumAtomsEx(const TDynInt32Array& Old2New) {
  const int32_t n = AtomsCount();
  if (!ValidRenumbering(Old2New, n)) return false;
  FreeConnMatrix();
  // The pointers are collected here because the list is emptied and refilled below. With the map
  // 0, 2, 0, 1 the third atom comes first, the first second, and the second is disposed of.
  std::vector<TAtom*> kept, gone;
  const TRemapRules rules(true, TCorrectMolHWhenExtract::cmhwe_Default);
  for (int32_t i = 0; i < n; ++i) {
    TAtom* a = AtomPtr(i);
    if (!a) continue;
    a->Num = a->Num >= 1 && a->Num <= n ? Old2New[a->Num] : 0;
    RemapAtomNeighbours(*a, Old2New, rules);
    (a->Num != 0 ? kept : gone).push_back(a);
  }
  // An atom's number is also its place in the list, so the kept atoms must go back in ascending
  // order of their new numbers.
  std::stable_sort(kept.begin(), kept.end(),
                   [](const TAtom* x, const TAtom* y) { return x->Num < y->Num; });
  RecalcAdditionalAtomNumbers(Old2New);
  DeleteAll();
  FreeRings();
  for (TAtom* a : kept) Insert(a);
  for (TAtom* a : gone) DisposeAtom(a);
  return true;
}

bool TMolecule::RenumAtoms(const IntVector& Old2New) {
  return RenumAtomsEx(IntVectorToDyn(Old2New, LegacyCount(this)));
}

void TMolecule::SortAtomBonds() {
  for (TAtom* a : *this) {
    if (!a) continue;
    // A selection sort by neighbour number: 7, 3, 5 becomes 3, 7, 5 and then 3, 5, 7. Unused slots
    // are never picked and end up behind the used ones.
    for (int32_t i = 0; i < MaxNeighbours; ++i) {
      int32_t best = -1;
      for (int32_t j = i; j < MaxNeighbours; ++j)
        if (IsUsedNeighbour(a->NB[j]) && (best < 0 || a->NB[j].N < a->NB[best].N)) best = j;
      if (best < 0) break;
      std::swap(a->NB[i], a->NB[best]);
      // Reserved values and attachments belong to the slot of the same index and must follow the
      // swap, or they would describe another bond.
      std::swap(a->Reserved[i], a->Reserved[best]);
      if (a->SubMolCont) std::swap(a->SubMolCont->NB[i], a->SubMolCont->NB[best]);
    }
  }
  FreeConnMatrix();
}

void TMolecule::PackAtomNeights() {
  for (TAtom* a : *this)
    if (a) PackAtomNeighbours(*a);
}

// ---- Extraction and parts ----

int32_t TMolecule::MarkAtomsEx(std::u16string_view Name, TDynInt32Array& Mark, int32_t L) {
  const int32_t n = AtomsCount();
  // The array is only enlarged and other entries are kept, so several names can be marked in
  // successive calls. Names are compared exactly, padding included.
  if (Mark.size() < static_cast<size_t>(n) + 1) Mark.resize(n + 1, 0);
  int32_t r = 0;
  for (int32_t k = 1; k <= n; ++k)
    if (AtomOf(k)->Name == Name) {
      Mark[k] = L;
      ++r;
    }
  return r;
}

int32_t TMolecule::MarkAtoms(std::u16string_view Name, IntVector& Mark, int32_t L) {
  TDynInt32Array m = IntVectorToDyn(Mark, static_cast<int32_t>(Mark.size()));
  int32_t r = MarkAtomsEx(Name, m, L);
  DynToIntVector(m, Mark);
  return r;
}

void TMolecule::DoExtractEx(TMolecule* M, const TDynInt32Array& Use, int32_t L,
                            bool DoSetRadical, TCorrectMolHWhenExtract DoCorrectH) {
  if (!M) RaiseFail();
  const int32_t n = M->AtomsCount();
  // Entries beyond a short selection are not selected.
  auto selected = [&Use, L](int32_t a) {
    return a >= 0 && static_cast<size_t>(a) < Use.size() && Use[a] == L;
  };
  // In this mode each unselected neighbour of a selected atom is kept as an "R" placeholder
  // instead of being cut off.
  const bool withPlaceholders = DoCorrectH == TCorrectMolHWhenExtract::cmhwe_SetRadicals;
  // Both lists start with a dummy entry so that their index is the new atom number, counted from
  // 1. The target is therefore expected to be empty.
  TDynInt32Array old2New(n + 1, 0), new2Old(1, 0);
  TDynBooleanArray placeholder(1, false);
  auto take = [&](int32_t a, bool IsPlaceholder) {
    new2Old.push_back(a);
    placeholder.push_back(IsPlaceholder);
    old2New[a] = static_cast<int32_t>(new2Old.size()) - 1;
  };
  // A placeholder is numbered right after the first selected atom that needs it, and the zero test
  // stops it from being taken twice. For the chain 1-2-3 with atom 2 selected, atom 2 becomes 1,
  // atom 1 becomes 2 and atom 3 becomes 3.
  for (int32_t a = 1; a <= n; ++a) {
    if (!selected(a)) continue;
    take(a, false);
    if (withPlaceholders)
      for (const TNeighbour& e : M->AtomOf(a)->NB)
        if (e.N > 0 && e.N <= n && !selected(e.N) && old2New[e.N] == 0) take(e.N, true);
  }
  const int32_t k = static_cast<int32_t>(new2Old.size()) - 1;
  if (k == 0) RaiseFail();
  ExpandLimit(k);
  const TRemapRules rules(DoSetRadical, DoCorrectH);
  for (int32_t j = 1; j <= k; ++j) {
    const TAtom* source = M->AtomOf(new2Old[j]);
    std::unique_ptr<TAtom> rec;
    // A placeholder takes over the source's bonds but not the source's other data. Bonds between
    // two placeholders are dropped, since they lie outside the selection.
    if (placeholder[j]) {
      rec = NewAtomRecord(j, u"R");
      rec->NB = source->NB;
      for (TNeighbour& e : rec->NB)
        if (e.N > 0 && e.N <= n && old2New[e.N] > 0 && placeholder[old2New[e.N]])
          e = TNeighbour{};
    } else {
      rec = CopyAtomRecord(source);
    }
    // The new number must be set before the remapping, which looks it up among the placeholders.
    rec->Num = j;
    RemapAtomNeighbours(*rec, old2New, rules, withPlaceholders ? &placeholder : nullptr);
    PackAtomNeighbours(*rec);
    Insert(rec.release());
  }
  // The additional data arrives with M's numbers, so it is renumbered next. Only then can trivial
  // special bonds be turned into bonds of this molecule's atoms.
  CopyAddData(M);
  RenumAddData(old2New);
  RemoveTrivialMarkushBonds();
}

std::unique_ptr<TMolecule> TMolecule::ExtractEx(TMolecule* M, const TDynInt32Array& Use,
                                                int32_t L, bool DoSetRadical,
                                                TCorrectMolHWhenExtract DoCorrectH) {
  auto m = std::make_unique<TMolecule>();
  m->DoExtractEx(M, Use, L, DoSetRadical, DoCorrectH);
  return m;
}

std::unique_ptr<TMolecule> TMolecule::Extract(TMolecule* M, const IntVector& Use, int32_t L,
                                              bool DoSetRadical,
                                              TCorrectMolHWhenExtract DoCorrectH) {
  return ExtractEx(M, IntVectorToDyn(Use, static_cast<int32_t>(Use.size())), L, DoSetRadical,
                   DoCorrectH);
}

void TMolecule::FactorizeEx(std::unique_ptr<TMolecule>& M1, std::unique_ptr<TMolecule>& M2,
                            const TDynBooleanArray& Use) {
  // Atoms start in the second part, so those beyond a short Use go there. A part without atoms
  // comes back as null.
  TDynInt32Array u(AtomsCount() + 1, 2);
  for (size_t n = 0; n < u.size() && n < Use.size(); ++n)
    if (Use[n]) u[n] = 1;
  M1 = ExtractOrNil(this, u, 1);
  M2 = ExtractOrNil(this, u, 2);
}

void TMolecule::Factorize(std::unique_ptr<TMolecule>& M1, std::unique_ptr<TMolecule>& M2,
                          const BoolVector& Use) {
  FactorizeEx(M1, M2, BoolVectorToDyn(Use, static_cast<int32_t>(Use.size())));
}

std::unique_ptr<TColl> TMolecule::ExtractCoherences() {
  auto r = std::make_unique<TColl>(10, 10);
  TDynInt32Array cohs;
  // The hook fills cohs with a part number for each atom and returns the number of parts. Without
  // the hook the result is an empty collection.
  int32_t c = DetectCoherencesExtHook ? DetectCoherencesExtHook(this, true, false, cohs) : 0;
  for (int32_t i = 1; i <= c; ++i)
    r->Insert(static_cast<TObject*>(
        ExtractEx(this, cohs, i, true, TCorrectMolHWhenExtract::cmhwe_Default).release()));
  return r;
}

void TMolecule::DeletePartByFactEx(const TDynBooleanArray& Fact, std::u16string_view NewName,
                                   bool DoSetRadical) {
  const int32_t n = AtomsCount();
  auto flagged = [&Fact, n](int32_t a) {
    return a >= 1 && a <= n && static_cast<size_t>(a) < Fact.size() && Fact[a];
  };
  // The new atom holds every bond into the part; refuse before anything changes when they
  // do not fit.
  int32_t last = 0, outside = 0;
  for (int32_t p = 1; p <= n; ++p) {
    const TAtom* a = AtomOf(p);
    if (flagged(p)) {
      last = p;
      continue;
    }
    if (a->Num == 0) continue;
    for (const TNeighbour& e : a->NB)
      if (IsUsedNeighbour(e) && flagged(e.N)) ++outside;
  }
  if (last == 0 || outside > MaxNeighbours) return;

  // The sums are 64-bit because coordinates of many atoms could overflow 32 bits. The new atom
  // gets their mean, leaving out flagged atoms that were already marked for removal.
  int64_t sumX = 0, sumY = 0;
  int32_t summed = 0;
  // Points into the first flagged atom's record. It is copied to the new atom before any record is
  // disposed of, and it is not null because last is not 0.
  const TAtomMarks* marks = nullptr;
  for (int32_t p = 1; p <= n; ++p) {
    if (!flagged(p)) continue;
    TAtom* a = AtomOf(p);
    if (a->Num != 0) {
      sumX += a->X;
      sumY += a->Y;
      ++summed;
    }
    a->Num = 0;
    if (!marks) marks = &a->Reserved;
  }
  std::unique_ptr<TAtom> na = NewAtomRecord(last, u"");
  na->Name = PadRight(NewName, 2);
  if (summed > 0) {
    na->X = static_cast<int32_t>(sumX / summed);
    na->Y = static_cast<int32_t>(sumY / summed);
  }
  na->Reserved = *marks;
  int32_t slot = 0;
  // Bonds into the part are redirected to the new atom, so ReNum does not see them as lost. The
  // earlier count of outside bonds guarantees that slot stays within the table.
  for (int32_t p = 1; p <= n; ++p) {
    TAtom* a = AtomOf(p);
    if (a->Num == 0) continue;
    for (TNeighbour& e : a->NB)
      if (IsUsedNeighbour(e) && flagged(e.N)) {
        e.N = last;
        na->NB[slot++] = TNeighbour{p, e.Conn, e.Aroma};
      }
  }
  // The new atom takes the place of the last flagged one and has a nonzero number, so ReNum keeps
  // it. With atoms 2 and 4 of five flagged it sits at 4 and ends as atom 3.
  TAtom* old = AtomPtr(last - 1);
  AtPut(last - 1, na.release());
  DisposeAtom(old);
  ReNum(DoSetRadical);
  if (AtomsCount() == 1) {
    TAtom* a = AtomPtr(0);
    if ((a->Name == u"R " || a->Name == u"X ") && a->nH == 0) a->nH = 1;
  }
}

void TMolecule::DeletePartByFact(const BoolVector& Fact, std::u16string_view NewName,
                                 bool DoSetRadical) {
  DeletePartByFactEx(BoolVectorToDyn(Fact, static_cast<int32_t>(Fact.size())), NewName,
                     DoSetRadical);
}

bool TMolecule::DeletePart(TMolecule* Radical, std::u16string_view NewName, bool DoSetRadical) {
  if (!Radical) return false;
  // ContainEx flags the matched atoms here. Without a match nothing is changed.
  TDynBooleanArray matched(AtomsCount() + 1, false);
  if (!ContainEx(Radical, matched, true)) return false;
  DeletePartByFactEx(matched, NewName, DoSetRadical);
  return true;
}

void TMolecule::AddPart(int32_t aMolANum, TMolecule* aPartMol, int32_t aPartMolANum,
                        int32_t aConn) {
  if (!aPartMol) return;
  // Both counts are taken before the inserts change them. former is also the shift for the part's
  // numbers: after 10 atoms, atom 3 of the part becomes 13, and so do the entries that refer to
  // it.
  const int32_t former = AtomsCount();
  const int32_t added = aPartMol->AtomsCount();
  // Grown by half again at least: parts added one after another cost their atoms, not a
  // copy of the whole list each.
  if (Limit() < former + added)
    ExpandLimit(int32_t(std::min<int64_t>(
        std::max<int64_t>(int64_t{former} + added, int64_t{former} + former / 2), MaxCollSize)));
  for (int32_t i = 0; i < added; ++i) {
    std::unique_ptr<TAtom> rec = CopyAtomRecord(aPartMol->AtomPtr(i));
    rec->Num = former + i + 1;
    for (TNeighbour& e : rec->NB)
      if (IsUsedNeighbour(e)) e.N += former;
    Insert(rec.release());
  }
  // If aMolANum names no atom, SetBond does nothing and the part stays in the molecule
  // unconnected. aPartMol itself is copied from and not consumed.
  SetBond(aMolANum, aPartMolANum + former, aConn, true);
}

void TMolecule::CollapseToSubMol(const TDynInt32Array& Atoms, int32_t OwnerAtomN,
                                 TAtomSubMolClass SubMolClass, TDynInt32Array* Old2New) {
  const int32_t n = AtomsCount();
  if (!AtomOf(OwnerAtomN) || Atoms.empty()) return;
  TDynInt32Array use(n + 1, 0);
  for (int32_t a : Atoms) {
    // One bad number, or the owner among the atoms, ends the call before anything is changed.
    if (a < 1 || a > n || a == OwnerAtomN) return;
    use[a] = 1;
  }
  if (!Researched()) {
    if (MakeRingBondsHook) MakeRingBondsHook(this, false, false);
    if (ResearchHook) ResearchHook(this);
  }
  std::unique_ptr<TAtomSubMolecule> sub(SubMolClass ? SubMolClass() : new TAtomSubMolecule);
  sub->DoExtractEx(this, use, 1, false, TCorrectMolHWhenExtract::cmhwe_Default);
  // sub gives up its pointer to the container below, so a plain pointer is kept for the hooks that
  // follow.
  TAtomSubMolecule* s = sub.get();
  TAtom* owner = AtomOf(OwnerAtomN);
  SetAtomSubMolCont(owner, new TAtomSubMolContainer(sub.release(), true));
  if (MakeRingBondsHook) MakeRingBondsHook(s, false, true);
  if (ResearchHook) ResearchHook(s);
  if (CorrectAllNhHook) CorrectAllNhHook(s);
  owner->NB = TNeighbours{};
  owner->SubMolCont->NB = TNeighbours{};

  // Numbers are given in ascending order of the old ones, as DoExtractEx did, so they match the
  // sub-molecule: atoms 2 and 5 become 1 and 2. The order within Atoms plays no part.
  TDynInt32Array toSub(n + 1, 0);
  int32_t k = 0;
  for (int32_t a = 1; a <= n; ++a)
    if (use[a]) toSub[a] = ++k;

  for (int32_t a : Atoms) {
    TAtom* atom = AtomOf(a);
    // The outside neighbours are listed first because DeleteBond compacts the table this loop
    // reads.
    TDynInt32Array outside;
    for (const TNeighbour& e : atom->NB)
      if (e.N >= 1 && e.N <= n && !use[e.N] && e.N != OwnerAtomN) outside.push_back(e.N);
    for (int32_t b : outside) {
      // Code and attachment are read from b's side before the bond is deleted. b is also the first
      // atom of the new bond, which keeps a stereo direction.
      int32_t code = GetBond(b, a);
      int32_t att = SubMolAttachAtom(AtomOf(b), a);
      DeleteBond(a, b);
      // Without the duplicate check, an outside atom bonded to two collapsed atoms gets two
      // entries for the owner, each with its own attachment. SetLastAttach then fills in the one
      // just written.
      SetBond(b, OwnerAtomN, code, false);
      SetLastAttach(owner, b, toSub[a]);
      SetLastAttach(AtomOf(b), OwnerAtomN, att);
    }
    atom->Num = 0;
  }
  ReNum(false);
  if (CorrectAllNhHook) CorrectAllNhHook(this);
  // The map handed out leads into the sub-molecule's numbering, not to the new numbers of this
  // molecule; atoms that were not collapsed have 0.
  if (Old2New) *Old2New = std::move(toSub);
}

TMolDataSpecialBond* TMolecule::CreateBioSequence(const TDynAcidIDArray& AcidIDs,
                                                  bool WithoutEndGroup) {
  if (AcidIDs.empty()) return nullptr;
  std::unique_ptr<TMolDataSpecialBond> bsq = TMolDataSpecialBond::CreateBioSequence({});
  // One record serves as the pattern for the whole chain: only its LongName changes, and AddAtom
  // inserts a copy each time.
  TAtom residue;
  residue.Name = u"R ";
  residue.HasNoCoord = true;
  TAtom* prev = nullptr;
  for (TAcidID id : AcidIDs) {
    residue.LongName = AcidNameByView(id, 1, false);
    TAtom* a = AddAtom(residue);
    // The sub-molecule has to be in place before ConnectBioNeibs, which reads the default
    // attachments from it. Without a template the residue stays a plain named atom.
    if (TAtomSubMolecule* tmpl = ResidueTemplateHook ? ResidueTemplateHook(id) : nullptr)
      SetAtomSubMolCont(a, new TAtomSubMolContainer(tmpl, false));
    if (prev) ConnectBioNeibs(prev, a);
    bsq->Atoms1()->AddAtomNum(a->Num);
    prev = a;
  }
  // The end group closes the free attachment 2 of the last residue. prev is set, because an empty
  // sequence has already returned.
  if (!WithoutEndGroup) {
    TAtom* o = AddAtom(u"O");
    o->HasNoCoord = true;
    SetBond(prev, o, DefAttachAtom(prev, 2), 0, bcSingle, true);
  }
  // The list of special bonds takes the object over; the pointer returned is for use, not for
  // deletion by the caller.
  TMolDataSpecialBond* r = bsq.get();
  SpecialBonds()->Insert(bsq.release());
  return r;
}
