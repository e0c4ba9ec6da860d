#include "molecule/fromtext.h"

#include <algorithm>
#include <mutex>

#include "core/clock.h"
#include "core/strcoll.h"
#include "core/zyxrootdir.h"
#include "core/zyxstr.h"
#include "core/zyxwinutils.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "platform/files.h"

namespace {

constexpr int32_t MaxSubStrResult = 254; // results stay below 255 characters
constexpr int32_t MaxOpenedBonds = 12;
constexpr int32_t MaxGroupCarbons = 255; // a larger count is read as a repeat number
constexpr int32_t NoEnteringBond = 4;
// Every open bracket holds at least one atom, so a label nested deeper than the atom limit
// can never be read; the reader stops there instead of recursing on.
constexpr int32_t MaxLabelNesting = MaxFromTextAtoms;
constexpr std::u16string_view GroupName = u"X ";
constexpr std::u16string_view RAtomName = u"R ";

bool IsBlank(char16_t c) { return c == u' ' || c == u'\t'; }
bool IsQuote(char16_t c) { return c == u'"' || c == u'\''; }
bool IsOpening(char16_t c) { return c == u'(' || c == u'[' || c == u'{'; }
bool IsClosing(char16_t c) { return c == u')' || c == u']' || c == u'}'; }

size_t DigitsEnd(std::u16string_view T, size_t P) {
  while (P < T.size() && IsAsciiDigit(T[P])) ++P;
  return P;
}

// The length of the label's smallest part at P as the reader takes it: a number, a quoted
// symbol, an upper-case letter with the lower-case one after it, or one character.
size_t UnitLength(std::u16string_view T, size_t P) {
  if (IsAsciiDigit(T[P])) return DigitsEnd(T, P) - P;
  if (IsQuote(T[P])) {
    size_t e = P;
    while (e < T.size() && IsQuote(T[e])) ++e;
    while (e < T.size() && !IsQuote(T[e])) ++e;
    while (e < T.size() && IsQuote(T[e])) ++e;
    return e - P;
  }
  return IsAsciiUpper(T[P]) && P + 1 < T.size() && IsAsciiLower(T[P + 1]) ? 2 : 1;
}

// ---- EXPAND.TXT ----

std::mutex RulesLock;
std::unique_ptr<TSubStrings> Rules;

std::u16string WithSep(std::u16string Dir) {
  if (!Dir.empty() && Dir.back() != u'\\' && Dir.back() != u'/') Dir += plat::PathDelim;
  return Dir;
}

// ---- Atoms read from the text ----

struct TTextAtom {
  std::u16string Name;
  int32_t Charge = 0;
  int32_t Elem = 0;     // element index, or a negative group code
  int32_t Carbons = 0;  // carbon count of a group
  int32_t WrittenH = 0; // hydrogens written after the symbol
  int32_t Enter = 0;    // required entering bond code; 0 free
  int32_t Symm = 0;     // same position in repeated copies of a group
  int32_t Copy = 0;     // which flushed copy the atom belongs to
};
using TTextAtoms = std::vector<TTextAtom>;

int32_t GroupValence(int32_t Code) {
  switch (Code) {
  case -2:
  case -5: return 2;
  case -6: return 3;
  case -7: return 6;
  default: return 1;
  }
}

class TTextReader {
public:
  explicit TTextReader(std::u16string_view Text) : T(Text) {}

  // False on any error.
  bool Read(TTextAtoms& Out) {
    size_t p = 0;
    return ReadLevel(p, Out) && p >= T.size();
  }

private:
  std::u16string_view T;
  int32_t CurSymm = 1, ParSymm = 1;
  int32_t Depth = 0; // open brackets

  // A decimal number at P, stopping with false beyond Bound.
  bool Number(size_t& P, int32_t Bound, int32_t& N) const {
    N = 0;
    if (P >= T.size() || !IsAsciiDigit(T[P])) return false;
    while (P < T.size() && IsAsciiDigit(T[P])) {
      N = N * 10 + (T[P++] - u'0');
      if (N > Bound) return false;
    }
    return true;
  }

