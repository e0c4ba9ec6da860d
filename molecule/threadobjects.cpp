#include "molecule/threadobjects.h"

#include <mutex>
#include <vector>

namespace {

struct TKeptObjects {
  std::mutex Lock;
  std::vector<std::unique_ptr<TObject>> Objects;
};

TKeptObjects& Kept() {
  // Made only while a thread has no store: before the start-up, or in the shut-down once the
  // stores have stopped; so it is destroyed after the shut-down, which may keep objects here.
  static TKeptObjects kept;
  return kept;
}

} // namespace

void KeepThreadObject(std::unique_ptr<TObject> Obj) {
  TKeptObjects& k = Kept();
  std::lock_guard<std::mutex> guard(k.Lock);
  k.Objects.push_back(std::move(Obj));
}
