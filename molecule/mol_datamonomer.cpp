/*
 * Reads a bracket label as a repeat count, and moves a labelled, bracketed group of atoms between
 * memory, a flagged binary chunk and a text form. Store sets a flag bit for a part that differs
 * from its default, and Load reads the parts back in the same order, so the two must change
 * together. The bracket collection and the sub-list are created on demand, and a null pointer
 * means there is none yet. CreateWithSubList feeds copies of a flat list to InsertNested, which
 * builds a tree by comparing atom sets and calling itself on sub-lists.
 */
#include "molecule/mol_datamonomer.h"

#include <algorithm>

#include "core/strnum.h"
#include "core/zyxstr.h"

namespace {

// These values are part of the stored form, and the parts follow the atom list in rising bit
// order. mfLeftSide stands for four fields at once, and mfFontsAndProps for an inner chunk with a
// set of its own.
enum : uint8_t {
  mfTopLabel = 0x01,
  mfBottomLabel = 0x02,
  mfDrawStyle = 0x04,
  mfBrackets = 0x08,
  mfRightBracket = 0x10,
  mfBracketType = 0x20,
  mfLeftSide = 0x40,
  mfFontsAndProps = 0x80,
};
enum : uint8_t { mxLeftFont = 0x01, mxRightFont = 0x02, mxProps = 0x04 };
// The stored bytes of one TBracketPropsID: two 32-bit integers and a 32-bit float, 4 + 4 + 4. It
// has to follow the record if a field is added, as LoadFields checks the count with it.
constexpr int32_t BracketPropsSize = 12;

} // namespace

int32_t LabelRepeatCount(std::u16string_view Label) {
  const std::u16string t = TrimStr(Label);
  int32_t n = 0;
  // Testing the digits first keeps signs out whatever the parser accepts, so "+2" gives 0. Six
  // digits reach at most 999999, which fits int32_t; "0003" passes as 3, while "32768" parses but
  // fails the range below.
  if (t.empty() || t.size() > 6 ||
      !std::all_of(t.begin(), t.end(), [](char16_t C) { return C >= u'0' && C <= u'9'; }) ||
      !TryParseInt(t, n))
    return 0;
  return n >= 1 && n <= MaxLabelRepeatCount ? n : 0;
}

TMolDataMonomer::TMolDataMonomer() = default;
TMolDataMonomer::TMolDataMonomer(std::span<const uint16_t> Atoms) : TMolDataAtomsList(Atoms) {}
TMolDataMonomer::~TMolDataMonomer() = default;

// Puts the stored fields back to the defaults that Store leaves out, so a part whose flag is clear
// reads as its default. The atom list, FileLabel and the sub-list are not touched.
void TMolDataMonomer::ResetFields() {
  TopLabel.clear(), BottomLabel.clear(), LeftTopLabel.clear(), LeftBottomLabel.clear();
  DrawStyleID = -1;
  FBrackets.reset();
  RightBracketIdx = LeftBracketIdx = -1;
  BracketType = 1;
  AverageMW.clear();
  LeftFontID = RightFontID = -1;
  BracketsPropsIDs.clear();
}

std::unique_ptr<TMolDataMonomer> TMolDataMonomer::CreateFromString(std::u16string_view asString) {
  auto m = std::make_unique<TMolDataMonomer>();
  std::u16string atoms;
  // The keys are compared in upper case. A number that fails to parse makes its branch false, so
  // the item falls through the chain and the default stays. Note that LB fills RightBracketIdx,
  // while LBE fills LeftBracketIdx.
  SplitMolDataText(asString, 1, &atoms, [&](const std::u16string& K, const std::u16string& V) {
    int32_t i;
    uint8_t b;
    if (K == u"TL")
      m->TopLabel = V;
    else if (K == u"BL")
      m->BottomLabel = V;
    else if (K == u"LTL")
      m->LeftTopLabel = V;
    else if (K == u"LBL")
      m->LeftBottomLabel = V;
    else if (K == u"AMW")
      m->AverageMW = V;
    else if (K == u"BR")
      m->FBrackets = TMolDataBrackets::CreateFromString(V);
    else if (K == u"LB" && TryParseInt(V, i))
      m->RightBracketIdx = i;
    else if (K == u"DS" && TryParseInt(V, i))
      m->DrawStyleID = i;
    else if (K == u"LBE" && TryParseInt(V, i))
      m->LeftBracketIdx = i;
    else if (K == u"BT" && TryParseByte(V, b))
      m->BracketType = b;
  });
  // The atom text is filled in by the split above, so the list can be set only after it.
  m->SetasString(atoms);
  return m;
}

