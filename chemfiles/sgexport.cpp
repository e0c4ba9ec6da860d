/*
 * Turns the residues and abbreviated atoms of a molecule into plain atoms with superatom groups,
 * ready for a V2000 or V3000 table. The work happens on a private copy: sequences are expanded
 * first, then what still holds a sub-molecule, and the new atoms carry their group's number and
 * attachment role in two atom marks. Once the atoms are renumbered, the marks become atom lists
 * and attachment points and are cleared. Crossing bonds are added last, from the bond lines of the
 * table being written. With templates on, a residue kind that repeats can stay one atom that
 * refers to a shared template.
 */
#include "chemfiles/sgexport.h"

#include <algorithm>
#include <set>
#include <vector>

#include "chemfiles/ctab.h"
#include "chemfiles/ctab3000.h"
#include "chemfiles/ctfline.h"
#include "chemfiles/lines3000.h"
#include "chemfiles/sdfmolwrite.h"
#include "chemfiles/templates3000.h"
#include "molecule/anhydride.h"
#include "molecule/atomsubmol.h"
#include "molecule/biosubmol.h"
#include "molecule/bioseqinfo.h"
#include "molecule/bsqpacker.h"
#include "molecule/moleculeproxy.h"
#include "molecule/residueids.h"

namespace {

const TMolProxyClass& Cls(TAbstractMolProxy& P) { return P.ProxyClass(); }

// False as well while no linker hook is installed, so such a group is then written with an empty
// class.
bool IsLinkerGroup(TAbstractMolProxy& P, TAbstractAtom A) {
  IBsqGroupSubMol* g = Cls(P).GetIGroupBioSubMol(A);
  return g && BsqGroupIsLinkerHook && BsqGroupIsLinkerHook(g);
}

bool HasSubMolAtoms(const TMolecule& M) {
  for (int32_t i = 0; i < M.AtomsCount(); ++i)
    if (AtomHasSubMol(M.AtomPtr(i))) return true;
  return false;
}

// Mark 2 of the atoms of an abbreviation's group: an atom bonded outside the group, and the
// atom at the abbreviation's place, which goes first in the group's list (the reader puts
// the abbreviation there again).
constexpr int32_t kAbbrevInner = 0x100;
// These flags share the mark in which residues keep their attachment number 1 to 4. Both lie above
// that range, so the search for a neighbour marked 1 or 2 in AddAttachPoints cannot take an
// abbreviation's atom for a residue's.
constexpr int32_t kAbbrevPlace = 0x200;

// The comparison is exact, without a tolerance. Real coordinates count only when both atoms have
// them; otherwise X and Y decide.
bool SamePlace(const TAtomFields& A, const TAtomFields& B) {
  return A.X == B.X && A.Y == B.Y &&
         (!A.HasRealCoord || !B.HasRealCoord || (A.Xr == B.Xr && A.Yr == B.Yr));
}

} // namespace

// DescribeResidue puts the full name of a residue into its description when the ID is outside
// these ranges: 17 and 19 are standard, 18 and 60 are not.
bool IsStandardResidueID(int32_t AcidID) {
  auto in = [AcidID](int32_t Lo, int32_t Hi) { return AcidID >= Lo && AcidID <= Hi; };
  return in(1, 17) || in(19, 21) || in(43, 54) || in(56, 59) || in(61, 63) || AcidID == 114 ||
         AcidID == 144;
}

// The caller's molecule stays as it is, because every expansion is done on the copy. The proxy is
// built on that copy, so Work has to be initialised before P.
TCTSGExporter::TCTSGExporter(const TMolecule& Mol, float AXScale, float AYScale, bool AUseTemplates)
    : XScale(AXScale), YScale(AYScale), UseTemplates(AUseTemplates),
      Work(TMolecule::MakeCopy(&Mol)), P(std::make_unique<TMoleculeProxy>(Work.get())) {}

