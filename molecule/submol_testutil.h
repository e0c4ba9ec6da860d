// A stand-in for the residue classes in the tests of sub-molecules and stored forms: a
// residue with an acid ID and default attachment atoms, either a shared template or a
// private copy (kind 1), and a template set that the fixture installs into the hooks.
#pragma once
#include <gtest/gtest.h>

#include <array>
#include <map>
#include <memory>

#include "molecule/atomsubmol.h"
#include "molecule/molhooks.h"

class TTestResidue : public TAtomSubMolecule {
  TBX_COLL_CLASS(TTestResidue)
public:
  TTestResidue() = default;
  TTestResidue(TAcidID Acid, std::array<int32_t, 4> Def, bool Template)
      : FAcid(Acid), FDef(Def), FTemplate(Template) {}

  std::unique_ptr<TMolecule> MakeSelfCopy() const override { return PrivateCopy(*this); }
  static std::unique_ptr<TTestResidue> PrivateCopy(const TTestResidue& R) {
    auto c = std::make_unique<TTestResidue>(R.FAcid, R.FDef, false);
    c->CopyM(&R, true);
    return c;
  }
  int32_t SubMolKind() const override { return FTemplate ? 0 : 1; }
  bool IsBioSubMol() const override { return true; }
  bool IsTemplateBioSubMol() const override { return FTemplate; }
  TAcidID GetAcidID() const override { return FAcid; }
  int32_t GetDefAttachAtomNum(int32_t K) const override {
    return K >= 1 && K <= 4 ? FDef[K - 1] : 0;
  }
  int32_t GetAttachIndex(int32_t SubAtom) const override {
    for (int32_t k = 0; k < 4; ++k)
      if (SubAtom > 0 && FDef[k] == SubAtom) return k + 1;
    return 0;
  }
  // What a non-template residue stores of its own: the acid and the default attachments.
  bool HasSubMolDataToStore() const override { return !FTemplate; }
  void StoreSubMolData(TBaseStream& S) override {
    S.StartStore(0);
    S.WriteByte(static_cast<uint8_t>(FAcid));
    for (int32_t d : FDef) S.WriteWord(static_cast<uint16_t>(d));
    S.EndStore();
  }
  void LoadSubMolData(TBaseStream& S) override {
    S.StartLoad();
    FAcid = S.ReadByte();
    for (int32_t& d : FDef) d = S.ReadWord();
    S.EndLoad();
  }

  TAcidID FAcid = 0;
  std::array<int32_t, 4> FDef{};
  bool FTemplate = false;
};

// Installs a template set of residues N-C-C (attachments 1 at atom 1, 2 at atom 3) for the
// given acids; the hooks go back to empty afterwards.
class TTestTemplates {
public:
  explicit TTestTemplates(std::initializer_list<TAcidID> Acids) {
    for (TAcidID a : Acids) {
      auto t = std::make_unique<TTestResidue>(a, std::array<int32_t, 4>{1, 3, 0, 0}, true);
      t->AddAtom(u"N")->nH = 0;
      t->AddAtom(u"C")->nH = 0;
      t->AddAtom(u"C")->nH = 0;
      t->SetBond(1, 2, 5, true);
      t->SetBond(2, 3, 5, true);
      Set()[a] = std::move(t);
    }
    ResidueTemplateHook = [](TAcidID A) -> TAtomSubMolecule* {
      auto it = Set().find(A);
      return it == Set().end() ? nullptr : it->second.get();
    };
    SubMolKindClasses[1] = []() -> TAtomSubMolecule* { return new TTestResidue(); };
    NonTemplateCopyHook = [](const TAtomSubMolecule* T) -> TAtomSubMolecule* {
      auto* r = dynamic_cast<const TTestResidue*>(T);
      return r ? TTestResidue::PrivateCopy(*r).release() : nullptr;
    };
  }
  ~TTestTemplates() {
    ResidueTemplateHook = nullptr;
    SubMolKindClasses[1] = nullptr;
    NonTemplateCopyHook = nullptr;
    Set().clear();
  }
  TTestResidue* Of(TAcidID A) { return Set().at(A).get(); }

private:
  static std::map<TAcidID, std::unique_ptr<TTestResidue>>& Set() {
    static std::map<TAcidID, std::unique_ptr<TTestResidue>> set;
    return set;
  }
};
