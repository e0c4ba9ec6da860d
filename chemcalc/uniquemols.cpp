/*
 * Turns a molecule into a text key built from canonically ordered atoms and uses the CRC-32 of
 * that key to recognise duplicates. Atoms get class numbers from their own text, refined through
 * their neighbours until the class count stops changing. Where classes leave ties, a search
 * extends partial numberings one position at a time and keeps those with the highest bond rows;
 * the first survivor is written out as the key. The lists look up the CRC first and compare
 * structures only without a key or on request. A millisecond budget limits this work across
 * insertions.
 */
#include "chemcalc/uniquemols.h"

#include <algorithm>

#include "chemcalc/inchi_dll.h"
#include "core/clock.h"
#include "core/crc32.h"

namespace {

// Padding to three digits makes text order follow numeric order for classes up to 999: 7 becomes
// "007" and sorts below "012", while a bare "7" would sort above "12".
std::u16string ClassText(int32_t C) {
  std::u16string s;
  for (char c : std::to_string(C)) s += static_cast<char16_t>(c);
  if (s.size() < 3) s.insert(0, 3 - s.size(), u'0');
  return s;
}

std::u16string Dec(int32_t V) {
  std::u16string s;
  for (char c : std::to_string(V)) s += static_cast<char16_t>(c);
  return s;
}

// Strings and the atom order sorted together, descending; equal strings keep their order.
void SortStrsDescending(std::vector<std::u16string>& Strs, TCanonNumArray& Order) {
  // Sorting indices lets one permutation be applied to both arrays, so Order[i] still names the
  // atom that Strs[i] describes. Order needs as many entries as Strs.
  std::vector<size_t> idx(Strs.size());
  for (size_t i = 0; i < idx.size(); ++i) idx[i] = i;
  std::stable_sort(idx.begin(), idx.end(), [&](size_t a, size_t b) { return Strs[a] > Strs[b]; });
  std::vector<std::u16string> s(Strs.size());
  TCanonNumArray o(Order.size());
  for (size_t i = 0; i < idx.size(); ++i) {
    s[i] = std::move(Strs[idx[i]]);
    o[i] = Order[idx[i]];
  }
  Strs = std::move(s);
  Order = std::move(o);
}

// Counts the places where a string differs from the one before it, so equal strings must already
// be adjacent; callers sort first.
int32_t CountDistinct(const std::vector<std::u16string>& Strs) {
  int32_t n = 0;
  for (size_t i = 0; i < Strs.size(); ++i)
    if (i == 0 || Strs[i] != Strs[i - 1]) ++n;
  return n;
}

// Value of an entry in the search's bond matrix.
int32_t SearchBondValue(const TNeighbour& NB) {
  // The aromatic test comes before the multiplicity, so a bond flagged aromatic counts as 4
  // whether it is drawn single or double.
  if (NB.Aroma || IsAromaticBond(NB.Conn)) return 4;
  return BondMultiplicity(NB.Conn);
}

// Digit of an entry in the key.
char16_t KeyBondDigit(const TNeighbour& NB) {
  if (NB.Aroma || IsAromaticBond(NB.Conn)) return u'4';
  int32_t order = BondOrderCode(NB.Conn);
  if (order == bcRingSpecial || order == bcSpecial) return u'5';
  return static_cast<char16_t>(u'0' + BondMultiplicity(NB.Conn));
}

using TMatrix = std::vector<std::vector<uint8_t>>;

TMatrix SearchBondMatrix(const TMolecule* M) {
  int32_t n = M->AtomsCount();
  // Row and column 0 stay unused so that atom numbers index directly; pairs without a bond keep 0.
  TMatrix m(n + 1, std::vector<uint8_t>(n + 1, 0));
  for (int32_t a = 1; a <= n; ++a)
    for (const TNeighbour& nb : M->AtomPtr(a - 1)->NB)
      if (nb.N >= 1 && nb.N <= n) m[a][nb.N] = static_cast<uint8_t>(SearchBondValue(nb));
  return m;
}

// The search's level of partial numberings: flat, Width entries each.
struct TLevel {
  size_t Width = 0;
  std::vector<uint16_t> Data;
  size_t Count() const { return Width ? Data.size() / Width : 0; }
  const uint16_t* At(size_t i) const { return Data.data() + i * Width; }
  void Add(const uint16_t* Prefix, size_t Len, uint16_t Next) {
    // Each call must add exactly Width entries, so Len has to be Width - 1; Count and At cut the
    // flat data by Width alone.
    Data.insert(Data.end(), Prefix, Prefix + Len);
    Data.push_back(Next);
  }
};

constexpr uint32_t TimeCheckEvery = 4096;

} // namespace

