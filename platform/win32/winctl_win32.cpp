#include <windows.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <set>

#include "platform/win32/handles_win32.h"
#include "platform/winctl.h"

namespace plat {

static_assert(sizeof(TMinMaxInfo) == sizeof(MINMAXINFO) &&
              offsetof(TMinMaxInfo, MinTrackSize) == offsetof(MINMAXINFO, ptMinTrackSize) &&
              offsetof(TMinMaxInfo, MaxTrackSize) == offsetof(MINMAXINFO, ptMaxTrackSize));

namespace {

LRESULT CALLBACK TargetWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(LParam);
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* target = reinterpret_cast<TWindowTarget*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
  if (Msg == WM_NCDESTROY) SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
  if (!target) return DefWindowProcW(Wnd, Msg, WParam, LParam);
  return target->WindowMessage(Wnd, Msg, WParam, LParam);
}

// A window of a system class led to its target: the target and the class's own procedure
// are properties of the window.
constexpr wchar_t TargetProp[] = L"TbxTarget";
constexpr wchar_t OriginalProcProp[] = L"TbxOrigProc";

LRESULT CALLBACK SubclassWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* target = static_cast<TWindowTarget*>(GetPropW(Wnd, TargetProp));
  auto orig = reinterpret_cast<WNDPROC>(GetPropW(Wnd, OriginalProcProp));
  if (Msg == WM_NCDESTROY) {
    // The target passes the message on to the class while the properties still lead there.
    LRESULT r = target ? target->WindowMessage(Wnd, Msg, WParam, LParam)
                       : CallWindowProcW(orig, Wnd, Msg, WParam, LParam);
    SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(orig));
    RemovePropW(Wnd, TargetProp);
    RemovePropW(Wnd, OriginalProcProp);
    return r;
  }
  if (!target) return CallWindowProcW(orig, Wnd, Msg, WParam, LParam);
  return target->WindowMessage(Wnd, Msg, WParam, LParam);
}

// The module holding this code: the window classes belong to it, so that they go with it.
HINSTANCE ThisInstance() {
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&TargetWndProc), &m);
  return m;
}

std::set<std::u16string>& RegisteredClasses() {
  static std::set<std::u16string> registered;
  return registered;
}

// A brush handed over with the class parameters but not taken by a class; values up to 50
// are system colour indexes + 1, and system colour brushes ignore being deleted.
void DropClassBrush(uintptr_t Background) {
  constexpr uintptr_t LastColorValue = 50;
  if (Background > LastColorValue) DeleteObject(reinterpret_cast<HGDIOBJ>(Background));
}

bool RegisterTargetClass(const std::u16string& Name, uint32_t Style, uintptr_t Background) {
  auto& registered = RegisteredClasses();
  if (registered.count(Name)) {
    DropClassBrush(Background);
    return true;
  }
  WNDCLASSW wc{};
  wc.style = Style;
  wc.hbrBackground = reinterpret_cast<HBRUSH>(Background);
  wc.lpfnWndProc = TargetWndProc;
  wc.hInstance = ThisInstance();
  wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
  wc.lpszClassName = W(Name);
  if (!RegisterClassW(&wc)) {
    DropClassBrush(Background);
    if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return false;
  }
  registered.insert(Name);
  return true;
}

struct TEnumData {
  uint32_t Id;
  bool ByThread;
  std::vector<TWndHandle> Out;
};

BOOL CALLBACK CollectTop(HWND Wnd, LPARAM Data) {
  auto* d = reinterpret_cast<TEnumData*>(Data);
  DWORD pid = 0;
  DWORD tid = GetWindowThreadProcessId(Wnd, &pid);
  if ((d->ByThread ? tid : pid) == d->Id) d->Out.push_back(Wnd);
  return TRUE;
}

// The layers over a window's procedure: kept in a property of the window, the lowest
// first, above the procedure the window had before the first layer.
constexpr wchar_t LayersProp[] = L"TbxProcLayers";

