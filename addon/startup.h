// Start-up and shut-down of the library's modules, in link order.
#pragma once

void TarbenixStartup();
void TarbenixShutdown();
