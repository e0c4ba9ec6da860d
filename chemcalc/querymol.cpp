/*
 * Represents a search pattern as a molecule whose atoms may carry conditions: atom kinds and
 * element lists in QAtoms, required hydrogen counts in the ReqNhMark atom mark, and no-fused-aroma
 * flags by atom number. A pattern is built from another molecule or a stream, and drawn hydrogens
 * can be folded into counts. Whatever renumbers atoms has to go through RenumQueryData, or the
 * conditions end up on the wrong atoms. PrepareForCompare caches the hydrogen counts, and
 * ValidAtomsCompare and ValidBondsCompare then test a target against the pattern. Atom numbers
 * start at 1, while AtomPtr takes the number less one.
 */
#include "chemcalc/querymol.h"

#include <algorithm>
#include <string>

#include "chemcalc/oldedmol.h"
#include "core/basestream.h"
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/atomlist.h"
#include "molecule/elements.h"
#include "molecule/molhydro.h"
#include "molecule/mol_data.h"
#include "molecule/molhooks.h"
#include "molecule/molsrch_opt.h"
#include "molecule/valencemodel.h"

namespace {

// Bits of the first byte of a stored query. StoreQuery writes them and LoadQuery tests them, so
// changing a value breaks queries already stored.
enum : uint8_t {
  qmfHasQAtoms = 0x01,
  qmfHasStereo = 0x02,
  qmfInvertedStereo = 0x04,
  qmfHasH0 = 0x08,
  qmfNewFormat = 0x10,
  qmfSingleHProcessed = 0x20,
};
// Bits of the extra chunk that follows in the new format.
enum : uint8_t { qmxNoFusedAroma = 0x01, qmxAddData = 0x02 };

// Empty words are kept: "C,,N" gives "C", "" and "N". An empty text gives one empty word, so a
// caller may take the first word unchecked.
std::vector<std::u16string> SplitWords(std::u16string_view S, char16_t Sep) {
  std::vector<std::u16string> r;
  size_t start = 0;
  for (;;) {
    const size_t p = S.find(Sep, start);
    r.emplace_back(S.substr(start, p == std::u16string_view::npos ? S.npos : p - start));
    if (p == std::u16string_view::npos) return r;
    start = p + 1;
  }
}

bool ParseInt(std::u16string_view S, int32_t& V) {
  const std::u16string t = TrimStr(S);
  // Nine characters at most, sign included, so the sum below stays within 999999999 and cannot
  // overflow. V is left alone on failure.
  if (t.empty() || t.size() > 9) return false;
  size_t i = t[0] == u'-' ? 1 : 0;
  if (i == t.size()) return false;
  int32_t v = 0;
  for (; i < t.size(); ++i) {
    if (t[i] < u'0' || t[i] > u'9') return false;
    v = v * 10 + (t[i] - u'0');
  }
  V = t[0] == u'-' ? -v : v;
  return true;
}

// Expects trimmed upper-case text; 0 means no query symbol.
int32_t KindOfSymbol(std::u16string_view S) {
  if (S == u"A") return qa_Any;
  if (S == u"Q") return qa_Hetero;
  if (S == u"L") return qa_List;
  if (S == u"NL") return qa_NotList;
  if (S == u"AH") return qa_AnyH;
  return 0;
}

bool IsListKind(int32_t Kind) { return Kind == qa_List || Kind == qa_NotList; }

bool StereoCodeFound(const TMolecule& M) {
  for (int32_t n = 1; n <= M.AtomsCount(); ++n)
    for (const TNeighbour& e : M.AtomPtr(n - 1)->NB)
      if (e.N > 0 && IsStereoBondCode(e.Conn)) return true;
  return false;
}

} // namespace

// ---- TQueryAtom ----

TQueryAtom::TQueryAtom(int32_t aNAtom, int32_t aType, TStringColl* aList)
    : NAtom(aNAtom), qa_Type(aType) {
  // List exists for the two list kinds alone. Other methods test List instead of the kind, so this
  // pairing has to hold.
  if (!IsListKind(aType)) return;
  List = std::make_unique<TStringColl>(5, 5);
  if (aList)
    for (int32_t i = 0; i < aList->Count(); ++i)
      if (const std::u16string* s = aList->At(i); s && !s->empty()) List->Add(*s);
}

std::unique_ptr<TQueryAtom> TQueryAtom::Create(int32_t aNAtom, const TOldEdMolecule* EdMol,
                                               const TMolecule* QMol) {
  // A null molecule or a number out of range leaves the name empty, which ends in the same EFail
  // as an ordinary atom.
  const TAtom* a = QMol && aNAtom >= 1 && aNAtom <= QMol->AtomsCount() ? QMol->AtomPtr(aNAtom - 1)
                                                                      : nullptr;
  const std::u16string name = a ? PadAtomName(a->Name) : std::u16string();
  int32_t kind = 0;
  if (name == u"A ") kind = qa_Any;
  else if (name == u"AH") kind = qa_AnyH;
  else if (name == u"Q ") kind = qa_Hetero;
  else if (name == u"L ") kind = qa_List;
  else if (name == u"NL") kind = qa_NotList;
  // The normal answer for an ordinary atom, not just for an error: TQueryMolecule::Create calls
  // this for each atom and skips those that throw.
  if (kind == 0) throw EFail(nullptr);
  TStringColl list(5, 5);
  // The list is asked for by the atom's place in EdMol. SourceAtomMark was set before hydrogens
  // were folded, so it still names that place when the numbers in QMol have moved.
  if (IsListKind(kind) && EdMol)
    EdMol->GetQueryList(QMol->GetAtomMark(aNAtom, SourceAtomMark) - 1, list);
  return std::unique_ptr<TQueryAtom>(new TQueryAtom(aNAtom, kind, &list));
}