TCTSGExporter::~TCTSGExporter() = default;

// The collection owns the group; the returned pointer is for filling it in. Numbers run on from
// the count, which ExpandBioSequences relies on when it files a description under the next number
// before the group exists.
TSDFSGroup* TCTSGExporter::NewGroup(std::u16string_view Type) {
  auto g = std::make_unique<TSDFSGroup>(CountSGroups() + 1);
  g->SGType = std::u16string(Type);
  TSDFSGroup* r = g.get();
  SGroups->Insert(g.release());
  return r;
}

// Names are written for a group residue whose label is not a standard one and for user-defined
// acids. The abbreviation is left out when it equals the label, since the subscript already gives
// it.
void TCTSGExporter::AddResidueNames(TAbstractAtom Atom, TSDFSGroup& G) {
  IBioSubMol* r = Cls(*P).GetIBioSubMol(Atom);
  if (!r) return;
  const std::u16string label = P->GetAtomSubName(Atom);
  const bool group = Cls(*P).IsBsqGroup(Atom);
  if (!((group && !P->IsStdBsqGroup(label)) || IsUserAcidID(r->GetAcidID()))) return;
  if (r->GetAbbreviation() != label) G.AddZYXProperty(u"ABR", r->GetAbbreviation());
  G.AddZYXProperty(u"FNA", r->GetFullName());
}

// Replaces one residue atom by its structure and makes the superatom group for it. Names, class,
// position and attachment indexes are read before ExpandSubMol, because afterwards the atom no
// longer stands for the residue. An atom without a residue makes no group, so callers compare the
// group count to see whether one was added.
void TCTSGExporter::MakeResidueSGroup(TAbstractAtom Atom) {
  IBioSubMol* r = Cls(*P).GetIBioSubMol(Atom);
  if (!r) return;
  TSDFSGroup& g = *NewGroup(u"SUP");
  AddResidueNames(Atom, g);
  g.SGSubscript = P->GetAtomSubName(Atom);
  g.SGClass = !Cls(*P).IsBsqGroup(Atom) ? u"AA" : IsLinkerGroup(*P, Atom) ? u"LINKER" : u"";
  // A residue keeps the class and the label it was read with: a nucleotide of class DNA, a
  // cap of class CHEM, a label that names no residue (its caption would be X).
  if (const auto* nt = dynamic_cast<const TNonTemplateBioSubMolecule*>(r->GetMolObject())) {
    if (!nt->Data().ResidueClass.empty() && !Cls(*P).IsBsqGroup(Atom))
      g.SGClass = nt->Data().ResidueClass;
    // The kept label wins only where the acid ID yields no name of its own; otherwise the atom's
    // caption stays.
    if (!nt->Data().Abbreviation.empty() && AcidNameByView(r->GetAcidID(), 2, false).empty())
      g.SGSubscript = nt->Data().Abbreviation;
  }
  const TRPoint pos = P->GetPosition(Atom);
  g.SGDisplayInfo = {pos.X * XScale, pos.Y * YScale};
  int32_t at[5] = {};
  // These are zero-based places in the list of expanded atoms. An index that is negative or past
  // the end counts as no attachment atom.
  for (int32_t k = 1; k <= 4; ++k) at[k] = r->GetDefAttachAtomIndex(k);
  std::unique_ptr<TNotOwnerColl> added = P->ExpandSubMol(Atom, 0);
  auto attachAtom = [&](int32_t K) -> TAbstractAtom {
    return at[K] >= 0 && at[K] < added->Count() ? added->At(at[K]) : nullptr;
  };
  // The residue's structure goes where the residue atom stood.
  TAbstractAtom a1 = attachAtom(1), a2 = attachAtom(2);
  // The reference is the middle of attachment atoms 1 and 2, or atom 1 alone. With the atoms at
  // (0,0) and (2,0) and the residue at (5,1), the reference is (1,0) and every atom moves by
  // (4,1). Without attachment atom 1 the structure is not moved.
  if (a1) {
    TRPoint ref = P->GetPosition(a1);
    if (a2) {
      const TRPoint p2 = P->GetPosition(a2);
      ref = {(ref.X + p2.X) / 2, (ref.Y + p2.Y) / 2};
    }
    for (int32_t i = 0; i < added->Count(); ++i) {
      TAbstractAtom a = added->At(i);
      P->SetPositionX(a, P->GetPositionX(a) + pos.X - ref.X);
      P->SetPositionY(a, P->GetPositionY(a) + pos.Y - ref.Y);
    }
  }
  // Attachment marks are cleared on the whole structure before the points are set, so a value the
  // atoms brought along cannot pass for a point.
  for (int32_t i = 0; i < added->Count(); ++i) {
    P->SetAtomMark(added->At(i), kExpMarkAttach, 0);
    P->SetAtomMark(added->At(i), kExpMarkGroup, g.Num);
  }
  for (int32_t k = 1; k <= 4; ++k)
    if (TAbstractAtom a = attachAtom(k)) P->SetAtomMark(a, kExpMarkAttach, k);
}

