#include "molecule/valencemodel.h"

#include <algorithm>

#include "core/strnum.h"
#include "molecule/atomparams.h"
#include "molecule/moleculeproxy.h"
#include "molecule/moleculs.h"

namespace {

using R = THydrogenRule;
using S = TChargeShift;

using TListed = std::array<int8_t, MaxListedValences>;

constexpr int8_t CountListed(const TListed& V) {
  // A list is lowest first: an item not above the one before ends it (the noble gases' 0
  // comes first).
  int8_t n = 1;
  while (n < MaxListedValences && V[size_t(n)] > V[size_t(n - 1)]) ++n;
  return n;
}

// Whether the element table counts the element a metal (IsMetalElement): the metals, the
// metalloids without rules of their own (antimony) and the noble gases.
constexpr bool kMetal = true, kNonMetal = false;

constexpr TValenceRow Row(int32_t Numb, int8_t Electrons, int8_t Period, R Rule, S Shift,
                          int8_t Limit, TListed Valences, int8_t Default, int8_t Extra,
                          int8_t MetalNeighbours, bool Metal) {
  TValenceRow r{Numb, Electrons, Period, Rule, Shift, Limit};
  r.Valences = Valences;
  r.Count = CountListed(Valences);
  r.Default = Default;
  r.Extra = Extra;
  r.MetalNeighbours = MetalNeighbours;
  r.Metal = Metal;
  return r;
}

// Charges of any size: the electrons left decide alone.
constexpr int8_t kAnyCharge = 15;

// A main-group row with what connection-table readers count (valencemodel.h): their valences
// of the uncharged atom, the charges they count by electrons alike, and whether bonds past
// their valences leave the atom no hydrogens.
constexpr TValenceRow Read(TValenceRow R, TListed Readers, int8_t Low, int8_t High, bool Open,
                           int8_t FieldTop, bool FieldFalls, int8_t CurrentTop, TListed Older) {
  R.Older = Older;
  R.OlderCount = CountListed(Older);
  R.Readers = Readers;
  R.ReaderCount = CountListed(Readers);
  R.ChargeLow = Low;
  R.ChargeHigh = High;
  R.ReadersOpen = Open;
  R.FieldTop = FieldTop;
  R.FieldFalls = FieldFalls;
  R.CurrentTop = CurrentTop;
  return R;
}

// Valence electrons and periods as every table of the elements gives them; valences as the
// element table lists them (a check holds them to it); rules, limits and shifts as the
// calculator applies them. The columns: atomic number, valence electrons (0 where none count),
// period, hydrogen rule, charge shift, the most neighbours the rule accepts (6 for helium and
// lithium, 12 for the other metals and noble gases), the listed valences, the valence shown by
// default (germanium, tin and lead 4, mercury 2, thallium 3), one a valence check allows beyond
// the list (silicon 6, phosphorus 7), the most neighbours the hydrogen edits leave a metal or
// noble gas (4 for helium and lithium, 6 for neon to magnesium, 10 for the large cations and the
// f-block, Ba to Yb and Ra to No, else 8), and metal or not; Read adds what connection-table
// readers count, the older RDKit release's own valences last.
// clang-format off
constexpr TValenceRow kRows[] = {
    //         Z  e  P  rule               shift     limit valences         default  metal      readers: valences, charges, open
    //                                                                           extra
    //                                                                              neighbours
    Read(Row(  1, 1, 1, R::Hydrogen,       S::Never,    4, {1},             1, 0,  8, kNonMetal), {1}, -kAnyCharge, kAnyCharge, false, 1, true, 1, {1}),
    Read(Row(  2, 2, 1, R::None,           S::Never,    6, {0},             0, 0,  4, kMetal),    {0}, -kAnyCharge, 0, false, FieldAny, false, 0, {0}),
    Read(Row(  3, 1, 2, R::OpenShellMetal, S::Never,    6, {1},             1, 0,  4, kMetal),    {1}, 0, kAnyCharge, true, 1, true, FieldAny, {1}),
    Read(Row(  4, 2, 2, R::OpenShellMetal, S::Never,   12, {2},             2, 0,  8, kMetal),    {2}, 0, kAnyCharge, false, 2, true, 2, {2}),
    Read(Row(  5, 3, 2, R::Boron,          S::Charged,  6, {3, 5},          3, 0,  8, kNonMetal), {3}, -1, kAnyCharge, false, 3, true, 3, {3}),
    Read(Row(  6, 4, 2, R::Carbon,         S::Never,    6, {4},             4, 0,  8, kNonMetal), {4}, -kAnyCharge, kAnyCharge, false, 4, false, 4, {4}),
    Read(Row(  7, 5, 2, R::Nitrogen,       S::Charged,  4, {3, 5},          3, 0,  8, kNonMetal), {3}, -kAnyCharge, 2, false, 3, false, 3, {3}),
    Read(Row(  8, 6, 2, R::Oxygen,         S::Charged,  4, {2},             2, 0,  8, kNonMetal), {2}, -kAnyCharge, 3, false, 2, false, 2, {2}),
    Read(Row(  9, 7, 2, R::Fluorine,       S::Never,    4, {1},             1, 0,  8, kNonMetal), {1}, -kAnyCharge, 1, false, 1, false, 1, {1}),
    Read(Row( 10, 8, 2, R::None,           S::Never,   12, {0},             0, 0,  6, kMetal),    {0}, -kAnyCharge, 0, false, FieldAny, false, 0, {0}),
    Read(Row( 11, 1, 3, R::OpenShellMetal, S::Never,   12, {1},             1, 0,  6, kMetal),    {1}, 0, kAnyCharge, true, 1, true, FieldAny, {1}),
    Read(Row( 12, 2, 3, R::OpenShellMetal, S::Never,   12, {2},             2, 0,  6, kMetal),    {2}, 0, kAnyCharge, true, FieldAny, false, FieldAny, {2}),
    Read(Row( 13, 3, 3, R::OpenShellMetal, S::Never,   12, {3},             3, 0,  8, kMetal),    {3}, -1, kAnyCharge, false, 6, true, 3, {3, 6}),
    Read(Row( 14, 4, 3, R::Silicon,        S::Charged,  6, {4},             4, 6,  8, kNonMetal), {4}, -kAnyCharge, kAnyCharge, false, 6, false, 4, {4, 6}),
    Read(Row( 15, 5, 3, R::Pnictogen,      S::Charged,  6, {3, 5},          3, 7,  8, kNonMetal), {3, 5}, -kAnyCharge, 2, false, 7, false, 5, {3, 5, 7}),
    Read(Row( 16, 6, 3, R::Chalcogen,      S::Always,   6, {2, 4, 6},       2, 0,  8, kNonMetal), {2, 4, 6}, -kAnyCharge, 2, false, 6, false, 6, {2, 4, 6}),
    Read(Row( 17, 7, 3, R::Halogen,        S::Always,   8, {1, 3, 5, 7},    1, 0,  8, kNonMetal), {1}, -kAnyCharge, 1, false, 1, false, 1, {1}),
    Read(Row( 18, 8, 3, R::None,           S::Never,   12, {0},             0, 0,  8, kMetal),    {0}, -kAnyCharge, 0, false, FieldAny, false, 0, {0}),
    Read(Row( 19, 1, 4, R::OpenShellMetal, S::Never,   12, {1},             1, 0,  8, kMetal),    {1}, 0, kAnyCharge, true, 1, true, FieldAny, {1}),
    Read(Row( 20, 2, 4, R::OpenShellMetal, S::Never,   12, {2},             2, 0,  8, kMetal),    {2}, 0, kAnyCharge, true, FieldAny, false, FieldAny, {2}),
         Row( 21, 0, 4, R::None,           S::Never,   12, {3},             3, 0,  8, kMetal),
         Row( 22, 0, 4, R::None,           S::Never,   12, {2, 3, 4},       2, 0,  8, kMetal),
         Row( 23, 0, 4, R::None,           S::Never,   12, {2, 3, 4, 5},    2, 0,  8, kMetal),
         Row( 24, 0, 4, R::None,           S::Never,   12, {2, 3, 6},       2, 0,  8, kMetal),
         Row( 25, 0, 4, R::None,           S::Never,   12, {2, 3, 4, 6, 7}, 2, 0,  8, kMetal),
         Row( 26, 0, 4, R::None,           S::Never,   12, {2, 3, 4, 6},    2, 0,  8, kMetal),
         Row( 27, 0, 4, R::None,           S::Never,   12, {2, 3},          2, 0,  8, kMetal),
         Row( 28, 0, 4, R::None,           S::Never,   12, {2, 3},          2, 0,  8, kMetal),
         Row( 29, 0, 4, R::None,           S::Never,   12, {1, 2},          1, 0,  8, kMetal),
         Row( 30, 0, 4, R::None,           S::Never,   12, {2},             2, 0,  8, kMetal),
    Read(Row( 31, 3, 4, R::OpenShellMetal, S::Never,   12, {3},             3, 0,  8, kMetal),    {3}, -1, 0, false, 3, true, 3, {3}),
    Read(Row( 32, 4, 4, R::Tetrel,         S::Charged,  8, {2, 4},          4, 0,  8, kNonMetal), {4}, -kAnyCharge, 1, false, 4, false, 4, {4}),
    Read(Row( 33, 5, 4, R::Pnictogen,      S::Charged,  6, {3, 5},          3, 0,  8, kNonMetal), {3, 5}, -kAnyCharge, 1, false, 7, false, 5, {3, 5, 7}),
    Read(Row( 34, 6, 4, R::Chalcogen,      S::Always,   6, {2, 4, 6},       2, 0,  8, kNonMetal), {2, 4, 6}, -kAnyCharge, 2, false, 6, false, 6, {2, 4, 6}),
    Read(Row( 35, 7, 4, R::Halogen,        S::Always,   8, {1, 3, 5, 7},    1, 0,  8, kNonMetal), {1}, -kAnyCharge, 1, false, 1, false, 1, {1}),
    Read(Row( 36, 8, 4, R::None,           S::Never,   12, {0, 2, 4},       0, 0,  8, kMetal),    {0}, -kAnyCharge, 0, false, FieldAny, false, 0, {0}),
    Read(Row( 37, 1, 5, R::OpenShellMetal, S::Never,   12, {1},             1, 0,  8, kMetal),    {1}, 0, kAnyCharge, true, 1, true, FieldAny, {1}),
    Read(Row( 38, 2, 5, R::OpenShellMetal, S::Never,   12, {2},             2, 0,  8, kMetal),    {2}, 0, kAnyCharge, true, FieldAny, false, FieldAny, {2}),
         Row( 39, 0, 5, R::None,           S::Never,   12, {3},             3, 0,  8, kMetal),
         Row( 40, 0, 5, R::None,           S::Never,   12, {2, 3, 4},       2, 0,  8, kMetal),
         Row( 41, 0, 5, R::None,           S::Never,   12, {2, 3, 4, 5},    2, 0,  8, kMetal),
         Row( 42, 0, 5, R::None,           S::Never,   12, {2, 3, 4, 5, 6}, 2, 0,  8, kMetal),
         Row( 43, 0, 5, R::None,           S::Never,   12, {2, 4, 5, 6, 7}, 2, 0,  8, kMetal),
         Row( 44, 0, 5, R::None,           S::Never,   12, {2, 3, 4, 6, 8}, 2, 0,  8, kMetal),
         Row( 45, 0, 5, R::None,           S::Never,   12, {2, 3, 4, 5, 6}, 2, 0,  8, kMetal),
         Row( 46, 0, 5, R::None,           S::Never,   12, {2, 3, 4},       2, 0,  8, kMetal),
         Row( 47, 0, 5, R::None,           S::Never,   12, {1, 2},          1, 0,  8, kMetal),
         Row( 48, 0, 5, R::None,           S::Never,   12, {2},             2, 0,  8, kMetal),
    Read(Row( 49, 3, 5, R::OpenShellMetal, S::Never,   12, {3},             3, 0,  8, kMetal),    {3}, 0, 0, false, 3, true, 3, {3}),
    Read(Row( 50, 4, 5, R::Tetrel,         S::Charged,  8, {2, 4},          4, 0,  8, kNonMetal), {2, 4}, -1, 0, false, 4, false, 4, {2, 4}),
    // Antimony, bismuth, polonium and astatine are metals to the element table: their hydrogens
    // follow their group's rule here, as connection-table readers count them (MeSbH2, MeBiH2,
    // MePoH, MeAt).
    Read(Row( 51, 5, 5, R::Pnictogen,      S::Charged,  6, {3, 5},          3, 0,  8, kMetal),    {3, 5}, -kAnyCharge, 1, false, 7, false, 5, {3, 5, 7}),
    Read(Row( 52, 6, 5, R::Chalcogen,      S::Always,   6, {2, 4, 6},       2, 0,  8, kNonMetal), {2, 4, 6}, -kAnyCharge, 2, false, 6, false, 6, {2, 4, 6}),
    Read(Row( 53, 7, 5, R::Halogen,        S::Always,   8, {1, 3, 5, 7},    1, 0,  8, kNonMetal), {1, 3, 5}, -kAnyCharge, 1, false, 5, false, 5, {1, 3, 5}),
    Read(Row( 54, 8, 5, R::None,           S::Never,   12, {0, 2, 4, 6, 8}, 0, 0,  8, kMetal),    {0, 2, 4, 6}, -kAnyCharge, 0, false, 6, false, 6, {0, 2, 4, 6}),
    Read(Row( 55, 1, 6, R::OpenShellMetal, S::Never,   12, {1},             1, 0,  8, kMetal),    {1}, 0, kAnyCharge, false, 1, true, 1, {1}),
    Read(Row( 56, 2, 6, R::OpenShellMetal, S::Never,   12, {2},             2, 0, 10, kMetal),    {2}, 0, kAnyCharge, true, FieldAny, false, FieldAny, {2}),
         Row( 57, 0, 6, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row( 58, 0, 6, R::None,           S::Never,   12, {3, 4},          3, 0, 10, kMetal),
         Row( 59, 0, 6, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row( 60, 0, 6, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row( 61, 0, 6, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row( 62, 0, 6, R::None,           S::Never,   12, {2, 3},          2, 0, 10, kMetal),
         Row( 63, 0, 6, R::None,           S::Never,   12, {2, 3},          2, 0, 10, kMetal),
         Row( 64, 0, 6, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row( 65, 0, 6, R::None,           S::Never,   12, {3, 4},          3, 0, 10, kMetal),
         Row( 66, 0, 6, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row( 67, 0, 6, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row( 68, 0, 6, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row( 69, 0, 6, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row( 70, 0, 6, R::None,           S::Never,   12, {2, 3},          2, 0, 10, kMetal),
         Row( 71, 0, 6, R::None,           S::Never,   12, {3},             3, 0,  8, kMetal),
         Row( 72, 0, 6, R::None,           S::Never,   12, {4},             4, 0,  8, kMetal),
         Row( 73, 0, 6, R::None,           S::Never,   12, {2, 3, 4, 5},    2, 0,  8, kMetal),
         Row( 74, 0, 6, R::None,           S::Never,   12, {2, 3, 4, 5, 6}, 2, 0,  8, kMetal),
         Row( 75, 0, 6, R::None,           S::Never,   12, {3, 4, 5, 6, 7}, 3, 0,  8, kMetal),
         Row( 76, 0, 6, R::None,           S::Never,   12, {2, 3, 4, 6, 8}, 2, 0,  8, kMetal),
         Row( 77, 0, 6, R::None,           S::Never,   12, {3, 4},          3, 0,  8, kMetal),
         Row( 78, 0, 6, R::None,           S::Never,   12, {2, 4},          2, 0,  8, kMetal),
         Row( 79, 0, 6, R::None,           S::Never,   12, {1, 3},          1, 0,  8, kMetal),
         Row( 80, 0, 6, R::None,           S::Never,   12, {2},             2, 0,  8, kMetal),
    Read(Row( 81, 3, 6, R::OpenShellMetal, S::Never,   12, {1, 3},          3, 0,  8, kMetal),    {1, 3}, 0, 0, false, 3, true, FieldAny, {3}),
    Read(Row( 82, 4, 6, R::Tetrel,         S::Charged,  8, {2, 4},          4, 0,  8, kNonMetal), {2, 4}, -1, 0, false, 4, false, 4, {2, 4}),
    Read(Row( 83, 5, 6, R::Pnictogen,      S::Charged,  6, {3, 5},          3, 0,  8, kMetal),    {3, 5}, -kAnyCharge, 1, false, 7, false, 5, {3, 5, 7}),
    Read(Row( 84, 6, 6, R::Chalcogen,      S::Always,   6, {2, 4, 6},       2, 0,  8, kMetal),    {2, 4, 6}, -kAnyCharge, 1, false, 6, false, 6, {2, 4, 6}),
    Read(Row( 85, 7, 6, R::Halogen,        S::Always,   8, {1, 3, 5, 7},    1, 0,  8, kMetal),    {1, 3, 5}, -kAnyCharge, 1, false, 5, false, 5, {1, 3, 5}),
    Read(Row( 86, 8, 6, R::None,           S::Never,   12, {0},             0, 0,  8, kMetal),    {0}, -kAnyCharge, 0, false, FieldAny, false, 0, {0}),
    Read(Row( 87, 1, 7, R::OpenShellMetal, S::Never,   12, {1},             1, 0,  8, kMetal),    {1}, 0, kAnyCharge, false, 1, true, 1, {1}),
    Read(Row( 88, 2, 7, R::OpenShellMetal, S::Never,   12, {2},             2, 0, 10, kMetal),    {2}, 0, kAnyCharge, true, FieldAny, false, FieldAny, {2}),
         Row( 89, 0, 7, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row( 90, 0, 7, R::None,           S::Never,   12, {2, 3, 4},       2, 0, 10, kMetal),
         Row( 91, 0, 7, R::None,           S::Never,   12, {4, 5},          4, 0, 10, kMetal),
         Row( 92, 0, 7, R::None,           S::Never,   12, {2, 3, 4, 5, 6}, 2, 0, 10, kMetal),
         Row( 93, 0, 7, R::None,           S::Never,   12, {3, 4, 5, 6},    3, 0, 10, kMetal),
         Row( 94, 0, 7, R::None,           S::Never,   12, {3, 4, 5, 6},    3, 0, 10, kMetal),
         Row( 95, 0, 7, R::None,           S::Never,   12, {3, 4, 5, 6},    3, 0, 10, kMetal),
         Row( 96, 0, 7, R::None,           S::Never,   12, {3, 4},          3, 0, 10, kMetal),
         Row( 97, 0, 7, R::None,           S::Never,   12, {3, 4},          3, 0, 10, kMetal),
         Row( 98, 0, 7, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row( 99, 0, 7, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row(100, 0, 7, R::None,           S::Never,   12, {3},             3, 0, 10, kMetal),
         Row(101, 0, 7, R::None,           S::Never,   12, {2, 3},          2, 0, 10, kMetal),
         Row(102, 0, 7, R::None,           S::Never,   12, {2, 3},          2, 0, 10, kMetal),
         Row(103, 0, 7, R::None,           S::Never,   12, {3},             3, 0,  8, kMetal),
         Row(104, 0, 7, R::None,           S::Never,   12, {1},             1, 0,  8, kMetal),
         Row(105, 0, 7, R::None,           S::Never,   12, {1},             1, 0,  8, kMetal),
         Row(106, 0, 7, R::None,           S::Never,   12, {1},             1, 0,  8, kMetal),
         Row(107, 0, 7, R::None,           S::Never,   12, {1},             1, 0,  8, kMetal),
         Row(108, 0, 7, R::None,           S::Never,   12, {1},             1, 0,  8, kMetal),
         Row(109, 0, 7, R::None,           S::Never,   12, {1},             1, 0,  8, kMetal),
         Row(110, 0, 7, R::None,           S::Never,   12, {1},             1, 0,  8, kMetal),
         Row(111, 0, 7, R::None,           S::Never,   12, {1},             1, 0,  8, kMetal),
};
// clang-format on

constexpr bool RowsInOrder() {
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (kRows[i].Numb != int32_t(i) + 1) return false;
  return true;
}
static_assert(RowsInOrder(), "one row per atomic number, in order");

constexpr bool ShiftsCountElectrons() {
  for (const TValenceRow& r : kRows)
    if (r.Electrons == 0 && r.Shift != S::Never) return false;
  return true;
}
static_assert(ShiftsCountElectrons(), "a charge shifts the valence of a row only by its electrons");

// The main-group row of each period (1 to 7) with each count of valence electrons (1 to 8),
// as an index into kRows; -1 for none. What an ion's electrons make it.
struct TByElectrons {
  std::array<std::array<int8_t, 9>, 8> Index{};
};
constexpr TByElectrons ByElectrons() {
  TByElectrons t;
  for (auto& period : t.Index) period.fill(-1);
  for (size_t i = 0; i < std::size(kRows); ++i)
    if (kRows[i].ReaderCount > 0 && kRows[i].Electrons >= 1 && kRows[i].Electrons <= 8)
      t.Index[size_t(kRows[i].Period)][size_t(kRows[i].Electrons)] = int8_t(i);
  return t;
}
constexpr TByElectrons kByElectrons = ByElectrons();
static_assert(kByElectrons.Index[2][4] == 5 && kByElectrons.Index[3][5] == 14 &&
                  kByElectrons.Index[5][8] == 53,
              "C, P and Xe by their electrons");

// The row of the element of Row's period with Row's electrons less Charge; nil for none (a
// bare cation too).
const TValenceRow* IsoelectronicRow(const TValenceRow& Row, int32_t Charge) {
  const int32_t e = Row.Electrons - Charge;
  if (Row.ReaderCount == 0 || e < 1 || e > 8 || Row.Period < 1 || Row.Period > 7) return nullptr;
  const int32_t at = kByElectrons.Index[size_t(Row.Period)][size_t(e)];
  return at < 0 ? nullptr : &kRows[at];
}

// The readers' valences of an ion of Row's element with Charge: those of the element of its
// period its electrons make it, a bare cation's 0. Their number into Out; 0 where no element
// of the period has that many electrons, or the readers leave the element to the file.
int32_t IonReaderValences(const TValenceRow& Row, int32_t Charge,
                          std::array<int32_t, MaxListedValences>& Out) {
  if (Row.ReaderCount == 0) return 0;
  const int32_t e = Row.Electrons - Charge;
  if (e == 0) {
    Out[0] = 0;
    return 1;
  }
  const TValenceRow* iso = IsoelectronicRow(Row, Charge);
  if (!iso) return 0;
  for (int32_t i = 0; i < iso->ReaderCount; ++i) Out[size_t(i)] = iso->Readers[size_t(i)];
  return iso->ReaderCount;
}

// From this period on, an ion left with an alkali or alkaline-earth metal's electrons is
// counted as that metal is: bonded past them it takes no hydrogens.
constexpr int8_t kFirstAlkalineEarthIonPeriod = 3;
// From this period on, a p-block cation left with thallium's three electrons is counted as
// thallium is: bonded past three it takes no hydrogens.
constexpr int8_t kFirstInertPairCationPeriod = 6;

// The period of a heavy element: its lone pair of s electrons stays out of bonds, so that its
// cations take the valences two below (Sb+ has tin's 2 and 4).
constexpr int8_t kFirstHeavyPeriod = 5;

// The connection-table model's valences of E electrons left to an atom of Period, lowest
// first; none (0 items) outside 0..8 electrons. With InertPair, an atom of a heavy period
// keeps its s pair out of bonds as well (a charged p-block atom: Sb+ as Sn, with 2 and 4); an
// open-shell metal bonds with all its electrons (Ba 2, Tl 3), as connection-table readers
// count it.
int32_t ModelValences(int32_t E, int32_t Period, bool InertPair,
                      std::array<int32_t, MaxListedValences>& Out) {
  if (E < 0 || E > 8) return 0;
  if (Period == 1) {
    // The first shell closes at two: H+ and H- take none.
    if (E > 2) return 0;
    Out[0] = E == 1 ? 1 : 0;
    return 1;
  }
  if (InertPair && Period >= kFirstHeavyPeriod && E >= 2 && E <= 4) {
    Out[0] = E - 2;
    Out[1] = E;
    return 2;
  }
  if (E == 0) {
    Out[0] = 0;
    return 1;
  }
  return OctetValences(E, Period == 2, Out);
}

bool ShiftCovers(TChargeShift Shift, int32_t Charge) {
  switch (Shift) {
  case S::Never: return false;
  case S::Anions: return Charge < 0;
  case S::Charged: return Charge != 0;
  case S::Always: return true;
  }
  return false;
}

} // namespace

const TValenceRow* ValenceRowOfNumber(int32_t Numb) {
  return Numb >= 1 && Numb <= int32_t(std::size(kRows)) ? &kRows[Numb - 1] : nullptr;
}

const TValenceRow* ValenceRowOf(const TElement* Element) {
  return Element ? ValenceRowOfNumber(Element->Numb) : nullptr;
}

const TValenceRow* ValenceRowsBegin() { return std::begin(kRows); }
const TValenceRow* ValenceRowsEnd() { return std::end(kRows); }

bool TakesNoHydrogens(const TValenceRow* Row) {
  return Row && (Row->Rule == R::None || Row->Rule == R::OpenShellMetal);
}

int32_t ValenceCount(const TValenceRow& Row) { return Row.Count; }

int32_t LowestValence(const TValenceRow& Row) { return Row.Count > 0 ? Row.Valences[0] : 0; }

int32_t HighestValence(const TValenceRow& Row) {
  return Row.Count > 0 ? Row.Valences[size_t(Row.Count - 1)] : 0;
}

bool ValenceListed(const TValenceRow& Row, int32_t V) {
  return std::find(Row.Valences.begin(), Row.Valences.begin() + Row.Count, V) !=
         Row.Valences.begin() + Row.Count;
}

bool ReadersListValence(const TValenceRow& Row, int32_t V) {
  return std::find(Row.Readers.begin(), Row.Readers.begin() + Row.ReaderCount, V) !=
         Row.Readers.begin() + Row.ReaderCount;
}

bool TetrelOfLowValence(const TValenceRow& Row) { return Row.Rule == R::Tetrel; }

int32_t NextListedValence(const TValenceRow& Row, int32_t V) {
  for (int32_t i = 0; i < Row.Count; ++i)
    if (Row.Valences[size_t(i)] > V) return Row.Valences[size_t(i)];
  return 0;
}

const TValenceRow* ValenceRowOfSymbol(std::u16string_view Symbol, bool CaseSensitive) {
  return ValenceRowOf(ElementOfSymbol(Symbol, CaseSensitive));
}

int32_t OctetValences(int32_t E, bool SecondPeriod,
                      std::array<int32_t, MaxListedValences>& Out) {
  if (E < 1 || E > 8) return 0;
  if (E <= 4) {
    Out[0] = E;
    return 1;
  }
  int32_t n = 0;
  const int32_t top = SecondPeriod || E == 8 ? 8 - E : E;
  for (int32_t v = 8 - E; v <= top; v += 2) Out[size_t(n++)] = v;
  return n;
}

int32_t IonModelValences(const TValenceRow& Row, int32_t Charge,
                         std::array<int32_t, MaxListedValences>& Out) {
  if (Row.Electrons == 0) return 0;
  return ModelValences(Row.Electrons - Charge, Row.Period, true, Out);
}

TModelValence ShiftedModelValence(const TValenceRow& Row, int32_t Charge, int32_t Used,
                                  bool Radical) {
  TModelValence r;
  if (!ShiftCovers(Row.Shift, Charge)) return r;
  const int32_t e = Row.Electrons - Charge;
  std::array<int32_t, MaxListedValences> valences{};
  const int32_t n = IonModelValences(Row, Charge, valences);
  if (n == 0) return r;
  for (int32_t i = 0; i < n; ++i) {
    const int32_t v = valences[size_t(i)];
    if (v < Used) continue;
    // A radical's odd count is not rounded up to the next step of an octet element's
    // valences: the model holds there only where it leaves no hydrogen.
    if (Radical && v != Used && i > 0 && e >= 5) return r;
    r.Valence = v;
    return r;
  }
  r.Valence = Used;
  r.Over = true;
  return r;
}

namespace {

// A lone cation of the heavy p-block left with its pair of s electrons alone: readers keep the
// pair out of bonds (Sn2+, Pb2+, Bi3+, Te4+, Tl+; in groups 15 to 17 from the fourth period on,
// As3+), where some give Ga+, In+ and Ge2+ two hydrogens.
bool KeepsLonePairAlone(const TValenceRow& Row, int32_t Charge, int32_t Bonds,
                        int32_t RadicalElectrons) {
  if (Bonds != 0 || RadicalElectrons != 0 || Charge <= 0 || Row.Electrons - Charge != 2)
    return false;
  return (Row.Electrons >= 5 && Row.Period >= 4) || (Row.Electrons == 4 && Row.Period >= 5) ||
         Row.Numb == ElementTl;
}

} // namespace

TReaderHydrogens ReaderModelHydrogens(const TValenceRow& Row, int32_t Charge, int32_t Bonds,
                                      int32_t RadicalElectrons) {
  TReaderHydrogens r;
  if (Row.ReaderCount == 0) return r;
  // A cation of the p-block from the fourth period on left with no valence electrons (Ga3+,
  // Sn4+, Sb6+) takes no hydrogens, whatever its bonds.
  // So does an alkali or alkaline-earth cation left with none (Na+, Mg2+), an alkaline-earth
  // one past them too (Mg3+).
  const int32_t left = Row.Electrons - Charge;
  if (KeepsLonePairAlone(Row, Charge, Bonds, RadicalElectrons)) {
    r.Verdict = TReaderVerdict::Counted;
    return r;
  }
  // So does a hydrogen cation with a bond (H+ bonded, H2+).
  if ((left <= 0 && Row.Electrons >= 3 && Row.Period >= 4 && Row.Rule != R::None) ||
      (Row.ReadersOpen && (left == 0 || (left < 0 && Row.Electrons == 2))) ||
      (left <= 0 && Row.Period == 1 && Bonds + RadicalElectrons >= 1)) {
    r.Verdict = TReaderVerdict::Counted;
    return r;
  }
  // An ion from the third period on left with an alkaline-earth metal's two electrons (Na-,
  // K-, Ge2+, Sn2+, Bi3+, In+) whose bonds and radical take both: none for every reader.
  if (Charge != 0 && left == 2 && Row.Period >= kFirstAlkalineEarthIonPeriod &&
      Bonds + RadicalElectrons >= 2) {
    r.Verdict = TReaderVerdict::Counted;
    return r;
  }
  // An alkali or alkaline-earth anion left with three electrons or more, from the fourth
  // period on (K2-, Ca2-) and bonded past them from the third (Na2- with four bonds); and a
  // cation of the sixth period on bonded past thallium's three (Pb+, Bi2+ with four): none for
  // every reader.
  const int32_t used = Bonds + RadicalElectrons;
  const bool sBlockAnion = Charge < 0 && Row.Rule == R::OpenShellMetal && Row.Electrons <= 2 &&
                           left >= 3 &&
                           (Row.Period > kFirstAlkalineEarthIonPeriod ||
                            (Row.Period == kFirstAlkalineEarthIonPeriod && used > left));
  const bool heavyPastThallium = Charge > 0 && Row.Electrons > 2 &&
                                 Row.Period >= kFirstInertPairCationPeriod && left == 3 &&
                                 used > left;
  // A cation from the third period on left with an alkali metal's one electron and bonded
  // past it (Ba+, Ge3+ with two bonds): none as well (O5+ with two bonds parts them).
  const bool pastAlkali =
      Charge > 0 && Row.Period >= kFirstAlkalineEarthIonPeriod && left == 1 && used > left;
  if (sBlockAnion || heavyPastThallium || pastAlkali) {
    r.Verdict = TReaderVerdict::Counted;
    return r;
  }
  r.Verdict = TReaderVerdict::Differ;
  std::array<int32_t, MaxListedValences> valences{};
  const int32_t n = IonReaderValences(Row, Charge, valences);
  if (n == 0) return r;
  const bool alike = Charge >= Row.ChargeLow && Charge <= Row.ChargeHigh;
  const bool metal = Row.Rule == R::OpenShellMetal;
  int32_t i = 0;
  while (i < n && valences[size_t(i)] < used) ++i;
  if (i == n) {
    // Bonds past every valence leave no hydrogens where the readers count the ion as an
    // alkali or alkaline-earth metal (C3+ as Li, Al+ as Mg); a metal's cation keeps that past
    // the charges they count alike otherwise (Ga+).
    const TValenceRow* iso = IsoelectronicRow(Row, Charge);
    if (iso && iso->ReadersOpen && (alike || (metal && Charge > 0)))
      r.Verdict = TReaderVerdict::Counted;
    return r;
  }
  const int32_t h = valences[size_t(i)] - used;
  // Past the charges they count alike, the readers still agree on an ion whose three bonds or
  // more reach the valence of its electrons exactly (Me3Sn+, Me3Pb+ as In and Tl take three).
  if (!alike && !(h == 0 && RadicalElectrons == 0 && used >= 3)) return r;
  // Hydrogens that raise an ion or a radical past its lowest valence, or that a noble gas
  // would take: some readers add them, others do not.
  if (h > 0 && ((i > 0 && (Charge != 0 || RadicalElectrons != 0)) || Row.Rule == R::None)) return r;
  r.Verdict = TReaderVerdict::Counted;
  r.Hydrogens = h;
  return r;
}

namespace {

// The atomic number of the noble gas that closes each period (1 to 7).
constexpr std::array<int32_t, 8> kPeriodEnd = {0, 2, 10, 18, 36, 54, 86, 118};

// The last period whose anions the current RDKit release holds to their own valences less the
// charge (S- as 1, 3 and 5; P4- as 1); past it an anion is the element its electrons make it.
constexpr int8_t kLastOwnValencePeriod = 4;

// The highest valence each RDKit release allows an ion of Row's element with Charge; FieldAny
// for every valence, -1 for none. The older release moves the uncharged atom's by the charge
// (down for the metals of groups 1, 2 and 13 and hydrogen); the current one takes the highest
// of the element the ion's electrons make it, an element of several valences of the second to
// fourth period whose anion crosses into the next period held to its own highest less the
// charge too (P4- as 1, not as calcium's every valence; Sn7- as lanthanum, any).
int32_t OlderReleaseTop(const TValenceRow& Row, int32_t Charge) {
  if (Row.ReaderCount == 0 || Row.FieldTop == FieldAny) return FieldAny;
  const int32_t shifted = Row.FieldTop + (Row.FieldFalls ? -Charge : Charge);
  return shifted < 0 ? -1 : shifted;
}

int32_t CurrentReleaseTop(const TValenceRow& Row, int32_t Charge) {
  if (Row.ReaderCount == 0 || Row.CurrentTop == FieldAny) return FieldAny;
  const int32_t iso = Row.Numb - Charge;
  const TValenceRow* like = ValenceRowOfNumber(iso);
  int32_t top = iso <= 0 || !like || like->ReaderCount == 0 ? int32_t(FieldAny) : like->CurrentTop;
  if (Charge < 0 && iso > kPeriodEnd[size_t(Row.Period)] && Row.ReaderCount > 1 &&
      Row.Period <= kLastOwnValencePeriod)
    top = std::min(top, Row.CurrentTop + Charge);
  return top;
}

// The hydrogens a reader that takes no V3000 VAL (Open Babel) gives an ion below its stated
// valence: as the element its electrons make it counts them, up to the first of that element's
// listed valences at or above the bonds (a chlorine with two bonds takes one); none where no
// element of its period has its electrons or its bonds pass them all.
int32_t UnstatedIonHydrogens(const TValenceRow& Row, int32_t Charge, int32_t Bonds) {
  const TValenceRow* iso = IsoelectronicRow(Row, Charge);
  if (!iso) return 0;
  for (int32_t i = 0; i < iso->Count; ++i)
    if (iso->Valences[size_t(i)] >= Bonds) return iso->Valences[size_t(i)] - Bonds;
  return 0;
}

} // namespace

// The bonds from which Indigo gives an atom stated valence 0 no hydrogens, as the format means
// (with fewer it reads the valence its own way: ethane with VAL=-1 on one carbon).
constexpr int32_t kIndigoValenceZeroBonds = 2;

bool StatedValenceAgreed(const TValenceRow& Row, int32_t Charge, int32_t Field, int32_t Bonds,
                         bool V3000, int32_t ModelHydrogens) {
  const int32_t total = std::max(Field, Bonds), hydrogens = std::max(0, Field - Bonds);
  const bool older = total <= OlderReleaseTop(Row, Charge);
  const bool current = total <= CurrentReleaseTop(Row, Charge);
  // A valence stated below the bonds (not valence 0, which Indigo reads its own way) is given
  // none by Indigo as by the releases that take the bonds.
  const bool statedBelow = Field >= 1 && Field < Bonds;
  // Valence 0 beside two bonds or more Indigo gives none as well.
  const bool zeroBesideBonds = Field == 0 && Bonds >= kIndigoValenceZeroBonds;
  if (!V3000)
    return Field >= Bonds || statedBelow || zeroBesideBonds ? older || current : older && current;
  // Below the bonds every reader of the VAL gives none: both releases where they take the
  // bonds, or one and Indigo where the reader that takes no VAL counts none as well.
  if (Field < Bonds)
    return (older && current && (statedBelow || ModelHydrogens == 0)) ||
           ((older || current) && UnstatedIonHydrogens(Row, Charge, Bonds) == 0);
  return (older && current) || ((older || current) && ModelHydrogens == hydrogens);
}

namespace {

// What one reader gives an atom: a count, a refusal, or Unknown where its rule is not modelled
// here (a charge past 3, a corner its rule treats its own way).
struct TReaderCount {
  enum class TKind : uint8_t { Unknown, Refused, Counted };
  TKind Kind = TKind::Unknown;
  int32_t Hydrogens = 0;
};
constexpr TReaderCount kUnknownCount{};
constexpr TReaderCount kRefusedCount{TReaderCount::TKind::Refused, 0};
constexpr TReaderCount CountOf(int32_t Hydrogens) {
  return {TReaderCount::TKind::Counted, std::max<int32_t>(0, Hydrogens)};
}

// The atom the readers see: its row, charge, whole bond orders, radical electrons and the
// coordination bonds it accepts.
struct TReaderAtom {
  const TValenceRow& Row;
  int32_t Charge, Bonds, Radical, Accepted;
};

// The charges each reader's rule is modelled for, 7 either way; an anion the current release
// counts by its own valences, and its hydride anions, to -3 only.
constexpr int32_t kVotedChargeLimit = 7, kModelledShift = 3;

// The hydrogens up to the least of Count valences V (each moved by Shift) not below Used; where
// Used passes them all, none for an open list, else a refusal.
template <typename T>
TReaderCount FirstValenceFrom(const T& V, int32_t Count, int32_t Shift, int32_t Used, bool Open) {
  for (int32_t i = 0; i < Count; ++i)
    if (Used <= V[size_t(i)] + Shift) return CountOf(V[size_t(i)] + Shift - Used);
  return Open ? CountOf(0) : kRefusedCount;
}

// The older RDKit release: the element's own valences moved by the charge (against it for the
// metals of groups 1, 2 and 13 and germanium to bismuth, with it otherwise, a carbon cation as
// an anion), bonds past the highest of them less the charge refused; a dative bond counts none
// at its acceptor.
TReaderCount OlderReleaseCount(const TReaderAtom& A) {
  const TValenceRow& r = A.Row;
  const int32_t q = A.Charge, used = A.Bonds + A.Radical;
  if (r.Period == 1 && q != 0) {
    if (A.Radical != 0 || r.Numb != ElementH) return kUnknownCount;
    return (q == 1 || q == -1) && A.Bonds == 0 ? CountOf(0) : kRefusedCount;
  }
  const int32_t top = r.Older[size_t(r.OlderCount - 1)];
  if (r.Numb == ElementGe || r.Numb == ElementSn || r.Numb == ElementSb || r.Numb == ElementPb ||
      r.Numb == ElementBi) {
    if (A.Bonds > top - std::abs(q)) return kRefusedCount;
    return FirstValenceFrom(r.Older, r.OlderCount, -q, used, false);
  }
  const bool open = r.Rule == R::OpenShellMetal && r.FieldTop == FieldAny;
  int32_t shift = q;
  if (r.Numb == ElementC && shift > 0) shift = -shift;
  if (r.Numb != ElementH && r.Electrons < 4) shift = -shift;
  if (!open && top > 0 && A.Bonds > top + shift) return kRefusedCount;
  return FirstValenceFrom(r.Older, r.OlderCount, shift, used, open);
}

// The current RDKit release's valences of an element: the readers' column, open past it for
// the alkali and alkaline-earth metals but caesium and francium; thallium takes any valence.
struct TValenceList {
  int32_t Count = 0;
  std::array<int32_t, MaxListedValences> V{};
  bool Open = false;
  // False where the release's valences are not modelled here.
  bool Known = true;
};
TValenceList CurrentValences(const TValenceRow& R) {
  TValenceList l;
  l.Open = R.ReadersOpen || R.CurrentTop == FieldAny;
  if (R.CurrentTop == FieldAny && !R.ReadersOpen) return l;
  l.Count = R.ReaderCount;
  for (int32_t i = 0; i < l.Count; ++i) l.V[size_t(i)] = R.Readers[size_t(i)];
  return l;
}

// The current release's valences of an ion: those of the element its electrons make it (open
// for an element without listed valences, a bare nucleus too); an anion of the second to fourth
// period whose own element has several valences and whose electrons make it an element of one,
// or cross into the next period, takes its own valences less the charge instead (S- as 1, 3
// and 5; past a charge of -3 not modelled).
TValenceList CurrentIonValences(const TValenceRow& R, int32_t Charge) {
  const int32_t iso = R.Numb - Charge;
  TValenceList l;
  if (iso <= 0) {
    l.Open = true;
    return l;
  }
  const TValenceRow* like = ValenceRowOfNumber(iso);
  const TValenceList own = CurrentValences(R);
  if (Charge < 0 && R.Period <= kLastOwnValencePeriod && own.Count > 1 && !own.Open) {
    const bool crosses = iso > kPeriodEnd[size_t(R.Period)];
    const bool single = !like || like->ReaderCount == 0 || CurrentValences(*like).Count == 1;
    if (crosses || single) {
      if (Charge < -kModelledShift) {
        l.Known = false;
        return l;
      }
      for (int32_t i = 0; i < own.Count; ++i)
        if (own.V[size_t(i)] + Charge >= 0) l.V[size_t(l.Count++)] = own.V[size_t(i)] + Charge;
      return l;
    }
  }
  if (!like || like->ReaderCount == 0) {
    l.Open = true;
    return l;
  }
  return CurrentValences(*like);
}

// The current RDKit release: an ion counted with the valences of the element its electrons
// make it (CurrentIonValences); a dative bond counts one at its acceptor; bonds past them all
// refused but for an element of open valences, which takes none.
TReaderCount CurrentReleaseCount(const TReaderAtom& A) {
  const TValenceRow& r = A.Row;
  const int32_t q = A.Charge, bonds = A.Bonds + A.Accepted, used = bonds + A.Radical;
  if (r.Numb == ElementH) {
    if (bonds == 0 && A.Radical == 0 && std::abs(q) > 1) return kRefusedCount;
    if (q > 0) return CountOf(0);
    if (q < -kModelledShift) return kUnknownCount;
    // H- as helium, H2- as lithium, H3- as beryllium.
    static constexpr std::array<int32_t, 1> kOne{1}, kNone{0}, kTwo{2};
    switch (q) {
    case 0:
      return FirstValenceFrom(kOne, 1, 0, used, false);
    case -1:
      return FirstValenceFrom(kNone, 1, 0, used, false);
    case -2:
      return FirstValenceFrom(kOne, 1, 0, used, true);
    default:
      return FirstValenceFrom(kTwo, 1, 0, used, false);
    }
  }
  const TValenceList own = CurrentValences(r);
  if (own.Count == 0) return CountOf(0);
  const TValenceList ion = CurrentIonValences(r, q);
  if (!ion.Known) return kUnknownCount;
  if (r.Rule == R::None && A.Radical != 0 && r.ReaderCount == 1) {
    // A noble gas of one valence with a radical: bonds up to the ion's highest valence take
    // what the radical leaves, none past it (xenon, of several, counts as other elements do).
    if (!ion.Open && ion.Count > 0 && bonds > ion.V[size_t(ion.Count - 1)]) return kRefusedCount;
    return FirstValenceFrom(ion.V, ion.Count, 0, used, true);
  }
  return FirstValenceFrom(ion.V, ion.Count, 0, used, ion.Open || own.Open);
}

// Open Babel: an ion typed as the element of its group its electrons make it (valence
// electrons less the charge), the second period's octet kept; a radical's electrons taken from
// the hydrogens of the least valence not below its bonds; an atom that accepts a dative bond
// gets none. Unknown where its counts follow no valence (neutral arsenic to bismuth, a
// halogen's cations of two and three).
TReaderCount OpenBabelCount(const TReaderAtom& A) {
  const TValenceRow& r = A.Row;
  if (A.Accepted > 0 || r.Rule == R::None) return CountOf(0);
  const int32_t g = r.Electrons, q = A.Charge, p = r.Period, e = g - q;
  std::array<int32_t, 4> v{};
  int32_t n = 0;
  const auto list = [&](std::initializer_list<int32_t> Values) {
    for (int32_t x : Values) v[size_t(n++)] = x;
  };
  if (g == 1) {
    if (q == 0) list({1});
  } else if (g == 2) {
    if (q == 0)
      list({2});
    else if (q == 1)
      list({1});
  } else if (e >= 1 && e <= 7) {
    const bool heavyPnictogen = p >= 4 && g == 5, halogen = g == 7;
    switch (e) {
    case 1:
      if (r.Numb != ElementTl) list({1});
      break;
    case 2:
      if (p <= 3) list({2});
      break;
    case 3:
      if (r.Numb == ElementTl && q == 0)
        list({1, 3});
      else if (heavyPnictogen)
        return kUnknownCount;
      else
        list({3});
      break;
    case 4:
      if (p >= 5)
        list({2, 4});
      else if (r.Numb == ElementAs || halogen)
        return kUnknownCount;
      else
        list({4});
      break;
    case 5:
      if (heavyPnictogen || halogen) return kUnknownCount;
      list({3, 5});
      break;
    case 6:
      if (p == 2)
        list({2});
      else
        list({2, 4, 6});
      break;
    default:
      if (p == 2)
        list({1});
      else
        list({1, 3, 5, 7});
      break;
    }
  }
  for (int32_t i = 0; i < n; ++i)
    if (v[size_t(i)] >= A.Bonds) return CountOf(v[size_t(i)] - A.Bonds - A.Radical);
  return CountOf(0);
}

// Indigo: each group's valences less the bonds, the radical's electrons and (for most) the
// size of the charge; past them none. A dative bond counts at an alkaline-earth acceptor only.
TReaderCount IndigoCount(const TReaderAtom& A) {
  const TValenceRow& r = A.Row;
  const int32_t z = r.Numb, g = r.Electrons, q = A.Charge, aq = std::abs(q), rad = A.Radical;
  if (g == 2 && r.Rule != R::None && q < 0) return CountOf(0);
  const int32_t conn = A.Bonds + (g == 2 ? A.Accepted : 0);
  // Si- and P- without a radical take their own valences: Si- 3 and 5, P- 2 and, with five
  // bonds, 6; with none or a radical, Indigo's count is not modelled.
  if ((z == ElementSi || z == ElementP) && q == -1) {
    if (rad != 0 || (z == ElementP && conn == 0)) return kUnknownCount;
    if (z == ElementSi) return CountOf(conn <= 3 ? 3 - conn : conn <= 5 ? 5 - conn : 0);
    return CountOf(conn <= 2 ? 2 - conn : conn == 5 ? 1 : 0);
  }
  // Where its hydrogen radicals, aluminium's dianions and trianions and its chalcogen anions of
  // many bonds part from these rules.
  if ((z == ElementH && rad != 0) || (z == ElementAl && q <= -2 && 3 - rad - conn + q > 0) ||
      (g == 6 && z != ElementO && q < 0 && conn + rad - q > 6) || z == ElementTe)
    return kUnknownCount;
  int32_t h = 0;
  switch (g) {
  case 1:
    h = 1 - rad - conn - aq;
    break;
  case 2:
    h = r.Rule == R::None ? 0 : 2 - rad - conn - aq;
    break;
  case 3:
    if (z != ElementTl)
      h = q == -1 ? 4 - rad - conn : 3 - rad - conn - aq;
    else if (q == -1)
      h = (rad + conn <= 2 ? 2 : 4) - rad - conn;
    else if (q == -2)
      h = (rad + conn <= 3 ? 3 : 5) - rad - conn;
    else
      h = (rad + conn + aq <= 1 ? 1 : 3) - rad - conn - aq;
    break;
  case 4:
    if (z == ElementSn || z == ElementPb)
      h = (conn + rad + aq <= 2 ? 2 : 4) - rad - conn - aq;
    else
      h = 4 - rad - conn - aq;
    break;
  case 5:
    if (q == 1)
      h = (rad + conn <= 2 && r.Period >= 5 ? 2 : 4) - rad - conn;
    else if (q == 2)
      h = 3 - rad - conn;
    else
      h = (z == ElementN || rad + conn + aq <= 3 ? 3 : 5) - rad - conn - aq;
    break;
  case 6:
    if (z == ElementO)
      h = q >= 1 ? 3 - rad - conn : 2 - rad - conn - aq;
    else if (q == 1)
      h = (conn <= 3 ? 3 : 5) - rad - conn;
    else {
      const int32_t s = conn + rad + aq;
      h = (s <= 2 ? 2 : s <= 4 ? 4 : 6) - s;
    }
    break;
  case 7:
    if (z == ElementF)
      h = 1 - rad - conn - aq;
    else if (q == 1)
      h = conn <= 2 ? 2 - rad - conn : 0;
    else if (q == 0)
      h = conn <= 1 ? 1 - rad - conn : 0;
    else
      h = 0;
    break;
  default:
    h = 0;
    break;
  }
  return CountOf(h);
}

// Open Babel's count of an atom without a radical; -1 where its rule is not modelled.
int32_t OpenBabelHydrogens(const TValenceRow& Row, int32_t Charge, int32_t Bonds,
                           int32_t Accepted) {
  if (Row.ReaderCount == 0 || std::abs(Charge) > kVotedChargeLimit) return -1;
  const TReaderCount c = OpenBabelCount({Row, Charge, Bonds, 0, Accepted});
  return c.Kind == TReaderCount::TKind::Counted ? c.Hydrogens : -1;
}

} // namespace

TReaderHydrogens VotedReaderHydrogens(const TValenceRow& Row, int32_t Charge, int32_t Bonds,
                                      int32_t RadicalElectrons, int32_t Accepted) {
  TReaderHydrogens r;
  if (Row.ReaderCount == 0) return r;
  r.Verdict = TReaderVerdict::Differ;
  if (std::abs(Charge) > kVotedChargeLimit || Accepted > 1) return r;
  const TReaderAtom a{Row, Charge, Bonds, RadicalElectrons, Accepted};
  const std::array<TReaderCount, 4> counts = {OlderReleaseCount(a), CurrentReleaseCount(a),
                                              OpenBabelCount(a), IndigoCount(a)};
  for (const TReaderCount& c : counts) {
    if (c.Kind != TReaderCount::TKind::Counted) continue;
    const auto alike = std::count_if(counts.begin(), counts.end(), [&](const TReaderCount& o) {
      return o.Kind == TReaderCount::TKind::Counted && o.Hydrogens == c.Hydrogens;
    });
    if (alike >= 3) {
      r.Verdict = TReaderVerdict::Counted;
      r.Hydrogens = c.Hydrogens;
      return r;
    }
  }
  return r;
}

bool MetalValenceOpen(const TValenceRow& Row, int32_t Charge, int32_t RadicalType, int32_t Bonds) {
  const int32_t used = Bonds + RadicalValenceShift(RadicalType);
  if (KeepsLonePairAlone(Row, Charge, Bonds, used - Bonds)) return false;
  // The least valence of the model not below what the atom uses; none past them all.
  std::array<int32_t, MaxListedValences> valences{};
  const int32_t n = ModelValences(Row.Electrons - Charge, Row.Period, false, valences);
  for (int32_t i = 0; i < n; ++i)
    if (valences[size_t(i)] >= used) return valences[size_t(i)] > used;
  return false;
}

bool AcceptsCoordination(int32_t Conn) {
  if (Conn <= 0 || (BondOrderCode(Conn) != bcSpecial && BondOrderCode(Conn) != bcRingSpecial))
    return false;
  switch (static_cast<TCoordinationKind>(BondStereoKind(Conn))) {
  case TCoordinationKind::DativeAtAcceptor:
  case TCoordinationKind::Coordination:
  case TCoordinationKind::SymmetricA:
  case TCoordinationKind::SymmetricB: return true;
  default: return false;
  }
}

int32_t AcceptedCoordinationBonds(const TAtom& A) {
  return int32_t(std::count_if(A.NB.begin(), A.NB.end(), [](const TNeighbour& E) {
    return E.N > 0 && AcceptsCoordination(E.Conn);
  }));
}

namespace {

// The whole bond orders of A (coordination bonds none); -1 where some bond is aromatic or a
// query, or where A's bond-order sum counts more (a delocalised group, a special bond ending on
// it): the readers' model speaks for whole bonds only.
int32_t WholeBondOrders(const TAtom& A, TMolecule& M) {
  int32_t sum = 0;
  for (const TNeighbour& e : A.NB) {
    if (e.N <= 0) continue;
    if (e.Conn < 0 || IsAromaticBond(e.Conn)) return -1;
    sum += BondOrderValence(e.Conn);
  }
  return sum == AtomBondOrderSum(&A, &M, false) ? sum : -1;
}

// The far atom of a bond of A with the given order and element.
bool BondsTo(const TAtom& A, const TMolecule& M, int32_t Order, int32_t Element) {
  return std::any_of(A.NB.begin(), A.NB.end(), [&](const TNeighbour& E) {
    if (E.N <= 0 || BondOrderValence(E.Conn) != Order) return false;
    const TElement* far = AtomElement(M.AtomPtr(E.N - 1));
    return far && far->Numb == Element;
  });
}

// An atom the readers' valences would refuse in a form they read as a charge-separated one:
// an uncharged N of five bonds with a double bond to O or a triple bond to N (nitro, N-oxides,
// azides, diazo), an uncharged halogen whose bonds past one single bond are double bonds to O
// (chlorate, perchlorate, iodyl), or that form itself.
bool ChargeSeparatedForm(const TAtom& A, const TMolecule& M, const TValenceRow& Row,
                         int32_t Bonds) {
  if (A.RadicalType != 0) return false;
  // A cation bonded to oxygens only, without hydrogens: an oxoanion drawn charge-separated, as
  // readers write it themselves (perchlorate as Cl3+ with four O-).
  if (A.Charge > 0)
    return A.nH == 0 && Bonds > 0 &&
           std::all_of(A.NB.begin(), A.NB.end(), [&](const TNeighbour& E) {
             const TElement* far = E.N > 0 ? AtomElement(M.AtomPtr(E.N - 1)) : nullptr;
             return E.N <= 0 || (far && far->Numb == ElementO);
           });
  if (A.Charge != 0) return false;
  if (Row.Numb == ElementN)
    return Bonds == 5 && (BondsTo(A, M, 2, ElementO) || BondsTo(A, M, 3, ElementN));
  if (Row.Rule != R::Halogen || Bonds < 3) return false;
  int32_t singles = 0;
  for (const TNeighbour& e : A.NB) {
    if (e.N <= 0) continue;
    const int32_t order = BondOrderValence(e.Conn);
    const TElement* far = AtomElement(M.AtomPtr(e.N - 1));
    if (order == 1)
      ++singles;
    else if (order != 2 || !far || far->Numb != ElementO)
      return false;
  }
  return singles <= 1;
}

// The hydrogens the readers' model gives an atom without a radical and without a field (none
// for an element they leave to the file: a transition metal); -1 where it gives no count.
int32_t ModelHydrogensWithout(const TValenceRow& Row, int32_t Charge, int32_t Bonds) {
  const TReaderHydrogens m = ReaderModelHydrogens(Row, Charge, Bonds, 0);
  return m.Verdict == TReaderVerdict::Counted      ? m.Hydrogens
         : m.Verdict == TReaderVerdict::Unmodelled ? 0
                                                   : -1;
}

// Whether connection-table readers count A's hydrogens as A has them (valencemodel.h).
bool ReadersCountAlike(const TAtom& A, TMolecule& M, const TValenceRow& Row) {
  const int32_t bonds = WholeBondOrders(A, M);
  if (bonds < 0 || IsRadicalMarked(&A) || ChargeSeparatedForm(A, M, Row, bonds)) return true;
  const int32_t radical = RadicalValenceShift(A.RadicalType);
  // A valence the file states decides alone (StatedValenceAgreed).
  if (int32_t stated = 0; radical == 0 && M.ExtAttrs() &&
                          TryParseInt(M.GetAtomExtAttrValue(A.Num, StatedValenceAttr), stated)) {
    const int32_t held = bonds + AcceptedCoordinationBonds(A);
    const bool v3000 = !M.GetAtomExtAttrValue(A.Num, StatedInV3000Attr).empty();
    // Open Babel, which takes no VAL, counts the atom by its own rule where that is modelled.
    const int32_t own = OpenBabelHydrogens(Row, A.Charge, bonds, AcceptedCoordinationBonds(A));
    return A.nH == std::max(0, stated - held) &&
           StatedValenceAgreed(Row, A.Charge, stated, held, v3000,
                               own >= 0 ? own : ModelHydrogensWithout(Row, A.Charge, held));
  }
  // Where the model says the readers part, each reader's own rule may still leave three of
  // them with one count.
  const int32_t accepted = AcceptedCoordinationBonds(A);
  const auto threeAgree = [&] {
    const TReaderHydrogens v = VotedReaderHydrogens(Row, A.Charge, bonds, radical, accepted);
    return A.Valence == 0 && v.Verdict == TReaderVerdict::Counted && v.Hydrogens == A.nH;
  };
  // An accepted coordination bond counts in the valence some readers allow.
  if (accepted > 0 && ReaderModelHydrogens(Row, A.Charge, bonds + accepted, radical).Verdict ==
                          TReaderVerdict::Differ)
    return threeAgree();
  const TReaderHydrogens m = ReaderModelHydrogens(Row, A.Charge, bonds, radical);
  if (m.Verdict == TReaderVerdict::Unmodelled) return true;
  if (m.Verdict == TReaderVerdict::Differ) return threeAgree();
  if (m.Hydrogens == A.nH) return true;
  // A valence of its own (a file's field): an uncharged atom may state any valence up to the
  // readers' highest (the readers give it what the field leaves), a lone atom valence 0.
  if (A.Valence == 0 || A.Charge != 0 || radical != 0) return false;
  const int32_t total = bonds + A.nH;
  return total == 0 || total <= Row.Readers[size_t(Row.ReaderCount - 1)];
}

} // namespace

TAtomHydrogens AtomHydrogens(const TAtom& A, TMolecule& M) {
  TAtomHydrogens r;
  r.Count = A.nH;
  const TValenceRow* row = ValenceRowOf(AtomElement(&A));
  // An anion of such a metal counts the coordination bonds it accepts, as readers do: its
  // electrons make it no metal. Nor is its valence open where the readers' model counts it
  // with the hydrogens it has (K3-, Ca2-: none for every reader).
  const auto countedAsItIs = [&](int32_t Bonds) {
    const TReaderHydrogens m =
        ReaderModelHydrogens(*row, A.Charge, Bonds, RadicalValenceShift(A.RadicalType));
    return m.Verdict == TReaderVerdict::Counted && m.Hydrogens == A.nH;
  };
  if (row && row->Rule == R::OpenShellMetal && A.nH == 0 && A.Valence == 0 &&
      !IsRadicalMarked(&A)) {
    const int32_t bonds =
        AtomBondOrderSum(&A, &M, false) + (A.Charge < 0 ? AcceptedCoordinationBonds(A) : 0);
    if (MetalValenceOpen(*row, A.Charge, A.RadicalType, bonds) && !countedAsItIs(bonds)) {
      r.Decided = false;
      return r;
    }
  }
  if (A.nH > 0 && std::any_of(A.NB.begin(), A.NB.end(), [](const TNeighbour& E) {
        return E.N > 0 && AcceptsCoordination(E.Conn);
      })) {
    r.Decided = false;
    r.ByCoordination = true;
    return r;
  }
  if (row && !ReadersCountAlike(A, M, *row)) {
    r.Decided = false;
    r.ByReaders = true;
  }
  return r;
}
