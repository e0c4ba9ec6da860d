// Monomers: bracketed groups of atoms (polymer units, S-groups) with labels at the bracket
// corners, brackets and drawing references; nested monomers form sub-lists by atom-set
// containment.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "molecule/mol_data.h"

struct TBracketPropsID {
  int32_t PenStyleID = 0;
  int32_t BrushStyleID = 0;
  float SerifCoeff = 0;
  friend bool operator==(const TBracketPropsID&, const TBracketPropsID&) = default;
};

// Bracket properties as the drawing code exchanges them.
struct TBracketProps {
  std::u16string TopTextL, BotTextL, TopTextR, BotTextR;
  uint8_t FrameStyle = 1;
  std::u16string AverageMW;
};

class TMolDataMonomers;

// The most copies a bracket's label counts (a repeat count below 32768, as files hold them).
inline constexpr int32_t MaxLabelRepeatCount = 32767;
// The count a bracket's bottom label states: the label, blanks trimmed, of decimal digits only
// (at most six) and from 1 to MaxLabelRepeatCount; 0 for any other label ("n", "0", "+3",
// "2-4"), which counts nothing and names a repeat unit. The key, the formula and the masses
// read a label by this one rule.
int32_t LabelRepeatCount(std::u16string_view Label);

class TMolDataMonomer : public TMolDataAtomsList {
  TBX_CLASS_NAME(TMolDataMonomer)
public:
  TMolDataMonomer();
  explicit TMolDataMonomer(std::span<const uint16_t> Atoms);
  TMolDataMonomer(std::initializer_list<uint16_t> Atoms)
      : TMolDataMonomer(std::span<const uint16_t>(Atoms.begin(), Atoms.size())) {}
  ~TMolDataMonomer() override;
  static std::unique_ptr<TMolDataMonomer> CreateFromString(std::u16string_view asString);
  static std::unique_ptr<TMolDataMonomer> Load(TBaseStream& S);
  static std::unique_ptr<TMolDataMonomer> Copy(const TMolDataMonomer& Polymer);
  void Store(TBaseStream& S) const;
  bool CopyFrom(const TMolDataMonomer* Polymer);
  bool IsEqualTo(const TMolDataMonomer* M) const;

  void ClearBrackets();
  void AddBracket(float X1, float Y1, float X2, float Y2);
  bool GetBracket(int32_t Ind, float& X1, float& Y1, float& X2, float& Y2) const;
  void ChangeBracket(int32_t Ind, float NewX1, float NewY1, float NewX2, float NewY2);
  void ShiftBrackets(float DX, float DY);
  void ScaleBrackets(float aScaleX, float aScaleY, float aDX, float aDY);
  int32_t BracketsCount() const { return TColl::GetCount(FBrackets.get()); }
  TMolDataBrackets* Brackets() const { return FBrackets.get(); }

  TBracketProps GetBracketProps() const;
  void SetBracketProps(const TBracketProps& BrProps);
  std::u16string StrForCompare() const;
  std::u16string GetasString() const override;
  // Creates the empty sub-list on first use.
  TMolDataMonomers* SubList();
  bool HasSubList() const { return FSubList != nullptr; }

  std::u16string TopLabel, BottomLabel, LeftTopLabel, LeftBottomLabel;
  // The label a file gave the bracket where its caption is the one its kind gives (a
  // component's "c1", a mixture's "mix"), which therefore does not hold it: written back as
  // the group's label. Copied, not stored.
  std::u16string FileLabel;
  int32_t DrawStyleID = -1;
  int32_t RightBracketIdx = -1, LeftBracketIdx = -1;
  uint8_t BracketType = 1;
  std::u16string AverageMW;
  int32_t LeftFontID = -1, RightFontID = -1;
  std::vector<TBracketPropsID> BracketsPropsIDs;

private:
  void LoadFields(TBaseStream& S);
  void ResetFields();
  std::unique_ptr<TMolDataBrackets> FBrackets;
  std::unique_ptr<TMolDataMonomers> FSubList; // never stored
};

class TMolDataMonomers : public TMolDataCollOf<TMolDataMonomers, TMolDataMonomer> {
  TBX_COLL_CLASS(TMolDataMonomers)
public:
  explicit TMolDataMonomers(int32_t aLimit = 10, int32_t aDelta = 10)
      : TMolDataCollOf(aLimit, aDelta) {}
  // The monomers of Polymers nested by atom-set containment.
  static std::unique_ptr<TMolDataMonomers> CreateWithSubList(const TMolDataMonomers* Polymers);

  bool HasAtom(int32_t NAtom) const;
  std::u16string GetAtomStrForCompare(int32_t NAtom) const;
  void ShiftBrackets(float DX, float DY);
  void ScaleBrackets(float aScaleX, float aScaleY, float aDX, float aDY);
  // Renumbers every monomer's atoms; a monomer whose list changed and became empty goes.
  void RenumAtoms(const TDynInt32Array& Old2New);
  // Takes M (nests it, or frees it when nothing of it is left).
  void InsertNested(std::unique_ptr<TMolDataMonomer> M);
};
