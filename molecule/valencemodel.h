// The one valence model of every element: a row per element (its valence electrons, the rule
// its hydrogens follow, its valences, how a charge and a radical shift them), read by the
// valence calculator, the hydrogen edits and the valence checks; and the one question the
// search asks of an atom: are its hydrogens decided, and how many.
#pragma once
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "molecule/elements.h"

class TMolecule;
struct TAtom;

// The rule an element's hydrogens follow.
enum class THydrogenRule : uint8_t {
  // No hydrogens, whatever the bonds: transition metals, lanthanides, actinides, noble gases.
  None,
  // A metal of groups 1, 2 or 13: no hydrogens by the rules, but connection-table readers give
  // it those its valence leaves open (MeMgH, AlH3), so such an atom is not decided.
  OpenShellMetal,
  // The rules of the named families (hydrogen, boron, carbon, ...; the tetrels Ge, Sn, Pb).
  Hydrogen,
  Boron,
  Carbon,
  Nitrogen,
  Oxygen,
  Fluorine,
  Silicon,
  Pnictogen,
  Chalcogen,
  Halogen,
  Tetrel,
};

// Where a charge or a radical shifts the element's valences to those of the connection-table
// model: the electrons left to the atom (valence electrons less the charge, less those of the
// radical) choose the valences, as the element as many places along its period has them (a
// cation of chlorine has the valences of sulfur).
enum class TChargeShift : uint8_t {
  Never,   // the rule counts a charge itself
  Anions,  // anions only (silicon: Si- as P)
  Charged, // charged atoms (the pnictogens: P- as S, P+ as Si)
  Always,  // every atom (chalcogens and halogens)
};

// The most valences an element lists.
inline constexpr int32_t MaxListedValences = 5;

struct TValenceRow {
  int32_t Numb = 0;      // atomic number
  int8_t Electrons = 0;  // valence electrons (main groups); 0 where none count
  int8_t Period = 0;     // the row of the periodic table
  THydrogenRule Rule = THydrogenRule::None;
  TChargeShift Shift = TChargeShift::Never;
  int8_t Limit = 0;      // the most neighbours the rule accepts
  // The element's valences as the element table lists them, lowest first (a noble gas's 0
  // among them), Count of them.
  int8_t Count = 0;
  std::array<int8_t, MaxListedValences> Valences{};
  // The valence an atom of the element shows by default (tin and lead 4, mercury 2, thallium
  // 3, else the first listed), one a valence check allows beyond the list (0: none; silicon 6,
  // phosphorus 7), and the most neighbours the hydrogen edits leave a metal or noble gas.
  int8_t Default = 0;
  int8_t Extra = 0;
  int8_t MetalNeighbours = 0;
  // A metal to the element table (IsMetalElement): every element but the 18 whose hydrogens
  // follow a rule of their own (H, B, C, N, O, F, Si, P, S, Cl, Ge, As, Se, Br, Sn, Te, I, Pb);
  // the noble gases, antimony, bismuth, polonium and astatine count as metals.
  bool Metal = false;
  // What connection-table readers count, kept apart from the element's own valences: the
  // valences they give an uncharged atom of a main-group element, lowest first (ReaderCount of
  // them; none for the other elements, whose hydrogens they leave to the file); whether bonds
  // past those valences leave the atom without hydrogens (ReadersOpen: the alkali and
  // alkaline-earth metals) rather than being refused; and the charges ChargeLow..ChargeHigh for
  // which they count an ion by its electrons alike (N up to N2+, B down to B-).
  int8_t ReaderCount = 0;
  std::array<int8_t, MaxListedValences> Readers{};
  bool ReadersOpen = false;
  int8_t ChargeLow = 0, ChargeHigh = 0;
  // The highest valence a file's field may state that the older RDKit release accepts of the
  // uncharged atom (FieldAny: every valence, the alkaline-earth metals and most noble gases),
  // and whether a charge lowers it (the metals of groups 1, 2 and 13 and hydrogen) or raises
  // it: the release takes FieldTop plus or minus the charge, and refuses the atom below 0.
  int8_t FieldTop = 0;
  bool FieldFalls = false;
  // The highest valence the current RDKit release allows the uncharged atom (FieldAny: every
  // valence, the alkali and alkaline-earth metals but caesium and francium, and thallium). An
  // ion it gives the highest of the element its electrons make it, across periods (Cl2- as K).
  int8_t CurrentTop = 0;
  // The valences the older RDKit release lists for the element (OlderCount of them): its own
  // table, wider than the readers' column for aluminium, silicon and the pnictogens (their 6
  // and 7), narrower for thallium (3 alone).
  int8_t OlderCount = 0;
  std::array<int8_t, MaxListedValences> Older{};
};
inline constexpr int8_t FieldAny = 99;

