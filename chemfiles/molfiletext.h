// Molecules as molfile text in memory and back: a molecule becomes one SD record of text, a
// text (or a file) becomes a TSDFMolecule. Both directions can apply the structure check,
// chosen by option bits, whose fixed messages are left as the calling thread's last-error
// text.
//
// Writing never changes the caller's molecule: the check, the kekulization and the record
// are made on a copy.
#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/zyxsys.h"

class TMolecule;
class TSDFMolecule;

// ---- Option bits: a set bit skips a check, forbids a feature, or changes reading/writing ----
enum TMol2StrFlag : uint32_t {
  m2sSkipRXAtoms = 0x00000001,       // atoms named R... or X... skip the per-atom checks
  m2sNoAtomLimitNoAroma = 0x00000002, // no atom-count limit, no aromatic-bond check
  m2sNoValenceCheck = 0x00000004,    // no valence check; written with the H counts kept
  m2sNoPolymers = 0x00000008,
  m2sNoUserValences = 0x00000010,
  m2sNoUserIsotopes = 0x00000020,
  m2sNoMarkush = 0x00000040,
  m2sNoRadicals = 0x00000080,
  m2sNoDelocCharges = 0x00000100,
  m2sNoLabelChecks = 0x00000200,     // neither unrecognised long names nor unknown aliases
  m2sAllowQuery = 0x00000400,
  m2sNoLongNames = 0x00000800,       // long names other than wildcards
  m2sNoExpand = 0x00001000,          // after reading, abbreviations stay
  m2sKeepEmptyAtoms = 0x00002000,
  m2sNoDelocalisation = 0x00004000,
  m2sNoQuadruple = 0x00008000,
  m2sNoSpecialCoord = 0x00010000,    // bonds of stereo digits 12-17
  m2sNoSpecialStereo = 0x00020000,   // bonds of stereo digits 8, 10, 11
  m2sNoAromatic = 0x00040000,
  m2sNoUnknownElements = 0x00080000,
  m2sAllowNoAtoms = 0x00100000,
  m2sLayoutWithoutCoords = 0x00200000,
  m2sOneComponent = 0x00400000,
  m2sListedMetalsOnly = 0x00800000,
  m2sNoCoordinating = 0x01000000,    // order digit 8 or 9
  m2sAlwaysV2000 = 0x02000000,
  m2sNoEnhStereo = 0x04000000,
};

class EMol2StrException : public EZYXException {
  TBX_CLASS_NAME(EMol2StrException)
public:
  using EZYXException::EZYXException;
};

// ---- Slots of the calculations this layer calls; each neutral answer beside it ----

// Kekulizes in place (see chemcalc/kekulize.h). Empty: the structure passes unchanged.
using TKekulizeHook = bool (*)(TMolecule* Mol, bool TryH, int32_t& AddedH,
                               int32_t& MaxAtomsWithoutDouble, int32_t MaxNHToAdd, uint32_t Flags);
inline TKekulizeHook KekulizeHook = nullptr;
// Replaces abbreviation atoms by their fragments; whether one was. Empty: none is.
using TExpandAbbreviationsHook = bool (*)(TMolecule* Mol);
inline TExpandAbbreviationsHook ExpandAbbreviationsHook = nullptr;
// Lays out a molecule read without coordinates. Empty: nothing changes.
using TLayoutMoleculeHook = void (*)(TSDFMolecule* Mol);
inline TLayoutMoleculeHook LayoutMoleculeWithoutCoordsHook = nullptr;

// The write options of the bits: automatic choice unless m2sAlwaysV2000, H counts kept with
// m2sNoValenceCheck, no enhanced stereo with m2sNoEnhStereo.
uint8_t MolfileWriteOptions(uint32_t Flags);

// The molecule as one SD record of text in the system code page; none for nil Mol, a failed
// check or a molecule that cannot be written (the last-error text says why).
std::optional<std::string> MolToMolfileText(TMolecule* Mol, uint32_t Flags);
// The same as UTF-16 / code-page text, empty on failure; with RaiseOnError a failure raises
// EMol2StrException with the last-error text (taken).
bool MolToMolfileString(TMolecule* Mol, uint32_t Flags, bool RaiseOnError, std::u16string& S);
bool MolToMolfileAnsiString(TMolecule* Mol, uint32_t Flags, bool RaiseOnError, std::string& S);
// The writing step on Mol itself: checked (unless Flags is 0), record rebuilt and written.
std::optional<std::string> WriteMolfileText(TSDFMolecule* Mol, uint32_t Flags);

// One record of text (code page) read, fixed and checked (also with Flags 0); none on
// failure, with the last-error text set.
std::unique_ptr<TSDFMolecule> MolfileTextToMol(std::string_view Text, uint32_t Flags);
std::unique_ptr<TSDFMolecule> MolfileStringToMol(std::u16string_view Text, uint32_t Flags);
// From a file (IsFile) or from text.
std::unique_ptr<TSDFMolecule> MolfileToMol(std::u16string_view NameOrText, bool IsFile,
                                           uint32_t Flags);
// After reading: abbreviations expanded (unless m2sNoExpand), empty atoms removed (unless
// m2sKeepEmptyAtoms); a changed TSDFMolecule gets its record rebuilt.
void FixReadMolecule(TMolecule* Mol, uint32_t Flags);
// The structure check; False sets the last-error text. It may change Mol: kekulization and
// the valence calculation write into it (a multiple group folded onto its unit counts as
// drawn out, so the atoms it hangs on keep the hydrogens of the whole molecule).
bool CheckStructure(TMolecule* Mol, uint32_t Flags);
// CheckStructure, then (unless m2sNoLabelChecks) the unknown aliases of a TSDFMolecule.
bool CheckStructureEx(TMolecule* Mol, uint32_t Flags);

// The calling thread's last-error text: taken (and cleared) or set.
void TakeMol2StrError(std::u16string& S);
void SetMol2StrError(std::u16string_view S);
