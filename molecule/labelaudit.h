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
// - writes each O or S that hangs on a metal or an element of the f-block alone after that
//   metal ("OsO4"), never before it ("ONp" is no Np=O).
// A text no cut reads, or one with more cuts than are tried: false. Each step costs
// WorkSteps::PerAuditStep of Budget (nil: the check's own bound alone); past it, false.
bool LabelGroupMatchesText(const TMolecule& Group, std::u16string_view Label,
                           const std::vector<TAuditRule>& Rules, TWorkBudget* Budget = nullptr);

// Tests switch the check off to show what it catches. On in the product.
inline bool LabelAuditOn = true;
