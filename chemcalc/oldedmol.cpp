/*
 * Keeps element lists beside the atoms: the atom's name only marks it as "L " or "NL", and the
 * list is found by the atom's 0-based index. SetQueryAtom parses a text into such a list,
 * SearchQueryListAtom reads it back, and CopyAddData clones the lists so that two molecules never
 * share one. Store writes the molecule, then the lists as length-prefixed blocks, then the atom
 * labels as number strings, and Load must read them in that same order.
 */
#include "chemcalc/oldedmol.h"

#include <string>

#include "core/basestream.h"
#include "core/zyxstr.h"
#include "core/memstreams.h"
#include "core/zyxsys.h"
#include "molecule/atomlabels.h"
#include "molecule/atomlist.h"
#include "molecule/mol_data.h"
#include "molecule/moleculs.h"

namespace {

constexpr int32_t QueryListLimit = 5, QueryListDelta = 5;
// Smallest sizes in bytes, used to refuse a count before looping on it: a block has at least its
// 2-byte length, a number string a 2-byte index and a length byte. A count of 100 number strings
// thus needs 300 bytes left.
constexpr int64_t WordBlockHeader = 2, MinStoredNumString = 3;

// One stored TQueryStr read from the bytes of its word block; nil when it is refused.
std::unique_ptr<TQueryStr> LoadQueryBlock(TBaseStream& S, int32_t Len) {
  // Parsing from a copy of the block keeps a wrong count inside it from reading into the next
  // entry.
  std::string bytes(static_cast<size_t>(Len), '\0');
  if (Len > 0) S.Read(bytes.data(), Len);
  TFixedMemStream block(bytes);
  try {
    return TQueryStr::Load(block);
  } catch (const EFail&) {
    return nullptr;
  }
}

} // namespace

TQueryStr::TQueryStr(int32_t NAtom, std::u16string_view NewQStr) : N(NAtom - 1) {
  ParseAtomListText(NewQStr, true, StrColl, false);
  if (StrColl.Count() == 0) RaiseFail();
}

std::unique_ptr<TQueryStr> TQueryStr::Copy(const TQueryStr& P) {
  std::unique_ptr<TQueryStr> q(new TQueryStr());
  q->N = P.N;
  for (int32_t i = 0; i < P.StrColl.Count(); ++i)
    q->StrColl.Add(*const_cast<TStringColl&>(P.StrColl).At(i));
  return q;
}

std::unique_ptr<TQueryStr> TQueryStr::Load(TBaseStream& S) {
  std::unique_ptr<TQueryStr> q(new TQueryStr());
  q->N = S.ReadInt16();
  const int16_t count = S.ReadInt16();
  // Every short string takes at least its length byte.
  if (!S.Valid() || count <= 0 || !MolDataCanRead(S, count)) q->RaiseFail();
  for (int32_t i = 0; i < count; ++i) {
    std::u16string sym = S.ReadShortString();
    if (!S.Valid()) q->RaiseFail();
    if (!sym.empty()) q->StrColl.Add(sym);
  }
  if (q->StrColl.Count() == 0) q->RaiseFail();
  return q;
}

void TQueryStr::Store(TBaseStream& S) const {
  auto& list = const_cast<TStringColl&>(StrColl);
  S.WriteInt16(static_cast<int16_t>(N));
  S.WriteInt16(static_cast<int16_t>(list.Count()));
  for (int32_t i = 0; i < list.Count(); ++i) S.WriteShortString(*list.At(i));
}

std::unique_ptr<TOldEdMolecule> TOldEdMolecule::MakeCopy(const TMolecule* M) {
  return TMolecule::MakeCopy<TOldEdMolecule>(M);
}

std::unique_ptr<TOldEdMolecule> TOldEdMolecule::Duplicate(const T3DCoordMolecule* M) {
  return TMolecule::MakeCopy<TOldEdMolecule>(M);
}

bool TOldEdMolecule::CopyAddData(const TMolecule* M) {
  if (!T3DCoordMoleculeWithLists::CopyAddData(M)) return false;
  // Dropped first, so a source without lists leaves none behind from an earlier state.
  QueryList.reset();
  if (auto* ed = dynamic_cast<const TOldEdMolecule*>(M); ed && ed->QueryList) {
    QueryList = std::make_unique<TQueryStrColl>(QueryListLimit, QueryListDelta);
    for (int32_t i = 0; i < ed->QueryList->Count(); ++i)
      QueryList->Insert(TQueryStr::Copy(*ed->QueryList->At(i)).release());
  }
  CopyAtomLabelsFrom(M);
  return true;
}

