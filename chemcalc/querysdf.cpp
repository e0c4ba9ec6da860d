// Conversions of query molecules: from SD records (the system's own "QATOM"... items or the
// molfile's query features), from plain molecules with query names, and back into SD records
// and old editor molecules.
#include <algorithm>
#include <string>

#include "chemcalc/kekulize.h"
#include "chemcalc/oldedmol.h"
#include "chemcalc/querymol.h"
#include "chemfiles/ctflines2000.h"
#include "chemfiles/molfiletext.h"
#include "chemfiles/molprops.h"
#include "chemfiles/sdfmol.h"
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/atomlist.h"

namespace {

// The item names of the system's own query form.
constexpr std::u16string_view kQAtoms = u"QATOMS", kQAtom = u"QATOM";
// A mark item reads "atom,Hk" and a bond item "atom,atom,WORD". The plural name holds the count,
// and the singular one with 1, 2, ... added holds the entries.
constexpr std::u16string_view kQAMarks = u"QAMARKS", kQAMark = u"QAMARK";
constexpr std::u16string_view kQBonds = u"QBONDS", kQBond = u"QBOND";

// The words of the query bond codes -1 .. -5; -6 and -7 have none.
constexpr std::u16string_view kQueryBondWords[] = {u"ANY", u"CHAIN", u"RING", u"AROMA", u"S/D"};

// Lists longer than this go into the alias; an "M  ALS" line holds no more.
constexpr int32_t kMaxAtomListLine = 5;

// The molfile reader's options for a query file: no R/X atom, aromaticity or valence checks,
// queries allowed, no label checks, abbreviations and empty atoms kept.
constexpr uint32_t kQueryMolfileFlags = m2sSkipRXAtoms | m2sNoAtomLimitNoAroma |
                                        m2sNoValenceCheck | m2sNoLabelChecks | m2sAllowQuery |
                                        m2sNoExpand | m2sKeepEmptyAtoms;

// Hydrogens a query kekulization may place (pyrrole-type nitrogens written without H).
constexpr int32_t kKekulizeMaxNHToAdd = 3;

const TCharSet kComma(u",");

std::u16string Word(int32_t N, std::u16string_view S) { return TrimStr(ExtractWord(N, S, kComma)); }

// The word has to be in upper case already. "RING" at index 2 gives -3; 0 means that the word is
// unknown.
int32_t QueryBondCode(std::u16string_view Word) {
  for (size_t i = 0; i < std::size(kQueryBondWords); ++i)
    if (Word == kQueryBondWords[i]) return -static_cast<int32_t>(i) - 1;
  return 0;
}

// The number an item holds; false when it holds none.
bool ItemNumber(const TSDFMolecule& M, std::u16string_view Name, int32_t& V) {
  return TryParseInt(TrimStr(M.GetDes(Name, true)), V);
}

// How many numbered items a count item may name: each needs an item of its own, so a count
// beyond the record's items names some that are not there.
int32_t NumberedItems(const TSDFMolecule& M, int32_t Count) {
  // A negative count, or a molecule without a record, gives 0, so the loops over numbered items do
  // not run.
  const int32_t items = M.SDFRec ? M.SDFRec->ItemCount() : 0;
  return std::clamp(Count, 0, items);
}

// Expects a symbol padded to two characters: "A " matches, a bare "A" does not. Callers take 0 as
// "not a generic symbol".
int32_t SymbolKind(std::u16string_view S) {
  if (S == u"A ") return qa_Any;
  if (S == u"AH") return qa_AnyH;
  if (S == u"Q ") return qa_Hetero;
  return 0;
}

} // namespace

std::unique_ptr<TQueryMolecule> TQueryMolecule::CopyFromSDFMol(const TSDFMolecule* M,
                                                               bool DoProcessH) {
  auto q = MakeCopyExt(M, false, true);
  q->SetInfoFromSDFMol(M, DoProcessH);
  return q;
}

// Goes beyond CopyFromSDFMol by kekulizing the copy and reworking its charged oxygens and ring
// bonds. Research comes last, and only if the molecule is not in that state already.
std::unique_ptr<TQueryMolecule> TQueryMolecule::CopyFromSDFMolExt(const TSDFMolecule* M,
                                                                  bool DoProcessH) {
  auto q = CopyFromSDFMol(M, DoProcessH);
  KekulizeMoleculeSimple(q.get(), true, kKekulizeMaxNHToAdd, kekBySystem);
  q->AddChargedO();
  q->MakeRingBonds(false, false);
  if (!q->Researched()) q->Research();
  return q;
}