std::unique_ptr<TMolDataMonomer> TMolDataMonomer::Load(TBaseStream& S) {
  auto m = std::make_unique<TMolDataMonomer>();
  LoadMolDataChunk(S, [&](uint8_t flags) {
    // The atom list has no flag because Store writes it in each case, directly after the chunk's
    // start.
    m->LoadList(S);
    m->ResetFields();
    if (flags & mfTopLabel) m->TopLabel = S.ReadString();
    if (flags & mfBottomLabel) m->BottomLabel = S.ReadString();
    if (flags & mfDrawStyle) m->DrawStyleID = S.ReadInt32();
    if (flags & mfBrackets) m->FBrackets = TMolDataBrackets::Load(S);
    if (flags & mfRightBracket) m->RightBracketIdx = S.ReadInt32();
    if (flags & mfBracketType) m->BracketType = S.ReadByte();
    if (flags & mfLeftSide) {
      m->LeftTopLabel = S.ReadString();
      m->LeftBottomLabel = S.ReadString();
      m->LeftBracketIdx = S.ReadInt32();
      m->AverageMW = S.ReadString();
    }
    if (flags & mfFontsAndProps) m->LoadFields(S);
  });
  return m;
}

void TMolDataMonomer::LoadFields(TBaseStream& S) {
  uint8_t set = 0;
  S.StartLoadSet(&set, 1);
  if (set & mxLeftFont) LeftFontID = S.ReadInt32();
  if (set & mxRightFont) RightFontID = S.ReadInt32();
  if (set & mxProps) {
    const int32_t n = S.ReadInt32();
    // The count comes from the data, so it is checked against what the stream can still give
    // before the vector grows. The product is taken in 64 bits: a count of 2130706433 times 12
    // would overflow 32.
    if (S.Valid() && MolDataCanRead(S, int64_t{n} * BracketPropsSize)) {
      BracketsPropsIDs.resize(static_cast<size_t>(n));
      for (auto& p : BracketsPropsIDs) {
        p.PenStyleID = S.ReadInt32();
        p.BrushStyleID = S.ReadInt32();
        p.SerifCoeff = S.ReadSingle();
      }
    }
  }
  S.EndLoad();
}

void TMolDataMonomer::Store(TBaseStream& S) const {
  uint8_t flags = 0;
  if (!TopLabel.empty()) flags |= mfTopLabel;
  if (!BottomLabel.empty()) flags |= mfBottomLabel;
  // 0 is a real style number and is stored; the default of -1 is what leaves the part out.
  if (DrawStyleID >= 0) flags |= mfDrawStyle;
  // A collection emptied by ClearBrackets still sets this bit, since the pointer is tested and not
  // the count.
  if (FBrackets) flags |= mfBrackets;
  if (RightBracketIdx >= 0) flags |= mfRightBracket;
  if (BracketType != 1) flags |= mfBracketType;
  // One filled field brings in the other three. With just AverageMW set, two empty strings and an
  // index of -1 are written before it.
  if (!LeftTopLabel.empty() || !LeftBottomLabel.empty() || !AverageMW.empty() ||
      LeftBracketIdx >= 0)
    flags |= mfLeftSide;
  if (LeftFontID >= 0 || RightFontID >= 0 || !BracketsPropsIDs.empty()) flags |= mfFontsAndProps;

  // The flags go out with the chunk's start, so they must be complete by now. The writes below
  // test the same bits, which keeps header and body in step.
  S.StartStore(flags);
  TMolDataAtomsList::Store(S);
  if (flags & mfTopLabel) S.WriteString(TopLabel);
  if (flags & mfBottomLabel) S.WriteString(BottomLabel);
  if (flags & mfDrawStyle) S.WriteInt32(DrawStyleID);
  if (flags & mfBrackets) FBrackets->Store(S);
  if (flags & mfRightBracket) S.WriteInt32(RightBracketIdx);
  if (flags & mfBracketType) S.WriteByte(BracketType);
  if (flags & mfLeftSide) {
    S.WriteString(LeftTopLabel);
    S.WriteString(LeftBottomLabel);
    S.WriteInt32(LeftBracketIdx);
    S.WriteString(AverageMW);
  }
  if (flags & mfFontsAndProps) {
    uint8_t set = 0;
    // Here the set is collected while the values are written and handed over at the end by
    // EndStoreSet. The size of 1 must be the same in both calls and in LoadFields.
    S.StartStoreSet(1);
    if (LeftFontID >= 0) {
      set |= mxLeftFont;
      S.WriteInt32(LeftFontID);
    }
    if (RightFontID >= 0) {
      set |= mxRightFont;
      S.WriteInt32(RightFontID);
    }
    if (!BracketsPropsIDs.empty()) {
      set |= mxProps;
      S.WriteInt32(static_cast<int32_t>(BracketsPropsIDs.size()));
      for (const auto& p : BracketsPropsIDs) {
        S.WriteInt32(p.PenStyleID);
        S.WriteInt32(p.BrushStyleID);
        S.WriteSingle(p.SerifCoeff);
      }
    }
    S.EndStoreSet(&set, 1);
  }
  S.EndStore();
}

