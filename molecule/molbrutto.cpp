// The molecule's formula texts, advanced formula, masses and mass texts.
#include "molecule/molbrutto.h"

#include <algorithm>
#include <cmath>

#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/atomsubmol.h"
#include "molecule/elements.h"
#include "molecule/mol_datacharges.h"
#include "molecule/mol_datamonomer.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/molhooks.h"
#include "molecule/molsrch_opt.h"
#include "molecule/nomarkush.h"

namespace {

std::u16string Dec(int64_t V) {
  std::string s = std::to_string(V);
  return std::u16string(s.begin(), s.end());
}


// An atom counts for the advanced formula unless it is a simple hydrogen left to nH.
bool CountsForAdvance(const TMolecule* Mol, int32_t N) {
  return SearchOptUseSepHWhenSearch(Mol->SearchOptions()) || !Mol->IsSimpleHydrogen(N);
}

// Atom numbers start at 1 and index V directly, so slot 0 stands for no atom. A null V selects the
// whole molecule, and a number outside V is not in the part. With V = {0, 1, 0, 1, 0} and L = 1
// the part is atoms 1 and 3.
bool InPart(const TDynInt32Array* V, int32_t L, int32_t I) {
  return !V || (I >= 0 && size_t(I) < V->size() && (*V)[I] == L);
}

double AtomMassOf(TMoleculeMassType MassType, std::u16string_view Name, int32_t Isotope) {
  return MolMassHooks.AtomMass ? MolMassHooks.AtomMass(MassType, Name, Isotope) : 0.0;
}

// A label atom whose label stays unexpanded: no sub-molecule, or a non-template one that
// itself holds such atoms.
bool HasUnexpandedLabel(const TMolecule* M) {
  for (const TAtom* a : *M) {
    if (a->LongName.empty()) continue;
    if (!AtomHasSubMol(a)) return true;
    const TAtomSubMolecule* sub = AtomSubMol(a);
    if (!sub->IsTemplateBioSubMol() && HasUnexpandedLabel(sub)) return true;
  }
  return false;
}

// Pads to at least three digits: 4 becomes "004", while 1234 stays as it is.
std::u16string Pad3(int32_t N) {
  std::u16string s = Dec(N);
  while (s.size() < 3) s.insert(s.begin(), u'0');
  return s;
}

// The mass of the part and whether every atom could be weighed.
long double MassCore(TMolecule* M, const TDynInt32Array* V, int32_t L, bool WithMonomers,
                     TMoleculeMassType MassType, bool& Known) {
  // Must come before the loop, which reads MonomerIndex to decide which atoms to leave out when
  // monomers are not wanted.
  if (!WithMonomers && M->HasMonomers()) M->PrepareForCompare(false, false);
  TOffFileBudget labels;
  long double sum = 0;
  int64_t hydrogens = 0, charge = 0;
  Known = true;
  for (int32_t i = 1; i <= M->AtomsCount(); ++i) {
    TAtom* a = M->AtomPtr(i - 1);
    if (!InPart(V, L, i) || (!WithMonomers && !a->MonomerIndex.empty())) continue;
    if (AtomHasSubMol(a)) {
      sum += AtomSubMol(a)->CalcMass(MassType, WithMonomers);
      // The sub-molecule is weighed as a whole group, including the hydrogen that each attachment
      // takes, so one hydrogen per link comes off here. CH3 joined to a sub-molecule CH4 gives 3 +
      // 4 - 1 = 6 hydrogens.
      hydrogens -= M->GetLinks(i);
    } else if (!a->LongName.empty() && !IsWildcardAtom(a)) {
      if (TMolecule* lm = M->GetAtomLabelMol(i, labels)) {
        sum += lm->CalcMass(MassType, WithMonomers);
        continue;
      }
      double mass = 0;
      // A label with no molecule of its own is weighed by the hook as one lump. Its nH is added
      // only when MarkushMassSubNameHook accepts the label.
      if (MolMassHooks.LabelMass && MolMassHooks.LabelMass(a->LongName, MassType, mass)) {
        sum += mass;
        if (MarkushMassSubNameHook && MarkushMassSubNameHook(a->LongName)) hydrogens += a->nH;
      } else {
        // The loop goes on, so the sum still covers the atoms that can be weighed. The caller
        // shows the gap as "?".
        Known = false;
      }
    } else {
      const std::u16string name = TrimStr(a->Name);
      if (name.empty()) continue;
      // A radical marker is kept in the Charge field but is no charge, so it must not shift the
      // electron count.
      if (!IsRadicalMarked(a)) charge += a->Charge;
      hydrogens += a->nH;
      sum += AtomMassOf(MassType, name, a->Isotope > 0 ? a->Isotope : 0);
    }
  }
  const long double hMass = AtomMassOf(MassType, u"H", 0);
  // Implicit hydrogens are counted over the whole loop and weighed once. The count can be negative
  // here, because links to sub-molecules are subtracted from it.
  sum += hydrogens * hMass;
  if (TMolDataSpecialBonds* bonds = M->SpecialBondsOrNil())
    for (const TMolDataSpecialBond* b : *bonds) {
      if (!b || !b->IsMarkush()) continue;
      // Each end that falls in the part gives up as many hydrogens as the bond's multiplicity, so
      // a double bond with one end inside takes off two.
      const int32_t ends = MarkushPartEnds(b, V, L, M, WithMonomers);
      if (ends > 0) sum -= BondMultiplicity(b->BondConn) * ends * hMass;
    }
  if (TMolDataDistrCharges* charges = M->DistrChargesOrNil())
    for (const TMolDataDistrCharge* c : *charges) {
      if (!c || c->Charge == 0) continue;
      // A distributed charge counts once and in full as soon as one of its atoms lies in the part.
      // A charge spread over two parts therefore counts in the mass of both. Without V it counts
      // unconditionally.
      bool inside = !V;
      for (int32_t k = 0; !inside && k < c->Count(); ++k) {
        const int32_t atom = (*c)[k];
        inside = atom >= 1 && atom <= M->AtomsCount() && InPart(V, L, atom);
      }
      if (inside) charge += c->Charge;
    }
  // Takes off one electron mass per positive charge and adds one per negative charge. For NH4+
  // 18.03846 becomes 18.03791, written as 18.0379.
  sum -= charge * 0.0005486L;
  return sum;
}

} // namespace

