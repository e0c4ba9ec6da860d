#include "platform/imagelist.h"

namespace plat {

IImageLists& SystemImageLists(); // the build's own half

IImageLists& ImageLists() { return CallsInUse(SystemImageLists()); }

} // namespace plat
