// The run time's exception display and the three hooks it consults (all empty at load).
#pragma once
#include <exception>
#include <string>

using TExceptionShowFilter = bool (*)(const std::exception* ExceptObject, const void* ExceptAddr);
using TExceptionShownProc = void (*)();
using TExceptionDisplayProc = void (*)(const std::exception* ExceptObject, const void* ExceptAddr);

// False suppresses the display.
extern TExceptionShowFilter ExceptionShowFilter;
// Called after every display, also when the display itself failed.
extern TExceptionShownProc ExceptionShownProc;
// When set, shows the exception in place of the platform's default error box.
extern TExceptionDisplayProc ExceptionDisplayProc;

// Shows an exception to the user through the hooks above.
void DisplayException(const std::exception* ExceptObject, const void* ExceptAddr);

// The text of the platform's default error box: the exception's message.
std::u16string DefaultErrorBoxText(const std::exception* ExceptObject, const void* ExceptAddr);
// The platform's default error box: that text, caption "Error", stop icon.
void ShowDefaultErrorBox(const std::exception* ExceptObject, const void* ExceptAddr);