std::unique_ptr<TMolDataMonomer> TMolDataMonomer::Copy(const TMolDataMonomer& Polymer) {
  auto m = std::make_unique<TMolDataMonomer>();
  m->CopyFrom(&Polymer);
  return m;
}

// Returns false for null and leaves this object as it was. Copying from itself stops early, with
// nothing to do.
bool TMolDataMonomer::CopyFrom(const TMolDataMonomer* Polymer) {
  if (!Polymer) return false;
  if (Polymer == this) return true;
  TMolDataAtomsList::CopyFrom(Polymer, true);
  TopLabel = Polymer->TopLabel, BottomLabel = Polymer->BottomLabel;
  LeftTopLabel = Polymer->LeftTopLabel, LeftBottomLabel = Polymer->LeftBottomLabel;
  DrawStyleID = Polymer->DrawStyleID;
  // The collection has a single owner, so the copy gets brackets of its own, and editing one
  // monomer leaves the other's alone.
  FBrackets = Polymer->FBrackets ? TMolDataBrackets::Copy(Polymer->FBrackets.get()) : nullptr;
  RightBracketIdx = Polymer->RightBracketIdx, LeftBracketIdx = Polymer->LeftBracketIdx;
  BracketType = Polymer->BracketType;
  AverageMW = Polymer->AverageMW;
  FileLabel = Polymer->FileLabel;
  LeftFontID = Polymer->LeftFontID, RightFontID = Polymer->RightFontID;
  // The sub-list goes along although Store leaves it out, so copying a nested monomer keeps the
  // tree below it.
  FSubList = Polymer->FSubList ? TMolDataMonomers::Copy(Polymer->FSubList.get()) : nullptr;
  BracketsPropsIDs = Polymer->BracketsPropsIDs;
  return true;
}

bool TMolDataMonomer::IsEqualTo(const TMolDataMonomer* M) const {
  if (M == this) return true;
  if (!M) return false;
  // Compares the atom entries, labels, style, brackets, left index, type and mass text.
  // RightBracketIdx, FileLabel, the fonts, the bracket properties and the sub-list take no part,
  // so a caller that depends on those must compare them itself.
  if (!SameEntries(*M) || TopLabel != M->TopLabel || BottomLabel != M->BottomLabel ||
      LeftTopLabel != M->LeftTopLabel || LeftBottomLabel != M->LeftBottomLabel ||
      DrawStyleID != M->DrawStyleID || BracketsCount() != M->BracketsCount())
    return false;
  if (FBrackets && !FBrackets->IsEqualTo(M->FBrackets.get())) return false;
  return LeftBracketIdx == M->LeftBracketIdx && BracketType == M->BracketType &&
         AverageMW == M->AverageMW;
}

void TMolDataMonomer::ClearBrackets() {
  // Empties the collection but keeps the object, so Brackets() stays non-null after a clear.
  if (FBrackets) FBrackets->FreeAll();
  BracketsPropsIDs.clear();
}

void TMolDataMonomer::AddBracket(float X1, float Y1, float X2, float Y2) {
  if (!FBrackets) FBrackets = std::make_unique<TMolDataBrackets>(2, 2);
  FBrackets->AddBracket(X1, Y1, X2, Y2);
}

bool TMolDataMonomer::GetBracket(int32_t Ind, float& X1, float& Y1, float& X2, float& Y2) const {
  return FBrackets && FBrackets->GetBracket(Ind, X1, Y1, X2, Y2);
}