std::u16string AtomInvariantText(const TMolecule* M, int32_t N) {
  if (!M || N < 1 || N > M->AtomsCount()) return {};
  const TAtom* a = M->AtomPtr(N - 1);
  return a->Name + Dec(M->GetRealNh(N)) + u"_" + Dec(a->Charge) + a->LongName;
}

// Starts from the rank of each atom's invariant among the distinct ones, then splits classes by
// their neighbours. In propane the CH2 starts as class 1 and both CH3 as 2; one round gives
// "001002002" and "002001000", still two classes, so refinement ends.
bool CalcAtomEquivalenceClasses(TMolecule* M, TCanonNumArray& Classes, TCanonNumArray& Order,
                                int32_t& ClassCount) {
  Classes.clear();
  Order.clear();
  ClassCount = 0;
  if (!M || M->AtomsCount() == 0) return false;
  const int32_t n = M->AtomsCount();
  std::vector<std::u16string> inv(n + 1);
  TSortedStrColl distinct;
  for (int32_t a = 1; a <= n; ++a) {
    inv[a] = AtomInvariantText(M, a);
    if (!distinct.Contains(inv[a])) distinct.Insert(inv[a]);
  }
  Classes.assign(n + 1, 0);
  std::vector<std::u16string> text(n + 1);
  std::vector<std::u16string> strs(n);
  Order.resize(n);
  for (int32_t a = 1; a <= n; ++a) {
    int32_t pos = 0;
    distinct.Search(inv[a], pos);
    Classes[a] = static_cast<uint16_t>(pos + 1);
    text[a] = ClassText(pos + 1);
    strs[a - 1] = text[a];
    Order[a - 1] = static_cast<uint16_t>(a);
  }
  SortStrsDescending(strs, Order);
  ClassCount = CountDistinct(strs);

  // Packing puts the used neighbour entries first, which the break at the first empty entry below
  // relies on.
  for (int32_t a = 1; a <= n; ++a) PackNeighbours(M->AtomPtr(a - 1)->NB);
  // Starting from n skips refinement when each atom already has a class of its own.
  int32_t previous = n;
  while (ClassCount != previous) {
    previous = ClassCount;
    size_t longest = 0;
    for (int32_t i = 0; i < n; ++i) {
      int32_t a = Order[i];
      std::vector<std::u16string> nbs;
      for (const TNeighbour& nb : M->AtomPtr(a - 1)->NB) {
        if (nb.N <= 0) break;
        if (nb.N <= n) nbs.push_back(text[nb.N]);
      }
      // Sorting removes the storage order of the neighbours from the string.
      std::sort(nbs.begin(), nbs.end(), std::greater<>());
      std::u16string s = text[a];
      for (const auto& t : nbs) s += t;
      longest = std::max(longest, s.size());
      strs[i] = std::move(s);
    }
    // Class numbers start at 1, so a padded "000" stands for an absent neighbour and ranks below a
    // real one.
    for (auto& s : strs) s.resize(longest, u'0');
    SortStrsDescending(strs, Order);
    ClassCount = 0;
    // Numbering runs from the lowest string up, so class 1 is the lowest and Order stays highest
    // first. The texts change only here, after the round's strings are built, so one round works
    // from one set of classes.
    for (int32_t i = n - 1; i >= 0; --i) {
      if (i == n - 1 || strs[i] != strs[i + 1]) ++ClassCount;
      Classes[Order[i]] = static_cast<uint16_t>(ClassCount);
      text[Order[i]] = ClassText(ClassCount);
    }
  }
  return true;
}

