// No window system: no dialog shows, so the driver never acts.
#include "platform/dialogdriver.h"

namespace plat {

struct TDialogDriver::TState {};

TDialogDriver::TDialogDriver(std::u16string, std::function<void(TDialogControls&)>)
    : FState(std::make_unique<TState>()) {}
TDialogDriver::~TDialogDriver() = default;
bool TDialogDriver::Acted() const { return false; }

} // namespace plat
