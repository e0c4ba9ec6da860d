// Hydrogen, radical and charge-form edits: they change how hydrogens, radicals and N-oxide
// or nitro groups are written, not the chemistry.
#include "molecule/molhydro.h"

#include <algorithm>
#include <span>

#include "molecule/atomparams.h"
#include "molecule/explabels.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/molhooks.h"
#include "molecule/valence.h"
#include "molecule/valencemodel.h"

namespace {

// Atom names are padded with a blank to two characters and compared whole, so "O" without the
// blank would not match.
constexpr std::u16string_view DName = u"D ";
constexpr std::u16string_view TName = u"T ";
constexpr std::u16string_view NName = u"N ";
constexpr std::u16string_view OName = u"O ";
constexpr std::u16string_view CName = u"C ";
constexpr std::u16string_view RName = u"R ";
constexpr std::u16string_view XName = u"X ";
// Offset of a new explicit hydrogen from its atom, in drawing units.
constexpr int32_t NewHOffset = 10;

// The two oxygens of a nitro group at nitrogen a: neighbours named "O " with one
// non-hydrogen neighbour; exactly two of them.
bool NitroOxygens(const TMolecule& M, int32_t a, int32_t& p, int32_t& q) {
  if (M.GetName(a) != NName) return false;
  p = q = 0;
  int32_t found = 0;
  // GetNeigh counts slots from 1, while NB is indexed from 0.
  for (int32_t s = 1; s <= MaxNeighbours; ++s) {
    TNeighbour e;
    M.GetNeigh(a, s, e);
    if (e.N <= 0 || M.GetName(e.N) != OName || M.GetRealNeighs(e.N) != 1) continue;
    // A third such oxygen rules the group out. After a false answer p and q may still hold oxygens
    // found so far, so callers must not use them.
    if (++found > 2) return false;
    (found == 1 ? p : q) = e.N;
  }
  return found == 2;
}

// Drops the stereo part of the code: 85 gives 5. A negative code gives a digit of 0 or below and
// so never equals 5 or 6.
int32_t OrderDigit(const TMolecule& M, int32_t a, int32_t b) { return M.GetBond(a, b) % 10; }

// Charged: N+ with one oxygen O- by order 5 and the other neutral by order 6. First is the
// charged oxygen.
bool ChargedNitro(const TMolecule& M, int32_t a, int32_t& First, int32_t& Second) {
  int32_t p, q;
  if (!NitroOxygens(M, a, p, q) || M.GetCharge(a) != 1) return false;
  // Slot order does not tell which oxygen carries the charge, so both assignments are tried.
  auto fits = [&](int32_t f, int32_t s) {
    return OrderDigit(M, a, f) == 5 && M.GetCharge(f) == -1 && OrderDigit(M, a, s) == 6 &&
           M.GetCharge(s) == 0;
  };
  if (fits(p, q)) {
    First = p;
    Second = q;
    return true;
  }
  if (fits(q, p)) {
    First = q;
    Second = p;
    return true;
  }
  return false;
}

bool NeutralNitro(const TMolecule& M, int32_t a, int32_t& p, int32_t& q) {
  return NitroOxygens(M, a, p, q) && M.GetCharge(a) == 0 && OrderDigit(M, a, p) == 6 &&
         OrderDigit(M, a, q) == 6 && M.GetCharge(p) == 0 && M.GetCharge(q) == 0;
}

} // namespace

// ---- Element data ----

int32_t AtomAtomicNumber(const TAtom* Atom) {
  const TElement* e = AtomElement(Atom);
  return e ? e->Numb : 0;
}

bool IsMetalAtom(const TAtom* Atom) {
  const TElement* e = AtomElement(Atom);
  return e && IsMetalElement(e);
}

// Only the first ValenceCount entries of a row are in use. Without a row the list is empty.
TDynInt32Array ElementValences(const TElement* Element) {
  TDynInt32Array r;
  if (const TValenceRow* row = ValenceRowOf(Element))
    r.assign(row->Valences.begin(), row->Valences.begin() + ValenceCount(*row));
  return r;
}

void InitMolHydro() {
  // The slot returns nothing, so the success flag of CorrectAtomNh is dropped and callers see only
  // the new hydrogen count.
  CorrectAtomNhHook = [](TMolecule* Mol, int32_t N) { Mol->CorrectAtomNh(N); };
}

void DoneMolHydro() { CorrectAtomNhHook = nullptr; }

// ---- Hydrogens ----