// The counterpart of MakeResidueSGroup for an abbreviated atom that is no residue; N counts from
// 1. Label, place and bond ends are copied first, because the expansion takes the owner atom's
// place in the molecule.
void TCTSGExporter::MakeAbbreviationSGroup(int32_t N) {
  TAtom* owner = Work->AtomPtr(N - 1);
  if (!AtomHasSubMol(owner)) return;
  const std::u16string label = owner->LongName;
  TAtomFields place;
  place.X = owner->X, place.Y = owner->Y, place.HasRealCoord = owner->HasRealCoord;
  place.Xr = owner->Xr, place.Yr = owner->Yr;
  // The sub-molecule atoms that hold the abbreviation's bonds.
  std::vector<int32_t> inner;
  // For each bond of the abbreviation, the sub-molecule's container holds in the same slot the
  // number, from 1, of the inner atom that takes the bond.
  for (int32_t s = 0; s < MaxNeighbours; ++s)
    if (owner->NB[s].N > 0) inner.push_back(owner->SubMolCont->NB[s].N);
  // Ring bonds are not worked out at each expansion; TSDFSGExporter does it once at the end. An
  // expansion that adds no atoms returns before a group number is used.
  std::unique_ptr<TNotOwnerColl> added = P->ExpandSubMol(owner, tmolDontMakeRingBonds);
  if (added->Count() == 0) return;
  TSDFSGroup& g = *NewGroup(u"SUP");
  g.SGSubscript = label;
  FAbbreviationGroups.insert(g.Num);
  TAtom* first = nullptr;
  for (int32_t i = 0; i < added->Count(); ++i) {
    auto* a = static_cast<TAtom*>(added->At(i));
    a->Reserved[kExpMarkGroup - 1] = g.Num;
    a->Reserved[kExpMarkAttach - 1] = 0;
    if (!first && SamePlace(*a, place)) first = a;
  }
  // When no atom lies at the abbreviation's place, the first bonded atom stands in for it. With
  // inner = {3} and no match by place, atom 3 gets both flags, 0x300. With neither, the group has
  // no place atom and its list keeps its order.
  for (int32_t k : inner)
    if (k >= 1 && k <= added->Count()) {
      auto* a = static_cast<TAtom*>(added->At(k - 1));
      a->Reserved[kExpMarkAttach - 1] |= kAbbrevInner;
      if (!first) first = a;
    }
  if (first) first->Reserved[kExpMarkAttach - 1] |= kAbbrevPlace;
}

