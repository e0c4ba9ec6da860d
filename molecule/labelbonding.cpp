#include "molecule/labelbonding.h"

#include <algorithm>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/zyxstr.h"
#include "molecule/atomparams.h"
#include "molecule/elements.h"
#include "molecule/fromtext.h"

namespace {

constexpr int32_t MaxOpenedBonds = 12;

thread_local uint64_t Steps = 0;
thread_local TBondingWeightSet WeightsOff;

// The elements the weights name, by atomic number.
enum : int32_t { ZH = 1, ZB = 5, ZC = 6, ZN = 7, ZO = 8, ZF = 9, ZP = 15, ZS = 16 };
enum : int32_t { ZCl = 17, ZSe = 34, ZBr = 35, ZI = 53 };

bool HalogenAtom(const TTextAtom& X) { return X.Z == ZF || X.Z == ZCl || X.Z == ZBr || X.Z == ZI; }
bool ChalcogenAtom(const TTextAtom& X) { return X.Z == ZO || X.Z == ZS; }

// A host not yet known: the atom before the pending item.
constexpr int32_t HostOfPending = -2;

class TTextReader {
public:
  explicit TTextReader(const TLabelTokens& Tokens) : T(Tokens) {}

  // False on any error.
  bool Read(TTextAtoms& Out) {
    size_t p = 0;
    return ReadLevel(p, Out) && p >= T.size();
  }

private:
  const TLabelTokens& T;
  int32_t CurSymm = 1, ParSymm = 1, TwinCounts = 0;
  int32_t Depth = 0; // open brackets
  bool LastWasAtom = false; // the item just flushed was one atom of the text
  int32_t BracketHost = -1; // the host of the one atom in brackets just read ("S" of "S(O)")

  // Flushes Pending N times. Hosts inside Pending are relative to it; PendingHost is the
  // host (in Out) of atoms marked HostOfPending.
  bool Flush(TTextAtoms& Pending, TTextAtoms& Out, int32_t N, int32_t& PendingHost) {
    if (Pending.empty()) return true;
    // Refused before any copy is made.
    if (Out.size() + size_t(N) * Pending.size() > size_t(MaxFromTextAtoms)) return false;
    const int32_t twins = N > 1 && Pending.size() == 1 ? ++TwinCounts : 0;
    for (int32_t k = 0; k < N; ++k) {
      const int32_t base = int32_t(Out.size());
      for (TTextAtom a : Pending) {
        a.Copy = ParSymm;
        a.Twins = twins;
        if (a.Host == HostOfPending) a.Host = PendingHost;
        else if (a.Host >= 0) a.Host += base;
        // Only the first copy of a counted group is written on the atom ("C(O)(CH2)3").
        if (a.Branch == HostOfPending) a.Branch = k == 0 ? PendingHost : -1;
        else if (a.Branch >= 0)
          a.Branch += base;
        if (a.After == HostOfPending) a.After = PendingHost;
        else if (a.After >= 0) a.After += base;
        Out.push_back(std::move(a));
      }
      ++ParSymm;
    }
    Pending.clear();
    PendingHost = -1;
    return true;
  }

  bool ReadLevel(size_t& P, TTextAtoms& Out) {
    TTextAtoms pending;
    int32_t pendingHost = -1;
    bool pendingIsAtom = false; // the pending item is one atom read from the text
    auto flush = [&](int32_t N) {
      if (pending.empty()) return true;
      const bool atom = pendingIsAtom;
      if (!Flush(pending, Out, N, pendingHost)) return false;
      pendingIsAtom = false;
      LastWasAtom = atom;
      return true;
    };
    while (P < T.size()) {
      const TLabelToken& t = T[P];
      switch (t.Kind) {
      case TLabelToken::Separator:
        if (!flush(1)) return false;
        LastWasAtom = false;
        ++P;
        break;
      case TLabelToken::Open: {
        if (!flush(1) || Depth >= MaxLabelNesting) return false;
        const bool afterAtom = LastWasAtom && !Out.empty();
        const int32_t bracketHost = BracketHost;
        ++P;
        TTextAtoms group;
        ++Depth;
        LastWasAtom = false;
        const bool read = ReadLevel(P, group);
        --Depth;
        if (!read) return false;
        if (group.size() > 1)
          for (TTextAtom& a : group)
            if (a.Symm == 0) a.Symm = CurSymm++;
        // One atom in brackets after an atom ("C(O)", "S(=O)") is written on that atom, and
        // so is one after it ("S(O)(O)").
        // A ring's hydrogens written between its groups ("C6(CH3)H(CH3)") bond none of them.
        const bool afterH = afterAtom && Out.back().Z == ZH;
        if (group.size() == 1 && (afterAtom || bracketHost >= 0)) {
          group[0].Host = HostOfPending;
          if (!afterH) group[0].After = HostOfPending;
          group[0].Bracketed = true;
          pendingHost = afterAtom ? int32_t(Out.size()) - 1 : bracketHost;
          BracketHost = pendingHost;
        } else {
          // A group in brackets after one written on an atom ("P(O)(OMe)2") is on that atom.
          if (!group.empty() && bracketHost >= 0) {
            group[0].Branch = HostOfPending;
            pendingHost = bracketHost;
          } else if (!group.empty() && afterAtom && !afterH) {
            group[0].After = HostOfPending;
            pendingHost = int32_t(Out.size()) - 1;
          }
          BracketHost = -1;
        }
        pending = std::move(group);
        LastWasAtom = false;
        // The bracket's count.
        if (const int32_t n = T[P - 1].Count; n > 0 && !flush(n)) return false;
        break;
      }
      case TLabelToken::Close:
        if (Depth == 0) return false;
        ++P;
        return flush(1);
      case TLabelToken::Prefix:
      case TLabelToken::Element:
      case TLabelToken::Carbons:
      case TLabelToken::Ring: {
        BracketHost = -1;
        if (!flush(1)) return false;
        const bool afterAtom = LastWasAtom && !Out.empty();
        TTextAtom a;
        if (!ReadAtom(P, a)) return false;
        if (afterAtom) {
          a.Host = HostOfPending;
          pendingHost = int32_t(Out.size()) - 1;
        }
        pending.push_back(std::move(a));
        pendingIsAtom = true;
        if (const int32_t n = T[P - 1].Count; n > 0 && !flush(n)) return false;
        break;
      }
      default: // a number standing alone, a sign, a rule mark, anything else
        return false;
      }
    }
    return Depth == 0 && flush(1);
  }