std::unique_ptr<TQueryAtom> TQueryAtom::Copy(const TQueryAtom& Atom) {
  return std::unique_ptr<TQueryAtom>(new TQueryAtom(Atom.NAtom, Atom.qa_Type, Atom.List.get()));
}

// The atom number is not compared, so atoms of differently numbered molecules can be equal.
bool TQueryAtom::IsEqual(const TQueryAtom* P) const {
  if (!P || P->qa_Type != qa_Type || (P->List != nullptr) != (List != nullptr)) return false;
  if (!List) return true;
  for (int32_t i = 0; i < List->Count(); ++i) {
    int32_t idx;
    if (!P->List->Search(List->At(i), idx)) return false;
  }
  return true;
}

// Name is in the two-character form, "C " for carbon. HAllowed matters for qa_Any alone; qa_AnyH
// falls to the default and takes any name.
bool TQueryAtom::CheckNameExt(std::u16string_view Name, bool HAllowed) const {
  switch (qa_Type) {
  case qa_Any:
    return Name != u"H " || HAllowed;
  case qa_Hetero:
    return Name != u"C " && Name != u"H " && Name != u"D " && Name != u"T ";
  case qa_List:
  case qa_NotList: {
    // An empty list matches nothing. Without this test an empty qa_NotList would match every name.
    if (!List || List->Count() == 0) return false;
    std::u16string key(Name);
    int32_t idx;
    const bool found = List->Search(&key, idx);
    return qa_Type == qa_List ? found : !found;
  }
  default:
    return true;
  }
}

std::u16string TQueryAtom::GetAsListExt(bool Do2ndSmall) const {
  if (!List) return {};
  std::u16string r = u"[";
  for (int32_t i = 0; i < List->Count(); ++i) {
    std::u16string s = TrimStr(*List->At(i));
    // Lowers the letters after the first, so "CL" becomes "Cl".
    if (Do2ndSmall)
      for (size_t k = 1; k < s.size(); ++k)
        if (s[k] >= u'A' && s[k] <= u'Z') s[k] = static_cast<char16_t>(s[k] - u'A' + u'a');
    if (i > 0) r += u',';
    r += s;
  }
  return r + u"]";
}

std::u16string TQueryAtom::KindSymbol(int32_t Kind) {
  switch (Kind) {
  case qa_Any: return u"A";
  case qa_Hetero: return u"Q";
  case qa_List: return u"L";
  case qa_NotList: return u"NL";
  case qa_AnyH: return u"AH";
  default: return {};
  }
}

// Atom 5 with the list C and N gives "5,L,[C,N]", and atom 3 with any element gives "3,A".
// InitFromCpss reads this form back.
std::u16string TQueryAtom::GetForCpss() const {
  const std::u16string sym = KindSymbol(qa_Type);
  if (sym.empty()) return {};
  std::u16string r = IntStr(NAtom) + u"," + sym;
  if (IsListKind(qa_Type)) r += u"," + GetAsList();
  return r;
}

std::unique_ptr<TQueryAtom> TQueryAtom::InitFromCpss(std::u16string_view S) {
  const auto words = SplitWords(S, u',');
  int32_t n;
  if (words.size() < 2 || !ParseInt(words[0], n)) throw EFail(nullptr);
  const int32_t kind = KindOfSymbol(AsciiUpperCase(TrimStr(words[1])));
  if (kind == 0) throw EFail(nullptr);
  TStringColl list(5, 5);
  if (IsListKind(kind)) {
    // The split above also cuts at the commas inside the brackets, so the list is taken from S
    // itself. The closing bracket is looked for from the opening one on.
    const size_t b = S.find(u'['), e = S.find(u']', b == S.npos ? 0 : b);
    if (b == S.npos || e == S.npos) throw EFail(nullptr);
    // Names are padded because CheckNameExt looks them up in the two-character form. Blank words
    // are passed over, and a list with nothing left is refused.
    for (const auto& w : SplitWords(S.substr(b + 1, e - b - 1), u','))
      if (!TrimStr(w).empty()) list.Add(PadAtomName(TrimStr(w)));
    if (list.Count() == 0) throw EFail(nullptr);
  }
  return std::unique_ptr<TQueryAtom>(new TQueryAtom(n, kind, &list));
}

std::unique_ptr<TQueryAtom> TQueryAtom::Load(TBaseStream& S) {
  std::unique_ptr<TQueryAtom> q(new TQueryAtom());
  const uint8_t hasList = S.ReadByte();
  q->NAtom = S.ReadInt16();
  q->qa_Type = S.ReadInt16();
  // Checked before the list is read, so that a short stream is not taken for a list.
  if (!S.Valid()) q->RaiseFail();
  if (hasList) {
    try {
      q->List = TSortedColl::Load<TStringColl>(S);
    } catch (const EColl&) {
      q->RaiseFail();
    }
    if (!S.Valid()) q->RaiseFail();
  }
  return q;
}

