#include "molecule/threadobjects.h"

#include <mutex>
#include <vector>

namespace {

struct TKeptObjects {
  std::mutex Lock;
  std::vector<std::unique_ptr<TObject>> Objects;
};

TKeptObjects& Kept() {
  static TKeptObjects kept;
  return kept;
}

} // namespace

void KeepThreadObject(std::unique_ptr<TObject> Obj) {
  TKeptObjects& k = Kept();
  std::lock_guard<std::mutex> guard(k.Lock);
  k.Objects.push_back(std::move(Obj));
}