  bool ReadAtom(size_t& P, TTextAtom& A) const {
    int32_t prefix = 0;
    if (T[P].Kind == TLabelToken::Prefix) prefix = T[P++].Bond;
    if (P >= T.size() || !ElementTable) return false;
    const TLabelToken& t = T[P++];
    if (t.Kind == TLabelToken::Carbons && !prefix) {
      A.Name = std::u16string(LabelGroupAtomName);
      A.Elem = t.Code;
      A.Carbons = t.CarbonCount;
      A.RingPosition = t.RingPosition;
      A.RingPlaces = t.RingPlaces;
      A.Enter = bcSingle;
      return true;
    }
    if (t.Kind == TLabelToken::Ring && !prefix) {
      TRingGroup ring;
      if (!ReadRingGroup(t.Inner, ring)) return false;
      A.Name = std::u16string(LabelGroupAtomName);
      A.Elem = RingGroupCode;
      A.Carbons = int32_t(ring.Atoms.size());
      A.Ring = t.Inner;
      A.Enter = bcSingle;
      return true;
    }
    if (t.Kind != TLabelToken::Element) return false;
    // Quoted symbols are looked up without regard to case.
    const int32_t ind = ElementTable->GetNameInd(t.Symbol, !t.Quoted);
    if (ind < 0) return false;
    // A nucleus holds at least its protons ("3CH3" names no carbon); a hydrogen's mass
    // number is deuterium or tritium ("2H" is D), the atoms hydrogens are folded into keeping
    // them; deuterium and tritium are isotopes already.
    const TElement* e = ElementTable->Item(ind);
    const int32_t hydrogen = ElementTable->GetNameInd(u"H", true);
    int32_t elem = ind, mass = t.Mass;
    if (mass != 0 && e->Numb <= 1) {
      elem = ind == hydrogen && (mass == 2 || mass == 3)
                 ? ElementTable->GetNameInd(mass == 2 ? u"D" : u"T", true)
                 : -1;
      mass = 0;
    }
    if (elem < 0 || (mass != 0 && mass < e->Numb)) return false;
    A.Mass = mass;
    A.Elem = elem;
    A.Name = PadAtomName(ElementTable->Item(elem)->Name);
    A.Z = e->Numb == ZH && elem != hydrogen ? 0 : e->Numb;
    A.Charge = t.Charge;
    A.WrittenH = t.H;
    // Carbon may be entered by any bond (N=C=O, N=C=S); the bondings prefer a single one.
    if (prefix) A.Enter = prefix;
    else if (HalogenAtom(A)) A.Enter = bcSingle;
    return true;
  }
};

void BuildMolecule(TFromTextMolecule& M, const TTextAtoms& Atoms, const TBonding& B);
bool FinishMolecule(TFromTextMolecule& M, const TTextAtoms& Atoms);

class TBonder {
public:
  TBonder(TTextAtoms Atoms) : A(std::move(Atoms)), N(int32_t(A.size())) {
    const std::vector<bool> carries = Carriers();
    for (const TTextAtom& a : A) LastSeq = std::max(LastSeq, a.Seq);
    for (int32_t i = 0; i < N; ++i) {
      const TTextAtom& a = A[size_t(i)];
      std::vector<int32_t> vals = LabelValences(a.Elem, a.Charge);
      if (a.Elem >= 0) {
        const bool keep = a.WrittenH > 0 || HalogenAtom(a);
        if (!keep) std::reverse(vals.begin(), vals.end());
        // Raised only by what is written on it ("SO2", "PO3H2", "ClO3", "IF5"), never to bond a
        // chain: its higher valences are not tried ("Cl2CCl2C" would multiply the choices by
        // four for each chlorine). They have one parity, so the parity test is the same.
        const bool raisedByItsOwn = a.Z == ZS || a.Z == ZP || a.Z == ZSe || HalogenAtom(a);
        if (!vals.empty() && raisedByItsOwn && !carries[size_t(i)])
          vals = {*std::min_element(vals.begin(), vals.end())};
        // Boron takes three bonds (B- four, by its charge): no label means five.
        if (!vals.empty() && a.Z == ZB) vals = {*std::min_element(vals.begin(), vals.end())};
      }
      ValList.push_back(std::move(vals));
      Metal.push_back(a.Elem >= 0 && IsMetalElement(ElementTable->Item(a.Elem)));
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
      for (int32_t v : ValList[i]) (v % 2 != 0 ? odd : even) = true;
      if (odd && even) return true;
      if (odd) ++sum;
      sum += A[i].WrittenH;
    }
    return (sum % 2 != 0) == IsRadical;
  }

