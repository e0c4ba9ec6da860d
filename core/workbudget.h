// One bound on the work done for one file: counted steps, which answer or refuse the same file
// alike on any machine at any load, and a far deadline (the backstop) that only protects the
// host from work no step counts (the InChI library's own search). A budget is made when a file
// is read and handed, as a parameter, to each stage whose work grows with the file; each stage
// spends in its own kind, so that a budget run out says what ran out.
#pragma once
#include <cstdint>

// What a budget's steps are spent on; each kind has its own refusal.
enum class TWorkKind : uint8_t {
  Reading, // the file read, by its size
  Labels,  // the labels read: the three readers and the last check
  Copies,  // labels, contracted groups and counted brackets drawn out as their atoms
  Rings,   // Kekule forms and the placements of ring hydrogens, the names asked for them too
  Naming,  // the InChI asked of the structure
  Library, // inside the InChI library, which counts no steps of ours: time only
};

// The amounts, in one place. A step is at most about 10 ns of work in an optimised build and
// about 110 ns in the sanitizer build (bench/: rings 6.6 ns, labels 2 to 3, reading 3.4; the
// sanitizer build's kekulization 112 ns with two runnable threads a core).
namespace WorkSteps {
// One file: 50 million steps, at most half a second optimised, about 6 s in the sanitizer build.
// The ordinary molecules of the tests and samples take at most about a million (hexahistidine
// with its ring hydrogens left out: docs/search.md lists them).
inline constexpr int64_t File = 50'000'000;
// The deadline of one file's search, a minute: about ten times what a file within File steps
// takes in the sanitizer build on a loaded machine, so that only what no step counts (the InChI
// library's own search) meets it.
inline constexpr uint32_t BackstopMs = 60'000;
// One label at most, whatever is left of its file's: a label past it is no label a chemist
// draws (49 nitrogen atoms written in a row). The costliest of the label tables spends 4.3
// million.
inline constexpr int64_t Label = 20'000'000;
// The steps spent between two looks at the clock (about 10 ms of work optimised).
inline constexpr int64_t BetweenLooks = 1'000'000;

// What each unit of work costs.
inline constexpr int64_t PerByteRead = 4;       // a byte of the file read
inline constexpr int64_t PerAtomCopied = 100;   // an atom of the molecule drawn out
inline constexpr int64_t PerLabelChar = 20;     // a character of a label read by one stage
inline constexpr int64_t PerBondingAtom = 10;   // an atom entered by the label bonding search
inline constexpr int64_t PerComparedAtom = 100; // an atom of two label molecules compared
inline constexpr int64_t PerAuditStep = 10;     // a step of the label's last check
inline constexpr int64_t PerNamedAtom = 2000;   // an atom given to the InChI library
// The kekulization's: an atom of a ring system in one trial form (one reading of its bonds
// out of the rings, one placement of its hydrogens), and a bond looked at by a search of its
// rings.
inline constexpr int64_t PerTrialFormAtom = 1;
inline constexpr int64_t PerRingSearchBond = 1;
} // namespace WorkSteps

class TWorkBudget {
public:
  // No deadline: only the steps bound the work.
  static constexpr uint32_t NoBackstop = 0;
  // Steps of work; with BackstopMs, a deadline that many milliseconds from now (Clock::Tick).
  explicit TWorkBudget(int64_t Steps = WorkSteps::File, uint32_t BackstopMs = NoBackstop);

  // Spends Steps on the stage in hand; false once the budget has ended (and from then on).
  // Every WorkSteps::BetweenLooks steps the deadline is looked at.
  bool Spend(int64_t Steps) {
    FLeft -= Steps;
    if (FLeft < FFloor)
      EndIn(TEnd::Work);
    else if (FTimed && FLeft <= FNextLook)
      Look();
    return !Spent();
  }
  // Its steps ran out, a stage passed its cap, or its deadline passed (as last looked at).
  bool Spent() const { return FEnd != TEnd::Open; }
  // Spent, the deadline looked at now.
  bool SpentNow() {
    MsLeft();
    return Spent();
  }

  enum class TEnd : uint8_t { Open, Work, Time };
  // How the budget ended, and the kind of the stage in hand then.
  TEnd End() const { return FEnd; }
  TWorkKind EndedIn() const { return FEndedIn; }
  // The kind steps are spent on now.
  TWorkKind Stage() const { return FKind; }

  // Steps left (below 0 once they ran out) and spent.
  int64_t Left() const { return FLeft; }
  int64_t Used() const { return FSteps - FLeft; }
  bool Timed() const { return FTimed; }
  // Milliseconds to the deadline, read from the clock now; 0 once it passed (the budget has then
  // ended by time), UINT32_MAX without one.
  uint32_t MsLeft();

  // While it lives, Budget's steps are spent on Kind, and at most Cap of them: past the cap the
  // budget ends as if its steps had run out. Stages nest; each cap holds within its own.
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
  };

private:
  void EndIn(TEnd How);
  void Look();
  int64_t FSteps, FLeft;
  int64_t FFloor = 0; // FLeft may not fall below it: the innermost stage's cap
  TWorkKind FKind = TWorkKind::Reading;
  TEnd FEnd = TEnd::Open;
  TWorkKind FEndedIn = TWorkKind::Reading;
  bool FTimed;
  uint32_t FStart = 0, FMs; // the clock's tick when the budget was made, and its deadline
  int64_t FNextLook = 0;    // the clock is looked at once FLeft falls to it
};