  bool Flush(TTextAtoms& Pending, TTextAtoms& Out, int32_t N) {
    if (Pending.empty()) return true;
    // Refused before any copy is made.
    if (Out.size() + size_t(N) * Pending.size() > size_t(MaxFromTextAtoms)) return false;
    for (int32_t k = 0; k < N; ++k) {
      for (TTextAtom a : Pending) {
        a.Copy = ParSymm;
        Out.push_back(std::move(a));
      }
      ++ParSymm;
    }
    Pending.clear();
    return true;
  }

  bool ReadLevel(size_t& P, TTextAtoms& Out) {
    TTextAtoms pending;
    while (P < T.size()) {
      const char16_t c = T[P];
      if (c == u'-') {
        if (!Flush(pending, Out, 1)) return false;
        ++P;
      } else if (c >= u'1' && c <= u'9') {
        int32_t n = 0;
        if (pending.empty() || !Number(P, MaxFromTextAtoms, n)) return false;
        if (!Flush(pending, Out, n)) return false;
      } else if (c == u'(' || c == u'[' || c == u'{') {
        if (!Flush(pending, Out, 1) || Depth >= MaxLabelNesting) return false;
        ++P;
        TTextAtoms group;
        ++Depth;
        const bool read = ReadLevel(P, group);
        --Depth;
        if (!read) return false;
        if (group.size() > 1)
          for (TTextAtom& a : group)
            if (a.Symm == 0) a.Symm = CurSymm++;
        pending = std::move(group);
      } else if (c == u')' || c == u']' || c == u'}') {
        ++P;
        return Flush(pending, Out, 1);
      } else {
        if (!Flush(pending, Out, 1)) return false;
        TTextAtom a;
        if (!ReadAtom(P, a)) return false;
        pending.push_back(std::move(a));
      }
    }
    return Flush(pending, Out, 1);
  }

  bool ReadGroup(size_t& P, TTextAtom& A) const {
    size_t q = P + 1;
    int32_t n = 0, m = 0;
    if (!Number(q, MaxGroupCarbons, n)) return false;
    int32_t code = 0;
    if (q < T.size() && T[q] == u'H') {
      size_t r = q + 1;
      if (n >= 2 && Number(r, MaxGroupCarbons * 2 + 1, m)) code = CarbonGroupCode(n, m);
      q = r;
    } else if (n == 6) {
      code = -7;
    }
    if (code == 0) return false;
    A.Name = std::u16string(GroupName);
    A.Elem = code;
    A.Carbons = n;
    A.Enter = bcSingle;
    P = q;
    return true;
  }