void TQueryAtom::Store(TBaseStream& S) const {
  S.WriteByte(List ? 1 : 0);
  // Number and kind are stored in 16 bits, so an atom number has to stay within 32767 to read back
  // unchanged. The order of the fields is the one Load expects.
  S.WriteInt16(static_cast<int16_t>(NAtom));
  S.WriteInt16(static_cast<int16_t>(qa_Type));
  if (List) List->Store(S);
}

// ---- TQueryAtoms ----

void* TQueryAtoms::KeyOf(void* Item) const {
  // The key is the atom number itself packed into a pointer, not an address. SearchAtom packs its
  // argument the same way, and Compare unpacks both.
  return reinterpret_cast<void*>(static_cast<intptr_t>(FromItem(Item)->NAtom));
}

int32_t TQueryAtoms::Compare(void* Key1, void* Key2) const {
  const auto a = static_cast<int32_t>(reinterpret_cast<intptr_t>(Key1));
  const auto b = static_cast<int32_t>(reinterpret_cast<intptr_t>(Key2));
  return a < b ? -1 : a > b ? 1 : 0;
}

// The collection takes the item over with release.
void* TQueryAtoms::GetItem(TBaseStream& S) { return ToItem(TQueryAtom::Load(S).release()); }

void TQueryAtoms::PutItem(TBaseStream& S, void* Item) { FromItem(Item)->Store(S); }

std::unique_ptr<TQueryAtoms> TQueryAtoms::Copy(TQueryAtoms& Atoms) {
  auto r = std::make_unique<TQueryAtoms>();
  for (int32_t i = 0; i < Atoms.Count(); ++i) {
    try {
      r->Insert(TQueryAtom::Copy(*Atoms.At(i)).release());
    } catch (const EFail&) {
    }
  }
  return r;
}

// The search depends on the order by NAtom, so whoever changes a number in place must sort again,
// as RenumQueryData does. The atom found still belongs to the collection.
TQueryAtom* TQueryAtoms::SearchAtom(int32_t N) const {
  int32_t i;
  return Search(reinterpret_cast<void*>(static_cast<intptr_t>(N)), i)
             ? FromItem(ItemList()[i])
             : nullptr;
}

// ---- TQueryMolecule ----

TQueryMolecule::TQueryMolecule() : QAtoms(std::make_unique<TQueryAtoms>()) {}

// In this mark -1 asks for nothing, 0 forbids hydrogen, and a positive number is the least count
// wanted.
void TQueryMolecule::FillReqNhMarks(int32_t Value) {
  for (int32_t n = 1; n <= AtomsCount(); ++n) SetAtomMark(n, ReqNhMark, Value);
}

std::unique_ptr<TQueryMolecule> TQueryMolecule::Create(const TOldEdMolecule* EdMol,
                                                       bool DoProcessH) {
  auto m = TMolecule::MakeCopy<TQueryMolecule>(EdMol);
  for (int32_t n = 1; n <= m->AtomsCount(); ++n) {
    // Set before ProcessSingleH can delete atoms, because TQueryAtom::Create later finds the
    // element list through it.
    m->SetAtomMark(n, SourceAtomMark, n);
    const bool h0 = AsciiUpperCase(m->GetNumberStr(n - 1)) == u"H0";
    m->SetAtomMark(n, ReqNhMark, h0 ? 0 : -1);
    if (h0) m->HasH0 = true;
  }
  // Hydrogens are folded before the query atoms are made, so these get their final numbers.
  if (DoProcessH) m->ProcessSingleH();
  m->SearchStereo();
  for (int32_t n = 1; n <= m->AtomsCount(); ++n) {
    try {
      m->QAtoms->Insert(TQueryAtom::Create(n, EdMol, m.get()).release());
    } catch (const EFail&) {
    }
  }
  return m;
}

std::unique_ptr<TQueryMolecule> TQueryMolecule::Copy(const TQueryMolecule* M) {
  if (!M) return std::make_unique<TQueryMolecule>();
  auto m = TMolecule::MakeCopy<TQueryMolecule>(M);
  // Emptied first, so that a source without QAtoms gives a copy without them.
  m->QAtoms.reset();
  if (M->QAtoms) {
    try {
      m->QAtoms = TQueryAtoms::Copy(*M->QAtoms);
    } catch (const EFail&) {
    }
  }
  m->HasStereo = M->HasStereo;
  m->HasH0 = M->HasH0;
  m->FSingleHIsProcessed = M->FSingleHIsProcessed;
  m->FNoFusedAroma = M->FNoFusedAroma;
  m->FHasNoFusedAromaAtom = M->FHasNoFusedAromaAtom;
  return m;
}

std::unique_ptr<TQueryMolecule> TQueryMolecule::MakeCopyExt(const TMolecule* M, bool DoH,
                                                            bool DoStereo) {
  auto m = TMolecule::MakeCopy<TQueryMolecule>(M);
  // Starts from "no requirement", from which ProcessSingleH counts up.
  m->FillReqNhMarks(-1);
  if (DoH) m->ProcessSingleH();
  if (DoStereo) m->SearchStereo();
  return m;
}