bool TMolecule::DeleteHydro(bool DeleteD, bool DeleteStereo, bool DeleteT, bool SkipMetalAtoms,
                            bool SkipCrossingBondAtoms) {
  bool removed = false;
  // Removed atoms are only marked with Num 0 inside the loop and dropped together at the end, so
  // the numbers used by the loop and by the neighbour entries stay valid.
  const int32_t n = AtomsCount();
  for (int32_t i = 1; i <= n; ++i) {
    TAtom* h = AtomOf(i);
    if (!(h->Name == HydrogenName || (DeleteD && h->Name == DName) ||
          (DeleteT && h->Name == TName)))
      continue;
    // Only the first entry counts.
    const TNeighbour e = h->NB[0];
    if (e.N < 1) continue;
    if (!DeleteStereo && BondStereoKind(e.Conn) != 0) continue;
    if (SkipCrossingBondAtoms && IsCrossingBondAtom(i)) continue;
    TAtom* a = AtomOf(e.N);
    if (!a) continue;
    // SkipMetalAtoms spares hydrogens on boron as well, which is tested by name beside the metal
    // test.
    if (SkipMetalAtoms && (IsMetalAtom(a) || a->Name == u"B ")) continue;
    DeleteBond(e.N, i);
    // The explicit hydrogen becomes an implicit one of its neighbour, which keeps the neighbour's
    // total valence unchanged.
    IncNH(e.N, 1);
    h->Num = 0;
    removed = true;
  }
  if (removed) DeleteZeroAtoms(dzaResearch);
  return removed;
}

// Looks from outside the monomer only: the atom must not belong to it while a neighbour does. An
// atom inside a monomer does not count for that monomer, even if its bond leads out.
bool TMolecule::IsCrossingBondAtom(int32_t Atom) const {
  const TAtom* a = AtomOf(Atom);
  if (!a || !FMonomers || FMonomers->Count() == 0) return false;
  for (const TMolDataMonomer* m : *FMonomers) {
    if (!m || m->HasAtom(Atom)) continue;
    for (const TNeighbour& e : a->NB)
      if (e.N > 0 && m->HasAtom(e.N)) return true;
  }
  return false;
}

bool TMolecule::MakeSingleHydr() {
  // The count is taken before atoms are added, so new hydrogens are not visited and each old one
  // gives up at most one implicit hydrogen. The result is true even when nothing changed.
  const int32_t n = AtomsCount();
  for (int32_t i = 1; i <= n; ++i) {
    TAtom* a = AtomOf(i);
    if (a->Name != HydrogenName || a->nH == 0 || GetFreeNeigh(a) == 0) continue;
    --a->nH;
    TAtom* h = NewAtomRecord(AtomsCount() + 1, HydrogenName).release();
    h->X = a->X + NewHOffset;
    h->Y = a->Y + NewHOffset;
    // The atom must be in the molecule before SetBond can refer to it by number.
    Insert(h);
    SetBond(i, h->Num, bcRingSingle, false);
  }
  return true;
}

void TMolecule::ReplaceHydrogenIsotopesWithDeuteriumAndTritium() {
  for (TAtom* a : *this) {
    if (!a || a->Name != HydrogenName || a->Isotope < 1) continue;
    if (a->Isotope == 2) a->Name = DName;
    if (a->Isotope == 3) a->Name = TName;
    // The mass is cleared for other isotope values too; such an atom keeps the name "H " and loses
    // its mark.
    a->Isotope = 0;
  }
}

bool TMolecule::CorrectAtomNh(int32_t N) {
  TAtom* a = AtomOf(N);
  const TElement* el = AtomElement(a);
  const TValenceRow* row = ValenceRowOf(el);
  // An element without a valence row keeps its hydrogens and the answer is false.
  if (!row) return false;
  // A valence of the atom's own (a file's field) decides its hydrogens as the calculator
  // reads it, its charge kept: what its bonds leave of it.
  if (a->Valence > 0) {
    const TAtomRulesAnswer r = AtomRulesOnCopy(a, this, true, a->Valence);
    // The count is stored even when the rules report failure, so a false result does not mean the
    // atom is unchanged.
    a->nH = static_cast<uint8_t>(r.NH);
    return r.Ok && (!TakesNoHydrogens(row) || AtomNeighbourCount(a) <= row->MetalNeighbours);
  }
  if (TakesNoHydrogens(row)) {
    a->nH = 0;
    return AtomNeighbourCount(a) <= row->MetalNeighbours;
  }
  const int32_t v = AtomValence(*a);
  const auto listed = std::span(row->Valences.data(), size_t(ValenceCount(*row)));
  // A listed valence is accepted as it stands, even if a lower listed one would need fewer
  // hydrogens.
  if (std::find(listed.begin(), listed.end(), v) != listed.end()) return true;
  const int32_t h0 = a->nH;
  for (int32_t lv : listed)
    if (lv >= v - h0) {
      // v includes the present hydrogens, so v - h0 is what the bonds use. With three single
      // bonds, three hydrogens and a listed valence of 4, v is 6 and the new count is 3 + 4 - 6 =
      // 1.
      SetNh(N, h0 + lv - v);
      return true;
    }
  // The bonds alone exceed every listed valence, so no hydrogen can stay.
  a->nH = 0;
  return false;
}

