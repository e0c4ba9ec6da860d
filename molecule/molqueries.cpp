// Read-only questions about one atom and its neighbour table. Gaps in a table are skipped:
// a used entry is one whose neighbour number is above 0.
#include <algorithm>

#include "core/zyxstr.h"
#include "molecule/atomsubmol.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculs.h"
#include "molecule/molhooks.h"

namespace {

// What a bond adds to a connection sum by its order digit alone.
int32_t OrderDigitWeight(int32_t Code) {
  // Digits 6 and 7 weigh the same as 2 and 3. Whatever is not listed, such as 0, 1, 4 or 5, counts
  // as one.
  switch (BondOrderCode(Code)) {
  case 2:
  case 6:
    return 2;
  case 3:
  case 7:
    return 3;
  // These orders add nothing to a sum. ConnectionType lifts them back to 1.
  case 8:
  case 9:
    return 0;
  default:
    return 1;
  }
}

// The sum of Value over the twelve entries of an atom; 0 for no atom.
template <class F>
int32_t SumOverEntries(const TAtom* Atom, F Value) {
  // Value receives gaps as well as used entries, so each caller's function has to filter them out.
  int32_t r = 0;
  if (Atom)
    for (const TNeighbour& e : Atom->NB) r += Value(e);
  return r;
}

// Trimmed and upper-cased (a..z only), for names compared ignoring case.
std::u16string NameKey(std::u16string_view Name) { return AsciiUpperCase(TrimStr(Name)); }

} // namespace

// ---- Records and tables ----

int32_t NthUsedNeighbourSlot(const TNeighbours& Entries, int32_t n) {
  // Returns a 1-based slot, with 0 for none. With slots 1 and 3 used and n = 2, slot 1 lowers n to
  // 1, slot 2 is passed over without counting, and slot 3 brings n to 0, so the answer is 3.
  if (n <= 0) return 0;
  for (int32_t i = 0; i < MaxNeighbours; ++i)
    if (IsUsedNeighbour(Entries[i]) && --n == 0) return i + 1;
  return 0;
}

int32_t GetFreeNeigh(const TAtom* Atom) {
  if (!Atom) return 0;
  // A gap holds neighbour number 0, so looking up 0 finds a free slot. A full table gives 0.
  int32_t slot = NeighbourSlotOf(Atom->NB, 0);
  return slot > 0 ? slot : 0;
}

int32_t FirstNeighbourOf(const TAtom* Atom) {
  if (!Atom) return 0;
  int32_t slot = NthUsedNeighbourSlot(Atom->NB, 1);
  return slot > 0 ? Atom->NB[slot - 1].N : 0;
}

// An entry counts by its bond code, not by its neighbour number. Hydrogens can be left out only
// when M is given, because names are read from the molecule; without M they are counted whatever
// WithH says.
int32_t BondedEntryCount(const TAtom* Atom, bool WithH, TMolecule* M) {
  if (!Atom) return 0;
  int32_t r = 0;
  for (const TNeighbour& e : Atom->NB) {
    if (e.Conn == 0) continue;
    if (!WithH && M && M->GetName(e.N) == HydrogenName) continue;
    ++r;
  }
  return r;
}

int32_t AtomsBondCode(const TAtom* A1, const TAtom* A2) {
  if (!A1 || !A2) return 0;
  // Only A1's table is searched, by A2's number, so both atoms should belong to the same molecule.
  int32_t slot = GetNeighNum(A1, A2->Num);
  return slot > 0 ? A1->NB[slot - 1].Conn : 0;
}

std::u16string ConvertMolAtomNameToNiceLooking(std::u16string_view AtomName) {
  // For example, " CL " becomes "Cl". Trimming comes before the capital, which would otherwise
  // fall on a leading space.
  std::u16string s = TrimStr(AsciiLowerCase(AtomName));
  if (!s.empty()) s[0] = AsciiUpperChar(s[0]);
  return s;
}

TDynInt32Array AtomNumbersOf(TColl* Coll) {
  TDynInt32Array r;
  if (!Coll) return r;
  r.reserve(Coll->Count());
  for (int32_t i = 0; i < Coll->Count(); ++i) {
    auto* a = static_cast<const TAtom*>(Coll->ItemList()[i]);
    // A nil item becomes 0 instead of being dropped, so result positions match those of the
    // collection.
    r.push_back(a ? a->Num : 0);
  }
  return r;
}

void AtomIntArrayInit(const TMolecule* M, TDynInt32Array& A) {
  // One extra element lets the array be indexed directly by 1-based atom number, with element 0
  // spare. Earlier contents are discarded.
  A.assign(M ? M->AtomsCount() + 1 : 1, 0);
}