// Takes what the sequence step left: residues outside sequences and ordinary abbreviations. The
// atom count is read again on each pass because expansion adds atoms. An atom from a nested
// abbreviation is marked with the inner group's number, so it is listed in that group and not in
// the outer one.
void TCTSGExporter::ExpandAbbreviations() {
  // New atoms are looked at too: an abbreviation inside another is expanded in turn.
  for (int32_t i = 1; i <= Work->AtomsCount(); ++i) {
    TAtom* a = Work->AtomPtr(i - 1);
    if (a->Num == 0 || !AtomHasSubMol(a)) continue;
    if (Cls(*P).GetIBioSubMol(a)) {
      // A residue that will be written as a template atom has to stay a single atom.
      if (!(UseTemplates && IsAcidToBeTemplated(a))) MakeResidueSGroup(a);
    } else {
      MakeAbbreviationSGroup(i);
    }
  }
}

// Needs the group's final atom list and the marks of the neighbours, so it runs after renumbering
// and before the marks are cleared.
void TCTSGExporter::AddAbbreviationPoints(TSDFSGroup& G) {
  // The place atom first; one point per bond that leaves the group.
  auto place = std::find_if(G.SGAtomList.begin(), G.SGAtomList.end(), [&](int32_t N) {
    return Work->AtomPtr(N - 1)->Reserved[kExpMarkAttach - 1] & kAbbrevPlace;
  });
  // The rotation brings the place atom to the front and keeps the order of the others: 4 5 6 7
  // with place atom 6 becomes 6 4 5 7.
  if (place != G.SGAtomList.end()) std::rotate(G.SGAtomList.begin(), place, place + 1);
  int32_t k = 0;
  for (int32_t n : G.SGAtomList) {
    const TAtom* a = Work->AtomPtr(n - 1);
    if (!(a->Reserved[kExpMarkAttach - 1] & kAbbrevInner)) continue;
    // Labels count bonds, not atoms: an atom with two bonds out of the group gives two points,
    // such as "1" and "2".
    for (const TNeighbour& e : a->NB)
      if (e.N > 0 && Work->AtomPtr(e.N - 1)->Reserved[kExpMarkGroup - 1] != G.Num)
        G.AddAttach(n, e.N, IntStr(++k));
  }
}

// Says whether a residue is modified and collects the names for its description. It reads the
// neighbours as group atoms, so it must run before those groups are expanded. The result can be
// true with an empty Text, when the neighbour that makes the difference has no name; the caller
// then drops the description.
bool TCTSGExporter::DescribeResidue(TAbstractAtom Atom, std::u16string& Text) {
  IBioSubMol* r = Cls(*P).GetIBioSubMol(Atom);
  Text.clear();
  if (!r) return false;
  std::vector<std::u16string> parts;
  bool needs = false;
  auto addGroupName = [&](TAbstractAtom G) {
    if (IBioSubMol* gr = Cls(*P).GetIBioSubMol(G); gr && !gr->GetFullName().empty())
      parts.push_back(gr->GetFullName() + u" group");
  };
  if (!IsStandardResidueID(r->GetAcidID())) {
    needs = true;
    parts.push_back(r->GetFullName());
  }
  for (int32_t k = P->NeighsCount(Atom); k >= 1; --k) {
    TAbstractAtom n = P->GetNeigh(Atom, k);
    // Neighbours in a sequence and terminal hydrogens belong to an ordinary residue and do not
    // count as a modification.
    if (!n || P->IsBioSequenceAtom(n)) continue;
    if (P->IsElement(n, 1) && P->IsTerminalAtom(n)) continue;
    if (Cls(*P).IsBsqGroup(n)) {
      needs = true;
      addGroupName(n);
      continue;
    }
    // An oxygen on attachment 2 that ends there is the ordinary acid end. One that continues is a
    // modification, and the groups on its far side are named, as in an ester.
    const bool atC = P->GetBioAtomAttachIndex(Atom, n) == 2 && P->IsElement(n, 8);
    if (atC && P->IsTerminalAtom(n)) continue;
    needs = true;
    if (atC)
      for (int32_t j = 1; j <= P->NeighsCount(n); ++j)
        if (TAbstractAtom g = P->GetNeigh(n, j); g && g != Atom && Cls(*P).IsBsqGroup(g)) addGroupName(g);
  }
  // A non-standard residue named N1 that carries a group named G1 gives "N1 / G1 group".
  for (size_t i = 0; i < parts.size(); ++i) Text += (i ? u" / " : u"") + parts[i];
  return needs;
}