// Returns nullptr when the reader yields no molecule. Single hydrogens are processed, as
// DoProcessH is passed as true.
std::unique_ptr<TQueryMolecule> TQueryMolecule::LoadFromMolFile(std::u16string_view MolFileName) {
  std::unique_ptr<TSDFMolecule> m = MolfileToMol(MolFileName, true, kQueryMolfileFlags);
  if (!m) return nullptr;
  return CopyFromSDFMol(m.get(), true);
}

// Fills the query data from one of two sources, never a mix. If at least one of the three count
// items holds a number, only the numbered items are read; otherwise the atom lines, atom lists and
// aliases are. Entries that cannot be used are skipped, not reported.
void TQueryMolecule::SetInfoFromSDFMol(const TSDFMolecule* M, bool DoProcessH) {
  if (!M) return;
  int32_t marks = 0, bonds = 0, atoms = 0;
  const bool hasMarks = ItemNumber(*M, kQAMarks, marks);
  const bool hasBonds = ItemNumber(*M, kQBonds, bonds);
  const bool hasAtoms = ItemNumber(*M, kQAtoms, atoms);
  const bool items = hasMarks || hasBonds || hasAtoms;
  for (int32_t n = 1; n <= AtomsCount(); ++n) {
    SetAtomMark(n, SourceAtomMark, n);
    // -1 stands for "no requirement", which differs from 0, a demand for no hydrogens.
    SetAtomMark(n, ReqNhMark, -1);
    if (items) continue;
    // In a molfile atom line a hydrogen count of 1 means H0 (2 would mean H1), hence the mark of
    // 0.
    if (const TAtomLine* line = M->GetAtomLine(n); line && (line->H0 == 1 || line->Hydrogens == 1)) {
      SetAtomMark(n, ReqNhMark, 0);
      HasH0 = true;
    }
  }
  if (!QAtoms) QAtoms = std::make_unique<TQueryAtoms>();
  auto inMolecule = [this](int32_t n) { return n >= 1 && n <= AtomsCount(); };
  auto addQuery = [&](std::unique_ptr<TQueryAtom> q) {
    // The first query for an atom wins, and later ones for it are dropped. Ownership passes to
    // QAtoms only on insertion; a refused query is freed with q.
    if (inMolecule(q->NAtom) && !IsQueryAtom(q->NAtom)) QAtoms->Insert(q.release());
  };
  // Set by a required count above 0, and then keeps ProcessSingleH from running at the end.
  bool keepH = false;
  if (items) {
    for (int32_t i = 1; i <= NumberedItems(*M, marks); ++i) {
      const std::u16string v = M->GetDes(std::u16string(kQAMark) + IntStr(i), true);
      const std::u16string h = Word(2, v);
      int32_t atom, k;
      // "3,H2" gives atom 3 and k = 2. A missing or negative number, a small "h" or an atom
      // outside the molecule skips the item.
      if (!TryParseInt(Word(1, v), atom) || !inMolecule(atom) || !h.starts_with(u'H') ||
          !TryParseInt(std::u16string_view(h).substr(1), k) || k < 0)
        continue;
      SetAtomMark(atom, ReqNhMark, k);
      if (k == 0) HasH0 = true;
      else keepH = true;
    }
    for (int32_t i = 1; i <= NumberedItems(*M, bonds); ++i) {
      const std::u16string v = M->GetDes(std::u16string(kQBond) + IntStr(i), true);
      int32_t a1, a2;
      const int32_t code = QueryBondCode(AsciiUpperCase(Word(3, v)));
      if (!TryParseInt(Word(1, v), a1) || !TryParseInt(Word(2, v), a2) || !inMolecule(a1) ||
          !inMolecule(a2) || a1 == a2 || code == 0)
        continue;
      SetBond(a1, a2, code, true);
    }
    for (int32_t i = 1; i <= NumberedItems(*M, atoms); ++i) {
      // An item that raises EFail costs only its own query atom; the loop goes on with the next.
      try {
        addQuery(TQueryAtom::InitFromCpss(M->GetDes(std::u16string(kQAtom) + IntStr(i), true)));
      } catch (const EFail&) {
      }
    }
  } else {
    // Atom line symbols are read before the properties, so with addQuery's first-wins rule a
    // generic symbol here beats a list or alias on the same atom. Case does not matter: "q"
    // becomes "Q ".
    for (int32_t n = 1; n <= AtomsCount(); ++n)
      if (const TAtomLine* line = M->GetAtomLine(n))
        if (const int32_t kind = SymbolKind(AsciiUpperCase(PadAtomName(TrimStr(line->Symbol)))))
          addQuery(std::make_unique<TQueryAtom>(n, kind, nullptr));
    TMolProperty* p = nullptr;
    // The loop has no step of its own; GetNextProperty moves both i and p on, which is why
    // continue is enough inside.
    for (int32_t i = 0; M->GetNextProperty(i, p);) {
      if (p->Name == AtomListKey) {
        TStrColl symbols;
        int32_t atom = 0;
        bool negative = false;
        if (!M->GetAtomList(*p, atom, symbols, negative, true) || symbols.Count() == 0) continue;
        TStringColl list(5, 5);
        for (int32_t k = 0; k < symbols.Count(); ++k) list.Add(PadAtomName(TrimStr(symbols.At(k))));
        addQuery(std::make_unique<TQueryAtom>(atom, negative ? qa_NotList : qa_List, &list));
      } else if (p->Name == AliasKey) {
        int32_t atom = 0;
        std::u16string alias;
        p->GetAlias(atom, alias);
        alias = TrimStr(alias);
        if (!inMolecule(atom)) continue;
        // The alias must spell the generic symbol exactly; the atom line's symbol may not.
        if (const int32_t kind = SymbolKind(PadRight(alias, 2))) {
          addQuery(std::make_unique<TQueryAtom>(atom, kind, nullptr));
          continue;
        }
        TStringColl list(5, 5);
        if (!ParseAtomListText(alias, true, list, true) || list.Count() == 0) continue;
        TStringColl padded(5, 5);
        for (int32_t k = 0; k < list.Count(); ++k) padded.Add(PadAtomName(*list.At(k)));
        // Negation is taken from the alias text, in any case: "not[C,N]" gives qa_NotList and
        // "[C,N]" gives qa_List.
        const bool negative = AsciiUpperCase(alias).find(u"NOT") != std::u16string::npos;
        addQuery(std::make_unique<TQueryAtom>(atom, negative ? qa_NotList : qa_List, &padded));
      }
    }
  }
  if (DoProcessH && !keepH) ProcessSingleH();
  // Comes after the query bonds and atoms are in place, whichever source they came from.
  SearchStereo();
}