struct TProcLayers {
  WNDPROC Original = nullptr;
  std::vector<std::pair<uint32_t, std::shared_ptr<TWndProcHook>>> Layers;
};

uint32_t NextLayerId() {
  static uint32_t id = 0;
  if (++id == 0) ++id;
  return id;
}

LRESULT CALLBACK LayeredWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// Calls layer Index (counted from the bottom) and, through Prev, the ones below it.
LRESULT CallLayer(TProcLayers* L, HWND Wnd, size_t Index, UINT Msg, WPARAM WParam,
                  LPARAM LParam) {
  WNDPROC original = L->Original;
  if (Index == 0) return CallWindowProcW(original, Wnd, Msg, WParam, LParam);
  // Held while it runs: a layer may remove itself inside its own call.
  std::shared_ptr<TWndProcHook> hook = L->Layers[Index - 1].second;
  TWndProcPrev prev = [=](uint32_t M, uintptr_t W, intptr_t P) -> intptr_t {
    auto* now = static_cast<TProcLayers*>(GetPropW(Wnd, LayersProp));
    if (!now) return CallWindowProcW(original, Wnd, M, W, P);
    // The layers below this one now (some may have gone meanwhile).
    size_t below = 0;
    while (below < now->Layers.size() && now->Layers[below].second != hook) ++below;
    return CallLayer(now, Wnd, below, M, W, P);
  };
  return (*hook)(Msg, WParam, LParam, prev);
}

LRESULT CALLBACK LayeredWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* l = static_cast<TProcLayers*>(GetPropW(Wnd, LayersProp));
  if (!l) return DefWindowProcW(Wnd, Msg, WParam, LParam);
  LRESULT r = CallLayer(l, Wnd, l->Layers.size(), Msg, WParam, LParam);
  if (Msg == WM_NCDESTROY) {
    if (auto* left = static_cast<TProcLayers*>(RemovePropW(Wnd, LayersProp))) {
      SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(left->Original));
      delete left;
    }
  }
  return r;
}

} // namespace

uint32_t HookWindowProc(TWndHandle Wnd, TWndProcHook Hook) {
  if (!Wnd || !IsWindow(H(Wnd)) || !Hook) return 0;
  auto* l = static_cast<TProcLayers*>(GetPropW(H(Wnd), LayersProp));
  if (!l) {
    l = new TProcLayers;
    l->Original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(H(Wnd), GWLP_WNDPROC));
    SetPropW(H(Wnd), LayersProp, l);
    SetWindowLongPtrW(H(Wnd), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LayeredWndProc));
  }
  uint32_t id = NextLayerId();
  l->Layers.emplace_back(id, std::make_shared<TWndProcHook>(std::move(Hook)));
  return id;
}

bool UnhookWindowProc(TWndHandle Wnd, uint32_t Layer) {
  if (!Wnd || !IsWindow(H(Wnd))) return false;
  auto* l = static_cast<TProcLayers*>(GetPropW(H(Wnd), LayersProp));
  if (!l) return false;
  auto it = std::find_if(l->Layers.begin(), l->Layers.end(),
                         [Layer](const auto& e) { return e.first == Layer; });
  if (it == l->Layers.end()) return false;
  l->Layers.erase(it);
  // The last layer gone: the window's own procedure again, unless someone replaced ours.
  if (l->Layers.empty() &&
      GetWindowLongPtrW(H(Wnd), GWLP_WNDPROC) == reinterpret_cast<LONG_PTR>(LayeredWndProc)) {
    SetWindowLongPtrW(H(Wnd), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(l->Original));
    RemovePropW(H(Wnd), LayersProp);
    delete l;
  }
  return true;
}

void SetMouseCapture(TWndHandle Wnd) { SetCapture(H(Wnd)); }
TWndHandle MouseCaptureWindow() { return GetCapture(); }