int32_t MolCompareFormulaTexts(std::u16string_view A, std::u16string_view B) {
  if (MolMassHooks.CompareFormulaTexts) return MolMassHooks.CompareFormulaTexts(A, B);
  return A == B ? 0 : (A < B ? -1 : 1);
}

// ---- TBruttoCollection ----

TBruttoCollection::TBruttoCollection(int32_t aLimit, int32_t aDelta) : TStringColl(aLimit, aDelta) {}

// AddKey creates the items as TBruttoItem, and the cast restores that type so that the name string
// is destroyed with the item.
void TBruttoCollection::FreeItem(void* Item) { delete static_cast<TBruttoItem*>(Item); }

void TBruttoCollection::AddKey(std::u16string Key, int32_t Val) {
  // The key compare reads the item as its first field, the name.
  TBruttoItem probe{std::move(Key), 0};
  int32_t index = 0;
  if (Search(&probe, index)) {
    Item(index)->Val += Val;
    return;
  }
  // Search left the insertion point in index, so inserting there keeps the items sorted. The name
  // is taken from probe because Key was moved into it.
  TColl::AtInsert(index, new TBruttoItem{std::move(probe.Name), Val});
}

void TBruttoCollection::AddItem(std::u16string_view Name, int32_t Val, int32_t Isotope) {
  std::u16string key = TrimStr(Name);
  // The letter test runs on the bare name, before the isotope brackets are added. Atoms without a
  // name, such as label atoms, add nothing here.
  if (key.empty() || !::IsAsciiLetter(key[0])) return;
  if (Isotope != 0) key = u"(" + Dec(Isotope) + key + u")";
  AddKey(std::move(key), Val);
}

void TBruttoCollection::AddAdvanceItem(TMolecule* Mol, TAtom* Atom, TMolecule* OwnerAtomMol,
                                       TAtom* OwnerAtom) {
  std::u16string text =
      AdvanceAtomText(Mol, Atom, OwnerAtomMol, OwnerAtom, fUseStereo, fUseInvertStereo);
  if (!text.empty()) AddKey(std::move(text), 1);
}

