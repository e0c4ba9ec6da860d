// One bound on the work done for one file: counted steps, which answer or refuse the same file
// alike on any machine at any load, and a far deadline (the backstop) on the one work no step
// counts, the InChI library's own search. A budget is made when a file is read and handed, as a
// parameter, to each stage whose work grows with the file; each stage spends in its own kind,
// so that a budget run out says what ran out, and the budget keeps a ledger of what each kind
// spent. The clock runs only inside the library: counted work is never refused by time.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// What a budget's steps are spent on; each kind has its own refusal.
enum class TWorkKind : uint8_t {
  Reading, // the file read, by its size, and the checks made over the atoms read
  Labels,  // the labels read: the three readers and the last check
  Copies,  // labels, contracted groups and counted brackets drawn out as their atoms
  Rings,   // Kekule forms, the placements of ring hydrogens and their comparisons
  Naming,  // the structures given to the InChI library, by their atoms
  Library, // inside the InChI library, which counts no steps of ours: time only
};
inline constexpr size_t WorkKindCount = 6;

// The price list: every step size in one place. A step is about 3 to 9 ns of work in the
// optimised build and about 50 to 150 ns in the sanitizer build, whatever the stage
// (bench/stages_bench.cpp measures each stage's heavy files; docs/search.md holds the table,
// no stage costing three times the cheapest a step).
namespace WorkSteps {
// One file: 50 million steps, at most about half a second optimised and some 8 s in the
// sanitizer build. The ordinary molecules of the tests and samples take at most a few million
// (docs/search.md lists them).
inline constexpr int64_t File = 50'000'000;
// The InChI library's own time for one file, a minute: its search is the one work no step
// counts. A file within File steps spends at most a few seconds of it, at an eighth of a
// core too (docs/search.md); only the library's own search of a structure meets it.
inline constexpr uint32_t BackstopMs = 60'000;
// One label at most, whatever is left of its file's: a label past it is no label a chemist
// draws (49 nitrogen atoms written in a row).
inline constexpr int64_t Label = 20'000'000;

// Reading: a byte of the file's molfile read, which pays for the checks made over the atoms it
// gives.
inline constexpr int64_t PerByteRead = 8;
// A byte of the record's data items read (a spectrum, a text), which the reader keeps and no
// stage looks at again: what reading it costs (some 15 ns a byte optimised, as 8 MB of a
// spectrum measured), so that a small structure with a large data item is read.
inline constexpr int64_t PerDataByteRead = 2;
// Copies: an atom of the molecule drawn out (a label's, a contracted group's, a counted
// bracket's copy), which pays for the checks made over it later.
inline constexpr int64_t PerAtomCopied = 10;
// Labels: a character of a label read by one stage of the reader (the rules applied, the text
// cut into tokens or units, turned round, spelled by the grammar); an atom entered by the
// bonding search, or looked at once a bonding is complete; an atom of a label molecule built,
// or of two compared; a step of the last check.
inline constexpr int64_t PerLabelChar = 10;
// A rule compared with a place of a label, counted where the rule passes compare them (each
// rule tried at each unit's start until one applies, a rule's tail checked against the rules,
// each rule at each character for the check of two cuts).
inline constexpr int64_t PerRuleLooked = 1;
inline constexpr int64_t PerBondingAtom = 5;
inline constexpr int64_t PerLabelAtomBuilt = 50;
inline constexpr int64_t PerComparedAtom = 50;
inline constexpr int64_t PerAuditStep = 5;
// A pair of a molecule's atoms looked at by a pass over every pair.
inline constexpr int64_t PerAtomPair = 1;
// Rings: an atom of a ring system in one trial form (one reading of its bonds out of the rings,
// one placement of its hydrogens); a bond or atom looked at by a search of its rings or by the
// exact matching; a ring checked for its electrons as a placement is decided; an atom of a
// molecule a form or placement is written into, or of one round of its invariants.
inline constexpr int64_t PerTrialFormAtom = 1;
inline constexpr int64_t PerRingSearchBond = 1;
inline constexpr int64_t PerRingCheck = 1;
inline constexpr int64_t PerPlacedAtom = 10;
// Comparing two molecules (TMolecule::Equal, in the stage that asks): an atom of the two at each
// pair of atoms the comparison tries, and four times that at each stereo check of a pair (its
// centre's or its double bond's: the neighbourhood maps of both and the configurations read).
inline constexpr int64_t PerMatchedPairAtom = 1;
inline constexpr int64_t PerStereoCheckAtom = 4 * PerMatchedPairAtom;
// Naming: an atom given to the InChI library (its ordinary work; its own search is timed).
inline constexpr int64_t PerNamedAtom = 2000;
// Formula: an atom whose formula the search reads, each time it reads it.
inline constexpr int64_t PerFormulaAtom = 10;

// What one name of a structure of Atoms atoms costs: what the namer spends and what a stage
// that must pay for names before asking them counts on.
inline constexpr int64_t NamingPrice(int64_t Atoms) {
  return PerNamedAtom * (Atoms > 1 ? Atoms : 1);
}
} // namespace WorkSteps