// Writes up to four points, in the order of their numbers. It depends on the marks of neighbouring
// groups too, so every residue must be expanded before the first call.
void TCTSGExporter::AddAttachPoints(TSDFSGroup& G) {
  for (int32_t k = 1; k <= 4; ++k) {
    TAbstractAtom att = nullptr;
    for (int32_t i = 0; i < P->AtomsCount() && !att; ++i) {
      TAbstractAtom a = P->GetAtom(i);
      if (P->GetAtomMark(a, kExpMarkGroup) == G.Num && P->GetAtomMark(a, kExpMarkAttach) == k) att = a;
    }
    if (!att) continue;
    TAbstractAtom outer = nullptr, firstOutside = nullptr;
    for (int32_t j = 1; j <= P->NeighsCount(att); ++j) {
      TAbstractAtom n = P->GetNeigh(att, j);
      if (!n || P->GetAtomMark(n, kExpMarkGroup) == G.Num) continue;
      if (!firstOutside) firstOutside = n;
      // Residues are chained head to tail, so point 1 looks for a neighbour that is point 2 of its
      // own group, and the reverse. Points 3 and 4, or a point without such a partner, take the
      // first neighbour outside the group; 0 means that nothing is bonded there.
      const int32_t want = k == 1 ? 2 : k == 2 ? 1 : 0;
      if (want && !outer && P->GetAtomMark(n, kExpMarkAttach) == want) outer = n;
    }
    if (!outer) outer = firstOutside;
    G.AddAttach(P->AtomIndex(att) + 1, outer ? P->AtomIndex(outer) + 1 : 0, AttachPointLabel(k));
  }
}

// The set is filled by CollectTemplates, so before that call the answer is false for every
// residue. The size check comes first because test() throws on an index out of range.
bool TCTSGExporter::IsAcidToBeTemplated(TAbstractAtom BioAtom) {
  if (!Cls(*P).HasTemplateBioSubMol(BioAtom)) return false;
  IBioSubMol* r = Cls(*P).GetIBioSubMol(BioAtom);
  return r && r->GetAcidID() < AcidsToBeTemplated.size() && AcidsToBeTemplated.test(r->GetAcidID());
}

// A template is made at the second occurrence of an acid ID, so a residue kind that occurs once is
// written as atoms. For an ID found three times, the first pass sets seen, the second builds the
// template and the third returns early. D-acids and IDs above 255 get no template.
void TCTSGExporter::CollectTemplates() {
  std::bitset<256> seen;
  P->ForEachBioAtom([&](TAbstractAtom A) {
    if (!Cls(*P).HasTemplateBioSubMol(A)) return;
    IBioSubMol* r = Cls(*P).GetIBioSubMol(A);
    const TAcidID id = r ? r->GetAcidID() : 0;
    if (id > 255 || IsDAcidID(id)) return;
    if (!seen.test(id)) {
      seen.set(id);
      return;
    }
    if (AcidsToBeTemplated.test(id)) return;
    AcidsToBeTemplated.set(id);
    auto t = std::make_unique<TSDF3000Template>(static_cast<int32_t>(Templates.size()) + 1,
                                                u"AA/" + r->GetAbbreviation() + u"/" + r->GetLetter());
    if (std::unique_ptr<TMolecule> one = MoleculeOfResidueAtom(*ProxyAtom(A))) t->MolFile = MolFileOfMolecule(*one);
    Templates.push_back(std::move(t));
  });
}

