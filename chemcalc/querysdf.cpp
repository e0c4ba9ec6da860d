// Conversions of query molecules from plain molecules and into old editor molecules.
#include <string>

#include "chemcalc/oldedmol.h"
#include "chemcalc/querymol.h"
#include "core/zyxstr.h"

std::unique_ptr<TQueryMolecule> TQueryMolecule::CopyFromMolecule(const TMolecule* M) {
  auto q = MakeCopy(M);
  for (int32_t n = 1; n <= q->AtomsCount(); ++n) {
    const TAtom* a = q->AtomPtr(n - 1);
    if (a->AtomLabel == u"H0") {
      q->SetAtomMark(n, ReqNhMark, 0);
      q->HasH0 = true;
    }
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
      if (rest.size() < 2 || rest.front() != u'[' || rest.back() != u']') continue;
      TStringColl list(5, 5);
      std::u16string words(rest.substr(1, rest.size() - 2));
      size_t start = 0;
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
  if (ForView) return;
  for (int32_t n = 1; n <= std::min(AtomsCount(), Mol->AtomsCount()); ++n) {
    const int32_t r = QueryNh(n);
    if (r == 0) Mol->SetNumberStr(n - 1, u"H0");
    else if (r > 0) {
      const std::string k = std::to_string(r - 1);
      Mol->SetNumberStr(n - 1, u"nH>" + std::u16string(k.begin(), k.end()));
    }
  }
}