std::unique_ptr<TQueryMolecule> TQueryMolecule::ExtractEx(TQueryMolecule* M,
                                                          const TDynInt32Array& Use, int32_t L) {
  auto m = std::make_unique<TQueryMolecule>();
  m->DoExtractEx(M, Use, L, true, TCorrectMolHWhenExtract::cmhwe_Default);
  // Maps old numbers to new ones, 0 for atoms left out. With atoms 1 and 3 of three marked L, the
  // map reads 1, 0, 2 for atoms 1 to 3.
  TDynInt32Array old2New(size_t(M->AtomsCount()) + 1, 0);
  int32_t k = 0;
  for (int32_t a = 1; a <= M->AtomsCount(); ++a)
    if (size_t(a) < Use.size() && Use[a] == L) old2New[a] = ++k;
  // The query data is copied under the old numbers and then renumbered by the map, which also
  // drops what belongs to atoms outside the part.
  m->QAtoms = M->QAtoms ? TQueryAtoms::Copy(*M->QAtoms) : std::make_unique<TQueryAtoms>();
  m->FNoFusedAroma = M->FNoFusedAroma;
  m->RenumQueryData(old2New);
  m->FHasNoFusedAromaAtom =
      std::find(m->FNoFusedAroma.begin(), m->FNoFusedAroma.end(), true) != m->FNoFusedAroma.end();
  m->FSingleHIsProcessed = M->FSingleHIsProcessed;
  // Worked out again instead of copied, since the stereo bond or the H0 atom may have stayed
  // outside the part.
  m->SearchStereo();
  m->SearchH0();
  return m;
}

std::unique_ptr<TQueryMolecule> TQueryMolecule::Extract(TQueryMolecule* M, const IntVector& Use,
                                                        int32_t L) {
  if (!M) throw EFail(nullptr);
  // The fixed array marks atoms 1..255 only; a larger molecule cannot be described by it.
  if (M->AtomsCount() > MaxStructureAtoms()) M->RaiseFail();
  return ExtractEx(M, IntVectorToDyn(Use, static_cast<int32_t>(Use.size())), L);
}

std::unique_ptr<TMolecule> TQueryMolecule::MakeSelfCopy() const { return Copy(this); }

bool TQueryMolecule::AddFragment(TMolecule* Mol, TDynInt32Array* Old2New) {
  const int32_t before = AtomsCount();
  if (!TMolecule::AddFragment(Mol, Old2New)) return false;
  // A mark of 0 on a new atom would forbid hydrogen there, so it becomes -1; positive counts stay.
  for (int32_t n = before + 1; n <= AtomsCount(); ++n)
    if (QueryNh(n) == 0) SetAtomMark(n, ReqNhMark, -1);
  return true;
}

bool TQueryMolecule::AddQueryAtom(int32_t NAtom, int32_t qa_Type, std::u16string_view ListStr) {
  if (!QAtoms) QAtoms = std::make_unique<TQueryAtoms>();
  // The old query goes before the new one is checked, so a refused call leaves the atom without a
  // query.
  if (TQueryAtom* old = QAtoms->SearchAtom(NAtom)) QAtoms->Free(old);
  if (NAtom < 1 || NAtom > AtomsCount()) return false;
  TStringColl list(5, 5);
  if (IsListKind(qa_Type)) {
    for (const auto& w : SplitWords(ListStr, u',')) {
      std::u16string s = w;
      while (s.size() < 2) s += u' ';
      // Symbols not known as elements are passed over; the call fails when none remains.
      if (IsKnownElementSymbol(TrimStr(s), false)) list.Add(s);
    }
    if (list.Count() == 0) return false;
  } else if (qa_Type != qa_Any && qa_Type != qa_Hetero && qa_Type != qa_AnyH) {
    return false;
  }
  QAtoms->Insert(new TQueryAtom(NAtom, qa_Type, &list));
  // A positive count is dropped but 0 stays, because SetQueryStr sets H0 just before it calls
  // here.
  if (QueryNh(NAtom) > 0) SetAtomMark(NAtom, ReqNhMark, -1);
  return true;
}

bool TQueryMolecule::SetQueryStr(int32_t NAtom, std::u16string_view QStr) {
  if (NAtom < 1 || NAtom > AtomsCount()) return false;
  // The requirement is cleared before the text is looked at, so an empty text removes it and still
  // answers false.
  SetAtomMark(NAtom, ReqNhMark, -1);
  if (QStr.empty()) return false;
  std::u16string s = AsciiUpperCase(QStr);
  bool result = false;
  // H0 is cut out wherever it stands and the rest read as the kind: "Q;H0" leaves "Q;", whose
  // first word is "Q". "AH0" gives "A" with H0, not "AH". From here on the answer is true even if
  // the kind is refused.
  if (const size_t p = s.find(u"H0"); p != s.npos) {
    SetAtomMark(NAtom, ReqNhMark, 0);
    HasH0 = true;
    s.erase(p, 2);
    result = true;
  }
  const std::u16string w = TrimStr(SplitWords(s, u';')[0]);
  if (w == u"A") return AddQueryAtom(NAtom, qa_Any, u"") || result;
  if (w == u"AH") return AddQueryAtom(NAtom, qa_AnyH, u"") || result;
  if (w == u"Q") return AddQueryAtom(NAtom, qa_Hetero, u"") || result;
  // Drops the first and last characters, so "[C,N]" gives "C,N".
  if (w.size() >= 2 && w[0] == u'[')
    return AddQueryAtom(NAtom, qa_List, std::u16string_view(w).substr(1, w.size() - 2)) || result;
  if (w.starts_with(u"NOT")) {
    // From the fifth character, without the last: "NOT[C,N]" gives "C,N".
    const std::u16string_view list =
        w.size() >= 5 ? std::u16string_view(w).substr(4, w.size() - 5) : std::u16string_view();
    return AddQueryAtom(NAtom, qa_NotList, list) || result;
  }
  return result;
}

