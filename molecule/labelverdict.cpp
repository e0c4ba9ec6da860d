/*
 * Ranks the bondings of a label's readings, settles whether the best ones are a single molecule,
 * and writes a molecule out as text. Offer files each bonding under two keys, one weighing the
 * penalty last and one weighing it first, and keeps those that tie for the lowest. Answer gathers
 * these survivors from several verdicts and compares them with the first through
 * SameLabelMolecule, which draws on the caller's budget. ReadingWritten stands apart from the
 * ranking: it walks the bonds twice, first to find rings and branch sizes, then to write.
 */
#include "molecule/labelverdict.h"

#include <algorithm>
#include <string>
#include <vector>

#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/fromtext.h"

bool SameLabelMolecule(const TFromTextMolecule& A, const TFromTextMolecule& B,
                       TWorkBudget& Budget) {
  // Paid before either copy is made, so a spent budget costs no copying. The sum is formed in 64
  // bits.
  if (!Budget.Spend(WorkSteps::PerComparedAtom * (int64_t(A.AtomsCount()) + B.AtomsCount())))
    return false;
  const std::unique_ptr<TFromTextMolecule> a = TMolecule::MakeCopy<TFromTextMolecule>(&A);
  const std::unique_ptr<TFromTextMolecule> b = TMolecule::MakeCopy<TFromTextMolecule>(&B);
  return a->Equal(b.get(), false, Budget);
}

void TVerdict::Offer(const TBondings& B, int32_t Penalty) {
  // Keeps the best of one kind: all with the best key, nil for ties not kept.
  const auto keep = [&](std::vector<std::shared_ptr<TFromTextMolecule>>& Kept, auto& At,
                        const auto& K, const TBonding& b) {
    // Lower keys are better: a worse one is dropped, an equal one joins, a better one clears what
    // was kept, including any nil left by an earlier reading.
    if (!Kept.empty() && K > At) return;
    if (Kept.empty() || K < At) Kept.clear(), At = K;
    Kept.push_back(b.Mol);
    if (B.TooManyTies) Kept.push_back(nullptr);
  };
  for (const TBonding& b : B.Best) {
    // The fields are compared from left to right, so Penalty decides only between equal weights in
    // Key but comes first in ClosestKey. A reading with TwinBonds 0 and penalty 3 beats one with
    // TwinBonds 1 and penalty 0 in Best, while Closest keeps the second.
    const TKey k{b.Score.TwinBonds, b.Score.OxygenPairs, b.Score.CarbonEntry, b.Score.Bridges,
                 b.Score.Raised, Penalty};
    keep(Best, Key, k, b);
    keep(Closest, ClosestKey, std::pair(Penalty, k), b);
  }
}

std::unique_ptr<TFromTextMolecule> TVerdict::Answer(std::initializer_list<const TVerdict*> Verdicts,
                                                    TWorkBudget& Budget) {
  // Borrowed pointers, valid while the verdicts live. A verdict that was offered nothing has both
  // keys at zero and adds none.
  std::vector<const TFromTextMolecule*> all;
  for (const TVerdict* v : Verdicts) {
    for (const auto& m : v->Best) all.push_back(m.get());
    // Closest holds Best's molecules where the best departs least from the text.
    if (v->ClosestKey.first < v->Key.Penalty)
      for (const auto& m : v->Closest) all.push_back(m.get());
  }
  // A single nil among the best leaves the whole answer undecided, even if every molecule kept is
  // the same.
  if (all.empty() || std::find(all.begin(), all.end(), nullptr) != all.end()) return nullptr;
  for (size_t k = 1; k < all.size(); ++k)
    if (!SameLabelMolecule(*all.front(), *all[k], Budget)) return nullptr;
  return TMolecule::MakeCopy<TFromTextMolecule>(all.front());
}

bool SecondReadingAgrees(const TFromTextMolecule& Answer, const TFromTextMolecule* Second,
                         TSecondReading Kind, TWorkBudget& Budget) {
  // A budget that ends during the comparison counts as disagreement, whatever Kind is.
  if (!Second) return Kind == TSecondReading::MayFail;
  return SameLabelMolecule(Answer, *Second, Budget);
}