// Writes the query in one of the two forms that SetInfoFromSDFMol reads: molfile features when
// ISISStyle is set, numbered items otherwise.
void TQueryMolecule::SetInfoToSDFMol(TSDFMolecule* M, bool ISISStyle, uint8_t MolWriteOptions) const {
  if (!M) return;
  // Both styles add to what this call leaves in M, so it has to come first.
  M->RefreshSDF(MolWriteOptions);
  if (ISISStyle) {
    if (QAtoms)
      for (int32_t i = 0; i < QAtoms->Count(); ++i) {
        const TQueryAtom* q = QAtoms->At(i);
        TAtomLine* line = M->GetAtomLine(q->NAtom);
        if (!line) continue;
        const int32_t entries = q->List ? q->List->Count() : 0;
        switch (q->qa_Type) {
        case qa_Any:
        case qa_AnyH:
        case qa_Hetero:
          line->Symbol = PadAtomName(TQueryAtom::KindSymbol(q->qa_Type));
          M->DeleteAtomAlias(q->NAtom);
          break;
        case qa_List:
        case qa_NotList:
          // A list without entries leaves the atom line and alias as they are.
          if (entries == 0) break;
          // Five entries still become an atom list with the symbol "L "; a sixth moves the whole
          // list into the alias, where a leading "not" marks negation.
          if (entries <= kMaxAtomListLine) {
            TStrColl list;
            for (int32_t k = 0; k < entries; ++k) list.PushStr(TrimStr(*q->List->At(k)));
            line->Symbol = u"L ";
            M->DeleteAtomAlias(q->NAtom);
            M->SetAtomList(q->NAtom, list, q->qa_Type == qa_NotList);
          } else {
            M->SetAtomAlias(q->NAtom, (q->qa_Type == qa_NotList ? u"not" : u"") + q->GetAsList());
          }
          break;
        default:
          break;
        }
      }
    // Only a requirement of exactly 0 is written in this style, using the same two fields that the
    // reader tests for 1.
    for (int32_t n = 1; n <= AtomsCount(); ++n)
      if (TAtomLine* line = M->GetAtomLine(n); line && QueryNh(n) == 0) {
        line->Hydrogens = 1;
        line->H0 = 1;
      }
    // No count item may be written here, since a single one would make the reader ignore the
    // molfile features set above.
    return;
  }
  if (QAtoms) {
    M->PutDes(kQAtoms, IntStr(QAtoms->Count()));
    for (int32_t i = 0; i < QAtoms->Count(); ++i)
      M->PutDes(std::u16string(kQAtom) + IntStr(i + 1), QAtoms->At(i)->GetForCpss());
  }
  int32_t marks = 0;
  for (int32_t n = 1; n <= AtomsCount(); ++n)
    if (const int32_t r = QueryNh(n); r >= 0)
      M->PutDes(std::u16string(kQAMark) + IntStr(++marks), IntStr(n) + u",H" + IntStr(r));
  // Written even when it is 0. The reader needs just one numeric count item to choose the item
  // form, so a query without marks is still recognised.
  M->PutDes(kQAMarks, IntStr(marks));
  int32_t bonds = 0;
  // Taking b above a visits each pair once. Code -3 gives index 2, "RING"; -6 and -7 fall outside
  // the test, as the table has no words for them.
  for (int32_t a = 1; a <= AtomsCount(); ++a)
    for (int32_t b = a + 1; b <= AtomsCount(); ++b)
      if (const int32_t code = GetBond(a, b); code <= -1 && code >= -5)
        M->PutDes(std::u16string(kQBond) + IntStr(++bonds),
                  IntStr(a) + u"," + IntStr(b) + u"," + std::u16string(kQueryBondWords[-code - 1]));
  if (bonds > 0) M->PutDes(kQBonds, IntStr(bonds));
}