void TQueryMolecule::SearchStereo() {
  HasStereo = StereoCodeFound(*this);
  InvertedStereo = false;
}

void TQueryMolecule::SearchH0() {
  HasH0 = false;
  for (int32_t n = 1; n <= AtomsCount(); ++n)
    if (QueryNh(n) == 0) HasH0 = true;
}

// A negative bond code is a query bond. A positive hydrogen count or a no-fused-aroma flag does
// not make a query here, though both count in HasQueryOptions.
bool TQueryMolecule::IsQuery() const {
  if ((QAtoms && QAtoms->Count() > 0) || HasH0) return true;
  for (int32_t n = 1; n <= AtomsCount(); ++n)
    for (const TNeighbour& e : AtomPtr(n - 1)->NB)
      if (e.N > 0 && e.Conn < 0) return true;
  return false;
}

bool TQueryMolecule::HasReqNh() const {
  for (int32_t n = 1; n <= AtomsCount(); ++n)
    if (QueryNh(n) >= 0) return true;
  return false;
}

// Goes by atom number, so both molecules must number their atoms alike; atoms beyond the shorter
// one are left alone.
void TQueryMolecule::SetReqNhMarks(TMolecule* M) const {
  if (!M) return;
  for (int32_t n = 1; n <= std::min(AtomsCount(), M->AtomsCount()); ++n)
    M->SetAtomMark(n, ReqNhMark, QueryNh(n));
}

void TQueryMolecule::SetNoFusedAroma(int32_t N, bool Value) {
  if (N < 1 || N > AtomsCount()) return;
  // Indexed by atom number with slot 0 unused, and grown when first needed.
  if (FNoFusedAroma.size() <= size_t(N)) FNoFusedAroma.resize(size_t(N) + 1, false);
  FNoFusedAroma[N] = Value;
  if (Value) FHasNoFusedAromaAtom = true;
}

bool TQueryMolecule::HasFreeValence(int32_t N, bool WithQueryH) const {
  // A number out of range and a query atom answer true, as does an atom with a drawn hydrogen
  // below.
  if (N < 1 || N > AtomsCount() || IsQueryAtom(N)) return true;
  const TAtom* a = AtomPtr(N - 1);
  // Bond orders are summed in tenths so that a -4 bond can count one and a half. Two of them and a
  // single bond give 15 + 15 + 10 = 40, hence 4, which fills an element whose highest valence is
  // 4.
  int32_t s = 0;
  for (const TNeighbour& e : a->NB) {
    if (e.N < 1 || e.N > AtomsCount()) continue;
    if (AtomPtr(e.N - 1)->Name == u"H ") return true;
    if (e.Conn == -4) {
      s += 15;
      continue;
    }
    switch (BondOrderCode(e.Conn)) {
    case 2: case 6: s += 20; break;
    case 3: case 7: s += 30; break;
    case 8: break;
    default: s += 10;
    }
  }
  s /= 10;
  // A charge of +1 lowers the sum by one and so leaves room for one more bond; an atom marked as a
  // radical is left out of this.
  if (!IsRadicalMarked(a)) s -= a->Charge;
  if (WithQueryH && QueryNh(N) > 0) s += QueryNh(N);
  const TValenceRow* row = ElementTable ? ValenceRowOf(ElementTable->SearchName(a->Name, false)) : nullptr;
  return row && HighestValence(*row) > s;
}