  bool ReadAtom(size_t& P, TTextAtom& A) const {
    if (T[P] == u'C' && ReadGroup(P, A)) return true;
    int32_t prefix = 0;
    if (T[P] == u'=') prefix = bcDouble;
    else if (T[P] == u'%' || T[P] == u'*') prefix = bcTriple;
    if (prefix) ++P;
    if (P >= T.size() || !ElementTable) return false;
    int32_t ind = -1;
    auto quote = [](char16_t c) { return c == u'"' || c == u'\''; };
    if (quote(T[P])) {
      while (P < T.size() && quote(T[P])) ++P;
      size_t e = P;
      while (e < T.size() && !quote(T[e])) ++e;
      if (e == T.size() || e == P || e - P > 2) return false;
      ind = ElementTable->GetNameInd(T.substr(P, e - P), false);
      P = e;
      while (P < T.size() && quote(T[P])) ++P;
    } else {
      if (IsAsciiLower(T[P])) return false;
      const bool lowerNext = P + 1 < T.size() && IsAsciiLower(T[P + 1]);
      if (!lowerNext) ind = ElementTable->GetNameInd(T.substr(P, 1), true);
      if (ind < 0 && P + 1 < T.size()) {
        ind = ElementTable->GetNameInd(T.substr(P, 2), true);
        if (ind >= 0) ++P;
      }
      ++P;
    }
    if (ind < 0) return false;
    A.Elem = ind;
    A.Name = PadAtomName(ElementTable->Item(ind)->Name);
    int32_t n = 0;
    if (P < T.size() && (T[P] == u'+' || T[P] == u'~')) {
      const int32_t sign = T[P++] == u'+' ? 1 : -1;
      if (P < T.size() && IsAsciiDigit(T[P]) && !Number(P, 255, n)) return false;
      A.Charge = sign * (n == 0 ? 1 : n);
    }
    if (P < T.size() && T[P] == u'H') {
      ++P;
      n = 0;
      if (P < T.size() && IsAsciiDigit(T[P]) && !Number(P, 254, n)) return false;
      A.WrittenH = n == 0 ? 1 : n;
    }
    if (prefix) A.Enter = prefix;
    else if (A.Name == u"C " || A.Name == u"AT" || A.Name == u"BR" || A.Name == u"CL" ||
             A.Name == u"I ")
      A.Enter = bcSingle;
    return true;
  }
};

// ---- The bonding search ----

struct TEdge {
  int32_t From, To, Code;
};

bool IsTextOxygen(const TTextAtom& X) { return X.Name == u"O "; }

class TBonder {
public:
  TBonder(TTextAtoms Atoms) : A(std::move(Atoms)), N(int32_t(A.size())) {
    for (TTextAtom& a : A) {
      std::vector<int32_t> vals;
      if (a.Elem < 0) {
        vals.push_back(GroupValence(a.Elem));
      } else {
        const std::u16string& v = ElementTable->Item(a.Elem)->Val;
        int32_t cur = -1;
        for (char16_t c : v + u",") {
          if (IsAsciiDigit(c)) cur = (cur < 0 ? 0 : cur * 10) + (c - u'0');
          else if (cur >= 0) {
            vals.push_back(cur);
            cur = -1;
          }
        }
        const bool keep = a.WrittenH > 0 || a.Name == u"F " || a.Name == u"BR" ||
                          a.Name == u"CL" || a.Name == u"I " || a.Name == u"AT";
        if (!keep) std::reverse(vals.begin(), vals.end());
      }
      ValList.push_back(std::move(vals));
    }
    Vals.assign(size_t(N), 0);
    NH.assign(size_t(N), 0);
    int32_t maxSymm = 0;
    for (const TTextAtom& a : A) maxSymm = std::max(maxSymm, a.Symm);
    SymmCode.assign(size_t(maxSymm) + 1, 0);
  }

  bool CheckValenceParity(bool IsRadical) const {
    int32_t sum = 0;
    for (int32_t i = 0; i < N; ++i) {
      bool odd = false, even = false;
      for (int32_t v : ValList[i]) ((v + A[i].Charge) % 2 != 0 ? odd : even) = true;
      if (odd && even) return true;
      if (odd) ++sum;
      sum += A[i].WrittenH;
    }
    return (sum % 2 != 0) == IsRadical;
  }

  bool GenerateAllBonds(int32_t Bond, uint32_t StartTick) {
    Start = StartTick;
    std::vector<size_t> choice(size_t(N), 0);
    for (int32_t i = 0; i < N; ++i)
      if (ValList[i].empty()) return false;
    for (;;) {
      if (Elapsed()) return false;
      if (SymmetryKept(choice)) {
        for (int32_t i = 0; i < N; ++i) Vals[i] = ValList[i][choice[i]];
        std::fill(SymmCode.begin(), SymmCode.end(), 0);
        SymmLog.clear();
        Edges.clear();
        Next = 0;
        if (Generate(0, Bond, false) && Next == N) return true;
        if (TimeOut) return false;
      }
      int32_t d = 0;
      while (d < N && ++choice[d] == ValList[d].size()) choice[d++] = 0;
      if (d == N) return false;
    }
  }

  // Atoms bonded above the lowest valence of their element.
  int32_t RaisedValences() const {
    int32_t r = 0;
    for (int32_t i = 0; i < N; ++i)
      if (A[i].Elem >= 0 && Vals[i] > *std::min_element(ValList[i].begin(), ValList[i].end()))
        ++r;
    return r;
  }