// ---- Radicals ----

TAtom* TMolecule::SearchRadicalChargedAtom() const {
  for (TAtom* a : *this)
    if (IsRadicalMarked(a)) return a;
  return nullptr;
}

// The radical marker is kept in the charge field, so clearing it means zeroing the charge;
// unmarked atoms keep theirs.
void TMolecule::ClearRadicalCharges() {
  for (TAtom* a : *this)
    if (IsRadicalMarked(a)) a->Charge = 0;
}

TAtom* TMolecule::AddRAtom(int32_t ToNum, int32_t Conn, bool ModifyNH) {
  TAtom* r = AddAtom(RName);
  SetBond(ToNum, r->Num, Conn, true);
  // This removes the radical marker, which is what lets the loop in AddRAtoms end. It also wipes a
  // real charge, so a caller that needs the charge must restore it.
  SetCharge(ToNum, 0);
  // SetNh ignores a negative count.
  if (ModifyNH) SetNh(ToNum, GetNH(ToNum) - BondMultiplicity(Conn));
  return r;
}

// The search starts afresh after each added atom, so no iterator is held while the collection
// grows.
void TMolecule::AddRAtoms() {
  while (TAtom* a = SearchRadicalChargedAtom()) AddRAtom(a->Num, bcSingle, true);
}

void TMolecule::ZeroRadicals() {
  for (TAtom* a : *this) {
    if (!a || (a->Name != RName && a->Name != XName)) continue;
    for (TNeighbour& e : a->NB) {
      if (TAtom* b = AtomOf(e.N))
        for (TNeighbour& f : b->NB)
          if (f.N == a->Num) f = TNeighbour{};
      e = TNeighbour{};
    }
    // Num is cleared last because the search for back entries above compares with it; with 0 it
    // would match empty slots instead. The neighbours' hydrogen counts are left alone.
    a->Num = 0;
  }
  DeleteZeroAtoms(dzaResearch);
}

// Hydrogens are added first, because ZeroRadicals clears the bonds they are counted from. A double
// bond to an R atom gives two; bonds between R and X atoms give none, as both ends disappear.
void TMolecule::ZeroRadicalsToHydrogens() {
  for (TAtom* a : *this) {
    if (!a || (a->Name != RName && a->Name != XName)) continue;
    for (const TNeighbour& e : a->NB)
      if (TAtom* b = AtomOf(e.N); b && b->Name != RName && b->Name != XName)
        b->nH = static_cast<uint8_t>(b->nH + BondMultiplicity(e.Conn));
  }
  ZeroRadicals();
}

// Only the count and the names are read; with two atoms, a bond between them is not checked.
bool TMolecule::Hradical() const {
  if (AtomsCount() == 1) return GetName(1) == HydrogenName;
  if (AtomsCount() != 2) return false;
  auto rx = [](const std::u16string& s) { return s == RName || s == XName; };
  const std::u16string a = GetName(1), b = GetName(2);
  return (a == HydrogenName && rx(b)) || (b == HydrogenName && rx(a));
}

bool TMolecule::AddExpandedLabel(std::u16string_view aLabel, std::unique_ptr<TMolecule>& aMol) {
  if (!aMol) return false;
  TExpandedLabels* labels = GetExpandedLabelsCreate();
  // The attachment takes a hydrogen: a charge of the atom (a nitro or ammonio label's) is
  // its own, the radical marker alone stands for the attachment.
  const TAtom* first = aMol->AtomsCount() > 0 ? aMol->AtomPtr(0) : nullptr;
  const bool keepCharge = first && !IsRadicalMarked(first);
  // Read before AddRAtom, which sets the charge of atom 1 to 0.
  const int32_t charge = first ? first->Charge : 0;
  aMol->AddRAtom(1, bcSingle, true);
  if (keepCharge) aMol->SetCharge(1, charge);
  const bool added = labels->AddItem(aLabel, aMol);
  // A refused molecule is freed here, so the caller's pointer is null after a failure.
  if (!added) aMol.reset();
  return added;
}

// ---- Charge-separated forms ----

