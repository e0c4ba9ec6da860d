// A vector of Boolean items with a default value: one byte per item (0 or 1), or packed
// eight items to a byte (the form that Sparse selects).
#pragma once
#include <initializer_list>
#include <iosfwd>
#include <span>
#include <vector>

#include "containers/vectors.h"

class TBoolVector : public TSortableVector {
  TBX_CLASS_NAME(TBoolVector)
public:
  // Byte form: ElemCount items, all ADefaultValue.
  explicit TBoolVector(int32_t ElemCount = 0, bool ADefaultValue = false);
  // Packed form with the same content.
  TBoolVector(int32_t ElemCount, bool ADefaultValue, TSparseForm);
  // Byte form over ElemCount bytes of caller memory, which are left as they are.
  TBoolVector(int32_t ElemCount, void* aMemory, bool ADefaultValue, TOnMemory);

  bool DefaultValue() const { return FDefaultValue; }
  bool Sparse() const { return FSparse; }
  void SetSparse(bool Value);

  int32_t GetCount() const override { return FSparse ? FSparseCount : FCount; }
  void SetCount(int32_t V) override;
  void ClearRange(int32_t ByteOffset, int32_t N) override;
  // The FCount raw bytes (items, or packed bytes).
  void WriteItems(TBaseStream& S) const override;
  void ReadItems(TBaseStream& S) override;
  // The base chunk, then a chunk flagged 1 with the default, the form and the logical count.
  void WriteToStream(TBaseStream& VStream) const override;
  void ReadFromStream(TBaseStream& VStream) override;
  void Assign(const TVector& Source) override;
  bool EqualTo(const TVector& V) const override;
  void AtDelete(int32_t I) override;
  void GetUntyped(int32_t I, void* Result) const override;
  int32_t Compare(int32_t I, const void* V) const override;
  void Exchange(int32_t I, int32_t J) override;

  virtual bool GetAt(int32_t I) const;
  virtual void PutAt(int32_t I, bool Value);
  virtual void AtInsert(int32_t I, bool Value);
  virtual int32_t Insert(bool Value);
  virtual void FillValue(bool Value);
  // Item-wise with T; T's items past its count count as its default.
  virtual void AndVector(const TBoolVector& T);
  virtual void OrVector(const TBoolVector& T);
  virtual void XorVector(const TBoolVector& T);
  virtual void NotVector();
  virtual void AndItem(int32_t I, bool Value);
  virtual void OrItem(int32_t I, bool Value);
  virtual void XorItem(int32_t I, bool Value);
  virtual void NotItem(int32_t I);
  virtual int32_t NumTrue() const;

  bool operator[](int32_t I) const { return GetAt(I); }
  void SetToDefault();
  void SetItems(std::span<const bool> Values);
  void SetItems(std::initializer_list<bool> Values) {
    SetItems(std::span<const bool>(Values.begin(), Values.size()));
  }
  std::vector<bool> Values() const;
  int32_t IndexOf(bool Value) const;
  // False for an empty vector; otherwise the last item, which is removed.
  bool Pop();
  // Every true item of T is true here; T's items past this count must be false.
  bool Dominates(const TBoolVector& T) const;
  // Exactly ANumTrue of the items true, at random places (0 <= ANumTrue <= Count).
  void FillRandom(int32_t ANumTrue);
  // Items as "TRUE"/"FALSE" (or 0/1) each followed by a space, then a line end.
  void DebugWrite() const;
  void DebugWrite(std::ostream& Out) const;
  void DebugWrite01() const;
  void DebugWrite01(std::ostream& Out) const;

protected:
  enum class TLogicOp { And, Or, Xor };
  void LogicVector(const TBoolVector& T, TLogicOp Op);
  // The vector becomes exactly these items, in its current form.
  void SetValues(const std::vector<bool>& Values);
  uint8_t DefaultByte() const {
    return FSparse ? (FDefaultValue ? 0xFF : 0x00) : uint8_t(FDefaultValue);
  }
  // The used bits of packed byte K.
  uint8_t UsedMask(int32_t K) const;
  void Place(int32_t Lo, int32_t Hi, int32_t K);

  bool FDefaultValue = false;
  bool FSparse = false;
  int32_t FSparseCount = 0;
};
