// The label reader's memory: the answers (or refusals) of labels already read under one set
// of EXPAND.TXT rules. It belongs to those rules (a reader holds them, and so the memory,
// alive while it reads), so a reload never frees what a reader uses and never mixes answers
// read under other rules. Safe from several threads.
#pragma once
#include <compare>
#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "molecule/explabels.h"
#include "molecule/labelpolicy.h"

class TFromTextMolecule;

// Everything that changes a label's reading besides the rules: the text, how it is drawn,
// and the calling thread's parameters the reader and its comparison consult.
struct TLabelReadingKey {
  std::u16string Label;
  bool IsRadical = false;
  TLabelSide Side = TLabelSide::Unknown;
  int32_t RadicalCharge = 0;     // the thread's radical marker
  bool AromaInCompare = false;   // the thread's aromaticity test in molecule comparison
  bool FormulaInCompare = false; // the thread's formula test in molecule comparison
  auto operator<=>(const TLabelReadingKey&) const = default;
  // The key of a label read now on the calling thread.
  static TLabelReadingKey Of(std::u16string_view Label, bool IsRadical, TLabelSide Side);
};

class TLabelMemo {
public:
  // At most this many labels; then it starts afresh.
  static constexpr size_t MaxLabels = 256;
  // What a label was read as: its molecule (nil: refused), the steps its reading cost and,
  // refused by a policy that names why, that refusal.
  struct TEntry {
    std::shared_ptr<const TFromTextMolecule> Mol;
    int64_t Steps = 0;
    std::optional<TLabelRefusal> Refusal;
  };
  enum class TFound { No, Answer, Refused };
  // Answer or Refused: the entry kept in Out.
  TFound Find(const TLabelReadingKey& Key, TEntry& Out) const;
  // Keeps an answer or the reader's own refusal, with what it cost. Never a refusal because
  // another's budget ended: the caller keeps only what the text alone decides.
  void Keep(const TLabelReadingKey& Key, TEntry Entry);
  size_t Size() const;

private:
  mutable std::mutex FLock;
  std::map<TLabelReadingKey, TEntry> FAnswers;
};