class TWorkBudget;

// Told each time the kind of work in hand changes: how a benchmark times each stage, and how a
// test lets time pass inside the library without waiting.
class TWorkWatch {
public:
  virtual ~TWorkWatch() = default;
  virtual void Entered(TWorkKind Kind) = 0;
  // Told once as a budget it watches ends its life, its file answered or refused: how a test
  // or a benchmark reads what a file spent in all without holding its budget.
  virtual void Closed(const TWorkBudget& Budget) { (void)Budget; }
};

class TWorkBudget {
public:
  // No deadline: only the steps bound the work.
  static constexpr uint32_t NoBackstop = 0;
  // Steps of work; with BackstopMs, at most that many milliseconds (Clock::Tick) in the
  // library's stages, all of them together. Watch, where given, is told each change of kind.
  explicit TWorkBudget(int64_t Steps = WorkSteps::File, uint32_t BackstopMs = NoBackstop,
                       TWorkWatch* Watch = nullptr);
  ~TWorkBudget();
  // One ledger, told to its watch once.
  TWorkBudget(const TWorkBudget&) = delete;
  TWorkBudget& operator=(const TWorkBudget&) = delete;

  // Spends Steps on the stage in hand; false once the budget has ended (and from then on).
  bool Spend(int64_t Steps) {
    FLeft -= Steps;
    FLedger[size_t(FKind)] += Steps;
    if (FLeft < FFloor) EndIn(TEnd::Work);
    return !Spent();
  }
  // Ends the budget as if its steps had run out in the stage in hand: a stage that knows before
  // it starts that its work cannot be paid for (names it must all ask) ends it so.
  void EndNow() { EndIn(TEnd::Work); }
  // Its steps ran out, a stage passed its cap, or the library's time ran out.
  bool Spent() const { return FEnd != TEnd::Open; }

  enum class TEnd : uint8_t { Open, Work, Time };
  // How the budget ended, and the kind of the stage in hand then.
  TEnd End() const { return FEnd; }
  TWorkKind EndedIn() const { return FEndedIn; }
  // The kind steps are spent on now.
  TWorkKind Stage() const { return FKind; }

  // Steps left (below 0 once they ran out) and spent; what each kind spent.
  int64_t Left() const { return FLeft; }
  int64_t Used() const { return FSteps - FLeft; }
  int64_t SpentOn(TWorkKind Kind) const { return FLedger[size_t(Kind)]; }
  // A number no other budget of the process has: what kept work (TKeptWork) knows its payer by.
  uint64_t Serial() const { return FSerial; }
  bool Timed() const { return FTimed; }
  // Milliseconds of the library's time left, read from the clock now; 0 once it ran out,
  // UINT32_MAX without a deadline.
  uint32_t MsLeft() const;
  // Milliseconds spent in the library's stages so far.
  uint32_t LibraryMs() const;