void SizeWindowOnly(TWndHandle Wnd, int32_t Width, int32_t Height) {
  SetWindowPos(H(Wnd), nullptr, 0, 0, Width, Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RedrawWindowWith(TWndHandle Wnd, uint32_t Flags) {
  RedrawWindow(H(Wnd), nullptr, nullptr, Flags);
}

bool WindowBorders(TWndHandle Wnd, TRect& WindowRect, int32_t& CxBorders, int32_t& CyBorders) {
  WINDOWINFO wi{};
  wi.cbSize = sizeof wi;
  if (!GetWindowInfo(H(Wnd), &wi)) return false;
  WindowRect = FromRECT(wi.rcWindow);
  CxBorders = static_cast<int32_t>(wi.cxWindowBorders);
  CyBorders = static_cast<int32_t>(wi.cyWindowBorders);
  return true;
}

TWndHandle CreateTargetWindow(const TWindowCreateParams& P, TWindowTarget* Target) {
  HMENU id = (P.Style & WS_CHILD) ? reinterpret_cast<HMENU>(P.Id) : nullptr;
  if (P.SystemClass) {
    DropClassBrush(P.ClassBackground);
    HWND w = CreateWindowExW(P.ExStyle, W(P.WinClassName), W(P.Caption), P.Style, P.X, P.Y,
                             P.Width, P.Height, H(P.WndParent), id, ThisInstance(), nullptr);
    if (!w) return nullptr;
    SetPropW(w, OriginalProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrW(w, GWLP_WNDPROC)));
    SetPropW(w, TargetProp, static_cast<HANDLE>(Target));
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassWndProc));
    return w;
  }
  if (!RegisterTargetClass(P.WinClassName, P.ClassStyle, P.ClassBackground)) return nullptr;
  return CreateWindowExW(P.ExStyle, W(P.WinClassName), W(P.Caption), P.Style, P.X, P.Y, P.Width,
                         P.Height, H(P.WndParent), id, ThisInstance(), Target);
}

bool WindowClassInfo(const std::u16string& ClassName, uint32_t& Style, uintptr_t& Background) {
  WNDCLASSEXW wc{};
  wc.cbSize = sizeof wc;
  if (!GetClassInfoExW(ThisInstance(), W(ClassName), &wc) &&
      !GetClassInfoExW(nullptr, W(ClassName), &wc))
    return false;
  Style = wc.style;
  Background = reinterpret_cast<uintptr_t>(wc.hbrBackground);
  return true;
}

uint32_t WindowClassStyle(TWndHandle Wnd) {
  return static_cast<uint32_t>(GetClassLongPtrW(H(Wnd), GCL_STYLE));
}

uintptr_t WindowClassBackground(TWndHandle Wnd) {
  return static_cast<uintptr_t>(GetClassLongPtrW(H(Wnd), GCLP_HBRBACKGROUND));
}

TWndHandle WindowAbove(TWndHandle Wnd) { return GetWindow(H(Wnd), GW_HWNDPREV); }

void UnregisterTargetClasses() {
  for (const std::u16string& name : RegisteredClasses()) UnregisterClassW(W(name), ThisInstance());
  RegisteredClasses().clear();
}

intptr_t DefaultWindowMsg(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  if (auto orig = reinterpret_cast<WNDPROC>(GetPropW(H(Wnd), OriginalProcProp)))
    return CallWindowProcW(orig, H(Wnd), Msg, WParam, LParam);
  return DefWindowProcW(H(Wnd), Msg, WParam, LParam);
}

TWindowTarget* TargetOfWindow(TWndHandle Wnd) {
  if (!Wnd || !IsWindow(H(Wnd))) return nullptr;
  LONG_PTR proc = GetWindowLongPtrW(H(Wnd), GWLP_WNDPROC);
  if (proc == reinterpret_cast<LONG_PTR>(LayeredWndProc))
    if (auto* l = static_cast<TProcLayers*>(GetPropW(H(Wnd), LayersProp)))
      proc = reinterpret_cast<LONG_PTR>(l->Original);
  if (proc == reinterpret_cast<LONG_PTR>(SubclassWndProc))
    return static_cast<TWindowTarget*>(GetPropW(H(Wnd), TargetProp));
  if (proc != reinterpret_cast<LONG_PTR>(TargetWndProc)) return nullptr;
  return reinterpret_cast<TWindowTarget*>(GetWindowLongPtrW(H(Wnd), GWLP_USERDATA));
}

