// The records and entry points of the published InChI library API, declared after its
// header so that the library can be loaded at run time instead of linked: the atom table
// (120 bytes an atom), 0D stereo, the input and output records, and the function types.
// Text is ANSI. The 32-bit Windows library comes as stdcall entries under decorated names
// (_GetINCHI@8) or under plain names (GetINCHI), which its own MinGW builds compile with the
// C convention; every other build has one convention.
#pragma once
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/module.h"

#if defined(_WIN32) && !defined(_WIN64)
#define TBX_INCHI_DECL __stdcall
#else
#define TBX_INCHI_DECL
#endif

namespace libinchi {

// The published header's MAXVAL, ATOM_EL_LEN, NUM_H_ISOTOPES, ISOTOPIC_SHIFT_FLAG and
// NO_ATOM (macros there, so named apart here).
inline constexpr int MaxBondsPerAtom = 20;
inline constexpr int ElementNameLen = 6; // zero-terminated element symbol
inline constexpr int HydrogenIsotopes = 3; // 1H, D, T
inline constexpr int IsotopicShiftFlag = 10000;
inline constexpr int16_t NoAtom = -1;

using AT_NUM = int16_t; // 0-based atom number
using S_CHAR = signed char;

enum inchi_Radical : int8_t {
  INCHI_RADICAL_NONE = 0,
  INCHI_RADICAL_SINGLET = 1,
  INCHI_RADICAL_DOUBLET = 2,
  INCHI_RADICAL_TRIPLET = 3
};

enum inchi_BondType : int8_t {
  INCHI_BOND_TYPE_NONE = 0,
  INCHI_BOND_TYPE_SINGLE = 1,
  INCHI_BOND_TYPE_DOUBLE = 2,
  INCHI_BOND_TYPE_TRIPLE = 3
};

// Positive: the sharp end at this atom; negative: at the other atom.
enum inchi_BondStereo2D : int8_t {
  INCHI_BOND_STEREO_NONE = 0,
  INCHI_BOND_STEREO_SINGLE_1UP = 1,
  INCHI_BOND_STEREO_SINGLE_1EITHER = 4,
  INCHI_BOND_STEREO_SINGLE_1DOWN = 6,
  INCHI_BOND_STEREO_SINGLE_2UP = -1,
  INCHI_BOND_STEREO_SINGLE_2EITHER = -4,
  INCHI_BOND_STEREO_SINGLE_2DOWN = -6,
  INCHI_BOND_STEREO_DOUBLE_EITHER = 3
};

struct inchi_Atom {
  double x;
  double y;
  double z;
  AT_NUM neighbor[MaxBondsPerAtom];
  S_CHAR bond_type[MaxBondsPerAtom];
  S_CHAR bond_stereo[MaxBondsPerAtom];
  char elname[ElementNameLen];
  AT_NUM num_bonds;
  S_CHAR num_iso_H[HydrogenIsotopes + 1]; // [0] implicit H (-1: the library adds them)
  AT_NUM isotopic_mass;                 // 0 natural; mass number or shift + 10000
  S_CHAR radical;
  S_CHAR charge;
};
static_assert(sizeof(inchi_Atom) == 120);

struct inchi_Stereo0D {
  AT_NUM neighbor[4];
  AT_NUM central_atom;
  S_CHAR type;
  S_CHAR parity;
};

struct inchi_Input {
  inchi_Atom* atom;
  inchi_Stereo0D* stereo0D;
  char* szOptions;
  AT_NUM num_atoms; // below 1024
  AT_NUM num_stereo0D;
};

struct inchi_InputINCHI {
  char* szInChI;
  char* szOptions;
};

// Texts allocated by the library, released by its free call.
struct inchi_Output {
  char* szInChI;
  char* szAuxInfo;
  char* szMessage;
  char* szLog;
};

struct inchi_OutputStruct {
  inchi_Atom* atom;
  inchi_Stereo0D* stereo0D;
  AT_NUM num_atoms;
  AT_NUM num_stereo0D;
  char* szMessage;
  char* szLog;
  unsigned long WarningFlags[2][2]; // the C type of the platform, as the library has it
};
// The records as the 32-bit x86 library has them (the product's build and the 32-bit Linux
// test program alike); the test beside checks them against the published header.
static_assert(offsetof(inchi_Atom, neighbor) == 24 && offsetof(inchi_Atom, elname) == 104 &&
              offsetof(inchi_Atom, num_iso_H) == 112 && offsetof(inchi_Atom, charge) == 119);
static_assert(sizeof(inchi_Stereo0D) == 12 && offsetof(inchi_Stereo0D, parity) == 11);
#if defined(__i386__) || (defined(_WIN32) && !defined(_WIN64))
static_assert(sizeof(inchi_Input) == 16 && offsetof(inchi_Input, num_stereo0D) == 14);
static_assert(sizeof(inchi_InputINCHI) == 8);
static_assert(sizeof(inchi_Output) == 16 && offsetof(inchi_Output, szLog) == 12);
static_assert(sizeof(inchi_OutputStruct) == 36 && offsetof(inchi_OutputStruct, szMessage) == 12 &&
              offsetof(inchi_OutputStruct, WarningFlags) == 20);
#endif

// An entry point as bound: none, a stdcall entry (a decorated name), or an entry of either
// convention (a plain name), which on 32-bit x86 is called so that the stack stands right
// whether the entry pops its arguments or not. Called like the function it stands for.
template <class Sig>
class TEntry;
template <class R, class... A>
class TEntry<R(A...)> {
public:
  TEntry() = default;
  TEntry(std::nullptr_t) {}
  void Bind(void* Address, bool EitherConvention) {
    FAddress = Address;
    FEitherConvention = Address && EitherConvention;
  }
  explicit operator bool() const { return FAddress != nullptr; }
  bool EitherConvention() const { return FEitherConvention; }
  R operator()(A... Args) const {
#if defined(__i386__)
    if (FEitherConvention) return plat::CallEitherConvention<R>(FAddress, Args...);
#endif
    return reinterpret_cast<R(TBX_INCHI_DECL*)(A...)>(FAddress)(Args...);
  }

private:
  void* FAddress = nullptr;
  bool FEitherConvention = false;
};

// Entry points.
using TGetINCHI = TEntry<int(inchi_Input* inp, inchi_Output* out)>;
using TFreeINCHI = TEntry<void(inchi_Output* out)>;
using TGetStructFromINCHI = TEntry<int(inchi_InputINCHI* inp, inchi_OutputStruct* out)>;
using TFreeStructFromINCHI = TEntry<void(inchi_OutputStruct* out)>;
using TGetINCHIKeyFromINCHI = TEntry<int(const char* szINCHISource, int xtra1, int xtra2,
                                         char* szINCHIKey, char* szXtra1, char* szXtra2)>;
using TGetStdINCHIKeyFromStdINCHI = TEntry<int(const char* szINCHISource, char* szINCHIKey)>;

// The key calls' success code.
inline constexpr int INCHIKEY_OK = 0;

} // namespace libinchi