void TOldEdMolecule::SetQueryAtom(TAtom* Atom, std::u16string_view QName) {
  if (!Atom || QName.empty()) return;
  // Tested before the plain generic texts, as the suffix becomes a charge: "Q+" gives the name "Q
  // " and charge +1, "A~" gives "A " and -1.
  if (IsSuffixedGenericQueryAtom(QName)) {
    Atom->Name = PadAtomName(QName.substr(0, 1));
    Atom->Charge = QName[1] == u'+' ? 1 : -1;
    return;
  }
  if (IsGenericQueryAtomText(QName)) {
    Atom->Name = PadAtomName(QName);
    return;
  }
  std::unique_ptr<TQueryStr> q;
  try {
    // The list is built before the atom is touched, so a text that yields no symbol leaves both
    // the name and QueryList as they were.
    q = std::make_unique<TQueryStr>(Atom->Num, QName);
  } catch (const EFail&) {
    return;
  }
  if (!QueryList) QueryList = std::make_unique<TQueryStrColl>(QueryListLimit, QueryListDelta);
  // The text is upper-cased for the search, so "not[C,N]" is also marked "NL"; the list itself
  // holds only the symbols.
  Atom->Name = AsciiUpperCase(QName).find(u"NOT") != std::u16string::npos ? u"NL" : u"L ";
  QueryList->Insert(q.release());
}

void TOldEdMolecule::SearchQueryListAtom(int32_t N, TStringColl& QList, bool DoPad) const {
  if (!QueryList) return;
  for (int32_t i = 0; i < QueryList->Count(); ++i) {
    TQueryStr* q = QueryList->At(i);
    if (q->N != N) continue;
    for (int32_t k = 0; k < q->StrColl.Count(); ++k) {
      const std::u16string& s = *q->StrColl.At(k);
      QList.Add(DoPad ? PadAtomName(s) : s);
    }
    // Setting a list again adds another entry for the same atom, and the earliest one wins.
    return;
  }
}

void TOldEdMolecule::SetIsotope(int32_t N, int32_t NewIsotope) {
  if (N >= 0 && N < AtomsCount()) AtomPtr(N)->Isotope = NewIsotope;
}

std::unique_ptr<TOldEdMolecule> TOldEdMolecule::Load(TBaseStream& S, uint8_t& FutVer) {
  FutVer = S.ReadByte();
  if (!S.Valid()) throw EFail(&S);
  std::unique_ptr<TOldEdMolecule> m;
  try {
    m = T3DCoordMolecule::Load<TOldEdMolecule>(S);
  } catch (const EColl&) {
    // A damaged molecule is refused like the rest of the store.
    throw EFail(&S);
  }
  const int16_t n = S.ReadInt16();
  if (!S.Valid() || n < 0 || !MolDataCanRead(S, WordBlockHeader * n)) m->RaiseFail();
  for (int32_t i = 0; i < n; ++i) {
    int64_t pos;
    int32_t len;
    StartLoadWordBlock(S, pos, len);
    if (!S.Valid() || !MolDataCanRead(S, len)) m->RaiseFail();
    // LoadQueryBlock has consumed the whole block even when it refuses the entry, so a bad list is
    // skipped and reading goes on with the next.
    if (auto q = LoadQueryBlock(S, len)) {
      if (!m->QueryList)
        m->QueryList = std::make_unique<TQueryStrColl>(QueryListLimit, QueryListDelta);
      m->QueryList->Insert(q.release());
    }
    EndLoadWordBlock(S, pos, len);
    if (!S.Valid()) m->RaiseFail();
  }
  const int16_t count = S.ReadInt16();
  if (!S.Valid() || count < 0 || !MolDataCanRead(S, MinStoredNumString * count)) m->RaiseFail();
  for (int32_t i = 0; i < count; ++i) {
    std::unique_ptr<TNumString> ns;
    try {
      ns = TNumString::Load(S);
    } catch (const EFail&) {
    }
    // A number string that fails to load is skipped only while the stream is still valid; a failed
    // stream ends the whole load.
    if (!S.Valid()) m->RaiseFail();
    if (ns) m->SetNumberStr(ns->N, ns->S);
  }
  return m;
}

void TOldEdMolecule::Store(TBaseStream& S, uint8_t FutVer) {
  S.WriteByte(FutVer);
  // Stored without add data, because the lists and labels follow in this format's own layout.
  T3DCoordMolecule::Store(S, false);
  const int32_t n = QueryList ? QueryList->Count() : 0;
  S.WriteInt16(static_cast<int16_t>(n));
  for (int32_t i = 0; i < n; ++i) {
    int64_t pos;
    StartStoreWordBlock(S, pos);
    QueryList->At(i)->Store(S);
    EndStoreWordBlock(S, pos);
  }
  int32_t m = 0;
  // Counted in a pass of its own, since the count stands before the strings in the stream.
  for (int32_t a = 1; a <= AtomsCount(); ++a)
    if (!AtomOf(a)->AtomLabel.empty()) ++m;
  S.WriteInt16(static_cast<int16_t>(m));
  for (int32_t a = 1; a <= AtomsCount(); ++a)
    if (!AtomOf(a)->AtomLabel.empty()) TNumString(a - 1, AtomOf(a)->AtomLabel).Store(S);
}