  bool TimeOut = false;
  // No bond between two oxygen atoms: the first, preferred search.
  bool NoOxygenPairs = false;
  TTextAtoms A;
  int32_t N;
  std::vector<int32_t> NH;
  std::vector<TEdge> Edges;

private:
  std::vector<std::vector<int32_t>> ValList;
  std::vector<int32_t> Vals;
  std::vector<int32_t> SymmCode; // entering code per symmetry number; 0 none
  std::vector<std::pair<int32_t, int32_t>> SymmLog; // (symmetry number, atom recorded at)
  int32_t Next = 0; // next unconsumed atom
  uint32_t Start = 0;

  bool Elapsed() {
    if (Clock::Tick() - Start > FromTextTimeLimitMs) TimeOut = true;
    return TimeOut;
  }

  bool SymmetryKept(const std::vector<size_t>& Choice) const {
    for (int32_t i = 0; i < N; ++i)
      for (int32_t j = i + 1; j < N; ++j)
        if (A[i].Symm != 0 && A[i].Symm == A[j].Symm && Choice[i] != Choice[j]) return false;
    return true;
  }

  void RecordSymm(int32_t Pos, int32_t Bond) {
    const int32_t s = A[Pos].Symm;
    if (s == 0 || SymmCode[s] != 0) return;
    SymmCode[s] = Bond;
    SymmLog.emplace_back(s, Pos);
  }

  void DropSymmFrom(size_t Mark) {
    while (SymmLog.size() > Mark) {
      SymmCode[SymmLog.back().first] = 0;
      SymmLog.pop_back();
    }
  }

  bool FirstOfCopy(int32_t I) const { return I == 0 || A[I - 1].Copy != A[I].Copy; }
  bool LastOfCopy(int32_t I) const { return I == N - 1 || A[I + 1].Copy != A[I].Copy; }

  struct TLevel {
    int32_t Target, Code;
    size_t EdgeMark, SymmMark;
  };

  bool Generate(int32_t Pos, int32_t Bond, bool CanContinue) {
    if (Elapsed() || Pos >= N) return false;
    const TTextAtom& a = A[Pos];
    const int32_t enter = a.Elem < 0 ? bcSingle : a.Enter;
    if (enter != 0 && enter != Bond) return false;
    if (a.Symm != 0 && SymmCode[a.Symm] != 0 && SymmCode[a.Symm] != Bond) return false;
    const int32_t order = Bond - NoEnteringBond;
    const int32_t free = Vals[Pos] + a.Charge - order;
    if (free < a.WrittenH) return false;
    NH[Pos] = free;
    int32_t total = a.WrittenH + order - a.Charge;
    const size_t symmStart = SymmLog.size(), edgeStart = Edges.size();
    Next = Pos + 1;
    if (total == Vals[Pos] && (CanContinue || Pos == N - 1)) {
      RecordSymm(Pos, Bond);
      return true;
    }
    RecordSymm(Pos, Bond);
    const bool singleOnly = a.Elem == -5 || a.Elem == -6 || a.Elem == -7;
    std::vector<TLevel> levels;
    int32_t startCode = bcSingle;
    for (;;) {
      bool opened = false;
      if (Next < N && int32_t(levels.size()) < MaxOpenedBonds) {
        const int32_t target = Next;
        const bool copyOk =
            (A[target].Copy == a.Copy || (LastOfCopy(Pos) && FirstOfCopy(target))) &&
            !(NoOxygenPairs && IsTextOxygen(a) && IsTextOxygen(A[target]));
        for (int32_t code = startCode; copyOk && code <= bcTriple && !opened; ++code) {
          const int32_t o = code - NoEnteringBond;
          if (total + o > Vals[Pos] || (singleOnly && code != bcSingle)) continue;
          if (NH[Pos] - o < a.WrittenH) continue;
          const TLevel level{target, code, Edges.size(), SymmLog.size()};
          Edges.push_back({Pos, target, code});
          NH[Pos] -= o;
          if (Generate(target, code, true)) {
            levels.push_back(level);
            total += o;
            opened = true;
          } else {
            Undo(Pos, level);
            if (TimeOut) break;
          }
        }
      }
      if (TimeOut) break;
      startCode = bcSingle;
      if (opened) {
        if (total < Vals[Pos]) continue;
        if (CanContinue || Next >= N) return true;
      }
      // Backtrack: the latest level whose code can still grow moves on to its next code.
      while (!levels.empty() && levels.back().Code == bcTriple) {
        Undo(Pos, levels.back());
        total -= bcTriple - NoEnteringBond;
        levels.pop_back();
      }
      if (levels.empty()) break;
      const TLevel l = levels.back();
      levels.pop_back();
      Undo(Pos, l);
      total -= l.Code - NoEnteringBond;
      startCode = l.Code + 1;
    }
    for (auto it = levels.rbegin(); it != levels.rend(); ++it) Undo(Pos, *it);
    Edges.resize(edgeStart);
    DropSymmFrom(symmStart);
    Next = Pos;
    return false;
  }