void TQueryMolecule::ProcessSingleH() {
  // A second run would count hydrogens that stayed drawn once more.
  if (FSingleHIsProcessed) return;
  FSingleHIsProcessed = true;
  ReplaceHydrogenIsotopesWithDeuteriumAndTritium();
  const int32_t n = AtomsCount();
  auto isH = [this](int32_t a) { return AtomPtr(a - 1)->Name == u"H "; };
  if (n == 1 && isH(1)) {
    SetAtomMark(1, ReqNhMark, AtomPtr(0)->nH);
    return;
  }
  // Two hydrogens become one atom that asks for the other, since neither has a heavier neighbour
  // to take the count.
  if (n == 2 && isH(1) && isH(2)) {
    TAtom* a = AtomPtr(0);
    SetAtomMark(1, ReqNhMark, a->nH + 1);
    if (a->nH < 254) ++a->nH;
    DeleteAtom(2, false);
    return;
  }
  // An atom mapped to itself stays; otherwise the entry names the neighbour that takes the
  // hydrogen over, or 0 for a hydrogen without neighbours.
  TDynInt32Array old2New(size_t(n) + 1, 0);
  bool deleted = false;
  for (int32_t i = 1; i <= n; ++i) {
    TAtom* a = AtomPtr(i - 1);
    old2New[i] = i;
    if (isH(i) && CanQueryProcessHAtom(i)) {
      if (IsCrossingBondAtom(i)) continue;
      // The first used neighbour entry decides.
      const TNeighbour* first = nullptr;
      for (const TNeighbour& e : a->NB)
        if (e.N >= 1 && e.N <= n) {
          first = &e;
          break;
        }
      // A hydrogen on a stereo bond or on a metal stays drawn, because deleting it would lose that
      // bond.
      if (!first || (!IsStereoBondCode(first->Conn) && !IsMetalAtom(AtomPtr(first->N - 1)))) {
        old2New[i] = first ? first->N : 0;
        deleted = true;
      }
      continue;
    }
    const bool metal = IsMetalAtom(a);
    for (const TNeighbour& e : a->NB) {
      if (e.N < 1 || e.N > n || !isH(e.N) || IsCrossingBondAtom(e.N)) continue;
      // The first hydrogen turns -1 into 1 and the second makes it 2. Hydrogens that stay drawn on
      // a stereo bond or a metal are counted here too, but nH grows only for the other bonds, or
      // they would count twice.
      const int32_t req = GetAtomMark(i, ReqNhMark);
      SetAtomMark(i, ReqNhMark, req < 0 ? 1 : req + 1);
      if (!IsStereoBondCode(e.Conn) && !metal && a->nH < 254) ++a->nH;
    }
  }
  if (!deleted) return;
  // Uses the map that sends a deleted hydrogen to its neighbour. The query data needs newNumbs
  // instead, where deleted atoms are 0.
  RecalcDeletedProtonAdditionalAtomNumbers(old2New);
  TDynInt32Array newNumbs(size_t(n) + 1, 0);
  int32_t k = 0;
  // With atoms C, H, O and the hydrogen on the carbon, old2New holds 1, 1, 3 for atoms 1 to 3.
  // Atom 2 gets Num 0 and newNumbs holds 1, 0, 2, so the oxygen becomes atom 2.
  for (int32_t i = 1; i <= n; ++i)
    if (old2New[i] != i) AtomPtr(i - 1)->Num = 0;
    else newNumbs[i] = ++k;
  ReNum(false);
  RenumQueryData(newNumbs);
  Research();
}

bool TQueryMolecule::AtomsMEqual(TAtom* At1, TAtom* At2, TMolecule* M) {
  // The query conditions are compared only when M is a query molecule too; otherwise the base
  // comparison decides alone.
  if (auto* q = dynamic_cast<TQueryMolecule*>(M); q && At1 && At2) {
    if (QueryNh(At1->Num) != q->QueryNh(At2->Num) ||
        NoFusedAroma(At1->Num) != q->NoFusedAroma(At2->Num))
      return false;
    const TQueryAtom* a = IsQueryAtom(At1->Num);
    const TQueryAtom* b = q->IsQueryAtom(At2->Num);
    if ((a != nullptr) != (b != nullptr) || (a && !a->IsEqual(b))) return false;
  }
  return TMolecule::AtomsMEqual(At1, At2, M);
}

bool TQueryMolecule::ExactEqual(TMolecule* M, TMoleculeExactEqualFlags Flags) {
  if (!TMolecule::ExactEqual(M, Flags)) return false;
  auto* q = dynamic_cast<TQueryMolecule*>(M);
  if (!q) return true;
  if ((QAtoms != nullptr) != (q->QAtoms != nullptr)) return false;
  if (QAtoms) {
    if (QAtoms->Count() != q->QAtoms->Count()) return false;
    // Comparing by position works because both collections are sorted by atom number.
    for (int32_t i = 0; i < QAtoms->Count(); ++i) {
      const TQueryAtom* a = QAtoms->At(i);
      const TQueryAtom* b = q->QAtoms->At(i);
      if (a->NAtom != b->NAtom || a->qa_Type != b->qa_Type) return false;
      if (IsListKind(a->qa_Type) && a->GetAsList() != b->GetAsList()) return false;
    }
  }
  for (int32_t n = 1; n <= AtomsCount(); ++n)
    if (QueryNh(n) != q->QueryNh(n)) return false;
  return true;
}

// Carries the query data along when the base class renumbers.
void TQueryMolecule::RecalcAdditionalAtomNumbers(const TDynInt32Array& NewNumbs) {
  TMolecule::RecalcAdditionalAtomNumbers(NewNumbs);
  RenumQueryData(NewNumbs);
}