bool CanonicalNumberings(TMolecule* M, TCanonNumArrayList& Numberings, int32_t TimeOutSec) {
  Numberings.clear();
  const uint32_t start = Clock::Tick();
  auto timedOut = [&] {
    // Elapsed time is cut to whole seconds before the comparison, so a limit of 1 expires at 2000
    // ms.
    return TimeOutSec != 0 && (Clock::Tick() - start) / 1000 > static_cast<uint32_t>(TimeOutSec);
  };
  TCanonNumArray classes, order;
  int32_t classCount = 0;
  if (!CalcAtomEquivalenceClasses(M, classes, order, classCount)) return false;
  const int32_t n = M->AtomsCount();
  if (classCount == n) {
    Numberings.push_back(order);
    return true;
  }
  TMatrix bonds = SearchBondMatrix(M);

  // Regroup: runs of equal class, smallest groups first, the first of them the top class.
  std::vector<std::vector<uint16_t>> groups;
  for (int32_t i = 0; i < n; ++i) {
    if (i == 0 || classes[order[i]] != classes[order[i - 1]]) groups.emplace_back();
    groups.back().push_back(order[i]);
  }
  // The sort must be stable: groups of equal size keep their refinement order instead of an
  // arbitrary one. In propane the lone CH2 becomes class 2 and the two CH3 class 1.
  std::stable_sort(groups.begin(), groups.end(),
                   [](const auto& a, const auto& b) { return a.size() < b.size(); });
  const int32_t g = static_cast<int32_t>(groups.size());
  std::vector<std::vector<uint16_t>> members(g + 1); // by class, ascending atom number
  for (int32_t k = 0; k < g; ++k)
    for (uint16_t a : groups[k]) {
      classes[a] = static_cast<uint16_t>(g - k);
      members[g - k].push_back(a);
    }
  for (auto& m : members) std::sort(m.begin(), m.end());

  TLevel level;
  level.Width = 2;
  // Fills the level with the bonded pairs of highest value, dropping weaker ones when a better
  // bond turns up. Starting best at -1 lets a bond of value 0 count too.
  auto bestBonded = [&](const std::vector<uint16_t>& From, int32_t ToClass) {
    int32_t best = -1;
    for (uint16_t a : From)
      for (const TNeighbour& nb : M->AtomPtr(a - 1)->NB) {
        if (nb.N < 1 || nb.N > n || classes[nb.N] != ToClass) continue;
        int32_t v = bonds[a][nb.N];
        if (v > best) {
          best = v;
          level.Data.clear();
        }
        if (v == best) {
          level.Data.push_back(a);
          level.Data.push_back(static_cast<uint16_t>(nb.N));
        }
      }
  };
  // Starting pairs are tried in a fixed order: bonded within the top class, then its unbonded
  // pairs, then its single atom with the next class. Propane starts with (2,1) and (2,3).
  bestBonded(members[g], g);
  if (level.Data.empty() && members[g].size() > 1)
    for (uint16_t a : members[g])
      for (uint16_t b : members[g])
        if (a != b) {
          level.Data.push_back(a);
          level.Data.push_back(b);
        }
  if (level.Data.empty() && g > 1) {
    bestBonded({members[g].back()}, g - 1);
    if (level.Data.empty())
      for (uint16_t j : members[g - 1]) {
        level.Data.push_back(members[g].back());
        level.Data.push_back(j);
      }
  }
  if (level.Data.empty()) return false;

  uint32_t work = 0;
  std::vector<uint8_t> best, row;
  for (int32_t i = 2; i < n; ++i) {
    TLevel next;
    next.Width = i + 1;
    best.clear();
    for (size_t p = 0; p < level.Count(); ++p) {
      const uint16_t* prefix = level.At(p);
      int32_t cls = classes[prefix[i - 1]];
      std::vector<uint16_t> cands;
      for (uint16_t a : members[cls])
        if (std::find(prefix, prefix + i, a) == prefix + i) cands.push_back(a);
      // A class is used up before the next lower one begins, so positions run through the classes
      // from top to bottom.
      if (cands.empty() && cls > 1) cands = members[cls - 1];
      for (uint16_t c : cands) {
        if (++work % TimeCheckEvery == 0 && timedOut()) return false;
        row.resize(i);
        // The row holds the candidate's bonds to the atoms already placed. Only the highest row
        // across all prefixes survives, and ties are kept: both propane prefixes give 1,0 for the
        // last CH3, leaving two numberings.
        for (int32_t q = 0; q < i; ++q) row[q] = bonds[c][prefix[q]];
        if (!best.empty() || next.Count() > 0) {
          if (row < best) continue;
          if (row > best) next.Data.clear();
        }
        best = row;
        if (next.Count() >= MaxCanonLevelNumberings) return false;
        next.Add(prefix, i, c);
      }
    }
    level = std::move(next);
    if (level.Count() == 0 || timedOut()) return false;
  }
  // Numberings is filled only here, so the failure returns above leave it empty.
  for (size_t p = 0; p < level.Count(); ++p)
    Numberings.emplace_back(level.At(p), level.At(p) + level.Width);
  return true;
}