bool AttachTargetWindow(TWndHandle Wnd, TWindowTarget* Target) {
  if (!Wnd || !IsWindow(H(Wnd)) || TargetOfWindow(Wnd)) return false;
  LONG_PTR proc = GetWindowLongPtrW(H(Wnd), GWLP_WNDPROC);
  if (proc != reinterpret_cast<LONG_PTR>(SubclassWndProc)) {
    SetPropW(H(Wnd), OriginalProcProp, reinterpret_cast<HANDLE>(proc));
    SetWindowLongPtrW(H(Wnd), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassWndProc));
  }
  SetPropW(H(Wnd), TargetProp, static_cast<HANDLE>(Target));
  return true;
}

void DetachTargetWindow(TWndHandle Wnd) {
  if (!Wnd || !IsWindow(H(Wnd))) return;
  if (GetWindowLongPtrW(H(Wnd), GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(SubclassWndProc))
    return;
  auto orig = reinterpret_cast<LONG_PTR>(GetPropW(H(Wnd), OriginalProcProp));
  SetWindowLongPtrW(H(Wnd), GWLP_WNDPROC, orig);
  RemovePropW(H(Wnd), TargetProp);
  RemovePropW(H(Wnd), OriginalProcProp);
}

TWndHandle DialogItemOf(TWndHandle Parent, uintptr_t Id) {
  return Parent ? GetDlgItem(H(Parent), static_cast<int>(Id)) : nullptr;
}

void SetWindowId(TWndHandle Wnd, uintptr_t Id) {
  SetWindowLongPtrW(H(Wnd), GWLP_ID, static_cast<LONG_PTR>(Id));
}

void ShowOwnedPopupsOf(TWndHandle Wnd, bool Show) { ShowOwnedPopups(H(Wnd), Show); }
void ShowScrollBars(TWndHandle Wnd, bool Show) { ShowScrollBar(H(Wnd), SB_BOTH, Show); }

bool PostWindowMsg(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  return PostMessageW(H(Wnd), Msg, WParam, LParam);
}

bool ProcessOneMessage(const std::function<bool(const TQueuedMsg&)>& PreTranslate, bool& Quit) {
  MSG m;
  if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  if (m.message == WM_QUIT) {
    Quit = true;
    return true;
  }
  if (PreTranslate && PreTranslate(TQueuedMsg{m.hwnd, m.message, m.wParam, m.lParam})) return true;
  TranslateMessage(&m);
  DispatchMessageW(&m);
  return true;
}

void WaitForMessage() { WaitMessage(); }

TWndHandle ParentOrOwnerOf(TWndHandle Wnd) {
  if (GetWindowLongW(H(Wnd), GWL_STYLE) & WS_CHILD) return GetAncestor(H(Wnd), GA_PARENT);
  return GetWindow(H(Wnd), GW_OWNER);
}
TWndHandle ParentWindowOf(TWndHandle Wnd) {
  HWND p = GetAncestor(H(Wnd), GA_PARENT);
  return p == GetDesktopWindow() ? nullptr : p;
}

uint32_t WindowProcessId(TWndHandle Wnd) {
  DWORD pid = 0;
  GetWindowThreadProcessId(H(Wnd), &pid);
  return pid;
}
uint32_t WindowThreadId(TWndHandle Wnd) { return GetWindowThreadProcessId(H(Wnd), nullptr); }
uint32_t CurrentProcessId() { return GetCurrentProcessId(); }

std::u16string WindowClassName(TWndHandle Wnd) {
  wchar_t buf[256];
  int n = GetClassNameW(H(Wnd), buf, 256);
  return std::u16string(reinterpret_cast<char16_t*>(buf), n > 0 ? n : 0);
}

std::u16string GetWindowTextOf(TWndHandle Wnd) {
  int n = GetWindowTextLengthW(H(Wnd));
  std::u16string s(n + 1, u'\0');
  n = GetWindowTextW(H(Wnd), reinterpret_cast<LPWSTR>(s.data()), n + 1);
  s.resize(n > 0 ? n : 0);
  return s;
}

void SetWindowTextOf(TWndHandle Wnd, const std::u16string& Text) { SetWindowTextW(H(Wnd), W(Text)); }
uint32_t WindowStyle(TWndHandle Wnd) { return GetWindowLongW(H(Wnd), GWL_STYLE); }
uint32_t WindowExStyle(TWndHandle Wnd) { return GetWindowLongW(H(Wnd), GWL_EXSTYLE); }
void SetWindowStyle(TWndHandle Wnd, uint32_t Style) { SetWindowLongW(H(Wnd), GWL_STYLE, Style); }
uintptr_t WindowId(TWndHandle Wnd) { return GetWindowLongPtrW(H(Wnd), GWLP_ID); }
bool WindowIsMaximized(TWndHandle Wnd) { return IsZoomed(H(Wnd)); }

std::vector<TWndHandle> ThreadTopWindows(uint32_t ThreadId) {
  TEnumData d{ThreadId, true, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&d));
  return d.Out;
}