void TQueryMolecule::RenumQueryData(const TDynInt32Array& NewNumbs) {
  // A number outside the map counts as deleted.
  auto newOf = [&](size_t i) { return i < NewNumbs.size() ? NewNumbs[i] : 0; };
  if (QAtoms) {
    // Runs backwards because AtFree moves the later items down.
    for (int32_t i = QAtoms->Count() - 1; i >= 0; --i) {
      TQueryAtom* q = QAtoms->At(i);
      q->NAtom = q->NAtom >= 0 ? newOf(size_t(q->NAtom)) : 0;
      if (q->NAtom <= 0) QAtoms->AtFree(i);
    }
    // The numbers were changed in place and may be out of order, which would mislead SearchAtom.
    QAtoms->Sort();
  }
  int32_t top = 0;
  for (int32_t v : NewNumbs) top = std::max(top, v);
  // Sized by the highest new number; an array that was empty stays empty.
  TDynBooleanArray fused(FNoFusedAroma.empty() ? 0 : size_t(top) + 1, false);
  for (size_t i = 1; i < FNoFusedAroma.size(); ++i)
    if (const int32_t j = newOf(i); j > 0 && size_t(j) < fused.size()) fused[j] = FNoFusedAroma[i];
  FNoFusedAroma = std::move(fused);
  // Slots that no old atom fills hold -1, no requirement, since 0 would forbid hydrogen.
  TDynInt32Array req(FRequiredH.empty() ? 0 : size_t(top) + 1, -1);
  for (size_t i = 1; i < FRequiredH.size(); ++i)
    if (const int32_t j = newOf(i); j > 0 && size_t(j) < req.size()) req[j] = FRequiredH[i];
  FRequiredH = std::move(req);
}

bool TQueryMolecule::CheckName(int32_t N, std::u16string_view Name) const {
  if (const TQueryAtom* q = IsQueryAtom(N)) return q->CheckName(Name);
  return TMolecule::CheckName(N, Name);
}

bool TQueryMolecule::HasQueryOptions() {
  return TMolecule::HasQueryOptions() || HasH0 || (QAtoms && QAtoms->Count() > 0) ||
         std::find(FNoFusedAroma.begin(), FNoFusedAroma.end(), true) != FNoFusedAroma.end() ||
         HasReqNh();
}

// An atom that still has room for a bond may have more neighbours in the target, so it is not an
// end; required hydrogens use up that room.
bool TQueryMolecule::IsTermAtom(int32_t N) const {
  return TMolecule::IsTermAtom(N) && !HasFreeValence(N, true);
}

void TQueryMolecule::PrepareForCompare(bool Force, bool AsQuery) {
  TMolecule::PrepareForCompare(Force, AsQuery);
  // Once prepared, the cached counts stay as they are, so a change of marks needs a call with
  // Force to take effect in a search.
  if (FQueryPrepared && !Force) return;
  FRequiredH.assign(size_t(AtomsCount()) + 1, 0);
  for (int32_t n = 1; n <= AtomsCount(); ++n) FRequiredH[n] = QueryNh(n);
  FHasNoFusedAromaAtom = HasNoFusedAromaAtom();
  FQueryPrepared = true;
}

// Mol and A1 are the target, A2 is the atom of this pattern.
bool TQueryMolecule::ValidAtomsCompare(TMolecule* Mol, TAtom* A1, TAtom* A2) {
  if (!Mol || !A1 || !A2) return false;
  if (!FQueryPrepared) PrepareForCompare(false, true);
  // An atom added after the preparation has no cached requirement.
  const int32_t r = RequiredH(A2->Num);
  // A positive count is a minimum and 0 is exact: with 2 wanted, 3 hydrogens pass and 1 fails;
  // with 0 wanted, 1 fails.
  if (r >= 0) {
    const int32_t have = Mol->GetRealNh(A1->Num);
    if ((r > 0 && have < r) || (r == 0 && have != 0)) return false;
  }
  if (NoFusedAroma(A2->Num)) {
    int32_t aroma = 0;
    for (const TNeighbour& e : A1->NB)
      if (e.N > 0 && e.Aroma) ++aroma;
    // An atom with more than two aromatic bonds lies where aromatic rings meet.
    if (aroma > 2) return false;
  }
  const TQueryAtom* q = IsQueryAtom(A2->Num);
  if (q && !q->CheckNameExt(A1->Name, SearchOptUseSepHWhenSearch(SearchOptions())))
    return false;
  return Mol->AtomsGreaterInt(this, A1, A2, q != nullptr);
}

// N1 and N2 are 1-based places in the neighbour lists of A1 and A2, not atom numbers.
bool TQueryMolecule::ValidBondsCompare(TMolecule* Mol, TAtom* A1, TAtom* A2, int32_t N1,
                                       int32_t N2) {
  if (N1 < 1 || N1 > MaxNeighbours || N2 < 1 || N2 > MaxNeighbours) return false;
  const TNeighbour& t = A1->NB[N1 - 1];
  const TNeighbour& q = A2->NB[N2 - 1];
  const bool fixed = SearchOptSSSearchFixedBondsInAromatic(SearchOptions());
  const int32_t td = BondOrderCode(t.Conn);
  // A negative code in the pattern names a set of allowed target bonds; a code without a case of
  // its own takes any bond.
  if (q.Conn < 0) {
    switch (q.Conn) {
    case -7: return td == 5;
    case -6: return (td == 2 || td == 6) && !t.Aroma;
    case -5: return (td == 1 || td == 2 || td == 5 || td == 6) && (!t.Aroma || fixed);
    case -4: return t.Aroma;
    case -3: return td == 1 || td == 2 || td == 3 || td == 8;
    case -2: return td == 5 || td == 6 || td == 7 || td == 9;
    default: return true;
    }
  }
  // An aromatic pattern bond takes aromatic target bonds whatever their order. The other way
  // round, an aromatic target bond is refused unless the option for fixed bonds lets the order
  // codes decide.
  if (q.Aroma) return t.Aroma;
  if (t.Aroma && !fixed) return false;
  const int32_t qd = BondOrderCode(q.Conn);
  const bool qRing = (qd >= 1 && qd <= 4) || qd == 8;
  // A pattern bond outside the ring codes compares the order alone, so it may match a ring bond. A
  // ring bond needs the very same code: 2 takes 2 and refuses 6.
  if (!qRing) return ChainBondOrder(qd) == ChainBondOrder(td);
  const bool tRing = (td >= 1 && td <= 4) || td == 8;
  return tRing && td == qd;
}

