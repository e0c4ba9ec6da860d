#include <windows.h>

#include "platform/dialogdriver.h"

namespace plat {

namespace {

constexpr UINT TickMs = 50;
// How long the driver waits for its dialog, and how long the dialog may stay open after
// the test acted: 100 ticks, five seconds.
constexpr int TicksBeforeClose = 100;

std::u16string WindowText(HWND Wnd) {
  int n = GetWindowTextLengthW(Wnd);
  std::u16string s(static_cast<size_t>(n > 0 ? n : 0) + 1, u'\0');
  n = GetWindowTextW(Wnd, reinterpret_cast<LPWSTR>(s.data()), static_cast<int>(s.size()));
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}

class TControls : public TDialogControls {
public:
  explicit TControls(HWND ADlg) : FDlg(ADlg) {}
  TWndHandle Dialog() const override { return FDlg; }
  TWndHandle Owner() const override { return GetWindow(FDlg, GW_OWNER); }
  bool HasControl(int32_t Id) const override { return GetDlgItem(FDlg, Id) != nullptr; }
  std::u16string Text(int32_t Id) const override {
    HWND c = GetDlgItem(FDlg, Id);
    return c ? WindowText(c) : std::u16string();
  }
  bool IsChecked(int32_t Id) const override { return IsDlgButtonChecked(FDlg, Id) == BST_CHECKED; }
  void Click(int32_t Id) override {
    if (HWND c = GetDlgItem(FDlg, Id)) SendMessageW(c, BM_CLICK, 0, 0);
  }
  void Close() override { SendMessageW(FDlg, WM_SYSCOMMAND, SC_CLOSE, 0); }

private:
  HWND FDlg;
};

} // namespace

struct TDialogDriver::TState {
  std::u16string Caption;
  std::function<void(TDialogControls&)> Act;
  UINT_PTR Timer = 0;
  bool Acted = false;
  int Ticks = 0; // since the driver started, or since it acted
};

namespace {

// The driver of this thread; a thread timer carries no data of its own.
thread_local TDialogDriver::TState* Current = nullptr;

struct TFind {
  const std::u16string* Caption;
  HWND Found;
};

BOOL CALLBACK FindCaptioned(HWND Wnd, LPARAM LParam) {
  auto* f = reinterpret_cast<TFind*>(LParam);
  if (!IsWindowVisible(Wnd) || WindowText(Wnd) != *f->Caption) return TRUE;
  f->Found = Wnd;
  return FALSE;
}

// Closes a dialog (a window of the system's dialog class) as its close box does.
BOOL CALLBACK CloseDialog(HWND Wnd, LPARAM) {
  wchar_t cls[16];
  if (IsWindowVisible(Wnd) && GetClassNameW(Wnd, cls, 16) && lstrcmpW(cls, L"#32770") == 0)
    PostMessageW(Wnd, WM_CLOSE, 0, 0);
  return TRUE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  TDialogDriver::TState* s = Current;
  if (!s) return;
  if (!s->Acted) {
    TFind f{&s->Caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindCaptioned, reinterpret_cast<LPARAM>(&f));
    if (f.Found) {
      s->Acted = true; // before acting: the action runs modal loops of its own
      s->Ticks = 0;
      TControls controls(f.Found);
      s->Act(controls);
      return;
    }
  }
  // The dialog waited for never came, or the test left it open.
  if (++s->Ticks == TicksBeforeClose) EnumThreadWindows(GetCurrentThreadId(), CloseDialog, 0);
}

} // namespace

TDialogDriver::TDialogDriver(std::u16string Caption, std::function<void(TDialogControls&)> Act)
    : FState(std::make_unique<TState>()) {
  FState->Caption = std::move(Caption);
  FState->Act = std::move(Act);
  Current = FState.get();
  FState->Timer = SetTimer(nullptr, 0, TickMs, Tick);
}

TDialogDriver::~TDialogDriver() {
  if (FState->Timer) KillTimer(nullptr, FState->Timer);
  if (Current == FState.get()) Current = nullptr;
}

bool TDialogDriver::Acted() const { return FState->Acted; }

} // namespace plat