// Derives query atoms from names: the generic symbols map directly, while lists are parsed from
// LongName. Marks and query atoms count from 1, AtomPtr from 0.
std::unique_ptr<TQueryMolecule> TQueryMolecule::CopyFromMolecule(const TMolecule* M) {
  auto q = MakeCopy(M);
  for (int32_t n = 1; n <= q->AtomsCount(); ++n) {
    const TAtom* a = q->AtomPtr(n - 1);
    if (a->AtomLabel == u"H0") {
      q->SetAtomMark(n, ReqNhMark, 0);
      q->HasH0 = true;
    }
    // A query atom already in the copy is kept; the name is not read a second time.
    if (q->IsQueryAtom(n)) continue;
    if (a->Name == u"A ") q->AddQueryAtom(n, qa_Any, u"");
    else if (a->Name == u"AH") q->AddQueryAtom(n, qa_AnyH, u"");
    else if (a->Name == u"Q ") q->AddQueryAtom(n, qa_Hetero, u"");
    else if (a->Name == u"L " || a->Name == u"NL") {
      std::u16string_view rest = a->LongName;
      int32_t kind = qa_List;
      if (rest.starts_with(u"not")) {
        kind = qa_NotList;
        rest.remove_prefix(3);
      }
      // The size test also keeps the subtraction of 2 below from wrapping round. "[]" passes but
      // yields no words, so no query atom is added.
      if (rest.size() < 2 || rest.front() != u'[' || rest.back() != u']') continue;
      TStringColl list(5, 5);
      std::u16string words(rest.substr(1, rest.size() - 2));
      size_t start = 0;
      // Splits at commas and drops empty words: "C,,N" gives "C " and "N ". The last word is the
      // one with no comma after it.
      for (;;) {
        const size_t p = words.find(u',', start);
        const std::u16string w = TrimStr(words.substr(start, p == words.npos ? words.npos : p - start));
        if (!w.empty()) list.Add(PadAtomName(w));
        if (p == words.npos) break;
        start = p + 1;
      }
      if (list.Count() > 0) q->QAtoms->Insert(new TQueryAtom(n, kind, &list));
    }
  }
  return q;
}

void TQueryMolecule::SetInfoToEdMolecule(TOldEdMolecule* Mol, bool ForView) const {
  if (!Mol) return;
  if (QAtoms)
    for (int32_t i = 0; i < QAtoms->Count(); ++i) {
      const TQueryAtom* q = QAtoms->At(i);
      // The editor molecule may have fewer atoms than the query; entries without a counterpart are
      // passed over.
      if (q->NAtom < 1 || q->NAtom > Mol->AtomsCount()) continue;
      TAtom* a = Mol->AtomPtr(q->NAtom - 1);
      switch (q->qa_Type) {
      case qa_Any: Mol->SetQueryAtom(a, u"A "); break;
      case qa_Hetero: Mol->SetQueryAtom(a, u"Q "); break;
      case qa_AnyH: Mol->SetQueryAtom(a, u"AH"); break;
      case qa_List: Mol->SetQueryAtom(a, q->GetAsList()); break;
      case qa_NotList: Mol->SetQueryAtom(a, u"not" + q->GetAsList()); break;
      default: break;
      }
    }
  // For viewing, only the atom symbols are set; the hydrogen requirements stay out of the number
  // strings.
  if (ForView) return;
  for (int32_t n = 1; n <= std::min(AtomsCount(), Mol->AtomsCount()); ++n) {
    const int32_t r = QueryNh(n);
    if (r == 0) Mol->SetNumberStr(n - 1, u"H0");
    else if (r > 0) {
      // The count is a minimum, written as "more than one less": a requirement of 2 becomes
      // "nH>1".
      Mol->SetNumberStr(n - 1, u"nH>" + IntStr(r - 1));
    }
  }
}