void TQueryMolecule::StoreQuery(TBaseStream& S, bool InNewFormat) {
  uint8_t flags = 0;
  // Set for an empty collection too, since the flag tells LoadQuery whether a stored collection
  // follows.
  if (QAtoms) flags |= qmfHasQAtoms;
  if (HasStereo) flags |= qmfHasStereo;
  if (InvertedStereo) flags |= qmfInvertedStereo;
  if (HasH0) flags |= qmfHasH0;
  if (InNewFormat) flags |= qmfNewFormat;
  if (FSingleHIsProcessed) flags |= qmfSingleHProcessed;
  S.WriteByte(flags);
  Store(S, true);
  if (QAtoms) QAtoms->Store(S);
  // One 16-bit number for each atom, with no count in front: the reader takes the number of atoms
  // from the molecule stored before.
  for (int32_t n = 1; n <= AtomsCount(); ++n) S.WriteInt16(static_cast<int16_t>(QueryNh(n)));
  if (!InNewFormat) return;
  std::vector<uint16_t> marked;
  for (size_t n = 1; n < FNoFusedAroma.size(); ++n)
    if (FNoFusedAroma[n]) marked.push_back(static_cast<uint16_t>(n));
  // The chunk is opened even with nothing to put in it, because the new-format flag makes
  // LoadQuery look for one.
  S.StartStore(marked.empty() ? 0 : qmxNoFusedAroma);
  if (!marked.empty()) {
    S.WriteWord(static_cast<uint16_t>(marked.size()));
    for (uint16_t n : marked) S.WriteWord(n);
  }
  S.EndStore();
}

std::unique_ptr<TQueryMolecule> TQueryMolecule::LoadQuery(TBaseStream& S) {
  auto m = std::make_unique<TQueryMolecule>();
  const uint8_t flags = S.ReadByte();
  // The molecule itself is read through the hook, so loading fails when none is set.
  if (!S.Valid() || !MolStoredFormHook) m->RaiseFail();
  try {
    MolStoredFormHook(*m, S, TMolStoredFormOp::msfLoad);
  } catch (const EColl&) {
    m->RaiseFail();
  }
  if (!S.Valid()) m->RaiseFail();
  m->QAtoms.reset();
  if (flags & qmfHasQAtoms) {
    // The rest of the store lies after the query atoms: when they cannot be read, nothing
    // after them can be found.
    try {
      m->QAtoms = TSortedColl::Load<TQueryAtoms>(S);
    } catch (const EColl&) {
      m->RaiseFail();
    }
    if (!S.Valid() || !m->QAtoms) m->RaiseFail();
    // A query of an atom the molecule does not have is dropped.
    if (m->QAtoms)
      for (int32_t i = m->QAtoms->Count() - 1; i >= 0; --i)
        if (TQueryAtom* q = m->QAtoms->At(i); q->NAtom < 1 || q->NAtom > m->AtomsCount())
          m->QAtoms->AtFree(i);
  } else {
    m->QAtoms = std::make_unique<TQueryAtoms>();
  }
  // Two bytes per atom must still be there, so a short stream fails before any mark is set.
  if (!MolDataCanRead(S, 2 * int64_t(m->AtomsCount()))) m->RaiseFail();
  for (int32_t n = 1; n <= m->AtomsCount(); ++n) m->SetAtomMark(n, ReqNhMark, S.ReadInt16());
  // The flags are taken as stored, not worked out from the atoms.
  m->HasStereo = flags & qmfHasStereo;
  m->InvertedStereo = flags & qmfInvertedStereo;
  m->HasH0 = flags & qmfHasH0;
  m->FSingleHIsProcessed = flags & qmfSingleHProcessed;
  if (flags & qmfNewFormat) {
    LoadMolDataChunk(S, [&](uint8_t x) {
      if (x & qmxNoFusedAroma) {
        const uint16_t count = S.ReadWord();
        if (!S.Valid() || !MolDataCanRead(S, 2 * int64_t(count))) m->RaiseFail();
        // SetNoFusedAroma ignores a number the molecule does not have, but the word is still read,
        // which keeps the stream in step.
        for (int32_t i = 0; i < count; ++i) m->SetNoFusedAroma(S.ReadWord(), true);
      }
      // Read after the atom list, as the two parts follow each other in the chunk.
      if (x & qmxAddData) MolStoredFormHook(*m, S, TMolStoredFormOp::msfLoadAddData);
    });
    if (!S.Valid()) m->RaiseFail();
  }
  return m;
}
