// What the search refuses of a structure read from a file beyond queries and polymers: an
// alias that names more than its atom, a haptic bond whose ring hydrogens the readings of
// other programs disagree on, a mass number no isotope of its element has or one the InChI
// library does not name (hydrogen past tritium, which the key would leave out and the formula
// count). Each is a file that names two compounds, or none, where other programs read one.
#pragma once
#include <string>
#include <string_view>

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
// Why the label reader names no group for Label where it refuses it by name, in the words of
// the search's messages ("(S)-" is a stereo descriptor ..., "Ns" names more than one group in
// common use: pNs, oNs), or where its group has one place to bond and its atom is bonded to
// Bonds atoms, more than one ("Hept" drawn as a linker); empty where it refuses it otherwise,
// or reads it.
std::u16string LabelRefusalText(const std::u16string& Label, int32_t Bonds = 0);
