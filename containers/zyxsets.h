// The ordered set of 32-bit signed integers over the key-only red-black tree.
#pragma once
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>

#include "containers/iterator.h"
#include "containers/itercontainer.h"
#include "containers/rbtree.h"
#include "core/dynarrays.h"

// The key-only tree: the item is the value itself.
class TIntRBTree : public TRBTree<int32_t, void, TSignedKeyCmp> {
  TBX_CLASS_NAME(TIntRBTree)
public:
  void WriteItem(TBaseStream& VStream, const int32_t& Item) override;
  void ReadItem(TBaseStream& VStream, int32_t& Item) override;
};

namespace zyxsets {
// The base of the set: the positions of its step-by-step walks.
class TRBTree : public TIteratorsContainer {
  TBX_CLASS_NAME(TRBTree)
};
} // namespace zyxsets

class TIRBTree : public zyxsets::TRBTree {
  TBX_CLASS_NAME(TIRBTree)
public:
  using TProc = std::function<void(int32_t)>;
  using TPredicate = std::function<bool(int32_t)>;
  using TIntIterator = TIteratorRef<int32_t>;

  TIRBTree();
  ~TIRBTree() override;

  bool Has(int32_t AValue) const { return FTree->Find(AValue); }
  // False when the value is there already.
  bool Insert(int32_t AValue) { return FTree->Add(AValue); }
  // The value must be present.
  void Delete(int32_t AValue) { FTree->Delete(AValue); }
  void Clear() { FTree->Clear(); }
  int32_t Count() const { return FTree->Count(); }
  bool IsEmpty() const { return FTree->IsEmpty(); }
  void AddArray(std::initializer_list<int32_t> Values);
  void AddDynArray(const TDynInt32Array& Arr);
  TDynInt32Array GetAsDynArray();

  // Set algebra against any integer iterator or another set.
  void Append(const TIntIterator& AIter);
  void Append(TIRBTree* ASource);
  void Subtract(const TIntIterator& AIter);
  void Subtract(TIRBTree* ASource);
  bool HasAll(const TIntIterator& AIter) const;
  bool HasAny(const TIRBTree* ASource) const;
  bool Equal(TIRBTree* ASource);

  // Ascending and descending iterators, starting before the first value.
  TIntIterator GetIter();
  TIntIterator GetReverseIter();

  // Step-by-step walks; an exhausted walk leaves APos nil, so the next call starts again.
  bool GetFirstItem(TMapPosition& APos, int32_t& AValue);
  bool GetLastItem(TMapPosition& APos, int32_t& AValue);
  bool GetNextItem(TMapPosition& APos, int32_t& AValue);
  bool GetPrevItem(TMapPosition& APos, int32_t& AValue);

  // Walks: ForEach in the tree's pre-order, then ascending and descending. FirstThat and
  // LastThat answer 0 when no value passes.
  void ForEach(const TProc& Action) const;
  void ForEachUpward(const TProc& Action) const;
  void ForEachDownward(const TProc& Action) const;
  int32_t FirstThat(const TPredicate& TestFunc) const;
  int32_t LastThat(const TPredicate& TestFunc) const;

private:
  using TCursor = TRBTreeIterator<TIntRBTree>;
  bool Stand(TMapPosition& APos, bool AtLast, int32_t& AValue);
  bool Step(TMapPosition& APos, bool Forward, int32_t& AValue);

  std::unique_ptr<TIntRBTree> FTree;
};

// The set's iterators watch their set: once it is gone they answer false and their
// release leaves it alone.
class TISetIteratorBase : public TIterator<int32_t> {
public:
  TISetIteratorBase(TIRBTree* ASet, bool AForward);
  TISetIteratorBase(const TISetIteratorBase&) = delete;
  TISetIteratorBase& operator=(const TISetIteratorBase&) = delete;
  ~TISetIteratorBase() override;
  bool Next(int32_t& AValue) override;

private:
  void SetNotify(TComponent* AComponent, TOperation Operation);
  TNotifyMethod Watcher() { return TNotifyMethod::Of<&TISetIteratorBase::SetNotify>(this); }

  TIRBTree* FSet;
  TMapPosition FPos = nullptr;
  bool FForward;
};

class TISetIterator : public TISetIteratorBase {
  TBX_CLASS_NAME(TISetIterator)
public:
  explicit TISetIterator(TIRBTree* ASet) : TISetIteratorBase(ASet, true) {}
};

class TISetReverseIterator : public TISetIteratorBase {
  TBX_CLASS_NAME(TISetReverseIterator)
public:
  explicit TISetReverseIterator(TIRBTree* ASet) : TISetIteratorBase(ASet, false) {}
};
