/*
 * Answers are looked up and stored under one lock, by a key joining the label with the calling
 * thread's parameters.
 */
#include "molecule/labelmemo.h"

#include "molecule/moleculs.h"

TLabelReadingKey TLabelReadingKey::Of(std::u16string_view Label, bool IsRadical, TLabelSide Side) {
  const TGlobalMolParams& p = GlobalMolParams();
  // Filled by position: the two last flags, if swapped, would still compile.
  return {std::u16string(Label), IsRadical,           Side,
          p.RadicalCharge,       p.FixSearchBug30563, p.UseBruttoChecking};
}

TLabelMemo::TFound TLabelMemo::Find(const TLabelReadingKey& Key, TEntry& Out) const {
  std::lock_guard lock(FLock);
  const auto it = FAnswers.find(Key);
  if (it == FAnswers.end()) return TFound::No;
  // Copied under the lock, so the caller's molecule outlives a later clear.
  Out = it->second;
  return Out.Mol ? TFound::Answer : TFound::Refused;
}

void TLabelMemo::Keep(const TLabelReadingKey& Key, TEntry Entry) {
  std::lock_guard lock(FLock);
  // With 256 kept, a new key empties the map first; a known key only replaces its entry.
  if (FAnswers.size() >= MaxLabels && FAnswers.find(Key) == FAnswers.end()) FAnswers.clear();
  FAnswers[Key] = std::move(Entry);
}

size_t TLabelMemo::Size() const {
  std::lock_guard lock(FLock);
  return FAnswers.size();
}
