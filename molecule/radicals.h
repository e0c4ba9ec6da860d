// Radicals: named fragments that atom labels stand for. The user's own list comes from
// "userrad.dat" in the private folder; a label with no user radical is read as a condensed
// formula. Radical lists keep their molecules in a compact stored form with real
// coordinates.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/coll.h"
#include "molecule/coordmol.h"
#include "molecule/explabels.h"
#include "platform/rect.h"

class TBufStream;

// Limits of the compact form: atom numbers are bytes, hydrogens a nibble, charges a nibble
// offset by 5.
inline constexpr int32_t CompactMaxAtoms = 255;
inline constexpr int32_t CompactMaxNH = 15;
inline constexpr int32_t CompactMinCharge = -5;
inline constexpr int32_t CompactMaxCharge = 10;
inline constexpr int32_t CompactChargeOffset = 5;

// A 2D-coordinate molecule stored either in the compact form or, with LikeTMolecule, in the
// molecule's full stored form with add data.
class TRealStoreMolecule : public T2DCoordMolecule {
  TBX_COLL_CLASS(TRealStoreMolecule)
public:
  TRealStoreMolecule() = default;
  // Compact: the atoms as a collection (per atom: element index + 1 or 0, nH * 16 + charge
  // + 5, and for 0 the name as a 2-character old string), an int16 bond count, then per bond
  // lower atom, higher atom, code and aromatic flag as bytes. EFail for damaged data (an
  // atom number beyond the atoms, an element index beyond the table).
  static std::unique_ptr<TRealStoreMolecule> Load(TBaseStream& S, bool LikeMol);
  void LoadFrom(TBaseStream& S, bool LikeMol);
  // EFail, with nothing written, for a molecule the compact form cannot hold (more than 255
  // atoms, nH above 15, a charge outside -5..+10 or the radical marker, a bond code above
  // 255).
  void Store(TBaseStream& S, bool LikeMol);

  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;

  bool LikeTMolecule = false;
};

// The stored form is followed by x and y of every atom's point as singles.
class TStoreMoleculeWithRealXY : public TRealStoreMolecule {
  TBX_COLL_CLASS(TStoreMoleculeWithRealXY)
public:
  TStoreMoleculeWithRealXY() = default;
  static std::unique_ptr<TStoreMoleculeWithRealXY> Load(TBaseStream& S, bool LikeMol);
  void LoadFrom(TBaseStream& S, bool LikeMol);
  void Store(TBaseStream& S, bool LikeMol);
  // Sizes the point array to the atoms first; EFail when the points are cut short.
  void LoadCoords(TBaseStream& S);
  void StoreCoords(TBaseStream& S) const;
};

struct TRadCoord {
  int32_t X = -1, Y = -1;
};

class TRadical : public TStoreMoleculeWithRealXY {
  TBX_COLL_CLASS(TRadical)
public:
  TRadical() = default;
  // A copy of M (points too when M has them) answering to aName.
  static std::unique_ptr<TRadical> Create(const TMolecule* M, int32_t aId,
                                          std::u16string_view aName);
  // The molecule, Name, ID and User.
  static std::unique_ptr<TRadical> MakeCopy(const TRadical* M);
  // Built-in form: the compact molecule with points, int16 RadCoord X and Y, Name as a
  // short string, int16 ID.
  static std::unique_ptr<TRadical> Load(TBaseStream& S);
  void Store(TBaseStream& S);
  // One chunk holding the user form: full molecule with points, int16 ID, Name.
  static std::unique_ptr<TRadical> LoadUserRadical(TBaseStream& S);
  void DoLoadUserRadical(TBaseStream& S);
  void DoStoreUserRadical(TBaseStream& S);
  // The anchor; True when both coordinates are at least 0.
  bool GetCoord(int32_t& X, int32_t& Y) const;

  TRadCoord RadCoord;
  std::u16string Name;
  int32_t ID = 0;
  bool User = false;
  TRect Bounds;
  int32_t RadTextItemIndex = -1;
};

// Radicals sorted by ID; owns them.
class TRadicalsBase : public TCollOf<TRadical, TSortedColl> {
  TBX_COLL_CLASS(TRadicalsBase)
public:
  explicit TRadicalsBase(int32_t aLimit = 10, int32_t aDelta = 10)
      : TCollOf<TRadical, TSortedColl>(aLimit, aDelta) {
    SetDuplicates(true);
  }
  // A built-in list in the sorted-collection form.
  static std::unique_ptr<TRadicalsBase> Load(TBaseStream& S);
  // The body of "userrad.dat" after its signature: a skipped chunk, then a chunk with the
  // list. Damage leaves the radicals read so far.
  void LoadUserRadicals(TBaseStream& S);

  // A radical that fails to load gives nil (left out of the list).
  void* GetItem(TBaseStream& S) override;
  // A user list writes nothing per item.
  void PutItem(TBaseStream& S, void* Item) override;
  void* KeyOf(void* Item) const override;
  int32_t Compare(void* Key1, void* Key2) const override;

  // The first radical in ID order named exactly aLabel; else the first whose name equals it
  // ignoring case (the user's locale); else nil.
  TRadical* SearchByName(std::u16string_view aLabel) const;

  bool User = false;
};

// 24 bytes at the start of "userrad.dat": "USERRADICALS" in UTF-16LE.
inline constexpr std::u16string_view UserRadicalsSignature = u"USERRADICALS";
// The private folder with a separator, then "userrad.dat".
std::u16string UserRadicalsFileName();
// The second place of the file: the private folder's path without its trailing separator,
// run on by "userrad.dat".
std::u16string SecondUserRadicalsFileName();
// "userrad.dat" in the private folder, opened with a file-stream mode (access 2 reads).
// Reading, a missing file is first copied there from the second place when that exists
// (the private folder made with its parents); the signature must come first and the stream
// stands after it. Writing, the signature is written first. Nil when the file does not
// open or, read, does not start with the signature.
std::unique_ptr<TBufStream> OpenUserRadicalsFile(uint32_t Mode);
// The user's radicals, read on first use (under a lock); an empty list when the file is
// missing, unreadable or foreign. Lives until DoneRadicals.
TRadicalsBase* UserRadicals();
// The user radical named aLabel as a plain molecule with an "R " atom bonded to atom 1; nil
// when there is none.
std::unique_ptr<TMolecule> UserRadicalMolecule(std::u16string_view aLabel);
// The user radical, else the label read as a condensed formula, paid from Budget (the file's
// on the search, the caller's off it); nil when neither gives a molecule, the reader's
// refusal then in Why (where given).
std::unique_ptr<TMolecule> MoleculeFromLabelText(std::u16string_view aLabel, TLabelSide Side,
                                                 TWorkBudget& Budget,
                                                 std::optional<TLabelRefusal>* Why = nullptr);

// Start-up installs MoleculeFromLabelText as the label-to-molecule source; shut-down frees
// the user list.
void InitRadicals();
void DoneRadicals();
