// The older structure editor's molecule: a 3D-coordinate molecule with label and radical
// lists that also keeps element lists for its list query atoms ("L ", "NL") and per-atom
// number strings ("H0", "nH>1"). Query molecules are built from it and written back into it.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/coll.h"
#include "core/strcoll.h"
#include "molecule/coordmol.h"

// One atom's element list: sorted, each symbol once, never empty.
class TQueryStr : public TBaseObject {
  TBX_CLASS_NAME(TQueryStr)
public:
  // N = NAtom - 1; the list from a bracketed atom-list text. EFail when it gives no symbol.
  TQueryStr(int32_t NAtom, std::u16string_view NewQStr);
  static std::unique_ptr<TQueryStr> Copy(const TQueryStr& P);
  // int16 N, int16 count, count short strings. EFail for a count not above 0, a count the
  // stream cannot hold or no symbol added (empty texts are skipped, repeats added once).
  static std::unique_ptr<TQueryStr> Load(TBaseStream& S);
  void Store(TBaseStream& S) const;

  int32_t N = 0; // 0-based atom index
  TStringColl StrColl{5, 5};

private:
  TQueryStr() = default;
};

using TQueryStrColl = TCollOf<TQueryStr, TColl>;

class TOldEdMolecule : public T3DCoordMoleculeWithLists {
  TBX_COLL_CLASS(TOldEdMolecule)
public:
  TOldEdMolecule() = default;

  // A copy of any molecule as a 3D-coordinate molecule; EFail for nil.
  static std::unique_ptr<TOldEdMolecule> MakeCopy(const TMolecule* M);
  // T3DCoordMolecule's copy of M (add data and points); EFail for nil.
  static std::unique_ptr<TOldEdMolecule> Duplicate(const T3DCoordMolecule* M);
  static std::unique_ptr<TOldEdMolecule> CopyFrom3D(const T3DCoordMolecule* M) {
    return Duplicate(M);
  }

  // The inherited copy, then deep copies of M's query lists (when M is an old editor
  // molecule) and M's atom labels. False when the inherited copy fails.
  bool CopyAddData(const TMolecule* M) override;

  // "Q+", "A~" and the like: the letter as name, charge +1 / -1; a generic query text: its
  // padded upper-cased name; otherwise an element list for the atom ("NL" when the text
  // holds "NOT", else "L "). Nothing for nil Atom, an empty text or a text that is no list.
  void SetQueryAtom(TAtom* Atom, std::u16string_view QName);
  void SetQueryAtomStr(TAtom* Atom, std::u16string_view QName) { SetQueryAtom(Atom, QName); }

  // The entries of the first list of 0-based atom N (padded, upper-cased when DoPad) are
  // added to QList; nothing when the atom has none.
  void SearchQueryListAtom(int32_t N, TStringColl& QList, bool DoPad) const;
  void GetQueryList(int32_t N, TStringColl& QList) const { SearchQueryListAtom(N, QList, true); }

  void ClearNumberStr(int32_t N) { SetAtomLabel(N + 1, u""); }
  void ClearAllNumbers() { ClearAllAtomLabels(); }
  void SetIsotope(int32_t N, int32_t NewIsotope);

  // FutVer byte, the molecule without add data, int16 n and n word blocks each holding one
  // TQueryStr, int16 m and m number strings. Load skips entries that fail and raises EFail
  // for counts or blocks the stream cannot hold.
  static std::unique_ptr<TOldEdMolecule> Load(TBaseStream& S, uint8_t& FutVer);
  void Store(TBaseStream& S, uint8_t FutVer);

  std::unique_ptr<TQueryStrColl> QueryList; // nil when no atom has a list
};