  // Removes the level's bond and everything bonded after it; its target is next again.
  void Undo(int32_t Pos, const TLevel& L) {
    Edges.resize(L.EdgeMark);
    NH[Pos] += L.Code - NoEnteringBond;
    DropSymmFrom(L.SymmMark);
    Next = L.Target;
  }
};

// The bonded atoms into a molecule; the group atoms keep their code and carbon count in
// marks 1 and 2.
void BuildMolecule(TFromTextMolecule& M, const TBonder& B) {
  for (int32_t i = 0; i < B.N; ++i) {
    std::unique_ptr<TAtom> r = NewAtomRecord(i + 1, B.A[i].Name);
    r->Charge = B.A[i].Charge;
    r->nH = uint8_t(std::clamp(B.NH[i], 0, 254));
    r->Reserved[0] = B.A[i].Elem;
    r->Reserved[1] = B.A[i].Carbons;
    M.AddAtom(*r);
  }
  for (const TEdge& e : B.Edges) M.SetBond(e.From + 1, e.To + 1, e.Code, true);
}

// Hydrogens written as atoms of their own at the end ("SO3H", "PO3H2") belong to the atoms
// they follow: one each to the atoms before them, the last first. Empty when there are none,
// or when they would land on a carbon group or on hydrogens.
TTextAtoms WithTrailingHydrogensFolded(const TTextAtoms& Atoms) {
  auto loose = [](const TTextAtom& A) {
    return A.Name == u"H " && A.Charge == 0 && A.Enter == 0 && A.WrittenH == 0;
  };
  size_t first = Atoms.size();
  while (first > 0 && loose(Atoms[first - 1])) --first;
  const size_t count = Atoms.size() - first;
  if (count == 0 || count > first) return {};
  TTextAtoms r(Atoms.begin(), Atoms.begin() + std::ptrdiff_t(first));
  for (size_t k = 1; k <= count; ++k) {
    TTextAtom& a = r[first - k];
    if (a.Elem < 0 || a.Name == u"H ") return {};
    ++a.WrittenH;
  }
  return r;
}

// Raised: the bonding's count of atoms above their lowest valence.
bool DoCreate(TFromTextMolecule& M, std::u16string_view S, int32_t Bond, bool DoCycle,
              int32_t& Raised) {
  const uint32_t start = Clock::Tick();
  TTextAtoms atoms;
  if (!TTextReader(S).Read(atoms)) return false;
  if (atoms.empty() || atoms.size() > size_t(MaxFromTextAtoms)) return false;
  // The bondings without a bond between two oxygen atoms come first (an acid, not a
  // peroxide), each reading with its trailing hydrogens folded before the one as written.
  std::vector<TTextAtoms> readings;
  if (TTextAtoms folded = WithTrailingHydrogensFolded(atoms); !folded.empty())
    readings.push_back(std::move(folded));
  readings.push_back(std::move(atoms));
  for (const bool noOxygenPairs : {true, false})
    for (const TTextAtoms& reading : readings) {
      // With fewer than two oxygen atoms the second search would only repeat the first.
      if (!noOxygenPairs && std::count_if(reading.begin(), reading.end(), IsTextOxygen) < 2)
        continue;
      const int32_t n = int32_t(reading.size());
      for (int32_t i = 0; i < (DoCycle ? n : 1); ++i) {
        TTextAtoms layout;
        for (int32_t k = i; k < n; ++k) layout.push_back(reading[k]);
        for (int32_t k = i - 1; k >= 0; --k) layout.push_back(reading[k]);
        TBonder b(std::move(layout));
        b.NoOxygenPairs = noOxygenPairs;
        if (b.CheckValenceParity(!DoCycle) && b.GenerateAllBonds(Bond, start)) {
          BuildMolecule(M, b);
          Raised = b.RaisedValences();
          return true;
        }
        if (b.TimeOut) return false;
      }
    }
  return false;
}

} // namespace

