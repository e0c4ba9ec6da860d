/*
 * Carries enhanced stereo groups between the labels on a molecule's atoms, the property lines of a
 * file and the V3000 COLLECTION block. For writing, CollectMolEnhStereo gathers the labels into a
 * TEnhStereoColl, whose groups TCollection3000 turns into named lines and writes. For reading,
 * ReadCollLines keeps the block's lines, CollectEnhStereo picks out the stereo ones, and ApplyTo
 * sets the labels on the atoms. Collections of other kinds stay as lines and go back out with
 * Write.
 */
#include "chemfiles/coll3000.h"

#include "molecule/atomsubmol.h"

#include "chemfiles/lines3000.h"
#include "chemfiles/molprops.h"
#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/atomextinfo.h"
#include "molecule/moleculs.h"

namespace {

constexpr std::u16string_view kAbsName = u"MDLV30/STEABS";
constexpr std::u16string_view kRelName = u"MDLV30/STEREL";
constexpr std::u16string_view kRacName = u"MDLV30/STERAC";
constexpr std::u16string_view kAbsLabel = u"abs";
constexpr std::u16string_view kOrPrefix = u"or";
constexpr std::u16string_view kAndPrefix = u"&";
constexpr std::u16string_view kAtomsKey = u"ATOMS";
// Index of column 10, the last digit of an attribute line's group number (blank on a value line).
constexpr size_t kAttrGroupEnd = 9;

} // namespace

// ---- TEnhStereoColl ----

void* TEnhStereoColl::KeyOf(void* Item) const { return IntKey(FromItem(Item)->Num); }

int32_t TEnhStereoColl::Compare(void* Key1, void* Key2) const { return CompareIntKeys(Key1, Key2); }

// Finds the group by number or makes it with an empty name. A group's atom line and its name line
// may thus come in either order, each completing what the other began.
TEnhStereo* TEnhStereoColl::GetAttr(int32_t Num) {
  int32_t i;
  if (Search(IntKey(Num), i)) return At(i);
  auto* g = new TEnhStereo(u"", Num);
  Insert(g);
  return g;
}

// The collection is searched by number, so a name has to be looked for group by group.
TEnhStereo* TEnhStereoColl::GetAttr(std::u16string_view AttrName) {
  for (TEnhStereo* g : *this)
    if (g->AttrName == AttrName) return g;
  // A number taken by a group read from the lines is not given twice.
  int32_t i;
  // With LastNum at 0 and groups 1 and 2 already read from lines, a new name gets 3.
  do ++LastNum;
  while (Search(IntKey(LastNum), i));
  auto* g = new TEnhStereo(AttrName, LastNum);
  Insert(g);
  return g;
}

// An empty name means the atom has no label and adds no group, so callers can pass each atom's
// attribute without testing it.
void TEnhStereoColl::AddEnhStereo(int32_t AtomNum, std::u16string_view Name) {
  if (Name.empty()) return;
  GetAttr(Name)->AtomNums.push_back(AtomNum);
}

void TEnhStereoColl::AddEnhStereo(const TDynInt32Array& AtomNums, std::u16string_view Name) {
  if (Name.empty()) return;
  TDynInt32Array& a = GetAttr(Name)->AtomNums;
  if (a.size() < AtomNums.size()) a.resize(AtomNums.size());
  std::copy(AtomNums.begin(), AtomNums.end(), a.begin());
}