// For a residue that stays one atom, lists which neighbour sits on which attachment point, found
// by the sub-molecule atom that each bond ends on. Neighbour numbers are current atom indexes plus
// one, so this is valid after the atoms were renumbered.
void TCTSGExporter::AddTemplateInfoToAtomLine(TAbstractAtom BioAtom, TAtomLine3000& AtomLine) {
  IBioSubMol* r = Cls(*P).GetIBioSubMol(BioAtom);
  if (!r) return;
  AtomLine.TemplateClass = u"AA";
  AtomLine.AttachOrders = std::make_unique<TSDF3000AttachOrders>();
  AtomLine.Symbol = r->GetAbbreviation();
  AtomLine.LongName.clear();
  for (int32_t k = 1; k <= 4; ++k) {
    TAtom* def = r->GetDefAttachAtom(k);
    if (!def) continue;
    for (int32_t j = P->NeighsCount(BioAtom); j >= 1; --j)
      if (P->GetBondSubMolAtom(BioAtom, j, TWhichSubMolAtom::smaThisAtom) == def)
        AtomLine.AttachOrders->push_back({P->AtomIndex(P->GetNeigh(BioAtom, j)) + 1, 0, AttachPointLabel(k)});
  }
}

// AtomNum counts from 1 in the expanded copy, not in the caller's molecule. On false the atom line
// is untouched and is written as an ordinary atom.
bool TCTSGExporter::AddTemplateInfo(int32_t AtomNum, TAtomLine3000& AtomLine) {
  TAbstractAtom a = P->GetAtom(AtomNum - 1);
  if (!UseTemplates || !a || !IsAcidToBeTemplated(a)) return false;
  AddTemplateInfoToAtomLine(a, AtomLine);
  return true;
}

// Runs the whole conversion and must come before any output call. The group collection is created
// even when there is nothing to expand, and the output methods return early while it is missing.
void TCTSGExporter::ExpandBioAtomsAndMakeSGroups() {
  SGroups = std::make_unique<TSDFSGroups>();
  const bool bio = P->GetBioSequencesCount() > 0;
  if (!bio && !HasSubMolAtoms(*Work)) return;
  // The working copy is ours; marks 1 and 2 are cleared and left clear.
  P->SetAtomsMark(kExpMarkGroup, 0, nullptr);
  P->SetAtomsMark(kExpMarkAttach, 0, nullptr);
  if (bio) ExpandBioSequences();
  // Abbreviations, and residues outside sequences, are written as their atoms with a
  // superatom group, so that the record holds the structure they stand for.
  ExpandAbbreviations();
  // Atom numbers are final from here on, so the atom lists and points are built after this call
  // and not during the expansion.
  P->RenumAtoms();
  // Residues get their hydrogens from their templates; abbreviations kept theirs.
  if (bio) P->CorrectAllNh();
  // Membership is read back from the marks, which gives lists in ascending atom order. The marks
  // must outlast this loop, because the points of one group depend on the marks of the next.
  for (TSDFSGroup* g : *SGroups) {
    g->SGAtomList.clear();
    for (int32_t i = 0; i < P->AtomsCount(); ++i)
      if (P->GetAtomMark(P->GetAtom(i), kExpMarkGroup) == g->Num) g->SGAtomList.push_back(i + 1);
    if (FAbbreviationGroups.count(g->Num)) AddAbbreviationPoints(*g);
    else AddAttachPoints(*g);
  }
  // Data groups are made after the loop above, which would empty their lists: no atom is marked
  // with their numbers. Each copies the finished atom list of the residue group it describes.
  for (const auto& [num, text] : FDescribedGroups) {
    TSDFSGroup* of = SGroups->Find(num);
    if (!of) continue;
    TSDFSGroup& d = *NewGroup(u"DAT");
    d.SGAtomList = of->SGAtomList;
    d.SGFieldDescription = std::u16string(kModificationField);
    d.SGData = {text};
  }
  FDescribedGroups.clear();
  FAbbreviationGroups.clear();
  P->SetAtomsMark(kExpMarkGroup, 0, nullptr);
  P->SetAtomsMark(kExpMarkAttach, 0, nullptr);
}

