#include "platform/menuwin.h"

namespace plat {

IMenuAnimation& SystemMenuAnimation(); // the build's own halves
IVisualThemes& SystemVisualThemes();

IMenuAnimation& MenuAnimation() { return CallsInUse(SystemMenuAnimation()); }
IVisualThemes& VisualThemes() { return CallsInUse(SystemVisualThemes()); }

} // namespace plat
