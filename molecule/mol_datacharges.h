// Charges and radicals that belong to a group of atoms as a whole, drawn once near the group.
#pragma once
#include <memory>
#include <string>

#include "molecule/mol_data.h"

// Ties one charge, radical type, draw style and position to a list of atoms kept by the base
// class, and gathers such items in a collection. Single items come from text, a stream or a copy
// as a unique_ptr, so the caller owns the result.
class TMolDataDistrCharge : public TMolDataAtomsList {
  TBX_CLASS_NAME(TMolDataDistrCharge)
public:
  TMolDataDistrCharge(std::span<const uint16_t> Atoms, int32_t aCharge, int32_t aRadicalType);
  // The span points into the initializer list, which lives until the delegated constructor
  // returns.
  TMolDataDistrCharge(std::initializer_list<uint16_t> Atoms, int32_t aCharge = 0,
                      int32_t aRadicalType = 0)
      : TMolDataDistrCharge(std::span<const uint16_t>(Atoms.begin(), Atoms.size()), aCharge,
                            aRadicalType) {}
  // Leaves the atom list as the base class creates it, with no atoms passed.
  TMolDataDistrCharge(int32_t aCharge, int32_t aRadicalType)
      : Charge(aCharge), RadicalType(aRadicalType) {}
  static std::unique_ptr<TMolDataDistrCharge> CreateFromString(std::u16string_view asString);
  static std::unique_ptr<TMolDataDistrCharge> Load(TBaseStream& S);
  static std::unique_ptr<TMolDataDistrCharge> Copy(const TMolDataDistrCharge& TheCharge);
  void Store(TBaseStream& S) const;
  bool CopyFrom(const TMolDataDistrCharge* TheCharge);
  bool IsEqualTo(const TMolDataDistrCharge* C) const;

  void ShiftCharge(float DX, float DY, float DZ);
  // Offsets are added before scaling, so X becomes (X + aDX) * aScaleX.
  void ScaleCharge(float aScaleX, float aScaleY, float aScaleZ, float aDX, float aDY, float aDZ);
  std::u16string GetStrForCompare() const;
  std::u16string GetasString() const override;

  int32_t Charge = 0;
  int32_t RadicalType = 0;
  int32_t DrawStyleID = 0;
  float X = 0, Y = 0, Z = 0;
  bool Solid = false;
};

// Entries may be null or share atoms with one another, so an atom can have several charges' texts
// in GetAtomStrForCompare.
class TMolDataDistrCharges : public TMolDataCollOf<TMolDataDistrCharges, TMolDataDistrCharge> {
  TBX_COLL_CLASS(TMolDataDistrCharges)
public:
  explicit TMolDataDistrCharges(int32_t aLimit = 10, int32_t aDelta = 10)
      : TMolDataCollOf(aLimit, aDelta) {}
  void ShiftCharges(float DX, float DY, float DZ);
  void ScaleCharges(float aScaleX, float aScaleY, float aScaleZ, float aDX, float aDY, float aDZ);
  std::u16string GetAtomStrForCompare(int32_t NAtom) const;
  // A charge whose atoms changed and are all gone goes.
  void RenumAtoms(const TDynInt32Array& Old2New);
};