void TBruttoCollection::Merge(const TBruttoCollection* C) {
  if (!C) return;
  // Keys are copied whole: an isotope key "(13C)" would not pass AddItem's letter test.
  for (int32_t i = 0; i < C->Count(); ++i) AddKey(C->Item(i)->Name, C->Item(i)->Val);
}

std::u16string TBruttoCollection::MergeAll(bool Advance, bool Without1) const {
  std::u16string s;
  for (int32_t i = 0; i < Count(); ++i) {
    const TBruttoItem* it = Item(i);
    const std::u16string count = Without1 && it->Val == 1 ? std::u16string() : Dec(it->Val);
    s += Advance ? count + it->Name : it->Name + count;
  }
  return s;
}

std::u16string AdvanceAtomText(TMolecule* Mol, const TAtom* Atom, TMolecule* OwnerAtomMol,
                               const TAtom* OwnerAtom, bool UseStereo, bool UseInvertStereo) {
  // Only hydrogen shows its isotope: 2 gives "D", 3 gives "T", and another positive isotope gives
  // no letters. A 13C atom gets the same text as a plain carbon.
  std::u16string element;
  if (Atom->Name == HydrogenName && Atom->Isotope > 0)
    element = Atom->Isotope == 2 ? u"D" : Atom->Isotope == 3 ? u"T" : u"";
  else
    element = TrimStr(Atom->Name);
  int32_t neighbours = 0, external = 0;
  bool aroma = false, dbl = false, trp = false, up = false, down = false;
  // Collects what one bond adds to the text. The flags are only ever switched on, so the order of
  // the neighbours does not matter.
  auto scan = [&](const TNeighbour& e) {
    ++neighbours;
    if (e.Aroma) aroma = true;
    // A negative Conn still counts as a neighbour and may mark the atom aromatic, but it is not
    // decoded for order or stereo.
    if (e.Conn < 0) return;
    const int32_t order = BondOrderCode(e.Conn);
    if (order == 2 || order == 6) dbl = true;
    if (order == 3 || order == 7) trp = true;
    if (!UseStereo) return;
    const int32_t s = BondStereoKind(e.Conn);
    bool isUp = s == 2 || s == 4 || s == 5;
    bool isDown = s == 1 || s == 3 || s == 6;
    if (UseInvertStereo) std::swap(isUp, isDown);
    up = up || isUp;
    down = down || isDown;
  };
  for (const TNeighbour& e : Atom->NB)
    if (e.N > 0 && e.N <= Mol->AtomsCount() && CountsForAdvance(Mol, e.N)) scan(e);
  // Bonds leaving the sub-molecule are stored on the owner atom. Slot j of the container's NB
  // names the inner atom to which the owner's bond j belongs, so the two arrays are read in step
  // and only the slots naming this atom count.
  if (OwnerAtom && OwnerAtomMol && OwnerAtom->SubMolCont) {
    const TNeighbours& attach = OwnerAtom->SubMolCont->NB;
    for (int32_t j = 0; j < MaxNeighbours; ++j) {
      const TNeighbour& e = OwnerAtom->NB[j];
      if (attach[j].N != Atom->Num || e.N <= 0 || e.N > OwnerAtomMol->AtomsCount()) continue;
      if (!CountsForAdvance(OwnerAtomMol, e.N)) continue;
      scan(e);
      external += BondMultiplicity(e.Conn);
    }
  }
  // An atom in a sub-molecule still holds the hydrogens replaced by its outside bonds, so their
  // multiplicities come off. A CH4 attached by one single bond has 4 - 1 = 3 hydrogens and one
  // neighbour, which gives "C31".
  const int32_t hydrogens =
      (SearchOptUseSepHWhenSearch(Mol->SearchOptions()) ? Atom->nH : Mol->GetRealNh(Atom->Num)) -
      external;
  // A charge takes the place of the hydrogen count: the singly bonded O- of acetate reads "O-11",
  // charge -1 and one neighbour.
  std::u16string s = element + Dec(Atom->Charge != 0 ? Atom->Charge : hydrogens);
  // The aromatic letter replaces the double and triple letters, so a benzene carbon is "C1a2"
  // whichever bonds are drawn double.
  if (aroma) {
    s += u'a';
  } else {
    if (dbl) s += u'd';
    if (trp) s += u't';
  }
  if (up) s += u'u';
  if (down) s += u'n';
  return s + Dec(neighbours);
}

