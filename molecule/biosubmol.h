// Residue sub-molecules: the structure behind a residue atom of a peptide sequence, with its
// residue ID, names and attachment points (1 the amino nitrogen, 2 the carbonyl carbon, 3
// and 4 side-chain points). A template residue shares the structure of a process-wide
// template; the others own theirs. Code working through the abstract proxy reaches them by
// the four interfaces below, whose objects live as long as the atoms holding them.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/rgeom.h"
#include "molecule/atomsubmol.h"
#include "molecule/bioseqinfo.h"
#include "platform/com.h"

class TBioAtomSubMoleculeTemplate;
class TNotOwnerColl;

// {05ECA071-F5A9-42D2-9C87-5B88F88B28F8}
inline constexpr plat::TGuid IID_IBioSubMol{
    0x05ECA071, 0xF5A9, 0x42D2, {0x9C, 0x87, 0x5B, 0x88, 0xF8, 0x8B, 0x28, 0xF8}};
// {020085F2-975B-447D-B7FF-FA073449E61D}
inline constexpr plat::TGuid IID_INonTemplateBioSubMol{
    0x020085F2, 0x975B, 0x447D, {0xB7, 0xFF, 0xFA, 0x07, 0x34, 0x49, 0xE6, 0x1D}};
// {3AA174FC-2966-4170-AC3D-944BB95B0DC6}
inline constexpr plat::TGuid IID_IPackedBioSubMol{
    0x3AA174FC, 0x2966, 0x4170, {0xAC, 0x3D, 0x94, 0x4B, 0xB9, 0x5B, 0x0D, 0xC6}};
// {E6349227-3C1D-4A27-991B-9E4778C2BA13}
inline constexpr plat::TGuid IID_IBsqGroupSubMol{
    0xE6349227, 0x3C1D, 0x4A27, {0x99, 0x1B, 0x9E, 0x47, 0x78, 0xC2, 0xBA, 0x13}};

class IBioSubMol {
public:
  virtual TAcidID GetAcidID() const = 0;
  virtual std::u16string GetFullName() const = 0;
  virtual std::u16string GetAbbreviation() const = 0;
  virtual std::u16string GetLetter() const = 0;
  // Nil when the attachment has no atom.
  virtual TAtom* GetDefAttachAtom(int32_t AttachInd) const = 0;
  // 0-based; -2 when none.
  virtual int32_t GetDefAttachAtomIndex(int32_t AttachInd) const = 0;
  // 0 for nil or an atom that is no attachment point.
  virtual int32_t GetAttachIndexOfAtom(const TAtom* Atom) const = 0;
  virtual TMolecule* GetMolObject() = 0;

protected:
  ~IBioSubMol() = default;
};

class INonTemplateBioSubMol : public IBioSubMol {
public:
  virtual void SetAcidID(TAcidID Value) = 0;
  virtual bool HasOxySeparatedAttaches() const = 0;
  virtual bool IsOxySeparatedAttach(int32_t AttachInd) const = 0;
  virtual void ResetOxySeparatedMark(int32_t AttachInd) = 0;
  virtual void MarkAttachAsOxySeparated(int32_t AttachInd) = 0;
  virtual void SetFullName(std::u16string_view Value) = 0;
  virtual void SetAbbreviation(std::u16string_view Value) = 0;
  virtual void SetDefAttachAtom(int32_t AttachInd, TAtom* SubMolAtom) = 0;

protected:
  ~INonTemplateBioSubMol() = default;
};

class IPackedBioSubMol : public INonTemplateBioSubMol {
public:
  virtual bool HasNotAcidAtoms() const = 0;
  virtual bool ConnectedWithNotAcidAtom(const TAtom* AcidAtom) const = 0;
  virtual void MarkAtomAsAcid(TAtom* Atom) = 0;
  virtual void MarkAtomAsNotAcid(TAtom* Atom) = 0;

protected:
  ~IPackedBioSubMol() = default;
};