// ---- Counts and sums ----

int32_t TMolecule::GetNeighs(int32_t N, bool WithMarkush) {
  const TAtom* a = AtomOf(N);
  if (!a) return 0;
  int32_t r = AtomNeighbourCount(a);
  // These attachments are kept among the special bonds, not in the neighbour table, so they are
  // added separately.
  if (WithMarkush && FSpecialBonds)
    for (TMolDataSpecialBond* b : *FSpecialBonds)
      if (b && b->MarkushGroupAttachAtom() == N) ++r;
  return r;
}

int32_t TMolecule::GetRealNeighs(int32_t N) const {
  // Hydrogen is recognised by name alone, so isotopes carrying that name are left out too.
  return SumOverEntries(AtomOf(N), [this](const TNeighbour& e) {
    return IsUsedNeighbour(e) && GetName(e.N) != HydrogenName ? 1 : 0;
  });
}

int32_t TMolecule::GetLinks(int32_t N) const {
  return SumOverEntries(AtomOf(N), [](const TNeighbour& e) {
    return IsUsedNeighbour(e) ? BondMultiplicity(e.Conn) : 0;
  });
}

int32_t TMolecule::GetConnSum(int32_t N) const {
  // Adds up order digits: entries with digits 1, 2 and 8 give 1 + 2 + 0 = 3.
  return SumOverEntries(AtomOf(N), [](const TNeighbour& e) {
    return e.N != 0 ? OrderDigitWeight(e.Conn) : 0;
  });
}

int32_t TMolecule::GetValence(int32_t N) const {
  const TAtom* a = AtomOf(N);
  return a ? AtomValence(*a) : 0;
}

int32_t TMolecule::CheckConnections(int32_t N, int32_t Conn) const {
  // Sorts a code into kind 1 to 4. Kinds 1 to 3 look at the order digit, while kind 4 tests the
  // whole code. Any other Conn matches nothing, so the count is then 0.
  auto isKind = [Conn](int32_t Code) {
    int32_t d = BondOrderCode(Code);
    switch (Conn) {
    case 1:
      return d == 0 || d == 1 || d == 5;
    case 2:
      return d == 2 || d == 6;
    case 3:
      return d == 3 || d == 7;
    case 4:
      return IsQuadroBond(Code);
    default:
      return false;
    }
  };
  return SumOverEntries(AtomOf(N), [&isKind](const TNeighbour& e) {
    return e.N != 0 && isKind(e.Conn) ? 1 : 0;
  });
}

int32_t TMolecule::NeighsFromRingUsingBounds(int32_t N) const {
  // Only the order digit decides, and Rings is not consulted. Digits 5 to 7, which
  // CheckConnections accepts as kinds 1 to 3, are not counted here.
  return SumOverEntries(AtomOf(N), [](const TNeighbour& e) {
    int32_t d = BondOrderCode(e.Conn);
    return e.N != 0 && d >= 1 && d <= 3 ? 1 : 0;
  });
}

int32_t TMolecule::CalcNeighsCount(int32_t AtomNum, std::u16string_view NeighName) const {
  return static_cast<int32_t>(GetNeighsWithName(AtomNum, NeighName).size());
}

TDynInt32Array TMolecule::GetNeighsWithName(int32_t AtomNum, std::u16string_view NeighName) const {
  TDynInt32Array r;
  const TAtom* a = AtomOf(AtomNum);
  if (!a) return r;
  // Both sides go through NameKey, so " cl" finds "Cl".
  std::u16string key = NameKey(NeighName);
  // Every slot is asked, so an empty one matches an empty name.
  for (const TNeighbour& e : a->NB)
    if (NameKey(GetName(e.N)) == key) r.push_back(e.N);
  return r;
}

// ---- Single entries ----

int32_t TMolecule::GetFirstNeigh(int32_t N) const { return FirstNeighbourOf(AtomOf(N)); }

int32_t TMolecule::GetFirstNeighBond(int32_t N) const {
  const TAtom* a = AtomOf(N);
  if (!a) return 0;
  int32_t slot = NthUsedNeighbourSlot(a->NB, 1);
  return slot > 0 ? a->NB[slot - 1].Conn : 0;
}

void TMolecule::GetNeigh(int32_t N, int32_t NN, TNeighbour& Neigh) const {
  const TAtom* a = AtomOf(N);
  // NN is the raw slot, not the NN-th used neighbour, so the result may be a gap. Neigh is
  // overwritten in every case, with a default entry when the atom or slot does not exist.
  Neigh = (a && NN >= 1 && NN <= MaxNeighbours) ? a->NB[NN - 1] : TNeighbour{};
}