// ---- Plain formulas ----

std::unique_ptr<TBruttoCollection> TMolecule::CalcBruttoColl(bool WithRX) {
  return CalcBruttoCollForFragment(WithRX, nullptr);
}

// Implicit hydrogens are summed apart and added at the end under the key "H", which explicit
// hydrogen atoms share. Sub-molecules are counted by recursion and merged in. With a null
// FragmentAtoms the atoms of the whole molecule are taken.
std::unique_ptr<TBruttoCollection> TMolecule::CalcBruttoCollForFragment(bool WithRX,
                                                                        TColl* FragmentAtoms) {
  auto c = std::make_unique<TBruttoCollection>(80, 10);
  int64_t hydrogens = 0;
  const int32_t n = FragmentAtoms ? FragmentAtoms->Count() : AtomsCount();
  for (int32_t i = 0; i < n; ++i) {
    TAtom* a = FragmentAtoms ? static_cast<TAtom*>(FragmentAtoms->At(i)) : AtomPtr(i);
    if (!a || (!WithRX && (a->Name == u"R " || a->Name == u"X "))) continue;
    hydrogens += a->nH;
    c->AddItem(a->Name, 1, a->Isotope);
    if (AtomHasSubMol(a)) {
      std::unique_ptr<TBruttoCollection> sub = AtomSubMol(a)->CalcBruttoColl(WithRX);
      c->Merge(sub.get());
      // The merged group brings the hydrogens that the links replace. For CH3 joined to a
      // sub-molecule CH4 the merge adds 4 and this sum gives 3 - 1 = 2, together H6.
      hydrogens -= GetLinks(a->Num);
    }
  }
  if (hydrogens > 0) c->AddItem(u"H", int32_t(hydrogens), 0);
  return c;
}

std::u16string TMolecule::CalcBruttoPrimForFragment(bool WithRX, TColl* FragmentAtoms) {
  try {
    std::unique_ptr<TBruttoCollection> c = CalcBruttoCollForFragment(WithRX, FragmentAtoms);
    return c->MergeAll(false, false);
  } catch (const EColl&) {
    return {}; // no collection, no formula
  }
}

std::u16string TMolecule::CalcBruttoPrim(bool WithRX) {
  Brutto = CalcBruttoPrimForFragment(WithRX, nullptr);
  return Brutto;
}

std::u16string TMolecule::CalcBrutto(bool WithRX) {
  TOffFileBudget labels;
  if (TMolecule* e = ExpandedMol(labels)) {
    // The call stores the text in the expanded molecule's own Brutto, so it has to be copied to
    // this one as well.
    Brutto = e->CalcBruttoPrim(WithRX);
    return Brutto;
  }
  return CalcBruttoPrim(WithRX);
}

// Counts R and X atoms too, and unlike CalcBrutto does not store the formula in Brutto, so a
// comparison leaves the cached text alone.
std::u16string TMolecule::PlainBruttoForCompare() {
  TOffFileBudget labels;
  TMolecule* e = ExpandedMol(labels);
  return (e ? e : this)->CalcBruttoPrimForFragment(true, nullptr);
}

// Coh below 1 takes the whole molecule; otherwise the atoms' Coh numbers must already be set.
// Implicit hydrogens are not counted and sub-molecules are not entered.
std::u16string TMolecule::CalcNoHBrutto(int32_t Coh) {
  TBruttoCollection c(80, 10);
  for (const TAtom* a : *this)
    if (a->Name != HydrogenName && (Coh < 1 || a->Coh == Coh)) c.AddItem(a->Name, 1, a->Isotope);
  return c.MergeAll(false, false);
}

int32_t TMolecule::GetRealCount() const {
  int32_t c = 0;
  for (int32_t i = 1; i <= AtomsCount(); ++i)
    if (!IsSimpleHydrogen(i)) ++c;
  return c;
}

// ---- Advanced formulas ----

std::u16string TMolecule::CalcAdvanceBrutto() { return CalcAdvanceBruttoOld(false, false); }

// Repeats the calculation with the stereo settings of the last full advanced formula, which are
// kept in the two fields.
std::u16string TMolecule::CalcAdvanceBruttoDefault() {
  return CalcAdvanceBruttoOld(FBruttoUseStereo, FUseInvertStereo);
}