class IBsqGroupSubMol : public INonTemplateBioSubMol {
public:
  virtual TBsqGroupInfo* GetGrInfo() = 0;
  // Keeps a copy; nil drops the held one.
  virtual void SetGrInfo(const TBsqGroupInfo* GrInfo) = 0;

protected:
  ~IBsqGroupSubMol() = default;
};

class TBioSubMolecule : public TAtomSubMolecule, public IBioSubMol {
  TBX_COLL_CLASS(TBioSubMolecule)
public:
  TBioSubMolecule() = default;

  bool IsBioSubMol() const override { return true; }
  TAcidID GetAcidID() const override { return 0; }
  // 1-based atom number; -1 when none.
  int32_t GetDefAttachAtomNum(int32_t AttachInd) const override {
    (void)AttachInd;
    return -1;
  }
  virtual int32_t GetLastDefAttachIndex() const { return 0; }
  // The residue names of the ID (views 3, 2 and 1).
  std::u16string GetFullName() const override;
  std::u16string GetAbbreviation() const override;
  std::u16string GetLetter() const override;
  int32_t GetAttachIndex(int32_t SubMolAtomNum) const override;

  int32_t GetAttachIndexOfAtom(const TAtom* Atom) const override {
    return Atom ? GetAttachIndex(Atom->Num) : 0;
  }
  TAtom* GetDefAttachAtom(int32_t AttachInd) const override;
  int32_t GetDefAttachAtomIndex(int32_t AttachInd) const override {
    return GetDefAttachAtomNum(AttachInd) - 1;
  }
  // The numbers of attachments 1 to 4.
  TDynInt32Array GetDefAttaches() const;
  TMolecule* GetMolObject() override { return this; }

  // The plain sub-molecule data, then an empty chunk.
  void StoreSubMolData(TBaseStream& S) override;
  void LoadSubMolData(TBaseStream& S) override;
};

class TTemplateBioSubMolecule : public TBioSubMolecule {
  TBX_COLL_CLASS(TTemplateBioSubMolecule)
public:
  TTemplateBioSubMolecule() = default;

  bool IsTemplateBioSubMol() const override { return true; }
  TAcidID GetAcidID() const override;
  int32_t GetDefAttachAtomNum(int32_t AttachInd) const override;
  int32_t GetLastDefAttachIndex() const override;
  // The template's extra information, or nil.
  TBioTemplateInfo* ExtInfo() const;

  TBioAtomSubMoleculeTemplate* Template = nullptr; // the owner, not owned
};

class TNonTemplateBioSubMolecule : public TBioSubMolecule, public INonTemplateBioSubMol {
  TBX_COLL_CLASS(TNonTemplateBioSubMolecule)
public:
  TNonTemplateBioSubMolecule() = default;
  // A copy of M (atoms, add data, tautomers); a residue's attachments and data come along.
  template <class T = TNonTemplateBioSubMolecule>
  static std::unique_ptr<T> MakeCopy(const TMolecule* M) {
    auto c = TMolecule::MakeCopy<T>(M);
    c->CopyResidueFrom(M);
    return c;
  }
  std::unique_ptr<TMolecule> MakeSelfCopy() const override { return MakeCopy(this); }
  int32_t SubMolKind() const override { return 1; }