  // While it lives, Budget's steps are spent on Kind, and at most Cap of them: past the cap the
  // budget ends as if its steps had run out. Stages nest; each cap holds within its own. The
  // Library stage runs the clock: when it ends past the deadline, the budget ends by time.
  class TStage {
  public:
    static constexpr int64_t NoCap = INT64_MAX;
    TStage(TWorkBudget& Budget, TWorkKind Kind, int64_t Cap = NoCap);
    ~TStage();
    TStage(const TStage&) = delete;
    TStage& operator=(const TStage&) = delete;

  private:
    TWorkBudget& FBudget;
    TWorkKind FOuterKind;
    int64_t FOuterFloor;
    bool FClocked = false; // this stage started the library's clock
  };

private:
  void EndIn(TEnd How);
  void Enter(TWorkKind Kind);
  int64_t FSteps, FLeft;
  int64_t FFloor = 0; // FLeft may not fall below it: the innermost stage's cap
  std::array<int64_t, WorkKindCount> FLedger{};
  TWorkKind FKind = TWorkKind::Reading;
  TEnd FEnd = TEnd::Open;
  TWorkKind FEndedIn = TWorkKind::Reading;
  bool FTimed;
  uint32_t FMs;              // the library's time allowed
  uint32_t FLibraryMs = 0;   // spent in the library's stages that ended
  uint32_t FLibraryFrom = 0; // the tick the library's stage in hand started at
  bool FInLibrary = false;
  TWorkWatch* FWatch;
  uint64_t FSerial;
};

// A watch that keeps what the last budget it watched spent, as that budget ended: what a file
// cost once its structure is gone (refused, or searched to its end by the command).
class TWorkLedger : public TWorkWatch {
public:
  void Entered(TWorkKind Kind) override { (void)Kind; }
  void Closed(const TWorkBudget& Budget) override;
  // Budgets closed so far; what the last one spent, in all and on each kind, and how it ended.
  int32_t Budgets() const { return FClosed; }
  int64_t Used() const { return FUsed; }
  int64_t SpentOn(TWorkKind Kind) const { return FLedger[size_t(Kind)]; }
  TWorkBudget::TEnd End() const { return FEnd; }

private:
  int32_t FClosed = 0;
  int64_t FUsed = 0;
  std::array<int64_t, WorkKindCount> FLedger{};
  TWorkBudget::TEnd FEnd = TWorkBudget::TEnd::Open;
};

// The budget of work a public call starts off any file (a formula or a mass asked, a MOL file
// written, two molecules compared): a file's steps and no deadline, so that the labels read
// there are bound as they are on the search. Made where that work starts; a stage given a
// budget never makes one of its own.
class TOffFileBudget : public TWorkBudget {
public:
  TOffFileBudget() : TWorkBudget(WorkSteps::File) {}
};

// Work kept for later callers (a label read, an expansion made): what it cost and which budget
// paid for it. Handed to a caller with another budget, it charges that budget what it cost,
// in the stage in hand, so that no budget gets for nothing what another paid for; the budget
// that paid gets it again for nothing.
class TKeptWork {
public:
  // Budget paid for it what it spent past UsedBefore, its Used() when the work began.
  void PaidBy(const TWorkBudget& Budget, int64_t UsedBefore) {
    FSteps = Budget.Used() - UsedBefore;
    FPayer = Budget.Serial();
  }
  // Handed to Budget; false where Budget must pay for it and cannot.
  bool HandTo(TWorkBudget& Budget) {
    if (Budget.Serial() == FPayer) return true;
    if (!Budget.Spend(FSteps)) return false;
    FPayer = Budget.Serial();
    return true;
  }
  int64_t Steps() const { return FSteps; }

private:
  int64_t FSteps = 0;
  uint64_t FPayer = 0; // the serial of the budget that paid last; 0 none
};