std::u16string TMolecule::CalcAdvanceBruttoOld(bool aUseStereo, bool aUseInvertStereo) {
  // When each label already has its sub-molecule, the walk in AddAdvanceAtoms reaches the atoms by
  // itself, so a molecule with sequences does not need to be expanded first.
  if (HasBioSequences() && !ExpandedMolCreated() && !HasUnexpandedLabel(this))
    return CalcAdvanceBruttoOldPrim(aUseStereo, aUseInvertStereo);
  TOffFileBudget labels;
  if (TMolecule* e = ExpandedMol(labels)) {
    Brutto = e->CalcAdvanceBruttoOldPrim(aUseStereo, aUseInvertStereo);
    // The call above set these fields in the expanded molecule only. They are repeated here so
    // that CalcAdvanceBruttoDefault on this molecule uses the same settings.
    FBruttoUseStereo = aUseStereo;
    FUseInvertStereo = aUseInvertStereo;
    return Brutto;
  }
  return CalcAdvanceBruttoOldPrim(aUseStereo, aUseInvertStereo);
}

namespace {

// An atom with a sub-molecule is replaced by the atoms of that sub-molecule and does not raise
// Count itself. Mol and a are passed down as the owner, so that the inner atoms can see their
// bonds to the outside.
void AddAdvanceAtoms(TBruttoCollection& C, TMolecule* Mol, TMolecule* OwnerMol, TAtom* Owner,
                     int32_t& Count) {
  for (int32_t i = 1; i <= Mol->AtomsCount(); ++i) {
    TAtom* a = Mol->AtomPtr(i - 1);
    if (!CountsForAdvance(Mol, i)) continue;
    if (AtomHasSubMol(a)) {
      TAtomSubMolecule* sub = AtomSubMol(a);
      // The sub-molecule must treat simple hydrogens by the same search options as its parent. The
      // options are popped on both the normal and the exception path, so the stack stays balanced.
      sub->PushSearchOptions(Mol->SearchOptions());
      try {
        AddAdvanceAtoms(C, sub, Mol, a, Count);
      } catch (...) {
        sub->PopSearchOptions();
        throw;
      }
      sub->PopSearchOptions();
      continue;
    }
    C.AddAdvanceItem(Mol, a, OwnerMol, Owner);
    ++Count;
  }
}

} // namespace

std::u16string TMolecule::CalcAdvanceBruttoOldPrim(bool aUseStereo, bool aUseInvertStereo) {
  TBruttoCollection c(80, 10);
  c.fUseStereo = aUseStereo;
  c.fUseInvertStereo = aUseInvertStereo;
  int32_t count = 0;
  AddAdvanceAtoms(c, this, nullptr, nullptr, count);
  // The atom count leads, then each text behind its own count. Acetone gives "004", "1C0d3",
  // "2C31" and "1O0d1".
  Brutto = Pad3(count) + c.MergeAll(true, false);
  FBruttoUseStereo = aUseStereo;
  FUseInvertStereo = aUseInvertStereo;
  return Brutto;
}

std::u16string TMolecule::CalcAdvanceBruttoPart(const IntVector* V, int32_t L) {
  // A null V becomes an empty array, which CalcAdvanceBruttoPartEx takes as the whole molecule.
  TDynInt32Array v;
  if (V) v.assign(V->begin(), V->end());
  return CalcAdvanceBruttoPartEx(v, L);
}

std::u16string TMolecule::CalcAdvanceBruttoPartEx(const TDynInt32Array& V, int32_t L) {
  TBruttoCollection c(80, 10);
  for (int32_t i = 1; i <= AtomsCount(); ++i) {
    if (!V.empty() && !InPart(&V, L, i)) continue;
    TAtom* a = AtomPtr(i - 1);
    // Only atoms with a known element symbol are written, so label atoms drop out and
    // sub-molecules are not entered.
    if (ElementNumberOfSymbol(TrimStr(a->Name), false) <= 0 || !CountsForAdvance(this, i))
      continue;
    c.AddAdvanceItem(this, a, nullptr, nullptr);
  }
  Brutto = Pad3(AtomsCount()) + c.MergeAll(true, false);
  return Brutto;
}

