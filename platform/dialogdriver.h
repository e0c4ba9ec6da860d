// Test support: plays the user of a modal dialog. While a test's thread runs a dialog's
// modal loop, a timer of that thread finds the dialog by its caption, shows the test what
// it holds and presses its buttons, as a user would. The native build has no window
// system: no dialog ever shows, and the driver never acts.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/wndsys.h"

namespace plat {

// The controls of a dialog on screen, by control ID.
class TDialogControls {
public:
  virtual ~TDialogControls() = default;
  virtual TWndHandle Dialog() const = 0;
  virtual TWndHandle Owner() const = 0;
  virtual bool HasControl(int32_t Id) const = 0;
  virtual std::u16string Text(int32_t Id) const = 0;
  virtual bool IsChecked(int32_t Id) const = 0;
  // The control has a window that shows (itself and the windows it lies in).
  virtual bool IsVisible(int32_t Id) const = 0;
  // The ID of the control with the keyboard focus; -1 when the focus is on no control of
  // the dialog.
  virtual int32_t FocusedId() const = 0;
  // The control's window, or none.
  virtual TWndHandle Control(int32_t Id) const = 0;
  // A mouse click on the button: radio buttons and check boxes change as under a user's
  // hand, push buttons do what they do (OK and Cancel close the dialog).
  virtual void Click(int32_t Id) = 0;
  // Closes the dialog as its close box does.
  virtual void Close() = 0;
};

class TDialogDriver {
public:
  // From now on, Act runs once on the calling thread when a visible window of this thread
  // captioned Caption appears in a modal loop. When that window has not come some seconds
  // on, or is still open some seconds after Act returned, the thread's dialogs are closed
  // (WM_CLOSE) as by their close boxes: a test that waits for the wrong dialog or leaves it
  // open fails instead of hanging. The time Act itself takes counts apart, with a bound of
  // a minute.
  TDialogDriver(std::u16string Caption, std::function<void(TDialogControls&)> Act);
  ~TDialogDriver();
  TDialogDriver(const TDialogDriver&) = delete;
  TDialogDriver& operator=(const TDialogDriver&) = delete;
  // Whether Act has run.
  bool Acted() const;

  struct TState;

private:
  std::unique_ptr<TState> FState;
};

} // namespace plat