std::vector<TWndHandle> ProcessTopWindows(uint32_t ProcessId) {
  TEnumData d{ProcessId, false, {}};
  EnumWindows(CollectTop, reinterpret_cast<LPARAM>(&d));
  return d.Out;
}

void ShowWindowCmd(TWndHandle Wnd, TShowCmd Cmd) {
  static const int cmds[] = {SW_HIDE, SW_SHOWNORMAL, SW_SHOW, SW_SHOWNA, SW_SHOWMINIMIZED,
                             SW_SHOWMAXIMIZED};
  ShowWindow(H(Wnd), cmds[static_cast<int>(Cmd)]);
}

void SetWindowBounds(TWndHandle Wnd, const TRect& R, bool Repaint) {
  MoveWindow(H(Wnd), R.Left, R.Top, R.Width(), R.Height(), Repaint);
}

TRect ClientRectOf(TWndHandle Wnd) {
  RECT r{};
  GetClientRect(H(Wnd), &r);
  return FromRECT(r);
}

bool SetNormalPlacement(TWndHandle Wnd, const TRect& R, bool Hidden) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!GetWindowPlacement(H(Wnd), &wp)) return false;
  wp.rcNormalPosition = ToRECT(R);
  if (Hidden) wp.showCmd = SW_HIDE;
  return SetWindowPlacement(H(Wnd), &wp);
}

void DestroyTargetWindow(TWndHandle Wnd) {
  if (Wnd) DestroyWindow(H(Wnd));
}

TWndHandle FocusWindow() { return GetFocus(); }
void SetFocusWindow(TWndHandle Wnd) { SetFocus(H(Wnd)); }

TWndHandle ThreadActiveWindow() {
  GUITHREADINFO gi{};
  gi.cbSize = sizeof gi;
  if (!GetGUIThreadInfo(GetCurrentThreadId(), &gi)) return nullptr;
  return gi.hwndActive;
}

void ActivateWindow(TWndHandle Wnd) { SetActiveWindow(H(Wnd)); }