// ---- Masses ----

double TMolecule::CalcMassPart(const TDynInt32Array* V, int32_t L, bool WithMonomers,
                               TMoleculeMassType MassType) {
  bool known = true;
  return double(MassCore(this, V, L, WithMonomers, MassType, known));
}

// Prefers the number as printed, so the result agrees with the mass text down to its rounding. A
// text that does not parse as one number, or an empty one, leads to the unrounded sum of
// CalcMassPart, where repeat counts play no part.
double TMolecule::CalcMass(TMoleculeMassType MassType, bool WithMonomers) {
  const std::u16string text = CalcMassStrPart(MassType, false, 0, true, nullptr, 0, nullptr);
  double v = 0;
  if (!text.empty() && TryParseDouble(text, v)) return v;
  return CalcMassPart(nullptr, 0, WithMonomers, MassType);
}

std::u16string JoinBracketTexts(std::vector<std::u16string> Parts, std::u16string_view Separator) {
  std::sort(Parts.begin(), Parts.end());
  std::u16string r;
  for (const std::u16string& p : Parts) {
    if (!r.empty()) r += Separator;
    r += p;
  }
  return r;
}

std::u16string TMolecule::CalcMassStrPart(TMoleculeMassType MassType, bool WithTags,
                                          double Addition, bool DoRound, TMolDataMonomers* Mono,
                                          int32_t L, const TDynInt32Array* V) {
  bool hasUnknown = false;
  double r = 0;
  std::u16string main = CalcMainMassStrPart(MassType, WithTags, hasUnknown, r, Mono, L, V);
  return FormatMassStrPart(MassType, DoRound, -1, main, hasUnknown, r, Addition);
}

std::u16string TMolecule::CalcMainMassStrPart(TMoleculeMassType MassType, bool WithTags,
                                              bool& HasUnknown, double& R,
                                              TMolDataMonomers* Mono, int32_t L,
                                              const TDynInt32Array* V) {
  HasUnknown = false;
  R = 0;
  std::u16string result;
  // At the top level, atoms inside monomers are left out because the brackets below add them. In a
  // call for one bracket, V already marks just the atoms to weigh, and these belong to a monomer,
  // so they must not be skipped.
  if (!Mono) {
    bool known = true;
    R = double(MassCore(this, V, L, false, MassType, known));
    HasUnknown = !known;
  } else {
    R = CalcMassPart(V, L, true, MassType);
  }
  if (!HasMonomers() && !Mono) return result;
  std::unique_ptr<TMolDataMonomers> own;
  TMolDataMonomers* list = Mono;
  if (!Mono) {
    own = TMolDataMonomers::CreateWithSubList(MonomersOrNil());
    // For a single part, drops the brackets that have no atom in it. One atom inside is enough to
    // keep a bracket.
    if (L >= 1 && V)
      own->DeleteEachThat([&](TMolDataMonomer* m) {
        for (int32_t k = 0; k < m->Count(); ++k)
          if (InPart(V, L, (*m)[k])) return false;
        return true;
      });
    list = own.get();
  }
  std::vector<std::u16string> parts;
  for (TMolDataMonomer* m : *list) {
    if (!m) continue;
    TDynInt32Array marks(size_t(AtomsCount()) + 1, 0);
    for (int32_t k = 0; k < m->Count(); ++k) {
      const int32_t atom = (*m)[k];
      if (atom < 1 || atom > AtomsCount()) continue;
      // Atoms of a nested bracket are left to the recursive call, otherwise they would be weighed
      // twice.
      if (m->HasSubList() && m->SubList()->HasAtom(atom)) continue;
      marks[atom] = 1;
    }
    const int32_t repeat = LabelRepeatCount(m->BottomLabel);
    const bool hasRepeat = repeat > 0;
    std::u16string text =
        CalcMassStrPart(MassType, WithTags, 0, !hasRepeat, m->SubList(), 1, &marks);
    if (text.empty()) continue;
    if (hasRepeat) {
      const size_t plus = text.find(u'+');
      double unit = 0;
      // A numeric repeat count is multiplied out into R: [CH2] with 3 adds 3 * 14.02658 =
      // 42.07974. Only what follows the first plus, such as an inner bracket, stays as bracket
      // text. If the front does not parse, the whole text stays in brackets.
      if (TryParseDouble(std::u16string_view(text).substr(0, plus), unit)) {
        R += repeat * unit;
        if (plus == std::u16string::npos) continue;
        text = TrimStr(std::u16string_view(text).substr(plus + 1));
        if (text.empty()) continue;
      }
    }
    std::u16string part = u"[" + text + u"]";
    const std::u16string label = TrimStr(m->BottomLabel);
    if (!label.empty()) part += WithTags ? u"_{" + label + u"}" : label;
    parts.push_back(std::move(part));
  }
  return JoinBracketTexts(std::move(parts), u"+");
}