// Takes one property line, which either names a group or lists its atoms. It is tried as a name
// first, and only a known group label or "abs" counts as one; anything else is read again as
// numbers, with cnt set back to 0 to start from the first entry.
void TEnhStereoColl::ReadEnhStereoProp(const TMolProperty& MP) {
  int32_t cnt = 0, num = 0;
  std::u16string text;
  if (MP.GetNextAttr(cnt, num, text) &&
      (IsEnhStereoGroupLabel(TrimStr(text)) || TrimStr(text) == kAbsLabel)) {
    GetAttr(num)->AttrName = TrimStr(text);
    return;
  }
  int32_t group = 0, atom = 0;
  TEnhStereo* g = nullptr;
  cnt = 0;
  // The writer's atom lines are integer attribute lines (group in columns 7-10, then the
  // count and the atoms); value lines (count in 7-9, then group and atom pairs) are read too.
  const std::u16string line = MP.FirstLine();
  // A line shorter than ten characters has no digit there and is read as a value line.
  const bool attrLine = line.size() > kAttrGroupEnd && line[kAttrGroupEnd] >= u'0' &&
                        line[kAttrGroupEnd] <= u'9';
  while (attrLine ? MP.GetNextAttr(cnt, group, atom) : MP.GetNextValue(cnt, group, atom)) {
    // The group is looked up at the first atom, so a line without atoms leaves no empty group
    // behind.
    if (!g) g = GetAttr(group);
    g->AtomNums.push_back(atom);
  }
}

// Groups that never got a name are left out, and so are atom numbers the molecule has no atom for.
// Numbers count from 1 while AtomPtr counts from 0, hence the a - 1.
void TEnhStereoColl::ApplyTo(TMolecule& Mol) const {
  for (TEnhStereo* g : const_cast<TEnhStereoColl&>(*this)) {
    if (g->AttrName.empty()) continue;
    for (int32_t a : g->AtomNums)
      if (Mol.AtomPtr(a - 1)) Mol.SetEnhStereo(a, g->AttrName);
  }
}

// The group's number is carried over: or-group 1 becomes "MDLV30/STEREL1" and and-group 2
// "MDLV30/STERAC2". Any other label gives an empty name, which TCollection3000::AddEnhStereo
// skips.
std::u16string EnhStereoCollectionName(std::u16string_view Label) {
  int32_t n = 0;
  if (Label == kAbsLabel) return std::u16string(kAbsName);
  if (ParseOrGroupLabel(Label, n)) return std::u16string(kRelName) + IntStr(n);
  if (ParseAndGroupLabel(Label, n)) return std::u16string(kRacName) + IntStr(n);
  return {};
}

// The way back from EnhStereoCollectionName. An empty result marks a collection that is not about
// stereo.
std::u16string EnhStereoLabelOfCollection(std::u16string_view Name) {
  int32_t n = 0;
  if (ParsePrefixedNumber(Name, kRelName, n)) return MakeStereoGroupLabel(kOrPrefix, n);
  if (ParsePrefixedNumber(Name, kRacName, n)) return MakeStereoGroupLabel(kAndPrefix, n);
  // The absolute group is kept too: a file whose only group it is says so.
  if (AsciiUpperCase(TrimStr(Name)) == kAbsName) return std::u16string(kAbsLabel);
  return {};
}

// The scan for "abs" is there for a molecule whose only group is the absolute one. It is skipped
// where no extended attributes exist.
bool HasEnhStereoGroups(const TMolecule& Mol) {
  if (Mol.HasEnhStereo()) return true;
  if (!Mol.ExtAttrs()) return false;
  for (int32_t i = 1; i <= Mol.AtomsCount(); ++i)
    if (Mol.GetAtomExtAttrValue(i, EnhStereoAttrName) == kAbsLabel) return true;
  return false;
}

// Also looks into the molecules held by atoms, to any depth, whereas CollectMolEnhStereo gathers
// only the atoms of the molecule itself.
bool HasEnhStereoGroupsWithin(const TMolecule& Mol) {
  if (HasEnhStereoGroups(Mol)) return true;
  for (int32_t i = 1; i <= Mol.AtomsCount(); ++i)
    if (const TAtomSubMolecule* sub = AtomSubMol(Mol.AtomPtr(i - 1));
        sub && HasEnhStereoGroupsWithin(*sub))
      return true;
  return false;
}