std::u16string ReadingWritten(const TMolecule& M) {
  const int32_t n = M.AtomsCount();
  // Atoms are numbered from 1 here and in the neighbour lists, with 0 meaning none; AtomPtr counts
  // from 0.
  const auto name = [&](int32_t A) { return TrimStr(M.AtomPtr(A - 1)->Name); };
  const auto neighbours = [&](int32_t A) {
    std::vector<TNeighbour> r;
    for (const TNeighbour& e : M.AtomPtr(A - 1)->NB)
      if (e.N > 0 && name(e.N) != u"R") r.push_back(e);
    return r;
  };
  // The spanning tree first (parent, visit order), so that each ring bond gets its digit at
  // both ends before either is written.
  std::vector<int32_t> parent(size_t(n) + 1, -1), visited(size_t(n) + 1, 0), size(size_t(n) + 1, 1);
  int32_t visits = 0;
  std::vector<std::vector<std::pair<int32_t, int32_t>>> closures(size_t(n) + 1); // digit, Conn
  int32_t digits = 0;
  const auto span = [&](auto& Self, int32_t A) -> void {
    visited[size_t(A)] = ++visits;
    for (const TNeighbour& e : neighbours(A)) {
      if (e.N == parent[size_t(A)]) continue;
      if (parent[size_t(e.N)] < 0) {
        parent[size_t(e.N)] = A;
        Self(Self, e.N);
        // The branch is complete once the call returns, so its size is final here.
        size[size_t(A)] += size[size_t(e.N)];
      } else if (visited[size_t(e.N)] < visited[size_t(A)]) {
        // Only the end visited later records the ring bond; the earlier end would otherwise add a
        // second digit for it. The bond's order goes with the earlier end, which is written first,
        // and the later end gets the bare digit.
        ++digits;
        closures[size_t(e.N)].push_back({digits, e.Conn});
        closures[size_t(A)].push_back({digits, 0});
      }
    }
  };
  const auto bond = [](int32_t Conn) {
    const int32_t order = Conn % 10 - (bcSingle - 1);
    return std::u16string(order == 2 ? u"=" : order == 3 ? u"#" : u"");
  };
  std::u16string r;
  const auto write = [&](auto& Self, int32_t A) -> void {
    const TAtom* a = M.AtomPtr(A - 1);
    // An atom with hydrogens that closes a ring in brackets: its digit is no count of them.
    const bool bracket = a->nH && !closures[size_t(A)].empty();
    if (bracket) r += u"[";
    if (a->Isotope) r += IntStr(a->Isotope);
    const std::u16string s = name(A);
    // A name stored as "CL" is written "Cl".
    r += s.substr(0, 1) + AsciiLowerCase(std::u16string_view(s).substr(1));
    if (a->nH) r += a->nH > 1 ? u"H" + IntStr(a->nH) : u"H";
    if (a->Charge != 0 && a->Charge >= -9 && a->Charge <= 9) { // not the radical marker
      const int32_t c = a->Charge > 0 ? a->Charge : -a->Charge;
      r += (c > 1 ? IntStr(c) : u"") + (a->Charge > 0 ? u"+" : u"-");
    }
    if (bracket) r += u"]";
    for (const auto& [digit, conn] : closures[size_t(A)])
      r += bond(conn) + (digit > 9 ? u"%" + IntStr(digit) : IntStr(digit));
    // The smaller branches first, the longest chain last ("C(=O)OCH3").
    std::vector<TNeighbour> children;
    for (const TNeighbour& e : neighbours(A))
      if (parent[size_t(e.N)] == A) children.push_back(e);
    // The stable sort keeps neighbours of equal size in their stored order, so the text does not
    // vary between runs. In "C(=O)OCH3" the lone O has size 1 and the O with its carbon size 2.
    std::stable_sort(children.begin(), children.end(),
                     [&](const TNeighbour& X, const TNeighbour& Y) {
                       return size[size_t(X.N)] < size[size_t(Y.N)];
                     });
    for (size_t i = 0; i < children.size(); ++i) {
      const bool branch = i + 1 < children.size();
      r += (branch ? u"(" : u"") + bond(children[i].Conn);
      Self(Self, children[i].N);
      if (branch) r += u")";
    }
  };
  // The atom bonded to the first R that has a neighbour, or 0 where there is none.
  int32_t start = 0;
  for (int32_t i = 1; i <= n && !start; ++i)
    if (name(i) == u"R")
      for (const TNeighbour& e : M.AtomPtr(i - 1)->NB)
        if (e.N > 0) start = e.N;
  // Pass 0 writes from the attachment; the later passes pick up atoms it did not reach, each
  // starting a new species.
  for (int32_t i = 0; i <= n; ++i) {
    const int32_t a = i == 0 ? start : i;
    if (a <= 0 || parent[size_t(a)] >= 0 || name(a) == u"R") continue;
    parent[size_t(a)] = 0;
    span(span, a);
    if (!r.empty()) r += u".";
    write(write, a);
  }
  return r;
}
