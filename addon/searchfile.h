// What the search refuses of a structure read from a file beyond queries and polymers: an
// alias that names more than its atom, a haptic bond whose ring hydrogens the readings of
// other programs disagree on, a mass number no isotope of its element has or one the InChI
// library does not name (hydrogen past tritium, which the key would leave out and the formula
// count). Each is a file that names two compounds, or none, where other programs read one.
#pragma once
#include <optional>
#include <string>
#include <string_view>

#include "molecule/labelpolicy.h"

class TMolecule;
class TWorkBudget;

// Why the search names no compound for Mol, in the words of the search's messages (the
// file's name is the caller's to add), naming the atom by its line in the file; empty when
// nothing here refuses it. The molecule is left as it was. The labels of its aliases are read
// within Budget, the file's; once it is spent, empty (the caller refuses for the budget).
std::u16string FileDrawingRefusal(TMolecule& Mol, TWorkBudget& Budget);
// The same for a mass number a label writes ("99CH3"): the first atom of Expanded (Drawn with
// its labels read, its Exp2Org mapping back to Drawn) whose mass number no isotope of its
// element has, named by the line of the atom the label is drawn on; empty where there is none.
std::u16string LabelIsotopeRefusal(const TMolecule& Expanded, const TMolecule& Drawn);
// Why the label reader names no group for Label, in the words of the search's messages, from
// what its reading gave: the refusal that names why (Why: "(S)-" is a stereo descriptor ...,
// "Ns" names more than one group in common use: pNs, oNs), or a group with one place to bond
// (GroupPlaces) on an atom bonded to Bonds atoms, more than one ("Hept" drawn as a linker);
// empty otherwise.
std::u16string LabelRefusalText(const std::u16string& Label, int32_t Bonds,
                                const std::optional<TLabelRefusal>& Why, int32_t GroupPlaces);