  TAcidID GetAcidID() const override { return FData.AcidID; }
  void SetAcidID(TAcidID Value) override { FData.AcidID = Value; }
  std::u16string GetFullName() const override;
  std::u16string GetAbbreviation() const override;
  std::u16string GetLetter() const override { return TBioSubMolecule::GetLetter(); }
  void SetFullName(std::u16string_view Value) override { FData.FullName = Value; }
  void SetAbbreviation(std::u16string_view Value) override { FData.Abbreviation = Value; }
  int32_t GetDefAttachAtomNum(int32_t AttachInd) const override;
  // The highest index of the attachment list; -1 when empty.
  int32_t GetLastDefAttachIndex() const override {
    return static_cast<int32_t>(FDefAttaches.size()) - 1;
  }
  void SetDefAttachAtomNum(int32_t AttachInd, int32_t AtomNum);
  void SetDefAttachAtom(int32_t AttachInd, TAtom* SubMolAtom) override {
    SetDefAttachAtomNum(AttachInd, SubMolAtom ? SubMolAtom->Num : 0);
  }
  void SetDefAttaches(const TDynInt32Array& Arr);
  bool HasOxySeparatedAttaches() const override { return FData.OxySepAttaches != 0; }
  bool IsOxySeparatedAttach(int32_t AttachInd) const override;
  void MarkAttachAsOxySeparated(int32_t AttachInd) override;
  void ResetOxySeparatedMark(int32_t AttachInd) override;
  bool HasSubMolDataToStore() const override { return true; }
  // Data := M's data for a non-template residue, else the empty data with M's ID.
  void CopyFromWithoutAttaches(const TMolecule* M);
  void StoreSubMolData(TBaseStream& S) override;
  void LoadSubMolData(TBaseStream& S) override;

  // The IBioSubMol face (the same operations).
  TAtom* GetDefAttachAtom(int32_t AttachInd) const override {
    return TBioSubMolecule::GetDefAttachAtom(AttachInd);
  }
  int32_t GetDefAttachAtomIndex(int32_t AttachInd) const override {
    return TBioSubMolecule::GetDefAttachAtomIndex(AttachInd);
  }
  int32_t GetAttachIndexOfAtom(const TAtom* Atom) const override {
    return TBioSubMolecule::GetAttachIndexOfAtom(Atom);
  }
  TMolecule* GetMolObject() override { return this; }

  const TNonTemplateBioSubMolData& Data() const { return FData; }
  void SetResidueClass(std::u16string_view Value) { FData.ResidueClass = Value; }

  // The residue part of a copy: M's attachments (0 to its last index) and data.
  virtual void CopyResidueFrom(const TMolecule* M);

protected:
  // The attachment entries' numbers, entry 0 first.
  TDynInt32Array DefAttachNums() const;

  std::vector<TAtom*> FDefAttaches; // by attachment index; entry 0 unused; atoms of this
  TNonTemplateBioSubMolData FData;
};

// A non-template residue class that also offers Intf, an interface derived from
// INonTemplateBioSubMol: Intf's own copy of those methods answers as the class does.
template <class Intf>
class TNonTemplateBioSubMolWith : public TNonTemplateBioSubMolecule, public Intf {
public:
  using Base = TNonTemplateBioSubMolecule;
  TAcidID GetAcidID() const override { return Base::GetAcidID(); }
  void SetAcidID(TAcidID V) override { Base::SetAcidID(V); }
  std::u16string GetFullName() const override { return Base::GetFullName(); }
  std::u16string GetAbbreviation() const override { return Base::GetAbbreviation(); }
  std::u16string GetLetter() const override { return Base::GetLetter(); }
  TAtom* GetDefAttachAtom(int32_t I) const override { return Base::GetDefAttachAtom(I); }
  int32_t GetDefAttachAtomIndex(int32_t I) const override { return Base::GetDefAttachAtomIndex(I); }
  int32_t GetAttachIndexOfAtom(const TAtom* A) const override {
    return Base::GetAttachIndexOfAtom(A);
  }
  TMolecule* GetMolObject() override { return this; }
  bool HasOxySeparatedAttaches() const override { return Base::HasOxySeparatedAttaches(); }
  bool IsOxySeparatedAttach(int32_t I) const override { return Base::IsOxySeparatedAttach(I); }
  void ResetOxySeparatedMark(int32_t I) override { Base::ResetOxySeparatedMark(I); }
  void MarkAttachAsOxySeparated(int32_t I) override { Base::MarkAttachAsOxySeparated(I); }
  void SetFullName(std::u16string_view V) override { Base::SetFullName(V); }
  void SetAbbreviation(std::u16string_view V) override { Base::SetAbbreviation(V); }
  void SetDefAttachAtom(int32_t I, TAtom* A) override { Base::SetDefAttachAtom(I, A); }
};