bool TMolecule::AddChargedO() {
  // A nitro nitrogen written with two double bonds has valence 1 + 2 + 2 = 5. Turning one oxygen
  // into O- leaves 4 and a charge of +1, so a second call finds nothing to do.
  bool changed = false;
  for (TAtom* n : *this) {
    if (!n || n->Name != NName || n->Charge != 0 || AtomValence(*n) != 5) continue;
    for (const TNeighbour& e : n->NB) {
      if (e.N <= 0 || BondOrderCode(e.Conn) != bcDouble || GetName(e.N) != OName) continue;
      SetBond(n->Num, e.N, MakeBondCode(BondStereoKind(e.Conn), bcSingle), true);
      SetNh(e.N, 0);
      SetCharge(e.N, GetCharge(e.N) - 1);
      n->Charge = 1;
      changed = true;
      // One oxygen per nitrogen is enough; a second would overcharge it.
      break;
    }
  }
  return changed;
}

bool TMolecule::DeleteChargedO() {
  bool changed = false;
  for (TAtom* o : *this) {
    if (!o || o->Name != OName || o->Charge != -1) continue;
    for (const TNeighbour& e : o->NB) {
      TAtom* b = AtomOf(e.N);
      // Wider than the reverse of AddChargedO: any positive neighbour except carbon qualifies. Its
      // charge drops by one only, so +2 becomes +1.
      if (!b || b->Charge <= 0 || b->Name == CName) continue;
      const int32_t d = e.Conn % 10;
      if (d != bcRingSingle && d != bcSingle) continue;
      --b->Charge;
      o->Charge = 0;
      // The stereo kind survives only on nitrogen; for other atoms the new code is the bare order,
      // ring or chain as before.
      const int32_t stereo = b->Name == NName ? BondStereoKind(e.Conn) * 10 : 0;
      SetBond(o->Num, b->Num, stereo + (d == bcRingSingle ? bcRingDouble : bcDouble), true);
      changed = true;
      break;
    }
  }
  return changed;
}

bool TMolecule::HasNOGroup(bool Charged) {
  for (int32_t o = 1; o <= AtomsCount(); ++o) {
    if (GetName(o) != OName || GetNeighs(o, false) != 1) continue;
    const int32_t n = GetFirstNeigh(o);
    // The sum is 5 in both forms: a nitro group gives 1 + 2 + 2 with charge 0, or 1 + 1 + 2 with
    // charge 1.
    if (GetName(n) != NName || GetConnSum(n) + GetCharge(n) != 5) continue;
    const int32_t d = GetBond(o, n) % 10;
    if (Charged ? (GetCharge(o) == -1 && GetCharge(n) == 1 && (d == 1 || d == 5))
                : (GetCharge(o) == 0 && GetCharge(n) == 0 && (d == 2 || d == 6)))
      return true;
  }
  return false;
}

bool TMolecule::AddChargedNO2() {
  bool changed = false;
  for (int32_t a = 1; a <= AtomsCount(); ++a) {
    int32_t p, q;
    if (!NeutralNitro(*this, a, p, q)) continue;
    // The first oxygen in slot order takes the charge and the other keeps its double bond, which
    // is the form that ChargedNitro recognises.
    SetBondConnection(a, p, bcSingle);
    SetCharge(a, 1);
    SetNh(a, 0);
    SetCharge(p, -1);
    SetNh(p, 0);
    changed = true;
  }
  return changed;
}

bool TMolecule::DeleteChargedNO2() {
  bool changed = false;
  for (int32_t a = 1; a <= AtomsCount(); ++a) {
    int32_t o, other;
    if (!ChargedNitro(*this, a, o, other)) continue;
    // Only the charged oxygen needs a new bond; the other is already double.
    SetBondConnection(a, o, bcDouble);
    SetNh(o, 0);
    SetCharge(o, 0);
    SetCharge(a, 0);
    SetNh(a, 0);
    changed = true;
  }
  return changed;
}

bool TMolecule::IsPartOfChargedNO2(int32_t AtomN) const {
  int32_t f, s;
  if (ChargedNitro(*this, AtomN, f, s)) return true;
  // One non-hydrogen neighbour is required, so the first one found below decides the answer. Both
  // oxygens of the group count, the neutral one included.
  if (GetName(AtomN) != OName || GetRealNeighs(AtomN) != 1) return false;
  for (int32_t slot = 1; slot <= MaxNeighbours; ++slot) {
    TNeighbour e;
    GetNeigh(AtomN, slot, e);
    if (e.N > 0 && GetName(e.N) != HydrogenName) return ChargedNitro(*this, e.N, f, s);
  }
  return false;
}