  // Every bonding of every valence choice, the best kept in Best (ties all kept), each atom
  // entered paid from Budget. False when none was found or the budget ended (OverBudget).
  bool GenerateAllBonds(int32_t Bond, TWorkBudget& Budget) {
    FBudget = &Budget;
    Entering = Bond;
    std::vector<size_t> choice(size_t(N), 0);
    for (int32_t i = 0; i < N; ++i)
      if (ValList[i].empty()) return false;
    for (;;) {
      // Each choice of valences is paid, kept or not: its atoms are looked at.
      FBudget->Spend(WorkSteps::PerBondingAtom * N);
      if (Ended()) return false;
      if (SymmetryKept(choice)) {
        for (int32_t i = 0; i < N; ++i) Vals[i] = ValList[i][choice[i]];
        std::fill(SymmCode.begin(), SymmCode.end(), 0);
        SymmLog.clear();
        Edges.clear();
        Next = 0;
        Enumerate(0, Bond, false, [this] {
          if (Next == N) Keep();
          return OverBudget;
        });
        if (OverBudget) return false;
      }
      int32_t d = 0;
      while (d < N && ++choice[d] == ValList[d].size()) choice[d++] = 0;
      if (d == N) return !Best.empty();
    }
  }

  bool OverBudget = false;
  bool TooManyTies = false;
  TTextAtoms A;
  int32_t N;
  int32_t LastSeq = 0; // the text position of the last atom
  std::vector<TBonding> Best;

private:
  std::vector<std::vector<int32_t>> ValList;
  std::vector<bool> Metal;
  std::vector<int32_t> Vals;
  std::vector<int32_t> NH;
  std::vector<TBondingEdge> Edges;
  std::vector<int32_t> SymmCode; // entering code per symmetry number; 0 none
  std::vector<std::pair<int32_t, int32_t>> SymmLog; // (symmetry number, atom recorded at)
  std::vector<int64_t> SymmChoice; // per symmetry number, its first atom's choice; -1 none
  int32_t Next = 0; // next unconsumed atom
  int32_t Entering = bcSingle;
  TWorkBudget* FBudget = nullptr;

  bool Ended() {
    OverBudget = OverBudget || FBudget->Spent();
    return OverBudget;
  }

  // The atoms that have an O or a halogen written on them ("SO2", "ClO3", "SF5", "S(O)"), or
  // an S in brackets ("P(=S)", "P(S)").
  std::vector<bool> Carriers() const {
    std::vector<bool> r(size_t(N), false);
    for (int32_t j = 0; j < N; ++j)
      if (A[j].Host >= 0 && A[j].Host < N &&
          (A[j].Z == ZO || HalogenAtom(A[j]) || (A[j].Bracketed && A[j].Z == ZS)))
        r[size_t(A[j].Host)] = true;
    return r;
  }