void SetTopMost(TWndHandle Wnd, bool TopMost) {
  SetWindowPos(H(Wnd), TopMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void PlaceWindowAfter(TWndHandle Wnd, TWndHandle Insert) {
  SetWindowPos(H(Wnd), H(Insert), 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

void BringWindowToTop(TWndHandle Wnd) { ::BringWindowToTop(H(Wnd)); }

bool SystemMenuCloseEnabled(TWndHandle Wnd) {
  HMENU menu = GetSystemMenu(H(Wnd), FALSE);
  if (!menu) return false;
  UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  return state != static_cast<UINT>(-1) && !(state & (MF_DISABLED | MF_GRAYED));
}

void DeleteSystemMenuCommand(TWndHandle Wnd, uint32_t Command) {
  if (HMENU menu = GetSystemMenu(H(Wnd), FALSE)) DeleteMenu(menu, Command, MF_BYCOMMAND);
}

void DeleteSystemMenuPosition(TWndHandle Wnd, int32_t Position) {
  if (HMENU menu = GetSystemMenu(H(Wnd), FALSE))
    DeleteMenu(menu, static_cast<UINT>(Position), MF_BYPOSITION);
}

void AppendSystemMenuItem(TWndHandle Wnd, uint32_t Command, std::u16string_view Text) {
  HMENU menu = GetSystemMenu(H(Wnd), FALSE);
  if (!menu) return;
  if (Text.empty()) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  const std::u16string text(Text);
  AppendMenuW(menu, MF_STRING, Command, reinterpret_cast<LPCWSTR>(text.c_str()));
}

std::vector<std::pair<uint32_t, std::u16string>> SystemMenuItems(TWndHandle Wnd) {
  std::vector<std::pair<uint32_t, std::u16string>> r;
  HMENU menu = GetSystemMenu(H(Wnd), FALSE);
  if (!menu) return r;
  const int n = GetMenuItemCount(menu);
  for (int i = 0; i < n; ++i) {
    wchar_t buf[256] = {};
    const int len = GetMenuStringW(menu, static_cast<UINT>(i), buf, 256, MF_BYPOSITION);
    r.emplace_back(GetMenuItemID(menu, i),
                   std::u16string(reinterpret_cast<const char16_t*>(buf), static_cast<size_t>(std::max(len, 0))));
  }
  return r;
}

std::vector<TWndHandle> ChildWindowsInZOrder(TWndHandle Parent) {
  std::vector<TWndHandle> r;
  for (HWND w = GetWindow(H(Parent), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) r.push_back(w);
  return r;
}

bool StartWindowTimer(TWndHandle Wnd, uintptr_t Id, uint32_t Ms) {
  return SetTimer(H(Wnd), Id, Ms, nullptr) != 0;
}

void StopWindowTimer(TWndHandle Wnd, uintptr_t Id) { KillTimer(H(Wnd), Id); }

void SetSystemMenuCloseEnabled(TWndHandle Wnd, bool Enabled) {
  if (HMENU menu = GetSystemMenu(H(Wnd), FALSE))
    EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | (Enabled ? MF_ENABLED : MF_GRAYED));
}

TMonitorHandle MonitorNearestWindow(TWndHandle Wnd) {
  return MonitorFromWindow(H(Wnd), MONITOR_DEFAULTTONEAREST);
}
TMonitorHandle MonitorNearestPoint(TPoint P) {
  return MonitorFromPoint(POINT{P.X, P.Y}, MONITOR_DEFAULTTONEAREST);
}
TMonitorHandle MonitorNearestRect(const TRect& R) {
  RECT r = ToRECT(R);
  return MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST);
}

bool MonitorRects(TMonitorHandle Mon, TRect& Bounds, TRect& WorkArea, bool& Primary) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!Mon || !GetMonitorInfoW(static_cast<HMONITOR>(Mon), &mi)) return false;
  Bounds = FromRECT(mi.rcMonitor);
  WorkArea = FromRECT(mi.rcWork);
  Primary = (mi.dwFlags & MONITORINFOF_PRIMARY) != 0;
  return true;
}

namespace {
BOOL CALLBACK CollectMonitor(HMONITOR Mon, HDC, LPRECT, LPARAM Data) {
  reinterpret_cast<std::vector<TMonitorHandle>*>(Data)->push_back(Mon);
  return TRUE;
}
} // namespace

std::vector<TMonitorHandle> AllMonitors() {
  std::vector<TMonitorHandle> out;
  EnumDisplayMonitors(nullptr, nullptr, CollectMonitor, reinterpret_cast<LPARAM>(&out));
  return out;
}

TRect VirtualDesktopRect() {
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return TRect{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
               y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void ReleaseMouseCapture() { ReleaseCapture(); }

namespace {
bool SystemKeyState(uint32_t Key) { return GetKeyState(static_cast<int>(Key)) < 0; }
bool SystemAsyncKeyState(uint32_t Key) { return GetAsyncKeyState(static_cast<int>(Key)) != 0; }
void SystemSleep(uint32_t Ms) { Sleep(Ms); }
} // namespace

bool (*KeyStateHook)(uint32_t) = SystemKeyState;
bool (*AsyncKeyStateHook)(uint32_t) = SystemAsyncKeyState;
void (*SleepHook)(uint32_t) = SystemSleep;

namespace {
TPoint SystemCursorPos() {
  POINT p{};
  GetCursorPos(&p);
  return {p.x, p.y};
}
} // namespace
TPoint (*CursorPosHook)() = SystemCursorPos;
TPoint CursorPos() { return CursorPosHook(); }

TPoint ClientToScreenOf(TWndHandle Wnd, TPoint P) {
  POINT p{P.X, P.Y};
  ClientToScreen(H(Wnd), &p);
  return {p.x, p.y};
}

bool KeyIsDown(uint32_t VirtualKey) { return KeyStateHook(VirtualKey); }
bool AsyncKeyIsDown(uint32_t VirtualKey) { return AsyncKeyStateHook(VirtualKey); }
void SleepMs(uint32_t Milliseconds) { SleepHook(Milliseconds); }

int32_t ScrollBarTrackPos(TWndHandle Wnd) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  return GetScrollInfo(H(Wnd), SB_CTL, &si) ? si.nTrackPos : 0;
}

int32_t TrackPopupItems(TWndHandle Owner, const std::vector<TPopupItem>& Items, TPoint At) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return -1;
  for (size_t i = 0; i < Items.size(); ++i)
    AppendMenuW(menu, MF_STRING | (Items[i].Enabled ? 0 : MF_GRAYED), i + 1, W(Items[i].Caption));
  int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, At.X, At.Y, 0,
                              H(Owner), nullptr);
  DestroyMenu(menu);
  return chosen - 1;
}

