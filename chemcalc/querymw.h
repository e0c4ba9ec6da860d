// A search by molecular mass: a closed interval [Min, Max] and the kind of mass meant, built
// from the user's text ("180.16", "180..181;nominal"), written back as text, widened for
// searches over index tables and kept in a stored form.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "core/basestream.h"
#include "core/zyxsys.h"
#include "molecule/moleculs.h"

class TQueryMW : public TBaseObject {
  TBX_CLASS_NAME(TQueryMW)
public:
  TQueryMW() = default;
  TQueryMW(const TQueryMW& From);
  TQueryMW& operator=(const TQueryMW&) = default;
  // "value" or "min..max", optionally ";" and the type name ("fw", "monoisotopic",
  // "nominal", any case). A single value v gives [v - Quality, v + Quality], Quality being
  // at least the type's tolerance. Raises EFail for an unreadable text or Min > Max.
  TQueryMW(std::u16string_view S, TExtended Quality);
  // Raises EFail when aMax < aMin.
  static std::unique_ptr<TQueryMW> CreateExt(TExtended aMin, TExtended aMax,
                                             TMoleculeMassType aMassSearchType);

  void InitPrim(TExtended aMin, TExtended aMax);
  // Nothing for From nil.
  void CopyData(const TQueryMW* From);

  // 1e-5 for mt_FW, 1e-7 for the other types.
  static TExtended Tolerance(TMoleculeMassType aType);
  bool IsRange() const;
  // Min (6 decimals, trailing zeros dropped), ".." and Max when that differs, then
  // ";monoisotopic" or ";nominal" for those types.
  std::u16string GetAsStr() const;
  // The same query; monoisotopic and nominal ones widened by 10 on both sides, which rules
  // out a complete quick search.
  std::unique_ptr<TQueryMW> GetExtendedQueryForSearchByFWIndexes(
      bool& CompleteQuickSearchIsPossible) const;

  // A set chunk: Min and Max as singles, then (flag bit 0) as extended reals and the type.
  // Load raises EFail for an unknown type.
  void Load(TBaseStream& S);
  void Store(TBaseStream& S) const;

  TMoleculeMassType MassSearchType = mt_FW;
  TExtended Min = 0;
  TExtended Max = 0;
};
