/*
 * Works out how many bonds an element may have and how many an atom shows. Symbol questions go
 * through SymbolRow to the element's row of the valence model. Atom questions start from the bond
 * order sum, add hydrogens and the radical's share, correct for the charge and end in
 * IsAllowedValence. The element table must be filled first, as without it symbols count as
 * unknown. The one shared state here is a cache of first listed valences, which FirstListedValence
 * fills as symbols are asked for.
 */
#include "molecule/valence.h"

#include <array>
#include <atomic>

#include "core/strnum.h"
#include "core/zyxstr.h"
#include "molecule/elements.h"
#include "molecule/moleculeproxy.h"
#include "molecule/valencemodel.h"

namespace {

// First listed valence by symbol key; 255 is unknown. Filled without a lock: every thread
// writes the same value for a key, so a race only repeats work.
constexpr uint8_t UnknownValence = 255;
constexpr int32_t ValenceCacheSize = FirstValenceCacheSize;

struct TValenceCache {
  std::array<std::atomic<uint8_t>, ValenceCacheSize> Entries;
  // The entries must start as unknown: a 0 would be returned as a cached valence of 0.
  TValenceCache() { Clear(); }
  void Clear() {
    for (auto& e : Entries) e.store(UnknownValence, std::memory_order_relaxed);
  }
};

TValenceCache& ValenceCache() {
  static TValenceCache c;
  return c;
}

// (k0 << 5) | k1 with k 0 for a blank and 1..26 for A..Z; -1 for any other character, whose
// symbol is then looked up but never cached.
int32_t SymbolKey(std::u16string_view Symbol) {
  if (Symbol.empty() || Symbol.size() > 2) return -1;
  const auto k = [](char16_t C) -> int32_t {
    if (C == u' ') return 0;
    if (C >= u'A' && C <= u'Z') return C - 64;
    return -1;
  };
  const int32_t k0 = k(Symbol[0]);
  const int32_t k1 = Symbol.size() > 1 ? k(Symbol[1]) : 0;
  if (k0 < 0 || k1 < 0) return -1;
  // "CL" gives (3 << 5) | 12 = 108. The largest key, for "ZZ", is (26 << 5) | 26 = 858 and so lies
  // inside the 865 entries.
  return (k0 << 5) | k1;
}

const TValenceRow* SymbolRow(std::u16string_view Symbol) {
  return ElementTable ? ValenceRowOf(ElementTable->SearchName(Symbol, false)) : nullptr;
}

bool IsUsedEntry(const TNeighbour& E, const TMolecule* M) {
  return E.N > 0 && E.N <= M->AtomsCount();
}

} // namespace

std::vector<std::optional<int32_t>> ParseIntList(std::u16string_view List) {
  std::vector<std::optional<int32_t>> r;
  if (List.empty()) return r;
  size_t start = 0;
  while (true) {
    const size_t comma = List.find(u',', start);
    // Without a further comma the count becomes huge and substr cuts it at the end of the list.
    // After a trailing comma start equals the size, which is still valid and gives one empty last
    // item.
    std::u16string item = TrimStr(List.substr(start, comma - start));
    if (!item.empty() && item[0] == u'+') item.erase(0, 1);
    int32_t v = 0;
    // Hexadecimal "$" forms are no valence.
    if (!item.empty() && item[0] != u'$' && TryParseInt(item, v))
      r.emplace_back(v);
    else
      r.emplace_back(std::nullopt);
    if (comma == std::u16string_view::npos) break;
    start = comma + 1;
  }
  return r;
}

int32_t BondOrderSum12(const TAtom* Atom) {
  if (!Atom) return 0;
  int32_t s = 0;
  for (const TNeighbour& e : Atom->NB)
    if (e.N != 0) s += BondOrderValence(e.Conn);
  return s;
}

int32_t AtomValenceWithoutCharge(const TAtom* Atom) {
  if (!Atom) return 0;
  return BondOrderSum12(Atom) + Atom->nH + RadicalValenceShift(Atom->RadicalType);
}

int32_t AdjustValenceForCharge(const TAtom* Atom, int32_t c, bool Flag) {
  if (!Atom) return 0;
  const int32_t v = AtomValenceWithoutCharge(Atom);
  // Ammonium has v = 4 and c = 1: 4 - 1 = 3 is nitrogen's default, so 3 is returned. For borate, v
  // = 4 and c = -1 give 5, which is not boron's default, so the sum 4 - 1 = 3 is used.
  if (DefaultValence(Atom->Name) == v - c && !(Flag && !IsNonMetalSymbol(Atom->Name)))
    return v - c;
  return v + c;
}

