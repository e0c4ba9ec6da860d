// The last check on a label's group before it is answered, written apart from both label
// readers: it reads the text itself (element symbols, counts, brackets, the rules' names and
// their formulas) with the element table alone, and holds the group against it. Its own
// reading is deliberately loose (every way the text may be cut is tried, every atom written
// next to another is taken as side by side with it); it catches groups no cut of the text
// allows. Bound: at most MaxAuditCuts ways of cutting a text, MaxAuditSteps steps in all, each
// paid from the label's budget.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class TMolecule;
class TWorkBudget;

// One abbreviation rule: the text as drawn and its formula.
using TAuditRule = std::pair<std::u16string, std::u16string>;

inline constexpr int32_t MaxAuditCuts = 256;
inline constexpr int32_t MaxAuditSteps = 5000;

// What the last reading of a text on the calling thread spent, and which bound stopped it.
struct TAuditWork {
  int64_t Steps = 0;
  int32_t Cuts = 0; // the most ways of cutting one part of the text kept
  bool CutBound = false, StepBound = false;
};
const TAuditWork& LastAuditWork();
// Called at every step with the steps taken so far: tests put a guard here, so that a bound
// that no longer holds fails them instead of running on. Empty in the product.
using TAuditStepHook = void (*)(int64_t Steps);
inline TAuditStepHook AuditStepHook = nullptr;

// Whether Group (atoms named by element, hydrogens counted on them, "R " the attachment)
// may be what Label spells, with Rules' names read as their formulas wherever they occur.
// True only where some cut of the text
// - has the group's formula: every element of the group is written, no atom is added or
//   lost, and the hydrogens (deuterium, tritium) written are all there (an atom written
//   without them may take more by its valence: "SnnBu");
// - writes each bond between two atoms other than carbon and hydrogen (O-O, O-Cl, N-Br, S-S,
//   O-N, S-O, ...) side by side: the atom before it or the atom it is written on (past the
//   O, S and halogens written on that one), a bracket's first atom on the atom before the
//   bracket, a count's copies of one atom (other than O and halogens) on each other;
// - writes each O or S that hangs alone on a metal, a metalloid, an element of the f-block or
//   a noble gas after it ("OsO4"), never before it ("ONp" is no Np=O, "OSb" no Sb=O); on
//   selenium or tellurium only where it closes what is written on it ("SeO2H", not "SeOTs");
//   which elements these are is the check's own table, not the valence rules' metals;
// - writes with its "=" each N=N between nitrogens without another multiple bond, and each
//   O, S or Se hanging alone on a neutral N that hangs on a carbon with hydrogens ("CH2N=O";
//   "CH2NO" and "C4H8NO", the morpholinyl's formula, spell no nitroso group).
// A text no cut reads, or one with more cuts than are tried: false. Counts written past
// anything a group holds ("((O99)99)99" nested deeper) saturate and match no group. Each step
// costs WorkSteps::PerAuditStep of Budget, as does each kind of atom or pair a cut is compared
// by; each pair of the group's atoms looked at WorkSteps::PerAtomPair; past it, false.
bool LabelGroupMatchesText(const TMolecule& Group, std::u16string_view Label,
                           const std::vector<TAuditRule>& Rules, TWorkBudget& Budget);

// Tests switch the check off on their thread to show what it catches. On in the product.
inline thread_local bool LabelAuditOn = true;