void TMolDataMonomer::ChangeBracket(int32_t Ind, float NewX1, float NewY1, float NewX2,
                                    float NewY2) {
  if (FBrackets) FBrackets->ChangeBracket(Ind, NewX1, NewY1, NewX2, NewY2);
}

void TMolDataMonomer::ShiftBrackets(float DX, float DY) {
  if (FBrackets) FBrackets->ShiftBrackets(DX, DY);
}

void TMolDataMonomer::ScaleBrackets(float aScaleX, float aScaleY, float aDX, float aDY) {
  if (FBrackets) FBrackets->ScaleBrackets(aScaleX, aScaleY, aDX, aDY);
}

TBracketProps TMolDataMonomer::GetBracketProps() const {
  return {LeftTopLabel, LeftBottomLabel, TopLabel, BottomLabel, BracketType, AverageMW};
}

void TMolDataMonomer::SetBracketProps(const TBracketProps& BrProps) {
  // The plain labels belong to the right side of the bracket, and the Left ones to the left.
  LeftTopLabel = BrProps.TopTextL;
  LeftBottomLabel = BrProps.BotTextL;
  TopLabel = BrProps.TopTextR;
  BottomLabel = BrProps.BotTextR;
  AverageMW = BrProps.AverageMW;
  BracketType = BrProps.FrameStyle == 7 ? 3 : BrProps.FrameStyle == 9 ? 2 : 1;
}

// The right side comes before the left: with TopLabel "n" alone the text is "n/|/". A monomer
// without corner labels gives "?", so it still counts in a comparison of atoms.
std::u16string TMolDataMonomer::StrForCompare() const {
  if (TopLabel.empty() && BottomLabel.empty() && LeftTopLabel.empty() && LeftBottomLabel.empty())
    return u"?";
  return TopLabel + u"/" + BottomLabel + u"|" + LeftTopLabel + u"/" + LeftBottomLabel;
}

std::u16string TMolDataMonomer::GetasString() const {
  std::u16string r = TMolDataAtomsList::GetasString();
  if (!TopLabel.empty()) AppendMolDataItem(r, u"TL", TopLabel);
  if (!BottomLabel.empty()) AppendMolDataItem(r, u"BL", BottomLabel);
  if (FBrackets) {
    const std::u16string br = FBrackets->asString();
    // An empty collection adds no BR item, so the text form does not tell it from a missing one.
    if (!br.empty()) AppendMolDataItem(r, u"BR", br);
  }
  if (RightBracketIdx != -1) AppendMolDataItem(r, u"LB", IntStr(RightBracketIdx));
  if (BracketType != 1) AppendMolDataItem(r, u"BT", IntStr(BracketType));
  if (DrawStyleID != -1) AppendMolDataItem(r, u"DS", IntStr(DrawStyleID));
  if (!LeftTopLabel.empty()) AppendMolDataItem(r, u"LTL", LeftTopLabel);
  if (!LeftBottomLabel.empty()) AppendMolDataItem(r, u"LBL", LeftBottomLabel);
  if (LeftBracketIdx != -1) AppendMolDataItem(r, u"LBE", IntStr(LeftBracketIdx));
  if (!AverageMW.empty()) AppendMolDataItem(r, u"AMW", AverageMW);
  return r;
}

// The monomer keeps ownership of the list it returns. Asking for it creates it, after which
// HasSubList is true, so test with HasSubList first where that matters.
TMolDataMonomers* TMolDataMonomer::SubList() {
  if (!FSubList) FSubList = std::make_unique<TMolDataMonomers>();
  return FSubList.get();
}

// ---- TMolDataMonomers ----

bool TMolDataMonomers::HasAtom(int32_t NAtom) const {
  for (TMolDataMonomer* m : *this)
    if (m && m->HasAtom(NAtom)) return true;
  return false;
}

// Sorting makes the result independent of the order of the monomers. Equal texts are kept, so two
// unlabelled monomers on an atom give "?;?".
std::u16string TMolDataMonomers::GetAtomStrForCompare(int32_t NAtom) const {
  std::vector<std::u16string> texts;
  for (TMolDataMonomer* m : *this)
    if (m && m->HasAtom(NAtom)) texts.push_back(m->StrForCompare());
  return JoinSortedTexts(std::move(texts), u";");
}

void TMolDataMonomers::ShiftBrackets(float DX, float DY) {
  for (TMolDataMonomer* m : *this)
    if (m) m->ShiftBrackets(DX, DY);
}