std::u16string TMolecule::FormatMassStrPart(TMoleculeMassType MassType, bool DoRound,
                                            int32_t Precision, std::u16string_view MainMassPart,
                                            bool HasUnknown, double R, double Addition) {
  std::u16string result(MainMassPart);
  // Addition applies only when there is something to add it to, so an empty molecule keeps an
  // empty text.
  if (!result.empty() || R > 0) R += Addition;
  std::u16string number;
  if (!DoRound) {
    number = TrimStr(StrFixed(R, 20, 10));
  } else if (R > (MassType == mt_FW ? 0.001 : 0.000001)) {
    int32_t decimals = MassType == mt_FW ? 4 : MassType == mt_Monoisotopic ? 6 : 0;
    if (Precision >= 0 && MassType != mt_Nominal) decimals = Precision;
    number = TrimStr(StrFixed(R, MassType == mt_FW ? 8 : 10, decimals));
  }
  if (!number.empty()) result = result.empty() ? number : number + u"+" + result;
  if (HasUnknown) result = result.empty() ? u"?" : result + u"+?";
  return result;
}

std::u16string TMolecule::CalcMassStr(TMoleculeMassType MassType, bool WithTags,
                                      bool WithSeveralForCoherences) {
  std::u16string s = CalcMassStrPart(MassType, WithTags, 0, true, nullptr, 0, nullptr);
  if (!WithSeveralForCoherences) return s;
  TDynInt32Array cohs;
  const int32_t n = DetectCoherencesExt(false, false, &cohs);
  if (n <= 1) return s;
  std::u16string parts;
  for (int32_t i = 1; i <= n; ++i) {
    // cohs serves as the part array and i as the label. Each part is rounded by itself, so the
    // parts may not add up to the total: 16.0425 + 18.0153 stands beside 34.0577.
    std::u16string p = CalcMassStrPart(MassType, WithTags, 0, true, nullptr, i, &cohs);
    if (p.empty()) continue;
    if (!parts.empty()) parts += u'+';
    parts += p;
  }
  return s + u" (" + parts + u")";
}

// ---- Bio-sequence groups ----

TDynInt32Array TMolecule::GetBsqGroup(int32_t FirstAtom, TMolDataSpecialBond* Bsq,
                                      uint32_t Options) {
  TDynInt32Array result;
  int32_t bioAtoms = 0;
  bool stopped = false;
  ForEachConnectedAtom(this, FirstAtom, [&](int32_t a, bool& Skip) {
    if (IsBioSequenceAtom(a)) {
      Skip = true;
      ++bioAtoms;
      const bool inBsq = Bsq && Bsq->Atoms1() && Bsq->Atoms1()->HasAtom(a);
      // Two things end the walk: a second sequence atom that lies in Bsq, unless
      // gbgoTheSameBsqLinkers is set, and a sequence atom outside Bsq, unless gbgoMultiBsqLinkers
      // is set. With a null Bsq each sequence atom counts as outside.
      stopped = (bioAtoms > 1 && !(Options & gbgoTheSameBsqLinkers) && inBsq) ||
                (!(Options & gbgoMultiBsqLinkers) && !inBsq);
      // The minus sign tells sequence atoms from linker atoms in the same array.
      if (Options & gbgoReturnBioAtoms) result.push_back(-a);
    } else {
      result.push_back(a);
    }
    return !stopped;
  });
  // A stopped walk gives no partial group. A group touching fewer than two sequence atoms is also
  // dropped unless gbgoSimpleGroups is set.
  if (stopped || (!(Options & gbgoSimpleGroups) && bioAtoms < 2)) result.clear();
  return result;
}
