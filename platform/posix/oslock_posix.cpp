/*
 * Implements TOsLock over a std::mutex, so its holder must not Enter again.
 */
#include <mutex>

#include "platform/oslock.h"

namespace plat {

struct TOsLock::TImpl {
  std::mutex M;
};

TOsLock::TOsLock() : FImpl(std::make_unique<TImpl>()) {}
TOsLock::~TOsLock() = default;
void TOsLock::Enter() { FImpl->M.lock(); }
void TOsLock::Leave() { FImpl->M.unlock(); }

} // namespace plat
