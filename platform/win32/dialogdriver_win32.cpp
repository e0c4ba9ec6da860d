#include <windows.h>

#include "platform/dialogdriver.h"

namespace plat {

namespace {

constexpr UINT TickMs = 50;
// How long the driver waits for its dialog, and how long the dialog may stay open after
// the test acted: 100 ticks, five seconds.
constexpr int TicksBeforeClose = 100;
// How long the action itself may take, its own waits and those of a busy machine included:
// a minute. Only an action caught in a loop of its own comes so far.
constexpr int TicksWhileActing = 1200;

std::u16string WindowText(HWND Wnd) {
  int n = GetWindowTextLengthW(Wnd);
  std::u16string s(static_cast<size_t>(n > 0 ? n : 0) + 1, u'\0');
  n = GetWindowTextW(Wnd, reinterpret_cast<LPWSTR>(s.data()), static_cast<int>(s.size()));
  s.resize(static_cast<size_t>(n > 0 ? n : 0));
  return s;
}

struct TFindId {
  int32_t Id;
  HWND Found;
};

BOOL CALLBACK FindById(HWND Wnd, LPARAM LParam) {
  auto* f = reinterpret_cast<TFindId*>(LParam);
  if (GetDlgCtrlID(Wnd) != f->Id) return TRUE;
  f->Found = Wnd;
  return FALSE;
}

// A control of the dialog by its ID, also inside panels and groups.
HWND ControlOf(HWND Dlg, int32_t Id) {
  if (HWND c = GetDlgItem(Dlg, Id)) return c;
  TFindId f{Id, nullptr};
  EnumChildWindows(Dlg, FindById, reinterpret_cast<LPARAM>(&f));
  return f.Found;
}

class TControls : public TDialogControls {
public:
  explicit TControls(HWND ADlg) : FDlg(ADlg) {}
  TWndHandle Dialog() const override { return FDlg; }
  TWndHandle Owner() const override { return GetWindow(FDlg, GW_OWNER); }
  bool HasControl(int32_t Id) const override { return ControlOf(FDlg, Id) != nullptr; }
  std::u16string Text(int32_t Id) const override {
    HWND c = ControlOf(FDlg, Id);
    return c ? WindowText(c) : std::u16string();
  }
  bool IsChecked(int32_t Id) const override {
    HWND c = ControlOf(FDlg, Id);
    return c && SendMessageW(c, BM_GETCHECK, 0, 0) == BST_CHECKED;
  }
  bool IsVisible(int32_t Id) const override {
    HWND c = ControlOf(FDlg, Id);
    return c && IsWindowVisible(c);
  }
  int32_t FocusedId() const override {
    HWND f = GetFocus();
    return f && IsChild(FDlg, f) ? GetDlgCtrlID(f) : -1;
  }
  TWndHandle Control(int32_t Id) const override { return ControlOf(FDlg, Id); }
  void Click(int32_t Id) override {
    if (HWND c = ControlOf(FDlg, Id)) SendMessageW(c, BM_CLICK, 0, 0);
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
  bool Acting = false;
  int Ticks = 0; // since the driver started, or since Act returned
  int ActTicks = 0; // while Act runs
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

// Closes a dialog (a window of the system's dialog class, or one with the caption waited
// for) as its close box does.
BOOL CALLBACK CloseDialog(HWND Wnd, LPARAM LParam) {
  wchar_t cls[16];
  const auto* caption = reinterpret_cast<const std::u16string*>(LParam);
  if (IsWindowVisible(Wnd) && ((GetClassNameW(Wnd, cls, 16) && lstrcmpW(cls, L"#32770") == 0) ||
                               WindowText(Wnd) == *caption))
    PostMessageW(Wnd, WM_CLOSE, 0, 0);
  return TRUE;
}

void CALLBACK Tick(HWND, UINT, UINT_PTR, DWORD) {
  TDialogDriver::TState* s = Current;
  if (!s) return;
  // The action's own waits run this timer too: the dialog is not closed under its hands
  // because a busy machine lets it go slowly.
  if (s->Acting) {
    if (++s->ActTicks == TicksWhileActing)
      EnumThreadWindows(GetCurrentThreadId(), CloseDialog, reinterpret_cast<LPARAM>(&s->Caption));
    return;
  }
  if (!s->Acted) {
    TFind f{&s->Caption, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), FindCaptioned, reinterpret_cast<LPARAM>(&f));
    if (f.Found) {
      s->Acted = true; // before acting: the action runs modal loops of its own
      s->Acting = true;
      TControls controls(f.Found);
      s->Act(controls);
      s->Acting = false;
      s->Ticks = 0;
      return;
    }
  }
  // The dialog waited for never came, or the test left it open.
  if (++s->Ticks == TicksBeforeClose)
    EnumThreadWindows(GetCurrentThreadId(), CloseDialog, reinterpret_cast<LPARAM>(&s->Caption));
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