// The order matters: templates are counted while the residues are still atoms, descriptions are
// taken while modifying groups are still neighbours, and then groups and chain residues are
// expanded.
void TCTSGExporter::ExpandBioSequences() {
  if (UseTemplates) CollectTemplates();
  if (std::unique_ptr<TAbstrBsqPacker> packer = CreatePacker()) packer->ExpandMol();

  std::map<TAbstractAtom, std::u16string> descriptions;
  P->ForEachBioSequence([&](TAbstractBiosequence B) {
    for (int32_t i = P->GetBioSeqAtomsCount(B) - 1; i >= 0; --i) {
      TAbstractAtom a = P->GetBioSeqAtom(B, i);
      std::u16string text;
      // Nothing to say is no description: no empty data group is made up.
      if (DescribeResidue(a, text) && !text.empty()) descriptions[a] = text;
    }
  });
  // The group atoms are gathered first, since each expansion changes the atom list that the loop
  // walks.
  std::vector<TAbstractAtom> groups;
  for (int32_t i = 0; i < P->AtomsCount(); ++i)
    if (Cls(*P).IsBsqGroup(P->GetAtom(i))) groups.push_back(P->GetAtom(i));
  for (TAbstractAtom a : groups) MakeResidueSGroup(a);

  // Sequences are deleted as they are handled, so the walk goes backwards, and the view flag and
  // the atoms are copied out before the deletion.
  for (int32_t b = P->GetBioSequencesCount() - 1; b >= 0; --b) {
    TAbstractBiosequence bsq = P->GetBioSequence(b);
    const bool descView = P->GetBioSeqDescriptionView(bsq);
    std::vector<TAbstractAtom> atoms;
    for (int32_t i = 0; i < P->GetBioSeqAtomsCount(bsq); ++i) atoms.push_back(P->GetBioSeqAtom(bsq, i));
    P->DeleteBioSequence(bsq);
    bool first = true;
    for (TAbstractAtom a : atoms) {
      auto d = descriptions.find(a);
      // The description is filed under the number that the next group will get: with four groups
      // present, it goes under 5. A described residue is expanded even if its acid has a template,
      // because the description needs a group to refer to.
      if (d != descriptions.end()) FDescribedGroups[CountSGroups() + 1] = d->second;
      else if (UseTemplates && IsAcidToBeTemplated(a)) continue;
      const int32_t before = CountSGroups();
      MakeResidueSGroup(a);
      // The flag for the description view goes once per sequence, on the first residue that really
      // produced a group; residues left as template atoms are passed over.
      if (descView && first && CountSGroups() > before) {
        SGroups->Find(CountSGroups())->AddZYXProperty(u"BDV", u"");
        first = false;
      }
    }
  }
}

// Replaces the bond list of each superatom group. The atom numbers in the pairs must be those of
// the expanded copy, as the groups' atom lists are.
void TCTSGExporter::AddCrossingBondPairs(const std::vector<std::pair<int32_t, int32_t>>& Bonds) {
  if (!SGroups) return;
  for (TSDFSGroup* g : *SGroups)
    if (g->IsAbbreviation()) g->SGBondList = CrossingBondsOf(Bonds, g->SGAtomList);
}

// The table's bond lines must already be filled in; they are read from 1 until there is no line.
void TCTSGExporter::AddCrossingBonds(TCTab& Table) {
  std::vector<std::pair<int32_t, int32_t>> bonds;
  for (int32_t b = 1; TBondLine* l = Table.BondLine(b); ++b) bonds.push_back({l->FirstAtom, l->SecondAtom});
  AddCrossingBondPairs(bonds);
}