// ---- EXPAND.TXT ----

std::u16string TSubStrItem::ChangeStr(std::u16string_view Text) const {
  std::u16string result(Text), search(Text);
  if (FOrgStr.empty()) return result;
  const int32_t grow = int32_t(FNewStr.size()) - int32_t(FOrgStr.size());
  for (;;) {
    const size_t at = search.find(FOrgStr);
    if (at == search.npos || int32_t(result.size()) + grow > MaxSubStrResult) break;
    result.replace(at, FOrgStr.size(), FNewStr);
    std::u16string mask = FNewStr;
    for (char16_t& c : mask)
      if (c != u'-') c = u'_';
    search.replace(at, FOrgStr.size(), mask);
  }
  return result;
}

bool TSubStrings::Read(const std::u16string& FileName) {
  TStrColl lines;
  if (!lines.LoadTextFile(FileName)) return false;
  for (int32_t i = 0; i < lines.Count(); ++i) {
    const std::u16string line = lines.GetItemSafe(i);
    std::vector<std::u16string> words;
    size_t p = 0;
    while (p < line.size()) {
      while (p < line.size() && IsBlank(line[p])) ++p;
      size_t e = p;
      while (e < line.size() && !IsBlank(line[e])) ++e;
      if (e > p) words.emplace_back(line.substr(p, e - p));
      p = e;
    }
    if (words.size() != 2) continue;
    TSubStrItem item;
    item.FOrgStrWithAuxChars = words[0];
    for (char16_t c : words[0])
      if (c != u'@') item.FOrgStr += c;
    item.FNewStr = words[1];
    FItems.push_back(std::move(item));
  }
  return true;
}

std::u16string TSubStrings::ChangeStr(std::u16string_view Text) const {
  std::u16string s(Text);
  for (const TSubStrItem& item : FItems) s = item.ChangeStr(s);
  return s;
}

std::u16string TSubStrings::ChangeStrAtStarts(std::u16string_view Text) const {
  std::u16string r;
  size_t p = 0;
  while (p < Text.size()) {
    const std::u16string_view rest = Text.substr(p);
    auto hit = std::find_if(FItems.begin(), FItems.end(), [&](const TSubStrItem& I) {
      return !I.FOrgStr.empty() && rest.starts_with(I.FOrgStr) &&
             r.size() + I.FNewStr.size() + rest.size() - I.FOrgStr.size() <=
                 size_t(MaxSubStrResult);
    });
    if (hit != FItems.end()) {
      r += hit->FNewStr;
      p += hit->FOrgStr.size();
    } else {
      const size_t n = UnitLength(Text, p);
      r.append(rest.substr(0, n));
      p += n;
    }
  }
  return r;
}

std::vector<std::u16string> ExpandRuleFolders() {
  if (ExpandFoldersHook) return ExpandFoldersHook();
  std::vector<std::u16string> r;
  if (const std::u16string root = GetRootDir(); !root.empty()) r.push_back(WithSep(root));
  r.push_back(GetThisModuleDir() + u".." + plat::PathDelim);
  return r;
}