void MoveWindowsShown(const std::vector<std::pair<TWndHandle, TRect>>& Moves) {
  HDWP dwp = BeginDeferWindowPos(static_cast<int>(Moves.size()));
  for (const auto& [wnd, r] : Moves)
    if (dwp)
      dwp = DeferWindowPos(dwp, H(wnd), nullptr, r.Left, r.Top, r.Width(), r.Height(),
                           SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
  if (dwp) EndDeferWindowPos(dwp);
}

std::u16string ClipboardText() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_UNICODETEXT)) {
    if (auto* p = static_cast<const char16_t*>(GlobalLock(h))) {
      size_t max = GlobalSize(h) / sizeof(char16_t), n = 0;
      while (n < max && p[n]) ++n; // never past the block, terminated or not
      text.assign(p, n);
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

std::string ClipboardAnsiText() {
  std::string text;
  if (!OpenClipboard(nullptr)) return text;
  if (HANDLE h = GetClipboardData(CF_TEXT)) {
    if (auto* p = static_cast<const char*>(GlobalLock(h))) {
      size_t max = GlobalSize(h), n = 0;
      while (n < max && p[n]) ++n;
      text.assign(p, n);
      GlobalUnlock(h);
    }
  }
  CloseClipboard();
  return text;
}

bool SetClipboardText(const std::u16string& Text) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, (Text.size() + 1) * sizeof(char16_t));
  if (!h) return false;
  auto* p = static_cast<char16_t*>(GlobalLock(h));
  std::copy(Text.begin(), Text.end(), p);
  p[Text.size()] = 0;
  GlobalUnlock(h);
  if (!OpenClipboard(nullptr)) {
    GlobalFree(h);
    return false;
  }
  EmptyClipboard();
  bool ok = SetClipboardData(CF_UNICODETEXT, h) != nullptr;
  CloseClipboard();
  if (!ok) GlobalFree(h);
  return ok;
}

void Beep(uint32_t IconFlags) { MessageBeep(IconFlags); }

} // namespace plat