// Integer division keeps whole sets of four: a point of 2 numbers becomes 0, while 8 stay 8. The
// groups themselves are changed, so the points are gone for later output as well.
void TCTSGExporter::OutToCTab2000(TCTab& Table) {
  if (!SGroups) return;
  // A residue's point is no bracket: an "M  SDI" line holds brackets of four numbers, and
  // other programs refuse a file with two. The reader finds the point again from the
  // residue's attachment atoms, which were placed around it.
  for (TSDFSGroup* g : *SGroups) g->SGDisplayInfo.resize(g->SGDisplayInfo.size() / 4 * 4);
  SGroups->WriteSGroupsToCTab(Table);
}

// Hands the groups and templates over to the table, which owns them afterwards, so a second call
// has nothing left to write. Crossing bonds are set before the groups leave the collection.
void TCTSGExporter::OutToCTab3000(TCTab3000& CTab) {
  if (!SGroups) return;
  std::vector<std::pair<int32_t, int32_t>> bonds;
  if (CTab.BondLines)
    for (TBondLine3000* l : *CTab.BondLines) bonds.push_back({l->FirstAtom, l->SecondAtom});
  AddCrossingBondPairs(bonds);
  // Groups already in the table keep their numbers and the new ones follow: with two present,
  // groups 1 to 3 become 3 to 5.
  const int32_t offset = TColl::GetCount(CTab.SGroups.get());
  while (SGroups->Count() > 0) {
    auto* g = static_cast<TSDFSGroup*>(SGroups->At(0));
    // The group is taken out of the collection without being freed, since the new line becomes its
    // owner.
    SGroups->AtDelete(0);
    g->Num += offset;
    auto line = std::make_unique<TSGroup3000>(g->Num);
    line->ExtIndex = g->Num;
    line->Poly.reset(g);
    CTab.AddSGroup(std::move(line));
  }
  if (!Templates.empty() && !CTab.Templates) CTab.Templates = std::make_unique<TSDF3000Templates>();
  for (std::unique_ptr<TSDF3000Template>& t : Templates) CTab.Templates->Add(std::move(t));
  Templates.clear();
}

std::unique_ptr<TAbstrBsqPacker> TSDFSGExporter::CreatePacker() {
  return std::make_unique<TMolBsqPacker>(P.get());
}

// Ring bonds are made once here for the expanded copy, because abbreviations were expanded without
// them.
void TSDFSGExporter::ExpandBioAtomsAndMakeSGroups() {
  TCTSGExporter::ExpandBioAtomsAndMakeSGroups();
  Work->MakeRingBonds(false, false);
}

namespace {

// Null means that the molecule has no sequences and no sub-molecules, so there are no groups to
// write. Otherwise the exporter comes back already expanded, and the caller has only the output
// steps left.
std::unique_ptr<ISGroupExport> MakeExport(TMolecule& Mol, double XScale, double YScale,
                                          bool UseTemplates) {
  if (!Mol.HasBioSequences() && !HasSubMolAtoms(Mol)) return nullptr;
  auto e = std::make_unique<TSDFSGExporter>(Mol, static_cast<float>(XScale),
                                            static_cast<float>(YScale), UseTemplates);
  e->ExpandBioAtomsAndMakeSGroups();
  return e;
}

} // namespace

std::unique_ptr<ISGroupExport> MakeSGroupExport(TMolecule& Mol, double XScale, double YScale) {
  return MakeExport(Mol, XScale, YScale, false);
}

// Here AddTemplateInfo can return true, and the templates themselves reach the file through
// OutToCTab3000.
std::unique_ptr<ISGroupExport> MakeSGroupExportWithTemplates(TMolecule& Mol, double XScale,
                                                             double YScale) {
  return MakeExport(Mol, XScale, YScale, true);
}

// The hook gets the variant without templates; the one with templates has to be called by name.
void InitSGExport() { SGroupExportHook = MakeSGroupExport; }

void DoneSGExport() { SGroupExportHook = nullptr; }
