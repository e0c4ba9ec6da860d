/*
 * Keeps one process-wide set of group templates, loaded on first use, and answers lookups by
 * abbreviation and by structure. InitBioSeqGroups has to run first, because BioGroupsTemplates
 * loads under the lock it creates and returns null without it. FindGroupsByShortName supplies the
 * candidates that GetEqualGroup then compares by structure.
 */
#include "molecule/bioseqgroups.h"

#include <optional>

#include "containers/zyxlocks.h"
#include "core/basestream.h"
#include "core/workbudget.h"
#include "core/zyxstr.h"
#include "molecule/moleculeproxy.h"

namespace {

TZYXCriticalSection* GGroupsCS = nullptr;                  // owned by the module
std::atomic<TBioMolGroupsTemplates*> GGroups{nullptr};      // owned by the module

// Folds only A to Z; any other character must match exactly. Nothing is trimmed here, so callers
// trim the text they search for.
bool SameAsciiCase(std::u16string_view A, std::u16string_view B) {
  if (A.size() != B.size()) return false;
  auto low = [](char16_t c) { return c >= u'A' && c <= u'Z' ? char16_t(c + 32) : c; };
  for (size_t i = 0; i < A.size(); ++i)
    if (low(A[i]) != low(B[i])) return false;
  return true;
}

} // namespace

TBioMolGroupsTemplates::TBioMolGroupsTemplates() : FTemplCont(std::make_unique<TBioSeqMolGroups>(10, 10)) {}

TBioMolGroupsTemplates::~TBioMolGroupsTemplates() = default;

void TBioMolGroupsTemplates::LoadFrom(TBaseStream& S) {
  RequireTemplateSignature(S, BioSeqGroupsSignature, BioSeqGroupsVersion);
  // The assignment comes after the whole collection is read, so a throw on bad data leaves the
  // previous collection in place.
  FTemplCont = GetTemplContClass()(S);
}

void TBioMolGroupsTemplates::Store(TBaseStream& S) {
  WriteTemplateSignature(S, BioSeqGroupsSignature, BioSeqGroupsVersion);
  FTemplCont->Store(S);
}

bool TBioMolGroupsTemplates::SaveToFile(const std::u16string& FileName) {
  return StoreObjectToFile(FileName, [this](TBaseStream& S) { Store(S); });
}

TBioAtomSubMoleculeTemplate* TBioMolGroupsTemplates::Template(int32_t Index) const {
  if (Index < 0 || Index >= Count()) return nullptr;
  return FTemplCont->At(Index);
}

TTemplateBsqGroupInfo* TBioMolGroupsTemplates::GetTemplateGroupInfo(int32_t Index) const {
  TBioAtomSubMoleculeTemplate* t = Template(Index);
  return t ? dynamic_cast<TTemplateBsqGroupInfo*>(t->ExtInfo.get()) : nullptr;
}

int32_t TBioMolGroupsTemplates::Search(std::u16string_view Name) const {
  std::u16string name = TrimStr(Name);
  for (int32_t i = 0; i < Count(); ++i)
    if (TTemplateBsqGroupInfo* g = GetTemplateGroupInfo(i))
      if (SameAsciiCase(g->ShortName(), name)) return i;
  return -1;
}

void TBioMolGroupsTemplates::FindGroupsByShortName(std::u16string_view Text,
                                                   TDynInt32Array& Indexes) const {
  std::u16string text = TrimStr(Text);
  Indexes.clear();
  for (int32_t i = 0; i < Count(); ++i)
    if (TTemplateBsqGroupInfo* g = GetTemplateGroupInfo(i))
      for (const std::u16string& s : g->ShortNames)
        if (SameAsciiCase(s, text)) {
          Indexes.push_back(i);
          // One match is enough: a group enters the list once even if several of its short names
          // fit, and the indexes stay ascending.
          break;
        }
}

std::unique_ptr<TGroupBioSubMolecule>
TBioMolGroupsTemplates::GetEqualGroup(TMolecule* Mol, std::u16string_view Abbrev,
                                      TDynInt32Array* Map) const {
  if (!Mol) return nullptr;
  TDynInt32Array found;
  FindGroupsByShortName(Abbrev, found);
  // Made outside the loop, so all candidates draw on the same budget.
  TOffFileBudget budget;
  for (int32_t i : found) {
    TBioAtomSubMoleculeTemplate* t = Template(i);
    if (!t || !t->SubMolecule) continue;
    std::optional<TDynInt32Array> map =
        MatchTemplate(*t->SubMolecule, *Mol, TemplateSearchOptions(), nullptr, budget);
    if (!map) continue;
    // Written only on a match; when null is returned the caller's map is as it was.
    if (Map) *Map = std::move(*map);
    auto g = TNonTemplateBioSubMolecule::MakeCopy<TGroupBioSubMolecule>(t->SubMolecule.get());
    ApplyGroupInfoToSubMol(g.get(), GetTemplateGroupInfo(i));
    return g;
  }
  return nullptr;
}

void GetGroupsLocked(std::unique_ptr<TBioMolGroupsTemplates> (*Make)(),
                     std::atomic<TBioMolGroupsTemplates*>& Groups,
                     TZYXAbstractCriticalSection* CS, bool RaiseE) {
  // The acquire load pairs with the release store below, so once the set is published callers skip
  // the lock and still see a fully built object.
  if (!CS || Groups.load(std::memory_order_acquire)) return;
  try {
    CS->Enter();
    // Declared after Enter, so the lock is left on every path out, including a throw from Make,
    // but not when Enter itself fails.
    struct TLeave {
      TZYXAbstractCriticalSection* C;
      ~TLeave() { C->Leave(); }
    } leave{CS};
    // Checked again under the lock, since another thread may have loaded the set while this one
    // waited. If Make throws, nothing is stored and the next call tries again.
    if (!Groups.load(std::memory_order_relaxed)) Groups.store(Make().release(), std::memory_order_release);
  } catch (...) {
    if (RaiseE) throw;
  }
}

TBioMolGroupsTemplates* BioGroupsTemplates(bool RaiseE) {
  GetGroupsLocked([] { return TBioMolGroupsTemplates::LoadFromRes(); }, GGroups, GGroupsCS, RaiseE);
  return GGroups.load(std::memory_order_acquire);
}

namespace {

// Passes false for RaiseE, so a failed load reads as "not a standard group" instead of throwing.
bool IsStdGroupName(std::u16string_view Abbr) {
  TBioMolGroupsTemplates* g = BioGroupsTemplates(false);
  if (!g) return false;
  TDynInt32Array found;
  g->FindGroupsByShortName(Abbr, found);
  return !found.empty();
}

} // namespace

void InitBioSeqGroups() {
  if (!GGroupsCS) GGroupsCS = new TZYXCriticalSection();
  IsStdBsqGroupHook = IsStdGroupName;
}

void DoneBioSeqGroups() {
  // The hook goes first, so that no new name query through it can reload or reach the set being
  // deleted.
  IsStdBsqGroupHook = nullptr;
  delete GGroups.exchange(nullptr);
  FreeAndNilObj(GGroupsCS);
}