// The row of an element (deuterium and tritium take hydrogen's); nil for nil and for a number
// the table does not hold.
const TValenceRow* ValenceRowOf(const TElement* Element);
const TValenceRow* ValenceRowOfNumber(int32_t Numb);
// The rows, in order of atomic number (for checks).
const TValenceRow* ValenceRowsBegin();
const TValenceRow* ValenceRowsEnd();

// The rules give the element no hydrogens (None or OpenShellMetal); False for nil.
bool TakesNoHydrogens(const TValenceRow* Row);
// The row's valences, lowest first: their number, the lowest and highest (0 for none), whether
// V is one of them, and the first above V (0 for none).
int32_t ValenceCount(const TValenceRow& Row);
int32_t LowestValence(const TValenceRow& Row);
int32_t HighestValence(const TValenceRow& Row);
bool ValenceListed(const TValenceRow& Row, int32_t V);
// Whether connection-table readers count V among the uncharged atom's valences (tin's 2, not
// germanium's).
bool ReadersListValence(const TValenceRow& Row, int32_t V);
// A tetrel of the low valence (germanium, tin, lead: the Tetrel rule), its 2 in the row's
// valences beside its 4.
bool TetrelOfLowValence(const TValenceRow& Row);
int32_t NextListedValence(const TValenceRow& Row, int32_t V);
// The row of the element a symbol names (ElementOfSymbol); nil for none.
const TValenceRow* ValenceRowOfSymbol(std::u16string_view Symbol, bool CaseSensitive = false);

// The octet's valences of E electrons (1..8) in a shell past the first: each electron up to
// four bonds; from five on, 8 - E up to E in steps of two (the second period stops at 8 - E).
// Up to MaxListedValences items into Out, lowest first; their number.
int32_t OctetValences(int32_t E, bool SecondPeriod, std::array<int32_t, MaxListedValences>& Out);

// The valences the connection-table model gives an ion of Row's element with Charge: those of
// the octet of the electrons it has left (N+ 4, as C; S+ 3 and 5; O- 1; B- 4; Na+, Mg2+ and H+
// none), a heavy p-block atom's s pair kept out of bonds (Sn+ 1 and 3, Sb+ 2 and 4). Lowest
// first into Out; their number, 0 where the model says nothing (an element whose valence
// electrons do not count, as the transition metals; electrons below 0 or past 8).
int32_t IonModelValences(const TValenceRow& Row, int32_t Charge,
                         std::array<int32_t, MaxListedValences>& Out);

// The valence the connection-table model gives an atom of the row's element with Charge, Used
// (its bond-order sum with the radical's electrons) and a radical or not: the least valence of
// the shifted element not below Used. Over when Used passes them all (the atom takes no
// hydrogens: the model gives it none). -1 where the model says nothing: the electrons left are
// below 0 or above 8, the row's shift does not cover the charge, or a radical's odd count would
// be rounded up to the next valence step (S with a radical and one bond).
struct TModelValence {
  int32_t Valence = -1;
  bool Over = false;
};
TModelValence ShiftedModelValence(const TValenceRow& Row, int32_t Charge, int32_t Used,
                                  bool Radical);

// The hydrogens connection-table readers give an atom of Row's element with Charge, Bonds (its
// whole bond orders) and RadicalElectrons (a doublet 1, a singlet or triplet 2): an ion takes
// the readers' valences of the element of its period its electrons make it (N+ as C, Cl+ as S,
// Si+ as Al, a bare cation 0), its hydrogens the least of them not below its bonds and radical.
// Differ where the readers count otherwise: a charge past the row's ChargeLow..ChargeHigh,
// electrons no element of the period has, bonds past every valence (but ReadersOpen: none),
// a charged atom or a radical raised past its lowest valence by hydrogens, or hydrogens on an
// element whose rule gives it none (a noble gas). Bonds past every valence leave no hydrogens
// where the ion counts as an alkali or alkaline-earth metal (ReadersOpen: C3+ as Li); a metal's
// cation keeps that past ChargeHigh. A p-block cation of the fourth period on with no valence
// electrons left (Ga3+, Sb6+) takes none whatever its bonds, nor does an alkali or
// alkaline-earth cation with none left (Na+, Mg2+; Mg3+ too). Unmodelled for an element the
// readers leave to the file (ReaderCount 0: transition metals, lanthanides, actinides).
enum class TReaderVerdict : uint8_t { Counted, Differ, Unmodelled };
struct TReaderHydrogens {
  TReaderVerdict Verdict = TReaderVerdict::Unmodelled;
  int32_t Hydrogens = 0;
};
TReaderHydrogens ReaderModelHydrogens(const TValenceRow& Row, int32_t Charge, int32_t Bonds,
                                      int32_t RadicalElectrons);

