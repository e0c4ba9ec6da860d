#include "molecule/nomarkush.h"

#include <algorithm>
#include <cmath>

#include "core/coll.h"
#include "molecule/mol_dataspecialbond.h"
#include "molecule/moleculs.h"

namespace {

bool MarkushEnd1(const TMolDataSpecialBond& B) { return B.Markush1() && B.Atoms1()->Count() > 1; }
bool MarkushEnd2(const TMolDataSpecialBond& B) { return B.Markush2() && B.Atoms2()->Count() > 1; }

bool IsQueryLabel(const std::u16string& L) {
  const bool brackets = L.find(u'[') != L.npos && L.find(u']') != L.npos;
  return L.find(u'A') != L.npos || L.find(u'Q') != L.npos || L.find(u"H0") != L.npos || brackets;
}

} // namespace

std::u16string MarkushQueryLabel(const TMolDataSpecialBond* Bond, int32_t AtomNum) {
  if (!Bond) return {};
  const std::u16string* label = nullptr;
  if (AtomNum < 0)
    label = MarkushEnd1(*Bond) ? &Bond->Label1 : &Bond->Label2;
  else if (MarkushEnd1(*Bond) && !Bond->Atoms1()->HasAtom(AtomNum))
    label = &Bond->Label1;
  else if (MarkushEnd2(*Bond) && !Bond->Atoms2()->HasAtom(AtomNum))
    label = &Bond->Label2;
  return label && IsQueryLabel(*label) ? *label : std::u16string();
}

TMolDataSpecialBond* MarkushBondOfAttachAtom(int32_t AtomNum, const TMolDataSpecialBonds* Bonds) {
  if (!Bonds || AtomNum <= 0) return nullptr;
  for (TMolDataSpecialBond* b : *Bonds)
    if (b && b->MarkushGroupAttachAtom() == AtomNum) return b;
  return nullptr;
}

bool ReplaceSingleBondEnd(int32_t AtomNum, int32_t NewAtom, TMolDataSpecialBond* Bond) {
  if (!Bond) return false;
  for (TMolDataAtomsList* l : {Bond->Atoms1(), Bond->Atoms2()})
    if (l && l->Count() == 1 && l->GetAt(0) == AtomNum) {
      l->PutAt(0, uint16_t(NewAtom));
      return true;
    }
  return false;
}

int32_t MarkushPartEnds(const TMolDataSpecialBond* Bond, const TDynInt32Array* V, int32_t L,
                        const TMolecule* Mol, bool WithMonomers) {
  if (!Bond) return 0;
  int32_t ends = 0;
  for (const TMolDataAtomsList* l : {Bond->Atoms1(), Bond->Atoms2()}) {
    if (!l || l->Count() <= 1) continue;
    bool all = true;
    for (int32_t i = 0; i < l->Count() && all; ++i) {
      const int32_t a = l->GetAt(i);
      if (V && (a < 0 || size_t(a) >= V->size() || (*V)[size_t(a)] != L)) all = false;
      const TAtom* atom = Mol ? Mol->AtomPtr(a - 1) : nullptr;
      if (!WithMonomers && atom && !atom->MonomerIndex.empty()) all = false;
    }
    if (all) ++ends;
  }
  return ends;
}

int32_t NoMarkushMolLimit(int32_t AtomCount) {
  if (AtomCount <= 0) return 0;
  const double l = std::nearbyint(2000000.0 / AtomCount); // the default rounding: half to even
  return static_cast<int32_t>(std::min(l, 10000.0));
}

bool AcceptNoMarkushMol(const TMolecule* Self, TMolecule* aMol, TColl* aMolList) {
  if (!Self || !aMol || !aMolList || Self->AtomsCount() == 0) return false;
  if (aMolList->Count() >= NoMarkushMolLimit(Self->AtomsCount())) return false;
  aMolList->Insert(static_cast<TObject*>(aMol));
  return true;
}

bool IsHPlusMarkush(const TMolecule* Mol, const TMolDataSpecialBond* Bond) {
  if (!Bond || !Bond->IsMarkush()) return false;
  if (Bond->HPlusMarkush()) return true;
  if (!Mol) return false;
  for (const TMolDataAtomsList* end : {Bond->Atoms1(), Bond->Atoms2()}) {
    if (!end || end->Count() != 1) continue;
    const int32_t a = (*end)[0];
    if (a < 1 || a > Mol->AtomsCount()) continue;
    const std::u16string l = TMolDataSpecialBond::CleanMarkushLabel(Mol->GetLongName(a));
    if (l == u"H" || l == u"+H") return true;
  }
  return false;
}