const TSubStrings* ExpandRules() {
  std::lock_guard lock(RulesLock);
  if (Rules) return Rules.get();
  for (const std::u16string& dir : ExpandRuleFolders()) {
    if (dir.empty()) continue;
    auto rules = std::make_unique<TSubStrings>();
    if (rules->Read(WithSep(dir) + u"EXPAND.TXT")) {
      Rules = std::move(rules);
      break;
    }
  }
  return Rules.get();
}

void FreeExpandRules() {
  std::lock_guard lock(RulesLock);
  Rules.reset();
}

// ---- The molecule ----

std::u16string LeftWrittenReversed(std::u16string_view T) {
  std::vector<std::u16string_view> parts;
  size_t p = 0;
  while (p < T.size()) {
    const char16_t c = T[p];
    size_t e = p + 1;
    if (IsOpening(c)) {
      int32_t depth = 1;
      while (e < T.size() && depth > 0) {
        if (IsOpening(T[e])) ++depth;
        else if (IsClosing(T[e])) --depth;
        ++e;
      }
      if (depth > 0) return {};
      e = DigitsEnd(T, e);
    } else if (c == u'=' || c == u'%' || c == u'*' || IsAsciiDigit(c) || IsClosing(c)) {
      return {};
    } else if (c != u'-') {
      e = p + UnitLength(T, p);
      if (c == u'C' && e == p + 1 && e < T.size() && IsAsciiDigit(T[e])) {
        // A carbon group (C2H5, C6H4, C6) stays whole.
        e = DigitsEnd(T, e);
        if (e < T.size() && T[e] == u'H') e = DigitsEnd(T, e + 1);
      } else {
        if (e < T.size() && (T[e] == u'+' || T[e] == u'~')) e = DigitsEnd(T, e + 1);
        if (c != u'H' && e < T.size() && T[e] == u'H') e = DigitsEnd(T, e + 1);
        e = DigitsEnd(T, e);
      }
    }
    parts.push_back(T.substr(p, e - p));
    p = e;
  }
  if (parts.size() < 2) return {};
  std::u16string r;
  for (auto it = parts.rbegin(); it != parts.rend(); ++it) r += *it;
  return r;
}

int32_t CarbonGroupCode(int32_t N, int32_t M) {
  if (M <= 1 || N < 2) return 0;
  if (N == 6 && M == 4) return -5;
  if (N == 6 && M == 3) return -6;
  if (M == 2 * N + 1) return -1;
  if (M == 2 * N) return -2;
  if (M == N && N % 2 != 0) return -8;
  if (2 * N == M + 1 && N > 2) return -3;
  if (N == M + 1 && N % 2 == 0 && N >= 4) return -4;
  return 0;
}

bool IsGenericLabel(std::u16string_view Label) {
  // Groups of a kind, not a group: aryl, alkyl, heteroaryl, halogen, heteroatom, metal, any
  // group; and "Np", neopentyl to some and naphthyl to others. "Ar" would read as argon,
  // "Y" (a group beside X and Z) as yttrium.
  static constexpr std::u16string_view Generic[] = {
      u"Ar", u"Ar'", u"Ak", u"Alk", u"Het", u"Hal", u"X", u"X'", u"Q",
      u"G",  u"M",   u"R",  u"R'",  u"R''", u"Np",  u"Y", u"Y'", u"Z"};
  const std::u16string t = TrimStr(Label);
  return std::find(std::begin(Generic), std::end(Generic), t) != std::end(Generic);
}