// Returns how many neighbours match and leaves the last match in NB, which stays untouched when
// there is none. Names must match exactly, case included, unlike in GetNeighsWithName.
int32_t TMolecule::CheckNeigh(int32_t N, std::u16string_view CheckSym, int32_t Conn,
                              TNeighbour& NB) const {
  const TAtom* a = AtomOf(N);
  if (!a) return 0;
  int32_t r = 0;
  for (const TNeighbour& e : a->NB) {
    const TAtom* b = AtomOf(e.N);
    if (!b || b->Num == 0 || b->Name != CheckSym) continue;
    // A Conn of 0 accepts any bond; otherwise it is compared with the order digit.
    if (Conn != 0 && BondOrderCode(e.Conn) != Conn) continue;
    NB = e;
    ++r;
  }
  return r;
}

bool TMolecule::SelfConnected(int32_t N) const {
  const TAtom* a = AtomOf(N);
  // A self bond shows up as the atom's own number in its own table.
  return a && NeighbourSlotOf(a->NB, N) > 0;
}

// ---- Bonds between two atoms ----

int32_t TMolecule::GetBond(int32_t N1, int32_t N2, int32_t* Reserved) const {
  const TAtom* a = AtomOf(N1);
  // N2 must resolve to an atom before the lookup, because gaps are stored as number 0.
  int32_t slot = (a && AtomOf(N2)) ? GetNeighNum(a, N2) : 0;
  // Reserved runs parallel to NB, so the same slot serves both. It is set to 0 when there is no
  // bond, so callers need not initialise it.
  if (Reserved) *Reserved = slot > 0 ? a->Reserved[slot - 1] : 0;
  return slot > 0 ? a->NB[slot - 1].Conn : 0;
}

// Gives the raw bond code; ConnectionType is the one that reduces it to 1 to 4.
int32_t TMolecule::ConnType(int32_t N1, int32_t N2) const { return GetBond(N1, N2); }

bool TMolecule::NeighAtoms(int32_t N1, int32_t N2) const {
  return AtomOf(N2) && GetNeighNum(AtomOf(N1), N2) > 0;
}

bool TMolecule::IsConnected(int32_t N1, int32_t N2) const { return NeighAtoms(N1, N2); }

int32_t TMolecule::ConnectionType(int32_t N1, int32_t N2) const {
  int32_t code = GetBond(N1, N2);
  if (code == 0) return 0;
  // Tested before the weight, which never exceeds 3.
  if (IsQuadroBond(code)) return 4;
  // Special bonds, which add nothing to a sum, are still single connections.
  return std::max(1, OrderDigitWeight(code));
}

bool TMolecule::AromaBond(int32_t N1, int32_t N2) const {
  const TAtom* a = AtomOf(N1);
  int32_t slot = (a && AtomOf(N2)) ? GetNeighNum(a, N2) : 0;
  return slot > 0 && a->NB[slot - 1].Aroma;
}

// ---- Hydrogens and names ----

bool TMolecule::IsSimpleHydrogen(int32_t N) const {
  const TAtom* a = AtomOf(N);
  // Isotope 0 or 1 passes; a hydrogen with Isotope 2 does not.
  return a && a->Name == HydrogenName && (a->Isotope == 0 || a->Isotope == 1);
}

int32_t TMolecule::GetRealNh(int32_t N) const {
  const TAtom* a = AtomOf(N);
  if (!a) return 0;
  // Adds the atom's own nH to its simple hydrogen neighbours. With nH 1 and two hydrogen
  // neighbours, one of them with Isotope 2, the result is 2.
  return a->nH + SumOverEntries(a, [this](const TNeighbour& e) {
           return IsUsedNeighbour(e) && IsSimpleHydrogen(e.N) ? 1 : 0;
         });
}

bool TMolecule::HasExplicitHydrogens(int32_t NAtom) const {
  return GetNH(NAtom) < GetRealNh(NAtom);
}

bool TMolecule::HasExplicitHydrogens(const TDynInt32Array& Atoms) const {
  // An empty list stands for the whole molecule, not for no atoms.
  if (Atoms.empty()) {
    for (int32_t n = 1; n <= AtomsCount(); ++n)
      if (HasExplicitHydrogens(n)) return true;
    return false;
  }
  return std::any_of(Atoms.begin(), Atoms.end(),
                     [this](int32_t n) { return HasExplicitHydrogens(n); });
}

TDynInt32Array TMolecule::GetExplicitHydrogens(int32_t NAtom) const {
  TDynInt32Array r;
  if (const TAtom* a = AtomOf(NAtom))
    for (const TNeighbour& e : a->NB)
      if (IsUsedNeighbour(e) && GetName(e.N) == HydrogenName) r.push_back(e.N);
  return r;
}

