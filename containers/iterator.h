// The generic iterator: one operation that delivers the next value, turned into the
// enumerator protocol (MoveNext, Current) and into a range usable by range-for.
// Iterators are handed out as reference-counted interfaces (std::shared_ptr): the last
// reference frees the object.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <utility>

#include "platform/exception.h"

// Raised by nothing in the system; the exception hook ignores it.
class EStopIteration : public Exception {
  TBX_CLASS_NAME(EStopIteration)
public:
  EStopIteration() : Exception(u"Stop iteration") {}
};

// The interface over one element type.
template <class T>
class IIterator {
public:
  virtual ~IIterator() = default;
  // Delivers the next value and answers true, or answers false when the walk is over.
  virtual bool Next(T& AValue) = 0;
};

// The interface of an iterator over key-and-value pairs.
template <class K, class V>
class IKeyValueIterator {
public:
  virtual ~IKeyValueIterator() = default;
  virtual bool Next(K& AKey, V& AValue) = 0;
};

// Input range over anything with Next: for (auto v : TNextRange(iter)).
template <class I, class T>
class TNextRange {
public:
  struct sentinel {};
  class iterator {
  public:
    explicit iterator(I* AIter) : FIter(AIter) { Advance(); }
    const T& operator*() const { return FValue; }
    iterator& operator++() {
      Advance();
      return *this;
    }
    bool operator==(sentinel) const { return FDone; }

  private:
    void Advance() {
      FValue = T{};
      if constexpr (requires(T & v) {
                      v.first;
                      v.second;
                    })
        FDone = !FIter || !FIter->Next(FValue.first, FValue.second);
      else
        FDone = !FIter || !FIter->Next(FValue);
    }
    I* FIter;
    T FValue{};
    bool FDone = true;
  };

  explicit TNextRange(I* AIter) : FIter(AIter) {}
  iterator begin() const { return iterator(FIter); }
  sentinel end() const { return {}; }

private:
  I* FIter;
};

// Range-for directly over a handed-out interface: for (int32_t k : Map.GetKeysIter()).
template <class T>
typename TNextRange<IIterator<T>, T>::iterator begin(const std::shared_ptr<IIterator<T>>& AIter) {
  return TNextRange<IIterator<T>, T>(AIter.get()).begin();
}
template <class T>
typename TNextRange<IIterator<T>, T>::sentinel end(const std::shared_ptr<IIterator<T>>&) {
  return {};
}
template <class K, class V>
typename TNextRange<IKeyValueIterator<K, V>, std::pair<K, V>>::iterator
begin(const std::shared_ptr<IKeyValueIterator<K, V>>& AIter) {
  return TNextRange<IKeyValueIterator<K, V>, std::pair<K, V>>(AIter.get()).begin();
}
template <class K, class V>
typename TNextRange<IKeyValueIterator<K, V>, std::pair<K, V>>::sentinel
end(const std::shared_ptr<IKeyValueIterator<K, V>>&) {
  return {};
}

// The base class: descendants implement Next and, when they can restart, Reset.
template <class T>
class TIterator : public IIterator<T>, public TObject {
  TBX_CLASS_NAME(TIterator)
public:
  // Does nothing in the base.
  virtual void Reset() {}

  bool MoveNext() {
    if constexpr (std::is_same_v<T, std::u16string>) FCurrent.clear();
    return this->Next(FCurrent);
  }
  const T& GetCurrent() const { return FCurrent; }
  const T& Current() const { return FCurrent; }
  // The iterator itself: an object can be walked directly.
  TIterator& GetEnumerator() { return *this; }

  // Range-for over the object itself.
  auto begin() { return TNextRange<IIterator<T>, T>(this).begin(); }
  auto end() { return typename TNextRange<IIterator<T>, T>::sentinel{}; }

protected:
  T FCurrent{};
};

using IIntIterator = IIterator<int32_t>;
using IStrIterator = IIterator<std::u16string>;
using IPtrIterator = IIterator<void*>;

// The handed-out forms.
template <class T>
using TIteratorRef = std::shared_ptr<IIterator<T>>;
template <class K, class V>
using TKeyValueIteratorRef = std::shared_ptr<IKeyValueIterator<K, V>>;
