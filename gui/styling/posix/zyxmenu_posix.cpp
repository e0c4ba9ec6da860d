// No window system: no canvases to draw menu items on and no forms to hook.
#include "gui/styling/zyxmenu.h"

void SelfDrawItem(TMenuItem*, TObject*, TCanvas*, const TRect&, TOwnerDrawState) {}
void SelfMeasureItem(TMenuItem*, TObject*, TCanvas*, int32_t&, int32_t&) {}
void InstallMenuOwnerDrawHook() {}