std::u16string CanonicalKeyText(const TMolecule* M, const TCanonNumArray& Numbering) {
  if (!M) return {};
  std::u16string key;
  for (uint16_t a : Numbering) key += AtomInvariantText(M, a);
  const int32_t n = M->AtomsCount();
  for (uint16_t p : Numbering)
    for (uint16_t q : Numbering) {
      char16_t d = u'0';
      if (p >= 1 && p <= n)
        for (const TNeighbour& nb : M->AtomPtr(p - 1)->NB)
          if (nb.N == q && q != 0) {
            d = KeyBondDigit(nb);
            break;
          }
      key += d;
    }
  return key;
}

int32_t TCanonSortedStrColl::Compare(void* Key1, void* Key2) const {
  return -TSortedStrColl::Compare(Key1, Key2);
}

// ---- TUniqueMoleculesList ----

TUniqueMoleculesList::TUniqueMoleculesList(int32_t aTimeout) : TCollOf(100, 100) {
  // Different molecules can share one Brutto text, so equal sort keys must be accepted.
  SetDuplicates(true);
  TimeLeft = aTimeout * 1000;
}

int32_t TUniqueMoleculesList::Compare(void* Key1, void* Key2) const {
  // Reads the stored Brutto, which therefore has to be calculated before a molecule is searched
  // for.
  int32_t c = FromItem(Key1)->Brutto.compare(FromItem(Key2)->Brutto);
  return c < 0 ? -1 : c > 0 ? 1 : 0;
}

std::u16string TUniqueMoleculesList::CalculateFastMolEqualKey(TMolecule* M, bool DoSafeMol,
                                                              int32_t TimeOutSec) {
  if (!M) return {};
  std::unique_ptr<TMolecule> copy;
  TMolecule* m = M;
  if (DoSafeMol) {
    copy = TMolecule::MakeCopy(M);
    m = copy.get();
  }
  // Both steps must precede the numbering, since they change the atoms and charges the key is made
  // from.
  m->DeleteOnlySingleH();
  m->AddChargedO();
  TCanonNumArrayList numberings;
  if (!CanonicalNumberings(m, numberings, TimeOutSec) || numberings.empty()) return {};
  return CanonicalKeyText(m, numberings.front());
}