std::unique_ptr<TFromTextMolecule> TFromTextMolecule::Create(std::u16string_view S,
                                                             bool IsRadical) {
  const TSubStrings* rules = ExpandRules();
  // The readings: the rules where the label's parts start, then, where it differs, the
  // rules wherever their texts occur. A label a rule rewrites is not read as written.
  std::vector<std::u16string> texts{rules ? rules->ChangeStrAtStarts(S) : std::u16string(S)};
  if (rules)
    if (std::u16string across = rules->ChangeStr(S); across != texts.front())
      texts.push_back(std::move(across));
  // A generic label is read only as the rules rewrite it.
  if (IsGenericLabel(S) && texts.size() == 1 && texts.front() == S) texts.clear();
  const int32_t bond = IsRadical ? bcSingle : NoEnteringBond;
  std::unique_ptr<TFromTextMolecule> m;
  int32_t fewestRaised = 0;
  for (const std::u16string& text : texts) {
    auto reading = std::make_unique<TFromTextMolecule>();
    int32_t raised = 0;
    bool ok = DoCreate(*reading, text, bond, !IsRadical, raised);
    if (!ok && IsRadical)
      if (const std::u16string left = LeftWrittenReversed(text); !left.empty())
        ok = DoCreate(*reading, left, bond, false, raised);
    if (ok && (!m || raised < fewestRaised)) {
      m = std::move(reading);
      fewestRaised = raised;
    }
  }
  if (!m) TFromTextMolecule().RaiseFail();
  m->ConvertSpecials(true);
  m->AddRadical(0);
  m->AddChargedO();
  m->DeleteSingleHydr(false);
  for (TAtom* a : *m) {
    a->Reserved = {};
    CalcAtomParamsFixedCharge(a, m.get());
  }
  return m;
}

std::unique_ptr<TMolecule> TFromTextMolecule::MakeSelfCopy() const {
  return TMolecule::MakeCopy<TFromTextMolecule>(this);
}

void TFromTextMolecule::AddRadical(int32_t PosTo) {
  TAtom* r = AddAtom(*NewAtomRecord(AtomsCount() + 1, RAtomName));
  SetBond(PosTo + 1, r->Num, bcSingle, true);
  IncNH(PosTo + 1, -1);
}

void TFromTextMolecule::ConvertSpecials(bool FirstHasRadical) {
  const int32_t count = AtomsCount();
  for (int32_t g = 1; g <= count; ++g) {
    TAtom* atom = AtomOf(g);
    const int32_t code = atom->Reserved[0], n = atom->Reserved[1];
    if (atom->Name != GroupName || code >= 0) continue;
    std::vector<TNeighbour> nb;
    // The "R " atom that the first atom is to get comes first.
    if (g == 1 && FirstHasRadical) nb.push_back(TNeighbour{});
    for (const TNeighbour& e : atom->NB)
      if (e.N > 0) nb.push_back(e);
    atom->Name = u"C ";
    atom->Reserved = {};
    const int32_t carbons = code <= -5 && code >= -7 ? 6 : n;
    std::vector<int32_t> ring{g};
    for (int32_t k = 1; k < carbons; ++k)
      ring.push_back(AddAtom(*NewAtomRecord(AtomsCount() + 1, u"C ")) ->Num);
    const bool isRing = code != -1 && code != -2;
    const int32_t bonds = isRing ? carbons : carbons - 1;
    for (int32_t k = 0; k < bonds; ++k) {
      int32_t bond = bcSingle;
      if (code == -4 || code == -5 || code == -6 || code == -7) bond = k % 2 == 0 ? bcDouble : bcSingle;
      else if (code == -8) bond = k % 2 == 0 ? bcSingle : bcDouble;
      SetBond(ring[k], ring[(k + 1) % carbons], bond, true);
    }
    auto move = [&](size_t From, int32_t ToCarbon) {
      if (From >= nb.size() || nb[From].N <= 0) return;
      DeleteBond(g, nb[From].N);
      SetBond(ring[ToCarbon], nb[From].N, nb[From].Conn, true);
    };
    switch (code) {
    case -2: move(1, carbons - 1); break;
    case -5: move(1, 3); break;
    case -6:
      move(1, 2);
      move(2, 4);
      break;
    case -7: {
      const size_t first = nb.size() >= 6 ? 1 : 0;
      for (int32_t k = 0; k < 5; ++k) move(first + k, k + 1);
      break;
    }
    default: break;
    }
  }
}

// Nothing to prepare: the rules load on first use.
namespace {
int32_t FromTextStarts = 0;
}

void InitFromText() { ++FromTextStarts; }

void DoneFromText() {
  if (FromTextStarts > 0 && --FromTextStarts == 0) FreeExpandRules();
}