int32_t ChargeAdjustedValence(const TAtom* Atom, bool Flag) {
  return Atom ? AdjustValenceForCharge(Atom, Atom->Charge, Flag) : 0;
}

int32_t HydrogensToNextValence(const TAtom* Atom) {
  const TValenceRow* row = ValenceRowOf(AtomElement(Atom));
  // This also returns for a null atom, before the dereference below.
  if (!row || TakesNoHydrogens(row)) return 0;
  const int32_t v = AtomValence(*Atom) - Atom->nH;
  // Relies on the row listing its valences in rising order, so the first one that fits is the
  // nearest. Sulfur with three single bonds has v = 3, passes over 2 and needs 4 - 3 = 1 hydrogen.
  for (int32_t i = 0; i < ValenceCount(*row); ++i)
    if (row->Valences[size_t(i)] >= v) return row->Valences[size_t(i)] - v;
  return 0;
}

int32_t FirstListedValence(std::u16string_view Symbol) {
  const int32_t key = SymbolKey(Symbol);
  if (key >= 0) {
    const uint8_t cached = ValenceCache().Entries[key].load(std::memory_order_relaxed);
    if (cached != UnknownValence) return cached;
  }
  const TValenceRow* row = SymbolRow(Symbol);
  // Unknown symbols are not cached, so they are looked up afresh each time.
  if (!row || ValenceCount(*row) == 0) return 0;
  const int32_t first = LowestValence(*row);
  if (key >= 0)
    ValenceCache().Entries[key].store(static_cast<uint8_t>(first), std::memory_order_relaxed);
  return first;
}

int32_t DefaultValence(std::u16string_view Symbol) {
  if (Symbol == u"Y " && CasIndexNamingHook && CasIndexNamingHook()) return 1;
  // The row's default: tin and lead 4, mercury 2, thallium 3, else the first listed.
  const TValenceRow* row = SymbolRow(Symbol);
  return row ? row->Default : 0;
}

bool IsAllowedValence(std::u16string_view Symbol, int32_t V) {
  if (V < 0 || V > 7 || Symbol.empty()) return false;
  const TValenceRow* row = SymbolRow(Symbol);
  if (!row) return false;
  return V == 0 || ValenceListed(*row, V) || row->Extra == V;
}

int32_t AtomBondOrderTotal(TMolecule* M, int32_t N1) {
  if (!M || N1 < 1 || N1 > M->AtomsCount()) return 0;
  const TAtom* a = M->AtomPtr(N1 - 1);
  int32_t sum = 0;
  bool aromatic = false;
  for (const TNeighbour& e : a->NB) {
    if (!IsUsedEntry(e, M)) continue;
    sum += BondOrderValence(M->GetBond(N1, e.N));
    aromatic = aromatic || IsAromaticBond(e.Conn);
  }
  // One is added once per atom, not per aromatic bond: two aromatic bonds and a single one give 1
  // + 1 + 1 + 1 = 4.
  return sum + (aromatic ? 1 : 0);
}

bool IsAtomValenceAllowed(TMolecule* M, int32_t N) {
  if (!M || N < 1 || N > M->AtomsCount()) return false;
  const TAtom* a = M->AtomPtr(N - 1);
  if (a->Name == u"R " || a->Name == u"  ") return true;
  // Needed because the charge correction would hide the excess: five single bonds with charge +1
  // give 5 - 1 = 4, carbon's default valence.
  if (a->Name == u"C " && a->Charge != 0 && BondOrderSum12(a) > 4) return false;
  return IsAllowedValence(a->Name, ChargeAdjustedValence(a, true));
}

bool IsHalogenSymbol(std::u16string_view Symbol) {
  return Symbol == u"F " || Symbol == u"CL" || Symbol == u"BR" || Symbol == u"I ";
}

void InitValence() { ValenceCache().Clear(); }

uint8_t FirstValenceCacheEntry(int32_t Key) {
  return Key >= 0 && Key < ValenceCacheSize ? ValenceCache().Entries[Key].load(std::memory_order_relaxed)
                                            : UnknownValence;
}