bool TUniqueMoleculesList::CalculateFastMolCRC(TMolecule* M, uint32_t& aCRC, bool DoSafeMol,
                                               int32_t TimeOutSec) {
  std::u16string key = CalculateFastMolEqualKey(M, DoSafeMol, TimeOutSec);
  // A CRC may itself be 0, so callers must go by the return value to know whether there was a key.
  aCRC = key.empty() ? 0 : StringCRC32(key);
  return !key.empty();
}

void TUniqueMoleculesList::CalcBrutto(TMolecule* Mol) {
  if (Mol && Mol->Brutto.empty()) Mol->CalcAdvanceBrutto();
}

// Not a pure query: it may modify aMol through the key calculation, and it records a new CRC even
// if the molecule is never inserted, so asking again finds that CRC as seen.
bool TUniqueMoleculesList::IsUnique(TMolecule* aMol, int32_t& Index) {
  if (TimeLeft < 0) {
    Index = Count() - 1;
    return true;
  }
  uint32_t crc = 0;
  // Adding 1 keeps the limit from becoming 0, which would mean no time-out: 500 ms left gives 1
  // second.
  if (CalculateFastMolCRC(aMol, crc, false, TimeLeft / 1000 + 1)) {
    if (fCRCs.Insert(static_cast<int32_t>(crc))) {
      CalcBrutto(aMol);
      SearchFirst(ToItem(aMol), Index);
      return true;
    }
    if (!UseEqualComparison) return false;
  }
  // Reached without a key, or on a seen CRC when UseEqualComparison is set. Only the run of
  // molecules with the same Brutto needs comparing; a unique one goes right after that run, which
  // keeps the list sorted.
  CalcBrutto(aMol);
  int32_t first = 0;
  if (!SearchFirst(ToItem(aMol), first)) {
    Index = first;
    return true;
  }
  int32_t i = first;
  for (; i < Count(); ++i) {
    TMolecule* m = FromItem(At(i));
    if (m->Brutto != aMol->Brutto) break;
    if (m->Equal(aMol, false)) return false;
  }
  Index = i;
  return true;
}

bool TUniqueMoleculesList::InsertUniqueMol(TMolecule* aMol, int32_t aFlag) {
  const uint32_t start = Clock::Tick();
  int32_t index = 0;
  bool unique = IsUnique(aMol, index);
  if (!unique)
    delete aMol;
  else if (aFlag & umInsert)
    AtInsert(std::max(index, 0), aMol);
  if (!(aFlag & umKeepTimeBudget) && TimeLeft >= 0)
    TimeLeft -= static_cast<int32_t>(Clock::Tick() - start);
  return unique;
}

// ---- TUniqueMoleculesByINCHIList ----

TUniqueMoleculesByINCHIList::TUniqueMoleculesByINCHIList(int32_t aTimeout)
    : TUniqueMoleculesList(aTimeout) {
  Handler = AcquireSharedInchiHandler(u"");
  Opts = std::make_unique<TInchi_DllOptions>();
  Opts->MobileH = false;
  Opts->DoNotCheckCorrectStereo = true;
}

TUniqueMoleculesByINCHIList::~TUniqueMoleculesByINCHIList() {
  Opts.reset();
  // Released only if acquired, so the shared handler's uses stay balanced.
  if (Handler) ReleaseSharedInchiHandler();
}

std::u16string TUniqueMoleculesByINCHIList::CalculateFastMolEqualKey(TMolecule* M, bool DoSafeMol,
                                                                     int32_t TimeOutSec) {
  if (!M) return {};
  if (Handler) {
    TOffFileBudget budget;
    TMolecule* e = M->ExpandedMol(budget);
    // DoSafeMol and TimeOutSec play no part here; they matter only to the canonical key used when
    // no InChI comes back.
    std::u16string inchi = Handler->GetInchi(e ? e : M, Opts.get(), budget);
    if (!inchi.empty()) return inchi;
  }
  return TUniqueMoleculesList::CalculateFastMolEqualKey(M, DoSafeMol, TimeOutSec);
}