// The hydrogens three of the four connection-table readers give an atom of Row's element with
// Charge, Bonds (its whole bond orders), RadicalElectrons and Accepted coordination bonds (one at
// most), each reader's own rule modelled apart: the older and the current RDKit release, Open
// Babel and Indigo. Counted where three give one count; Differ where they do not, or where a
// rule is not modelled (a charge past 7, a reader's own corners); Unmodelled for an element the
// readers leave to the file.
TReaderHydrogens VotedReaderHydrogens(const TValenceRow& Row, int32_t Charge, int32_t Bonds,
                                      int32_t RadicalElectrons, int32_t Accepted);

// A metal of an OpenShellMetal row whose bonds (coordination bonds count none), charge and
// radical leave its valence open in the connection-table model: readers give it hydrogens.
bool MetalValenceOpen(const TValenceRow& Row, int32_t Charge, int32_t RadicalType, int32_t Bonds);

// A coordination bond seen from its acceptor: a dative bond as its acceptor holds it
// (DativeAtAcceptor), or a coordination bond or another symmetric kind (not a hydrogen bond)
// that may accept at either end.
bool AcceptsCoordination(int32_t Conn);
// The coordination bonds atom A accepts: each counts one in the valence a file's valence field
// states, as connection-table readers count a dative bond at its acceptor.
int32_t AcceptedCoordinationBonds(const TAtom& A);

// The extended attribute that keeps the valence a file's field states for an atom (its total
// valence: bond orders and implicit hydrogens, whatever its charge), where the reader applied
// one: connection-table readers give such an atom the field's hydrogens less its bonds, none
// where its bonds reach the field.
inline const std::u16string StatedValenceAttr = u"StatedValence";
// Set beside it ("1") where the field is a V3000 VAL, which Open Babel does not read.
inline const std::u16string StatedInV3000Attr = u"StatedInV3000";

// Whether three of the four readers give an atom of Row's element with Charge, Bonds (its bond
// orders and the coordination bonds it accepts) and no radical the hydrogens a file's field
// states (Field, its total valence: Field less Bonds, none below them). Open Babel and Indigo
// follow a V2000 field at or above the bonds, each RDKit release up to the highest valence it
// allows the ion; below the bonds the releases that take them, Open Babel and Indigo give none
// (valence 0 beside fewer than two bonds Indigo reads its own way, so that both releases must
// take it there). Open Babel takes no V3000 VAL, so that there both releases must follow it, or
// one of them and Open Babel's own count (ModelHydrogens: its count without the field, as its
// own rule or the readers' model gives it, -1 for none); below the bonds there one release and
// Indigo give none, and Open Babel counts the ion as the element its electrons make it.
bool StatedValenceAgreed(const TValenceRow& Row, int32_t Charge, int32_t Field, int32_t Bonds,
                         bool V3000, int32_t ModelHydrogens);

// Whether the hydrogens of atom A of M are decided, and how many. Not decided: a metal of
// groups 1, 2 or 13 whose valence is left open (no hydrogens drawn, no valence fixed: a lone
// atom and one with coordination bonds only count as open; an anion counts the coordination
// bonds it accepts, as the element its electrons make it, and none is open where the readers'
// model counts it with the hydrogens it has), an atom that carries hydrogens
// and accepts a coordination bond (readers count the bond in its valence, or do not), or a
// main-group atom of whole bonds (none aromatic) whose hydrogens connection-table readers
// count otherwise than A has them (ReaderModelHydrogens; with a valence of its own, an
// uncharged atom may state any valence up to the readers' highest; a lone atom valence 0). An
// atom without a radical whose valence a file states (StatedValenceAttr) is decided where it
// has the field's hydrogens and three readers follow the field (StatedValenceAgreed), whatever
// its charge. The forms readers turn into charge-separated ones count as drawn (an N of five
// bonds with one double to O or triple to N: nitro, N-oxides, azides, diazo; a halogen whose
// bonds past one are double bonds to O: chlorate, periodate; a cation bonded to oxygens only,
// perchlorate as Cl3+ with four O-). An atom of no element is decided as it stands.
struct TAtomHydrogens {
  bool Decided = true;
  // Not decided because of a coordination bond it accepts (else because of its element).
  bool ByCoordination = false;
  // Not decided because connection-table readers count the atom otherwise
  // (ReaderModelHydrogens: its charge, radical or bonds), or count it so and the atom has other
  // hydrogens than a valence it states gives.
  bool ByReaders = false;
  int32_t Count = 0;
};
TAtomHydrogens AtomHydrogens(const TAtom& A, TMolecule& M);