int32_t TMolecule::GetFirstProtonAtom(int32_t N) const {
  TDynInt32Array h = GetExplicitHydrogens(N);
  return h.empty() ? 0 : h.front();
}

// Maps a hydrogen to the first heavier atom it is bonded to, and any other atom to itself. A
// hydrogen with no such neighbour, as in H2, also returns itself.
int32_t TMolecule::GetSkelAtom(int32_t N) const {
  const TAtom* a = AtomOf(N);
  if (!a) return 0;
  if (a->Name != HydrogenName) return N;
  for (const TNeighbour& e : a->NB)
    if (IsUsedNeighbour(e) && GetName(e.N) != HydrogenName) return e.N;
  return N;
}

bool TMolecule::AtomHasH(int32_t NAtom) const {
  const TAtom* a = AtomOf(NAtom);
  // True for a hydrogen itself or for a positive nH. Hydrogens drawn as neighbour atoms are not
  // looked at.
  return a && (a->nH > 0 || a->Name == HydrogenName);
}

std::u16string TMolecule::GetNiceLookingAtomName(int32_t N) const {
  return ConvertMolAtomNameToNiceLooking(GetName(N));
}

bool TMolecule::HasLongNames() const {
  for (const TAtom* a : *this)
    if (a && !a->LongName.empty()) return true;
  return false;
}

// Numbers are tried in ascending order, so the lowest-numbered match wins; 0 when there is none.
int32_t TMolecule::AtomWithCoh(int32_t C) const {
  for (int32_t n = 1; n <= AtomsCount(); ++n)
    if (AtomOf(n)->Coh == C) return n;
  return 0;
}

bool TMolecule::IsMulticomponent() {
  // Detection runs only when the molecule has not been researched yet. With no hook installed,
  // Info.Cohs is used as it stands.
  if (!Researched() && DetectCoherencesHook) DetectCoherencesHook(this, true);
  return Info.Cohs > 1;
}

// ---- Rings ----

TRing* TMolecule::InWhatRing(int32_t NAtom) const {
  if (!Rings || !AtomOf(NAtom)) return nullptr;
  return Rings->HasAtom(NAtom);
}

// A single ring must hold both atoms, though they need not be bonded. Atoms lying in two different
// fused rings do not pass.
bool TMolecule::IsInOneRing(int32_t N1, int32_t N2) const {
  if (!Rings || !AtomOf(N1) || !AtomOf(N2)) return false;
  for (const TRing* r : *Rings)
    if (r && r->HasAtom(N1) && r->HasAtom(N2)) return true;
  return false;
}

int32_t TMolecule::NextInRing(const TRing* R, int32_t N1, int32_t N2) const {
  if (!R || !AtomOf(N2)) return 0;
  // Coming from N1 and standing on N2, finds the ring atom to go to next. In a ring 1-2-3-4-5-6
  // without cross bonds, N1 = 1 and N2 = 2 give 3. If several ring atoms qualify, the order of
  // ByBonds decides.
  for (int32_t a : R->ByBonds)
    if (a != N1 && NeighAtoms(N2, a)) return a;
  return 0;
}

// ---- Residue atoms ----

int32_t TMolecule::GetBioAtomAttachIndex(int32_t BioAtom, int32_t NeibAtom) const {
  const TAtom* a = AtomOf(BioAtom);
  // These checks must come first, since the next line uses the sub-molecule without testing for
  // nil.
  if (!a || !IsBioAtom(a) || GetNeighNum(a, NeibAtom) == 0) return 0;
  // Works in two steps: from the bond to the residue atom it enters, then from that atom to its
  // attachment index.
  return AtomSubMol(a)->GetAttachIndex(SubMolAttachAtom(a, NeibAtom));
}

int32_t TMolecule::AtomResidueAcidID(int32_t N) const {
  const TAtomSubMolecule* s = AtomSubMol(AtomOf(N));
  return s ? static_cast<int32_t>(s->GetAcidID()) : 0;
}

TDynInt32Array TMolecule::GetAllBioAtomsAttachedToGroup(int32_t GroupNbAtom) {
  TDynInt32Array r;
  if (!AtomOf(GroupNbAtom)) return r;
  // In a chain R1-a-b-R2-R3 where the R atoms belong to sequences, starting at a collects R1 and
  // R2 but not R3.
  ForEachConnectedAtom(this, GroupNbAtom, [&](int32_t Atom, bool& Skip) {
    if (IsBioSequenceAtom(Atom)) {
      r.push_back(Atom);
      // Keeps the walk from passing through a sequence atom into the rest of its chain.
      Skip = true;
    }
    return true;
  });
  return r;
}
