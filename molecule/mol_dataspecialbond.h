// Special bonds join two sets of atoms: Markush bonds (a group whose attachment point varies
// over shadow atoms), multi-centre bonds (a whole ring as one end) and bio-sequence records
// (the ordered residue atoms of a chain with their display options).
#pragma once
#include <memory>
#include <string>

#include "molecule/mol_data.h"
#include "molecule/residueids.h"

class TMolDataSpecialBond : public TBaseObject, public IBioSequence {
  TBX_CLASS_NAME(TMolDataSpecialBond)
public:
  enum : uint8_t { btFerrocene1 = 0x01, btFerrocene2 = 0x02, btBioSequence = 0x04 };
  enum : uint8_t { boLinesMask = 0x03, bo3Letter = 0x04, boDescription = 0x08 };

  explicit TMolDataSpecialBond(int32_t aBondConn = 0);
  ~TMolDataSpecialBond() override;
  static std::unique_ptr<TMolDataSpecialBond> CreateFromString(std::u16string_view asString);
  // Takes the numbers of the atoms in SeqAtoms, in order.
  static std::unique_ptr<TMolDataSpecialBond> CreateBioSequence(std::span<const int32_t> SeqAtoms);
  static std::unique_ptr<TMolDataSpecialBond> Load(TBaseStream& S);
  static std::unique_ptr<TMolDataSpecialBond> Copy(const TMolDataSpecialBond& Bond);
  void Store(TBaseStream& S) const;
  bool CopyFrom(const TMolDataSpecialBond* Bond);
  bool IsEqualTo(const TMolDataSpecialBond* B) const;

  TMolDataAtomsList* Atoms1() const { return FAtoms1.get(); }
  TMolDataAtomsList* Atoms2() const { return FAtoms2.get(); }

  void ShiftBond(float DX, float DY, float DZ);
  void ScaleBond(float aScaleX, float aScaleY, float aScaleZ, float aDX, float aDY, float aDZ);
  void SwapAtoms();
  bool Markush1() const { return (FBondType & (btFerrocene1 | btBioSequence)) == 0; }
  bool Markush2() const { return (FBondType & (btFerrocene2 | btBioSequence)) == 0; }
  bool IsMarkush() const;
  TMolDataAtomsList* MarkushShadowAtoms() const;
  TMolDataAtomsList* MarkushGroupAttachAtomList() const;
  int32_t MarkushGroupAttachAtom() const;
  bool Ferrocene1() const { return FBondType & btFerrocene1; }
  bool Ferrocene2() const { return FBondType & btFerrocene2; }
  void SetFerrocene1(bool Value) { SetBit(FBondType, btFerrocene1, Value); }
  void SetFerrocene2(bool Value) { SetBit(FBondType, btFerrocene2, Value); }
  bool IsFerrocene() const { return Ferrocene1() || Ferrocene2(); }
  bool IsBioSequence() const { return FBondType & btBioSequence; }
  bool BsqContainAtoms(const TDynInt32Array& Atoms) const { return FAtoms1->HasAllAtoms(Atoms); }
  static std::u16string CleanMarkushLabel(std::u16string_view L);
  bool HPlusMarkush() const;
  // Renumbers both ends; whether the bond is still a bond (its first end has atoms and its
  // second too unless it is a sequence).
  bool RenumAtoms(const TDynInt32Array& Old2New);

  TBioSequenceLinesNumeration BsqLinesNumeration() const {
    return static_cast<TBioSequenceLinesNumeration>(BsqOptions & boLinesMask);
  }
  void SetBsqLinesNumeration(TBioSequenceLinesNumeration Value);
  TBsqAbbreviationView BsqAbbrevView() const {
    return BsqOptions & bo3Letter ? TBsqAbbreviationView::bav3Letter
                                  : TBsqAbbreviationView::bav1Letter;
  }
  void SetBsqAbbrevView(TBsqAbbreviationView Value) {
    SetBit(BsqOptions, bo3Letter, Value == TBsqAbbreviationView::bav3Letter);
  }
  bool BsqDescriptionView() const { return BsqOptions & boDescription; }
  void SetBsqDescriptionView(bool Value) { SetBit(BsqOptions, boDescription, Value); }
  TBioSeqGridCalculator* BsqGridCalc() const { return GCalc.get(); }
  std::u16string asString() const;

  // IBioSequence
  bool IsFirstAtom(int32_t AtomNum) const override;
  bool IsLastAtom(int32_t AtomNum) const override;
  int32_t AtomsCount() const override { return FAtoms1->Count(); }
  int32_t AtomPosition(int32_t AtomNum) const override;
  TMolDataSpecialBond* GetSpecialBond() override { return this; }
  TBioSeqGridCalculator* GetGridCalc() override { return GCalc.get(); }

  int32_t BondConn = 0;
  int32_t DrawStyleID = 0;
  std::u16string Label1, Label2;
  float X1 = 0, Y1 = 0, Z1 = 0, X2 = 0, Y2 = 0, Z2 = 0;
  uint8_t FBondType = 0;
  uint8_t BsqOptions = 0;

private:
  static void SetBit(uint8_t& Bits, uint8_t Bit, bool Value) {
    Bits = Value ? Bits | Bit : Bits & ~Bit;
  }
  // Creates the layout of a sequence, drops that of anything else.
  void UpdateGridCalc();
  std::unique_ptr<TMolDataAtomsList> FAtoms1, FAtoms2;
  std::unique_ptr<TBioSeqGridCalculator> GCalc;
};

class TMolDataSpecialBonds : public TMolDataCollOf<TMolDataSpecialBonds, TMolDataSpecialBond> {
  TBX_COLL_CLASS(TMolDataSpecialBonds)
public:
  explicit TMolDataSpecialBonds(int32_t aLimit = 10, int32_t aDelta = 10)
      : TMolDataCollOf(aLimit, aDelta) {}
  void ShiftBonds(float DX, float DY, float DZ);
  void ScaleBonds(float aScaleX, float aScaleY, float aScaleZ, float aDX, float aDY, float aDZ);
  // Frees the bonds left without ends.
  void RenumAtoms(const TDynInt32Array& Old2New);
};