// Never returns null; a molecule without groups gives an empty collection.
std::unique_ptr<TEnhStereoColl> CollectMolEnhStereo(const TMolecule& Mol) {
  auto c = std::make_unique<TEnhStereoColl>();
  if (!HasEnhStereoGroups(Mol)) return c;
  for (int32_t i = 1; i <= Mol.AtomsCount(); ++i)
    c->AddEnhStereo(i, Mol.GetAtomExtAttrValue(i, EnhStereoAttrName));
  // Reached only when the molecule has some group already. Chiral atoms without a label then join
  // "abs", so with atom 2 in "or1" and atom 5 chiral but unlabelled, atom 5 is listed as absolute.
  // Without a hook they are left out.
  if (UnlabelledChiralAtomsHook)
    for (int32_t a : UnlabelledChiralAtomsHook(Mol))
      if (Mol.GetAtomExtAttrValue(a, EnhStereoAttrName).empty()) c->AddEnhStereo(a, kAbsLabel);
  return c;
}

// ---- TCollectionLine3000 ----

std::unique_ptr<TCollectionLine3000> TCollectionLine3000::Parse(std::u16string_view RawLine) {
  // A line without even a name raises a failure, which ReadCollLines catches. The numbers of
  // several ATOMS lists are joined into one, and what is not taken as such a list is kept as text
  // in Remainder, so that Write can give it back.
  TV30Words w(RawLine);
  std::u16string name;
  auto l = std::make_unique<TCollectionLine3000>(u"", kAtomsKey, TDynInt32Array());
  if (!w.Next(name)) l->RaiseFail();
  l->AttrName = ListValueToWords(name);
  TDynInt32Array ids;
  while (w.TakeIntList(kAtomsKey, ids)) l->ItemIDs.insert(l->ItemIDs.end(), ids.begin(), ids.end());
  l->Remainder = w.Remainder();
  return l;
}

void TCollectionLine3000::Write(TTextFile& T) const {
  // A line with no name, or with neither atoms nor other text, would say nothing and is not
  // written.
  if (AttrName.empty() || ItemsType.empty() || (ItemIDs.empty() && Remainder.empty())) return;
  std::u16string s;
  QuoteV30Value(AttrName, s);
  if (!ItemIDs.empty()) AppendV30IntList(s, ItemsType, ItemIDs);
  if (!Remainder.empty()) s += u' ' + Remainder;
  WriteV30Line(T, s);
}

// ---- TCollection3000 ----

std::unique_ptr<TCollection3000> TCollection3000::Copy(const TCollection3000& From) {
  // Each line is cloned, so changing or freeing one collection leaves the other as it was.
  auto c = std::make_unique<TCollection3000>();
  for (TCollectionLine3000* l : const_cast<TCollection3000&>(From))
    c->Insert(new TCollectionLine3000(*l));
  return c;
}

void TCollection3000::ReadCollLines(TCTab& Table, int32_t& Index) {
  std::u16string raw;
  // Stops at END or when the table has no further line, so a block that is not closed still ends.
  while (NextV30RawLine(Table, Index, raw) && V30FirstWord(raw) != u"END") {
    try {
      // A line that cannot be parsed is dropped on its own and the rest of the block is still
      // read.
      Insert(TCollectionLine3000::Parse(raw).release());
    } catch (const EFail&) {
    }
  }
}

void TCollection3000::Write(TTextFile& T) const {
  WriteV30Line(T, u"BEGIN COLLECTION");
  for (TCollectionLine3000* l : const_cast<TCollection3000&>(*this)) l->Write(T);
  WriteV30Line(T, u"END COLLECTION");
}

// Consumes the groups and accepts null. The new lines are added to those already here.
void TCollection3000::AddEnhStereo(std::unique_ptr<TEnhStereoColl> From) {
  if (!From) return;
  for (TEnhStereo* g : *From) {
    std::u16string name = EnhStereoCollectionName(g->AttrName);
    if (!name.empty()) Insert(new TCollectionLine3000(name, kAtomsKey, g->AtomNums));
  }
}

// Lines of other kinds get an empty label, which TEnhStereoColl::AddEnhStereo ignores, so only
// stereo groups come out.
std::unique_ptr<TEnhStereoColl> TCollection3000::CollectEnhStereo() const {
  auto c = std::make_unique<TEnhStereoColl>();
  for (TCollectionLine3000* l : const_cast<TCollection3000&>(*this))
    c->AddEnhStereo(l->ItemIDs, EnhStereoLabelOfCollection(l->AttrName));
  return c;
}
