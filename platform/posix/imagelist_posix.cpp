#include "platform/imagelist.h"

namespace plat {

// No image lists here: the interface's answers (nothing made, nothing drawn).
IImageLists& SystemImageLists() {
  static IImageLists none;
  return none;
}

} // namespace plat