  bool SymmetryKept(const std::vector<size_t>& Choice) {
    // The choice of the first atom of each symmetry number, which the others must share.
    SymmChoice.assign(SymmCode.size(), -1);
    for (int32_t i = 0; i < N; ++i) {
      if (A[i].Symm == 0) continue;
      int64_t& first = SymmChoice[size_t(A[i].Symm)];
      if (first < 0)
        first = int64_t(Choice[i]);
      else if (first != int64_t(Choice[i]))
        return false;
    }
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

  using TThen = std::function<bool()>;

  // The atom at Pos entered by Bond, then its own branch in every way it can be bonded;
  // Then runs for each, with the atoms after the branch next. True: stop the search.
  bool Enumerate(int32_t Pos, int32_t Bond, bool CanContinue, const TThen& Then) {
    ++Steps;
    OverBudget = OverBudget || !FBudget->Spend(WorkSteps::PerBondingAtom);
    if (OverBudget || Pos >= N) return OverBudget;
    const TTextAtom& a = A[Pos];
    // The bond it must be entered by; a species of its own ("Cl-") is entered by none.
    const int32_t enter = a.Elem < 0 ? bcSingle : a.Enter;
    if (enter != 0 && enter != Bond && Bond != NoEnteringBond) return false;
    if (a.Symm != 0 && SymmCode[a.Symm] != 0 && SymmCode[a.Symm] != Bond) return false;
    const int32_t order = Bond - NoEnteringBond;
    const int32_t free = Vals[Pos] - order;
    if (free < a.WrittenH) return false;
    NH[Pos] = free;
    const size_t symmStart = SymmLog.size();
    RecordSymm(Pos, Bond);
    Next = Pos + 1;
    const bool stop = Branches(Pos, a.WrittenH + order, 0, CanContinue, Then);
    DropSymmFrom(symmStart);
    Next = Pos;
    return stop;
  }

  // The bonds of the atom at Pos after Opened of them: complete at its valence, or one more
  // to the next unconsumed atom.
  bool Branches(int32_t Pos, int32_t Total, int32_t Opened, bool CanContinue, const TThen& Then) {
    const TTextAtom& a = A[Pos];
    if (Total == Vals[Pos]) return CanContinue || Next >= N ? Then() : false;
    if (Next >= N || Opened >= MaxOpenedBonds) return false;
    const int32_t target = Next;
    if (A[target].Copy != a.Copy && !(LastOfCopy(Pos) && FirstOfCopy(target))) return false;
    const bool singleOnly = IsBenzeneCode(a.Elem);
    for (int32_t code = bcSingle; code <= bcTriple; ++code) {
      const int32_t o = code - NoEnteringBond;
      if (Total + o > Vals[Pos] || (singleOnly && code != bcSingle)) continue;
      if (NH[Pos] - o < a.WrittenH) continue;
      Edges.push_back({Pos, target, code});
      NH[Pos] -= o;
      const bool stop = Enumerate(target, code, true, [&] {
        return Branches(Pos, Total + o, Opened + 1, CanContinue, Then);
      });
      NH[Pos] += o;
      Edges.pop_back();
      Next = target;
      if (stop) return true;
    }
    return false;
  }

  TBondingScore Score() const {
    TBondingScore s;
    using W = TBondingWeight;
    const auto weigh = [&off = BondingWeightsOff()](W X) { return !off.test(size_t(X)); };
    std::vector<int32_t> degree(size_t(N), 0);
    std::vector<std::vector<int32_t>> nb(static_cast<size_t>(N));
    if (Entering != NoEnteringBond) ++degree[0];
    for (const TBondingEdge& e : Edges) {
      ++degree[size_t(e.From)], ++degree[size_t(e.To)];
      nb[size_t(e.From)].push_back(e.To);
      nb[size_t(e.To)].push_back(e.From);
      const TTextAtom &from = A[e.From], &to = A[e.To];
      // Copies of one atom made by a count bond to each other only where nothing else bonds
      // ("N3", "(CH2)2"): the text writes the atom once.
      if (from.Twins != 0 && from.Twins == to.Twins)
        ++(weigh(W::CountedOxygensBonded) && (from.Z == ZO || HalogenAtom(from)) ? s.Bad
                                                                             : s.TwinBonds);
      if (from.Z == ZO && to.Z == ZO) ++s.OxygenPairs;
      // A CH2 written last after a CH ("CH2CHCH2", "CHCH2") is the vinyl end.
      const bool vinylEnd = e.To == N - 1 && to.WrittenH == 2 && to.Twins == 0 &&
                            e.Code == bcDouble && from.Z == ZC && from.WrittenH == 1 &&
                            from.Twins == 0;
      if (to.Z == ZC && to.WrittenH > 0 && to.Enter == 0 && e.Code != bcSingle)
        ++(weigh(W::MethyleneEntered) && to.WrittenH >= 2 && !vinylEnd ? s.Bad : s.CarbonEntry);
    }
    if (N > 0 && Entering > bcSingle && A[0].Z == ZC && A[0].WrittenH > 0 && A[0].Enter == 0)
      ++s.CarbonEntry;
    std::vector<int32_t> multiple(size_t(N), 0);
    if (N > 0 && Entering > bcSingle) ++multiple[0];
    for (const TBondingEdge& e : Edges)
      if (e.Code != bcSingle) ++multiple[size_t(e.From)], ++multiple[size_t(e.To)];
    // Whether an O (or S, Chalcogen) is written on atom C: in brackets only, or any.
    const auto writtenOn = [&](int32_t C, bool Bracketed, bool Chalcogens) {
      return std::count_if(A.begin(), A.end(), [&](const TTextAtom& x) {
        return x.Host == C && (!Bracketed || x.Bracketed) &&
               (x.Z == ZO || (Chalcogens && x.Z == ZS));
      });
    };
    for (const TBondingEdge& e : Edges) {
      if (e.Code == bcSingle) continue;
      const TTextAtom &from = A[e.From], &to = A[e.To];
      if (weigh(W::MetalMultiple) && ((Metal[size_t(e.From)] && !ChalcogenAtom(to)) ||
                                      (Metal[size_t(e.To)] && !ChalcogenAtom(from))))
        ++s.Bad;
      // An O's may be further ("SOOO~", a sulfonate with its sign).
      if (weigh(W::MultipleApart) && to.Enter != e.Code && from.Enter != e.Code &&
          std::abs(from.Seq - to.Seq) != 1 && from.Z != ZO && to.Z != ZO && from.Host != e.To &&
          to.Host != e.From && from.Branch != e.To && to.Branch != e.From)
        ++s.Bad;
      // "NSO", the sulfinylamine, keeps its N=S; "NCSO2" is no N=C=S(=O)=O, "NCS(O)" no N=C=S=O.
      if (weigh(W::DoubleToOxidisedS) && (from.Z == ZN || from.Z == ZC) &&
          (to.Z == ZS || to.Z == ZSe) && to.Enter != e.Code &&
          writtenOn(e.To, false, false) >= (from.Z == ZC ? 1 : 2))
        ++s.Bad;
      // "C(O)" is a carbonyl, which chemists write "NCO" where it is N=C=O.
      const auto carbonylOf = [&](int32_t C, int32_t Other) {
        return A[C].Z == ZC && !A[Other].Bracketed && writtenOn(C, true, true) > 0;
      };
      if (weigh(W::CarbonylTakesMore) && to.Enter != e.Code &&
          (carbonylOf(e.From, e.To) || carbonylOf(e.To, e.From)))
        ++s.Bad;
      if (weigh(W::ImineWithoutPrefix) && from.Z == ZN && to.Z == ZC && to.WrittenH == 0 &&
          to.Enter != e.Code && e.Code == bcDouble &&
          std::none_of(Edges.begin(), Edges.end(), [&](const TBondingEdge& f) {
            const int32_t other = f.From == e.To ? f.To : f.To == e.To ? f.From : -1;
            return f.Code == bcDouble && other >= 0 && other != e.From && ChalcogenAtom(A[other]);
          }))
        ++s.Bad;
      // Cumulated double bonds on a carbon chain only where the prefixes write them ("CH=C=CH2").
      if (weigh(W::CumulatedCarbons) && from.Z == ZC && to.Z == ZC && to.Enter != e.Code &&
          (multiple[size_t(e.From)] > 1 || multiple[size_t(e.To)] > 1))
        ++s.Bad;
    }
    const auto aboveThree = [&](int32_t K) { return A[K].Z == ZN && !A[K].Charge && Vals[K] > 3; };
    for (int32_t i = 0; i < N; ++i) {
      const TTextAtom& x = A[i];
      const auto bondedTo = [&](auto P) { return std::any_of(nb[i].begin(), nb[i].end(), P); };
      const bool end = degree[i] == 1 && nb[i].size() == 1; // one bond, no attachment
      if (weigh(W::HalogenTwice) && HalogenAtom(x) && degree[i] > 1) ++s.Bad;
      if (weigh(W::OxygenChain) && x.Z == ZO &&
          std::count_if(nb[i].begin(), nb[i].end(), [&](int32_t j) { return A[j].Z == ZO; }) >= 2)
        ++s.Bad;
      // Ends written with a count sit on one atom ("F3C", "N(CH3)2"); after oxygens with a count,
      // one each on those oxygens ("PO3Me2", the dimethyl phosphonate, as "PO3H2" is the acid).
      const auto onTwinOxygens = [&](int32_t P, int32_t Q) {
        return A[P].Z == ZO && A[Q].Z == ZO && A[P].Twins != 0 && A[P].Twins == A[Q].Twins;
      };
      if (weigh(W::CountedEndsApart) && x.Twins != 0 && x.Z != ZO && end)
        for (int32_t j = i + 1; j < N; ++j)
          if (A[j].Twins == x.Twins && degree[j] == 1 && nb[j].size() == 1 &&
              nb[j][0] != nb[i][0] && !onTwinOxygens(nb[i][0], nb[j][0]))
            ++s.Bad;
      if (ChalcogenAtom(x) && x.WrittenH == 0 && x.Charge == 0 && x.Host >= 0 && x.Host < N &&
          A[x.Host].Elem >= 0 && A[x.Host].WrittenH == 0 && A[x.Host].Z != ZH &&
          A[x.Host].Z != ZO && A[x.Host].Z != ZN && !HalogenAtom(A[x.Host]) &&
          !(end && nb[i][0] == x.Host))
        ++s.Bridges;
      if (x.Elem >= 0 && Vals[i] > *std::min_element(ValList[i].begin(), ValList[i].end()))
        ++s.Raised;
      // "N(=O)O" and "C(O)O~" end with theirs.
      if (weigh(W::OxygenAfterBracket) && x.Z == ZO && !x.Bracketed && x.WrittenH == 0 &&
          x.Charge == 0 && x.Seq < LastSeq && end)
        for (int32_t j = 0; j < N; ++j)
          if (A[j].Seq == x.Seq - 1 && A[j].Bracketed && A[j].Host == nb[i][0] &&
              ChalcogenAtom(A[j]))
            ++s.Bad;
      // The nitro's and an azide's multiple bond, the diazo's "CHN2": "CH(OH)MeN" is no N=CH,
      // "N=NOO" no azoxy with charges added, "NSMeN" no N(S)=N-, "NHOOMe" no NH(=O)OMe.
      if (weigh(W::NitrogenAboveThree) && aboveThree(i)) {
        bool toC = false, toN = false, triple = false;
        for (const TBondingEdge& e : Edges)
          if (e.Code != bcSingle && (e.From == i || e.To == i)) {
            const int32_t z = A[e.From == i ? e.To : e.From].Z;
            toC = toC || z == ZC, toN = toN || z == ZN, triple = triple || e.Code == bcTriple;
          }
        if (multiple[size_t(i)] == 0 || (toC && !toN) ||
            (toN && bondedTo([&](int32_t k) { return A[k].Z == ZO; })) ||
            (triple && degree[i] > 2) || degree[i] + NH[size_t(i)] > 3)
          ++s.Bad;
      }
      if (weigh(W::NitrogensAboveThreeBonded) && aboveThree(i) &&
          bondedTo([&](int32_t k) { return k > i && aboveThree(k); }))
        ++s.Bad;
      if (weigh(W::CountedOxygensAway) && x.Z == ZO && x.Twins != 0 && x.Host >= 0 && x.Host < N &&
          !bondedTo([&](int32_t k) { return k == x.Host || A[k].Twins == x.Twins; }))
        ++s.Bad;
      if (weigh(W::BranchAway) && x.Branch >= 0 && x.Branch < N &&
          !bondedTo([&](int32_t k) { return k == x.Branch; }))
        ++s.Bad;
      // It bonds to its atom, to the atom that one is written on ("PO(OEt)2") or to a copy of
      // itself ("(CH2)3").
      if (weigh(W::BracketBack) && x.After >= 0 && x.After < N &&
          !bondedTo([&](int32_t k) {
            return k == x.After || k == A[x.After].Host || (x.Symm != 0 && A[k].Symm == x.Symm) ||
                   (x.Twins != 0 && A[k].Twins == x.Twins);
          }))
        ++s.Bad;
      if (weigh(W::BracketedChalcogenBonds) && ChalcogenAtom(x) && x.Bracketed && x.Host >= 0 &&
          !(end && nb[i][0] == x.Host))
        ++s.Bad;
      // "NpOMeCH" is no Np with the O and the CH; "OsO3CH3" is the oxide.
      if (weigh(W::MetalOxideGoesOn) && Metal[size_t(i)])
        for (const int32_t j : nb[i])
          if (ChalcogenAtom(A[j]) && A[j].Host == i && A[j].Twins == 0 &&
              bondedTo([&](int32_t k) { return A[k].Seq > A[j].Seq; }))
            ++s.Bad;
    }
    std::vector<int32_t> seat(SymmCode.size(), -1);
    for (int32_t i = 0; weigh(W::CopiesSharedOut) && i < N; ++i) {
      if (A[i].Symm == 0 || !FirstOfCopy(i)) continue;
      int32_t outside = -1;
      bool chained = false;
      for (const int32_t k : nb[size_t(i)])
        if (A[k].Copy != A[i].Copy) {
          if (A[k].Symm != 0) chained = true;
          else outside = k;
        }
      if (chained || outside < 0) continue;
      int32_t& at = seat[size_t(A[i].Symm)];
      if (at < 0) at = outside;
      else if (at != outside) ++s.Bad;
    }
    return s;
  }

  // Bonds the text does not ask for are no bonding of it at all.
  // A bonding whose molecule drops hydrogens the text writes is none either.
  void Keep() {
    // The complete bonding is looked at atom by atom.
    OverBudget = OverBudget || !FBudget->Spend(WorkSteps::PerBondingAtom * N);
    if (OverBudget) return;
    const TBondingScore s = Score();
    if (s.Bad > 0) return;
    if (!Best.empty() && s > Best.front().Score) return;
    // More ties than are compared: the reading cannot be told one molecule.
    if (!Best.empty() && s == Best.front().Score && Best.size() >= MaxTiedBondings) {
      TooManyTies = true;
      return;
    }
    // Its molecule built, the groups expanded, every atom's parameters computed.
    OverBudget = !FBudget->Spend(WorkSteps::PerLabelAtomBuilt * N);
    if (OverBudget) return;
    TBonding b{s, Edges, NH, std::make_shared<TFromTextMolecule>()};
    BuildMolecule(*b.Mol, A, b);
    if (!FinishMolecule(*b.Mol, A)) return;
    if (!Best.empty() && s < Best.front().Score) Best.clear(), TooManyTies = false;
    Best.push_back(std::move(b));
  }
};

// The bonded atoms into a molecule; the group atoms keep their code and carbon count in
// marks 1 and 2, a benzene ring where its groups go in marks 3 and 4.
void BuildMolecule(TFromTextMolecule& M, const TTextAtoms& Atoms, const TBonding& B) {
  for (size_t i = 0; i < Atoms.size(); ++i) {
    std::unique_ptr<TAtom> r = NewAtomRecord(int32_t(i) + 1, Atoms[i].Name);
    r->Charge = Atoms[i].Charge;
    r->nH = uint8_t(std::clamp(B.NH[i], 0, 254));
    r->Isotope = Atoms[i].Mass;
    r->Reserved[0] = Atoms[i].Elem;
    r->Reserved[1] = Atoms[i].Carbons;
    r->Reserved[2] = Atoms[i].RingPosition;
    r->Reserved[3] = Atoms[i].RingPlaces;
    M.AddAtom(*r);
  }
  for (const TBondingEdge& e : B.Edges) M.SetBond(e.From + 1, e.To + 1, e.Code, true);
}

// Each ring group's atom becomes its ring's first atom, the others added and bonded.
void BuildRingGroups(TFromTextMolecule& M, const TTextAtoms& Atoms) {
  for (size_t i = 0; i < Atoms.size(); ++i) {
    TRingGroup ring;
    if (Atoms[i].Elem != RingGroupCode || !ReadRingGroup(Atoms[i].Ring, ring)) continue;
    std::vector<int32_t> num;
    for (size_t k = 0; k < ring.Atoms.size(); ++k) {
      const TRingGroup::TRingAtom& r = ring.Atoms[k];
      const std::u16string name = PadAtomName(ElementTable->Item(r.Elem)->Name);
      TAtom* a =
          k == 0 ? M.AtomPtr(int32_t(i)) : M.AddAtom(*NewAtomRecord(M.AtomsCount() + 1, name));
      a->Name = name;
      a->Charge = r.Charge;
      a->nH = uint8_t(r.H);
      a->Reserved = {};
      a->Reserved[0] = r.Elem;
      num.push_back(a->Num);
    }
    for (const TBondingEdge& e : ring.Bonds)
      M.SetBond(num[size_t(e.From)], num[size_t(e.To)], e.Code, true);
  }
}

// The groups expanded, the attachment added, nitrogen oxides charge-separated, hydrogen
// atoms folded into their neighbours.
// False where the atoms' parameters drop hydrogens the bonding gave them (the text's own).
bool FinishMolecule(TFromTextMolecule& M, const TTextAtoms& Atoms) {
  BuildRingGroups(M, Atoms);
  M.ConvertSpecials(true);
  M.AddRadical(0);
  M.AddChargedO();
  M.DeleteSingleHydr(false);
  bool kept = true;
  for (TAtom* a : M) {
    const int32_t h = a->nH;
    a->Reserved = {};
    CalcAtomParamsFixedCharge(a, &M);
    if (a->nH < h) kept = false;
  }
  return kept;
}

} // namespace

const TBondingWeightRow BondingWeights[BondingWeightCount] = {
#define TBX_WEIGHT_ROW(Name, Case, What) {TBondingWeight::Name, #Name, What, Case},
    TBX_LABEL_BONDING_WEIGHTS(TBX_WEIGHT_ROW)
#undef TBX_WEIGHT_ROW
};

TBondingWeightSet& BondingWeightsOff() { return WeightsOff; }

bool ReadTextAtoms(std::u16string_view Text, TTextAtoms& Out) {
  TLabelTokens tokens;
  Out.clear();
  return LexLabel(Text, tokens) && ReadTextAtoms(tokens, Out);
}

bool ReadTextAtoms(const TLabelTokens& tokens, TTextAtoms& Out) {
  Out.clear();
  TTextAtoms atoms;
  if (!TTextReader(tokens).Read(atoms)) return false;
  if (atoms.empty() || atoms.size() > size_t(MaxFromTextAtoms)) return false;
  int32_t expanded = 1; // the "R " atom
  for (size_t i = 0; i < atoms.size(); ++i) {
    atoms[i].Seq = int32_t(i);
    expanded += atoms[i].Elem < 0 ? (IsBenzeneCode(atoms[i].Elem) ? 6 : atoms[i].Carbons) : 1;
  }
  if (expanded > MaxExpandedAtoms) return false;
  Out = std::move(atoms);
  return true;
}

bool ReadRingGroup(std::u16string_view T, TRingGroup& Out) {
  Out = {};
  if (!ElementTable) return false;
  std::vector<std::pair<int32_t, int32_t>> open; // ring bond number, atom
  std::vector<int32_t> hosts;                    // the atoms branches hang on
  int32_t prev = -1, prefix = bcSingle;
  auto bond = [&](int32_t A, int32_t B, int32_t Code) {
    for (const TBondingEdge& e : Out.Bonds)
      if ((e.From == A && e.To == B) || (e.From == B && e.To == A)) return false;
    Out.Bonds.push_back({A, B, Code});
    return A != B;
  };
  auto number = [&](size_t& P) {
    int32_t n = 0;
    while (P < T.size() && IsAsciiDigit(T[P]) && n <= MaxLabelNumber) n = n * 10 + (T[P++] - u'0');
    return n;
  };
  for (size_t p = 0; p < T.size();) {
    const char16_t c = T[p];
    if (c == u'=' || c == u'%' || c == u'\u2261') {
      if (prefix != bcSingle) return false;
      prefix = c == u'=' ? bcDouble : bcTriple;
      ++p;
    } else if (c == u'(') {
      if (prev < 0 || prefix != bcSingle) return false;
      hosts.push_back(prev);
      ++p;
    } else if (c == u')') {
      if (hosts.empty() || prefix != bcSingle) return false;
      prev = hosts.back();
      hosts.pop_back();
      ++p;
    } else {
      // The symbol: two letters where they name an element, else one.
      if (!IsAsciiUpper(c)) return false;
      int32_t elem = -1;
      if (p + 1 < T.size() && IsAsciiLower(T[p + 1]))
        if ((elem = ElementTable->GetNameInd(T.substr(p, 2), true)) >= 0) p += 2;
      if (elem < 0 && (elem = ElementTable->GetNameInd(T.substr(p, 1), true)) >= 0) ++p;
      if (elem < 0 || Out.Atoms.size() >= size_t(MaxFromTextAtoms)) return false;
      TRingGroup::TRingAtom a{elem, 0, 0};
      if (p < T.size() && (T[p] == u'+' || T[p] == u'~')) {
        const int32_t sign = T[p++] == u'+' ? 1 : -1;
        const int32_t n = number(p);
        a.Charge = sign * (n == 0 ? 1 : n);
      }
      if (p < T.size() && T[p] == u'H' && !(p + 1 < T.size() && IsAsciiLower(T[p + 1]))) {
        ++p;
        const int32_t n = number(p);
        a.H = n == 0 ? 1 : n;
      }
      const int32_t at = int32_t(Out.Atoms.size());
      Out.Atoms.push_back(a);
      if (prev >= 0 && !bond(prev, at, prefix)) return false;
      prefix = bcSingle;
      prev = at;
      while (p + 1 < T.size() && T[p] == u'&' && IsAsciiDigit(T[p + 1])) {
        const int32_t n = T[p + 1] - u'0';
        p += 2;
        auto it =
            std::find_if(open.begin(), open.end(), [n](const auto& O) { return O.first == n; });
        if (it == open.end()) {
          open.emplace_back(n, at);
        } else {
          if (!bond(it->second, at, bcSingle)) return false;
          open.erase(it);
        }
      }
    }
  }
  if (!open.empty() || !hosts.empty() || prefix != bcSingle || Out.Atoms.empty()) return false;
  // Every atom saturated as written, the first with its bond on.
  std::vector<int32_t> bonds(Out.Atoms.size(), 0);
  bonds[0] = 1;
  for (const TBondingEdge& e : Out.Bonds) {
    bonds[size_t(e.From)] += e.Code - NoEnteringBond;
    bonds[size_t(e.To)] += e.Code - NoEnteringBond;
  }
  for (size_t k = 0; k < Out.Atoms.size(); ++k) {
    const TRingGroup::TRingAtom& a = Out.Atoms[k];
    const std::vector<int32_t> vals = LabelValences(a.Elem, a.Charge);
    const int32_t need = bonds[k] + a.H;
    if (std::find(vals.begin(), vals.end(), need) == vals.end()) return false;
  }
  return true;
}

TTextAtoms WithTrailingHydrogensFolded(const TTextAtoms& Atoms) {
  auto loose = [](const TTextAtom& A) {
    return A.Z == ZH && A.Charge == 0 && A.Enter == 0 && A.WrittenH == 0;
  };
  size_t first = Atoms.size();
  while (first > 0 && loose(Atoms[first - 1])) --first;
  const size_t count = Atoms.size() - first;
  if (count == 0 || count > first) return {};
  TTextAtoms r(Atoms.begin(), Atoms.begin() + std::ptrdiff_t(first));
  for (size_t k = 1; k <= count; ++k) {
    TTextAtom& a = r[first - k];
    if (a.Elem < 0 || a.Z == ZH) return {};
    ++a.WrittenH;
  }
  return r;
}

TTextAtoms WithTrailingEndsOnOxygens(const TTextAtoms& Atoms) {
  const size_t n = Atoms.size();
  if (n < 4) return {};
  const TTextAtom& last = Atoms.back();
  if (last.Twins == 0 || last.Z == ZO || last.Z == ZH) return {};
  size_t ends = 0;
  while (ends < n && Atoms[n - 1 - ends].Twins == last.Twins) ++ends;
  size_t oxygens = 0;
  const size_t before = n - ends;
  const TTextAtom* o = before > 0 ? &Atoms[before - 1] : nullptr;
  if (!o || o->Z != ZO || o->Twins == 0 || o->WrittenH != 0) return {};
  while (oxygens < before && Atoms[before - 1 - oxygens].Twins == o->Twins) ++oxygens;
  if (oxygens < ends || before - oxygens == 0) return {};
  // The last oxygens, each followed by its end.
  TTextAtoms r(Atoms.begin(), Atoms.begin() + std::ptrdiff_t(before - ends));
  for (size_t k = 0; k < ends; ++k) {
    r.push_back(Atoms[before - ends + k]);
    TTextAtom end = Atoms[before + k];
    end.Host = end.After = -1; // on its O now, no longer written on the atom before the brackets
    end.Bracketed = false;
    r.push_back(std::move(end));
  }
  return r;
}

TBondings BestBondings(TTextAtoms Atoms, int32_t Bond, bool IsRadical, TWorkBudget& Budget) {
  TBonder b(std::move(Atoms));
  TBondings r;
  if (b.CheckValenceParity(IsRadical) && b.GenerateAllBonds(Bond, Budget)) {
    r.Best = std::move(b.Best);
    r.TooManyTies = b.TooManyTies;
  }
  r.OverBudget = b.OverBudget;
  return r;
}

uint64_t LabelBondingSteps() { return Steps; }
