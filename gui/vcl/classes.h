// Building components in code the way a form file loads them: everything is marked
// loading while the properties are set, then each component gets Loaded, the built one
// last.
#pragma once
#include <functional>
#include <vector>

#include "platform/component.h"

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