class TPackedBioSubMolecule : public TNonTemplateBioSubMolWith<IPackedBioSubMol> {
  TBX_COLL_CLASS(TPackedBioSubMolecule)
public:
  TPackedBioSubMolecule();
  ~TPackedBioSubMolecule() override;
  std::unique_ptr<TMolecule> MakeSelfCopy() const override { return MakeCopy<TPackedBioSubMolecule>(this); }
  int32_t SubMolKind() const override { return 2; }
  bool IsPackedBioSubMol() const override { return true; }

  int32_t AcidAtomsCount() const;
  void AddAcidAtomNum(int32_t AtomNum);
  void MarkAtomAsAcid(TAtom* Atom) override;
  void MarkAtomAsNotAcid(TAtom* Atom) override;
  bool IsAcidAtom(const TAtom* Atom) const;
  // -1 out of range or without a list.
  int32_t GetAcidAtomNum(int32_t AcidAtomIndex) const;
  TDynInt32Array GetAcidAtomsNums() const;
  bool HasNotAcidAtoms() const override { return AcidAtomsCount() < AtomsCount(); }
  bool ConnectedWithNotAcidAtom(const TAtom* AcidAtom) const override;
  // Moves every atom outside the acid list by NewBioAtomPos - RefPoint, then takes it.
  void SetReferencePoint(TRPoint NewBioAtomPos);
  void StoreSubMolData(TBaseStream& S) override;
  void LoadSubMolData(TBaseStream& S) override;
  void CopyResidueFrom(const TMolecule* M) override;

  TRPoint RefPoint;

private:
  std::unique_ptr<TNotOwnerColl> FAcidAtoms; // atoms of the residue proper
};

class TGroupBioSubMolecule : public TNonTemplateBioSubMolWith<IBsqGroupSubMol> {
  TBX_COLL_CLASS(TGroupBioSubMolecule)
public:
  TGroupBioSubMolecule() = default;
  ~TGroupBioSubMolecule() override;
  std::unique_ptr<TMolecule> MakeSelfCopy() const override { return MakeCopy<TGroupBioSubMolecule>(this); }
  int32_t SubMolKind() const override { return 3; }
  bool IsGroupBioSubMol() const override { return true; }

  // Created empty on first use.
  TBsqGroupInfo* GetGrInfo() override;
  void SetGrInfo(const TBsqGroupInfo* GrInfo) override;
  void StoreSubMolData(TBaseStream& S) override;
  void LoadSubMolData(TBaseStream& S) override;
  void CopyResidueFrom(const TMolecule* M) override;

private:
  std::unique_ptr<TBsqGroupInfo> FGrInfo;
};

class TNonTemplateUserBioSubMolecule : public TNonTemplateBioSubMolecule {
  TBX_COLL_CLASS(TNonTemplateUserBioSubMolecule)
public:
  TNonTemplateUserBioSubMolecule() = default;
  std::unique_ptr<TMolecule> MakeSelfCopy() const override {
    return MakeCopy<TNonTemplateUserBioSubMolecule>(this);
  }
  int32_t SubMolKind() const override { return 4; }
  void StoreSubMolData(TBaseStream& S) override;
  void LoadSubMolData(TBaseStream& S) override;
  void CopyResidueFrom(const TMolecule* M) override;
};

// The residue sub-molecule behind a molecule, or nil.
TBioSubMolecule* AsBioSubMol(TMolecule* M);
const TBioSubMolecule* AsBioSubMol(const TMolecule* M);

// Start-up: the stored kinds load as these classes, a shared template is made unique as a
// non-template copy, and the proxies reach the interfaces. Shut-down empties the slots.
void InitBioSubMol();
void DoneBioSubMol();