void TMolDataMonomers::ScaleBrackets(float aScaleX, float aScaleY, float aDX, float aDY) {
  for (TMolDataMonomer* m : *this)
    if (m) m->ScaleBrackets(aScaleX, aScaleY, aDX, aDY);
}

void TMolDataMonomers::RenumAtoms(const TDynInt32Array& Old2New) {
  // Both conditions are needed: a monomer that was empty beforehand is unchanged by the
  // renumbering and stays.
  DeleteEachThat(
      [&](TMolDataMonomer* m) { return m && m->RenumAtoms(Old2New) && m->Count() == 0; });
}

std::unique_ptr<TMolDataMonomers>
TMolDataMonomers::CreateWithSubList(const TMolDataMonomers* Polymers) {
  // Works on copies, because InsertNested takes ownership and may split lists; the source stays as
  // it was. A null source gives an empty list.
  auto c = std::make_unique<TMolDataMonomers>();
  if (Polymers)
    for (TMolDataMonomer* m : *Polymers)
      if (m) c->InsertNested(TMolDataMonomer::Copy(*m));
  return c;
}

// Handles three cases in turn: an entry includes M, M includes entries, or they partly overlap.
// For the last, take an entry {1, 2, 3} and M {3, 4}: the result is {1, 2}, a new {3} with the
// entry's labels holding a nested {3} with M's labels, and {4} with M's labels.
void TMolDataMonomers::InsertNested(std::unique_ptr<TMolDataMonomer> M) {
  TMolDataMonomer* container = nullptr;
  std::vector<TMolDataMonomer*> contained, overlapping;
  for (TMolDataMonomer* e : *this) {
    if (!e) continue;
    // The first entry that includes M ends the search, and what was collected so far is dropped.
    // The same sorting then repeats one level down.
    if (e->Includes(M.get(), false)) {
      container = e;
      break;
    }
    if (M->Includes(e, false))
      contained.push_back(e);
    else if (M->Intersects(e))
      overlapping.push_back(e);
  }
  if (container) {
    container->SubList()->InsertNested(std::move(M));
    return;
  }
  if (!contained.empty()) {
    for (int32_t i = 0; i < Count(); ++i) {
      TMolDataMonomer* e = At(i);
      if (std::find(contained.begin(), contained.end(), e) == contained.end()) continue;
      // The slot is emptied before the unique_ptr takes the entry, so it never has two owners. The
      // null keeps the indexes steady for the loop until Pack closes the gaps.
      AtPut(i, nullptr);
      M->SubList()->InsertNested(std::unique_ptr<TMolDataMonomer>(e));
    }
    Pack();
    Insert(M.release());
    return;
  }
  // Walks the separate vector, so the Insert and Free calls below do not disturb the iteration.
  for (TMolDataMonomer* e : overlapping) {
    auto c = TMolDataMonomer::Copy(*e);
    auto d = TMolDataMonomer::Copy(*M);
    // The copies are wanted for their labels and brackets; their atoms are replaced by the shared
    // ones.
    c->DeleteAll();
    d->DeleteAll();
    for (int32_t k = 0; k < e->Count(); ++k) {
      const uint16_t a = e->GetAt(k);
      if (!M->HasAtom(a)) continue;
      c->Insert(a);
      d->Insert(a);
      // 0 marks the atom as taken without moving the entries after it, which keeps k valid;
      // RemoveZeroAtoms closes the list after the loop.
      e->PutAt(k, 0);
    }
    e->RemoveZeroAtoms();
    if (e->Count() == 0) Free(e);
    // Happens when an earlier round has already taken the shared atoms out of M. The entry then
    // keeps its atoms, and both copies are freed.
    if (c->Count() == 0) continue;
    // The shared atoms leave M as well, so a later overlapping entry cannot claim them again.
    for (uint16_t a : c->Values()) {
      const int32_t i = M->AtomIndex(a);
      if (i >= 0) M->PutAt(i, 0);
    }
    M->RemoveZeroAtoms();
    // The raw pointer is kept because the list owns the object after Insert, and its sub-list is
    // still to be filled.
    TMolDataMonomer* cp = c.release();
    Insert(cp);
    cp->SubList()->InsertNested(std::move(d));
  }
  M->RemoveZeroAtoms();
  // If the splits used up M's atoms, it is freed when the function returns.
  if (M->Count() > 0) Insert(M.release());
}
