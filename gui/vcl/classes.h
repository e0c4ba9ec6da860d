// The framework's list of texts, and the building of components in code the way a form
// file loads them: everything is marked loading while the properties are set, then each
// component gets Loaded, the built one last.
#pragma once
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <typeinfo>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/object.h"

// The framework's event without arguments.
using TNotifyEvent = std::function<void(TObject* Sender)>;

// How a control places its text: across, and (labels) down.
enum class TAlignment : uint8_t { taLeftJustify, taRightJustify, taCenter };
enum class TTextLayout : uint8_t { tlTop, tlCenter, tlBottom };

// Sets a property's field; true when that changed it (the setter then reports the change).
template <class T>
bool ChangeField(T& Field, const T& Value) {
  if (Field == Value) return false;
  Field = Value;
  return true;
}

// Gives a variable a value for the scope and its old value back at the end, also when the
// scope is left by an exception.
template <class T>
class TScopedValue {
public:
  TScopedValue(T& Var, T Value) : FVar(Var), FOld(Var) { FVar = std::move(Value); }
  ~TScopedValue() { FVar = std::move(FOld); }
  TScopedValue(const TScopedValue&) = delete;
  TScopedValue& operator=(const TScopedValue&) = delete;

private:
  T& FVar;
  T FOld;
};

namespace vcl_detail {
inline void CollectOwned(TComponent* C, std::vector<TComponent*>& Out) {
  for (int32_t i = 0; i < C->ComponentCount(); ++i) {
    Out.push_back(C->Components(i));
    CollectOwned(C->Components(i), Out);
  }
}
} // namespace vcl_detail

template <class T>
T* BuildComponent(T* Component, const std::function<void(T&)>& Setup) {
  Component->SetLoadingState(true);
  if (Setup) Setup(*Component);
  std::vector<TComponent*> owned;
  vcl_detail::CollectOwned(Component, owned);
  for (TComponent* c : owned) c->SetLoadingState(true);
  for (TComponent* c : owned) c->Loaded();
  Component->Loaded();
  return Component;
}

// A class reference: a class of the framework with its descendants, as registries of
// classes keep them. Two references of one class have the same Key.
struct TClassRef {
  const std::type_info* Key = nullptr;
  // The object is an instance of the class or of a descendant.
  bool (*IsInstance)(const TObject* Obj) = nullptr;
  explicit operator bool() const { return Key != nullptr; }
};
template <class T>
TClassRef ClassRefOf() {
  return TClassRef{&typeid(T), [](const TObject* Obj) { return dynamic_cast<const T*>(Obj) != nullptr; }};
}

// A list of texts that reports its changes; texts compare without regard to case
// (simple case folding).
class TStringList : public TObject {
  TBX_CLASS_NAME(TStringList)
public:
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  const std::u16string& operator[](int32_t Index) const { return FItems.at(Index); }
  const std::vector<std::u16string>& Items() const { return FItems; }
  void Add(std::u16string S);
  void Insert(int32_t Index, std::u16string S);
  // Inserts S after the texts that sort before it or equal it (without regard to case);
  // answers its index.
  int32_t InsertSorted(std::u16string S);
  // Sorts the texts without regard to case, keeping the order of equal ones.
  void Sort();
  void Delete(int32_t Index);
  void Clear();
  void Assign(const TStringList& Source);
  void Assign(std::span<const std::u16string> Source);
  // The first index of a text equal to S without regard to case; -1 when none.
  int32_t IndexOf(std::u16string_view S) const;
  // Bytes: the UTF-16 little-endian byte-order mark, then each text and CR LF.
  std::vector<uint8_t> SaveToUtf16() const;
  // Replaces the list by the lines of the bytes: UTF-16 after its byte-order mark, else
  // 8-bit text of the system code page; lines end with CR LF, LF or CR. False (and the
  // list unchanged) for UTF-16 of an odd byte count.
  bool LoadFrom(std::span<const uint8_t> Bytes);
  // Called after every change.
  std::function<void(TStringList&)> OnChange;

private:
  void Changed();
  std::vector<std::u16string> FItems;
};
