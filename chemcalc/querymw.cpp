/*
 * Turns mass queries from text into an interval with a mass type, and back into text or a stream
 * chunk. The text constructor and CreateExt refuse reversed bounds, while InitPrim and CopyData
 * take theirs as given. Tolerance serves two ends: it is the least half-width a single value gets,
 * and the width an interval must exceed for IsRange. Store and Load have to keep the same field
 * order.
 */
#include "chemcalc/querymw.h"

#include <cmath>

#include "core/zyxstr.h"

namespace {

constexpr uint8_t ExtendedValuesFlag = 1;

std::u16string MassText(TExtended V) { return FloatToStrTrim(6, static_cast<double>(V)); }

bool ReadExtended(std::u16string_view S, TExtended& V) { return TryParseExtended(S, V); }

// Any name but the two tested gives mt_FW, so "fw", an empty name and a misspelt one all read
// alike.
TMoleculeMassType MassTypeByName(std::u16string_view Name) {
  std::u16string n = AsciiLowerCase(TrimStr(Name));
  if (n == u"monoisotopic") return mt_Monoisotopic;
  if (n == u"nominal") return mt_Nominal;
  return mt_FW;
}

} // namespace

TQueryMW::TQueryMW(const TQueryMW& From)
    : TBaseObject(), MassSearchType(From.MassSearchType), Min(From.Min), Max(From.Max) {}

TQueryMW::TQueryMW(std::u16string_view S, TExtended Quality) {
  size_t semi = S.find(u';');
  std::u16string_view mass = S.substr(0, semi);
  if (semi != std::u16string_view::npos) {
    std::u16string_view rest = S.substr(semi + 1);
    MassSearchType = MassTypeByName(rest.substr(0, rest.find(u';')));
  }
  // The type has to be known by now, as it sets the floor: "12;monoisotopic" with Quality 1e-9
  // gets 1e-7.
  Quality = std::max(Quality, Tolerance(MassSearchType));
  // Written bounds are kept exactly, without Quality. The split is at the first "..", so "1..2..3"
  // leaves "2..3", which is no number and raises EFail.
  size_t dots = mass.find(u"..");
  if (dots != std::u16string_view::npos) {
    if (!ReadExtended(mass.substr(0, dots), Min) || !ReadExtended(mass.substr(dots + 2), Max) ||
        Min > Max)
      throw EFail(this);
    return;
  }
  TExtended v = 0;
  if (!ReadExtended(mass, v)) throw EFail(this);
  Min = v - Quality;
  Max = v + Quality;
}

std::unique_ptr<TQueryMW> TQueryMW::CreateExt(TExtended aMin, TExtended aMax,
                                              TMoleculeMassType aMassSearchType) {
  auto q = std::make_unique<TQueryMW>();
  if (aMax < aMin) throw EFail(q.get());
  q->Min = aMin;
  q->Max = aMax;
  q->MassSearchType = aMassSearchType;
  return q;
}

void TQueryMW::InitPrim(TExtended aMin, TExtended aMax) {
  Min = aMin;
  Max = aMax;
  MassSearchType = mt_FW;
}

void TQueryMW::CopyData(const TQueryMW* From) {
  if (!From) return;
  Min = From->Min;
  Max = From->Max;
  MassSearchType = From->MassSearchType;
}

TExtended TQueryMW::Tolerance(TMoleculeMassType aType) { return aType == mt_FW ? 1e-5L : 1e-7L; }

bool TQueryMW::IsRange() const { return std::fabs(Min - Max) > Tolerance(MassSearchType); }

std::u16string TQueryMW::GetAsStr() const {
  std::u16string s = MassText(Min), hi = MassText(Max);
  // The texts are compared, not the numbers: 12 - 1e-7 and 12 + 1e-7 both round to "12", which is
  // then written once.
  if (hi != s) s += u".." + hi;
  if (MassSearchType == mt_Monoisotopic) s += u";monoisotopic";
  if (MassSearchType == mt_Nominal) s += u";nominal";
  return s;
}

std::unique_ptr<TQueryMW> TQueryMW::GetExtendedQueryForSearchByFWIndexes(
    bool& CompleteQuickSearchIsPossible) const {
  auto q = std::make_unique<TQueryMW>(*this);
  CompleteQuickSearchIsPossible = MassSearchType == mt_FW;
  if (!CompleteQuickSearchIsPossible) {
    q->Min -= 10;
    q->Max += 10;
  }
  return q;
}

void TQueryMW::Load(TBaseStream& S) {
  uint8_t flags = 0;
  S.StartLoadSet(&flags, 1);
  Min = S.ReadSingle();
  Max = S.ReadSingle();
  MassSearchType = mt_FW; // older data
  if (flags & ExtendedValuesFlag) {
    Min = S.ReadExtended();
    Max = S.ReadExtended();
    uint8_t type = 0;
    S.ReadEnum(&type, 1);
    // Checked before the cast, so that MassSearchType never takes a stored value above mt_Nominal.
    if (type > mt_Nominal) {
      S.EndLoad();
      throw EFail(this);
    }
    MassSearchType = static_cast<TMoleculeMassType>(type);
  }
  S.EndLoad();
}

void TQueryMW::Store(TBaseStream& S) const {
  // The flag is set on every store, so Load replaces the rounded singles with the exact bounds.
  uint8_t flags = ExtendedValuesFlag;
  S.StartStoreSet(1);
  S.WriteSingle(static_cast<float>(Min));
  S.WriteSingle(static_cast<float>(Max));
  S.WriteExtended(Min);
  S.WriteExtended(Max);
  uint8_t type = MassSearchType;
  S.WriteEnum(&type, 1);
  S.EndStoreSet(&flags, 1);
}
