/*
 * Puts Win32 calls for messages, global atoms, window state, placement, work areas and
 * DPI-dependent metrics behind the framework's own handle and record types. It also creates
 * windows whose messages go to a caller's handler: the creating call moves the handler to the
 * heap, the window procedure stores its address in the window's user data during WM_NCCREATE, and
 * WM_NCDESTROY frees it. DPI queries look up newer system entry points at run time and fall back
 * to older calls where these are absent.
 */
#include <windows.h>

#include <cstddef>
#include <initializer_list>

#include "platform/win32/handles_win32.h"
#include "platform/wndsys.h"

namespace plat {

namespace {

// SystemParametersInfoW fills TNonClientMetrics through a plain pointer, so size and field offsets
// must match the system's record; a mismatch would misplace fields or overrun the record.
static_assert(sizeof(TLogFontRec) == sizeof(LOGFONTW));
static_assert(sizeof(TNonClientMetrics) == sizeof(NONCLIENTMETRICSW));
static_assert(offsetof(TNonClientMetrics, lfMenuFont) == offsetof(NONCLIENTMETRICSW, lfMenuFont));
static_assert(offsetof(TNonClientMetrics, iPaddedBorderWidth) ==
              offsetof(NONCLIENTMETRICSW, iPaddedBorderWidth));

// A null monitor or a failed query yields a value-initialised rectangle rather than an error.
TRect WorkAreaOf(HMONITOR Mon) {
  MONITORINFO mi{};
  mi.cbSize = sizeof mi;
  if (!Mon || !GetMonitorInfoW(Mon, &mi)) return {};
  return FromRECT(mi.rcWork);
}

constexpr wchar_t HandlerClassName[] = L"TbxHandlerWindow";

// What the creating call hands to the window: the handler, and where to say that the
// window took it over (from then on the window's destruction frees it).
struct TCreateParams {
  TWndMsgHandler* Handler;
  bool* Adopted;
};

// Messages arriving before WM_NCCREATE find no user data and get default handling. WM_NCCREATE
// itself also goes on to the handler, whose answer of 0 would abort the creation.
LRESULT CALLBACK HandlerWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_NCCREATE) {
    auto* params =
        static_cast<TCreateParams*>(reinterpret_cast<CREATESTRUCTW*>(LParam)->lpCreateParams);
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(params->Handler));
    *params->Adopted = true;
  }
  auto* handler = reinterpret_cast<TWndMsgHandler*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
  if (Msg == WM_NCDESTROY && handler) {
    // Cleared before the delete, so a message sent while the handler's captures are being
    // destroyed finds no handler instead of a dying one.
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
    delete handler;
    return DefWindowProcW(Wnd, Msg, WParam, LParam);
  }
  // An empty handler, or one that returns no answer, leaves the message to DefWindowProcW.
  if (handler && *handler)
    if (auto answer = (*handler)(Msg, WParam, LParam)) return *answer;
  return DefWindowProcW(Wnd, Msg, WParam, LParam);
}

// A class that already exists counts as success, so the same name can be used for several windows.
bool RegisterHandlerClass(const wchar_t* Name) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = HandlerWndProc;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = Name;
  return RegisterClassW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

bool RegisterHandlerClass() {
  // Registration runs once and its result is kept, a failure included.
  static const bool registered = RegisterHandlerClass(HandlerClassName);
  return registered;
}

// Takes the handler by value and owns the heap copy until the window adopts it. The styles passed
// here lack WS_VISIBLE, so the window starts hidden.
HWND NewHandlerWindow(TWndMsgHandler Handler, const wchar_t* ClassName, DWORD Style,
                      DWORD ExStyle) {
  auto* owned = new TWndMsgHandler(std::move(Handler));
  bool adopted = false;
  TCreateParams params{owned, &adopted};
  HWND w = CreateWindowExW(ExStyle, ClassName, L"", Style, CW_USEDEFAULT, CW_USEDEFAULT, 200, 100,
                           nullptr, nullptr, GetModuleHandleW(nullptr), &params);
  // Creation can fail after WM_NCCREATE; WM_NCDESTROY has then freed the handler already, and
  // deleting it here would free it twice.
  if (!w && !adopted) delete owned;
  return w;
}

} // namespace

uint32_t RegisterWindowMsg(const std::u16string& Name) {
  if (Name.empty()) return 0;
  return RegisterWindowMessageW(reinterpret_cast<LPCWSTR>(Name.c_str()));
}

// Global atoms are reference counted: each successful add needs its own DeleteGlobalAtom.
uint16_t AddGlobalAtom(const std::u16string& Name) {
  if (Name.empty()) return 0;
  return GlobalAddAtomW(reinterpret_cast<LPCWSTR>(Name.c_str()));
}

void DeleteGlobalAtom(uint16_t Atom) {
  if (Atom) GlobalDeleteAtom(Atom);
}

std::u16string GlobalAtomName(uint16_t Atom) {
  wchar_t buf[256];
  // A zero atom or a failed lookup gives length 0, so the uninitialised buffer is never read.
  UINT n = Atom ? GlobalGetAtomNameW(Atom, buf, 256) : 0;
  return std::u16string(reinterpret_cast<const char16_t*>(buf), n);
}

intptr_t SendWindowMsg(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  return SendMessageW(H(Wnd), Msg, WParam, LParam);
}

// Gives up early if the receiving thread appears hung. Result is 0 on failure, so only the return
// value tells that from a genuine answer of 0.
bool SendWindowMsgTimeout(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam,
                          uint32_t TimeoutMs, intptr_t& Result) {
  DWORD_PTR r = 0;
  bool ok = SendMessageTimeoutW(H(Wnd), Msg, WParam, LParam, SMTO_ABORTIFHUNG | SMTO_NORMAL,
                                TimeoutMs, &r) != 0;
  Result = ok ? static_cast<intptr_t>(r) : 0;
  return ok;
}

bool IsWindowHandle(TWndHandle Wnd) { return Wnd && IsWindow(H(Wnd)); }
// The high word holds what is in the queue now; the low word would report only what was added
// since the last check.
bool SentMessageWaiting() { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; }
bool WindowIsEnabled(TWndHandle Wnd) { return IsWindowEnabled(H(Wnd)); }
void SetWindowEnabled(TWndHandle Wnd, bool Enabled) { EnableWindow(H(Wnd), Enabled); }
bool WindowIsVisible(TWndHandle Wnd) { return IsWindowVisible(H(Wnd)); }
bool WindowIsMinimized(TWndHandle Wnd) { return IsIconic(H(Wnd)); }

namespace {
bool SystemTrackMouseLeave(TWndHandle Wnd) {
  TRACKMOUSEEVENT t{};
  t.cbSize = sizeof t;
  t.dwFlags = TME_LEAVE;
  t.hwndTrack = H(Wnd);
  return TrackMouseEvent(&t) != FALSE;
}
} // namespace
bool (*TrackMouseLeaveHook)(TWndHandle) = SystemTrackMouseLeave;
// Tracking is one-shot: once WM_MOUSELEAVE has arrived, it must be requested again.
bool TrackMouseLeave(TWndHandle Wnd) { return Wnd && TrackMouseLeaveHook(Wnd); }

void ShowWindowAs(TWndHandle Wnd, TWindowShow Show) {
  int cmd = Show == TWindowShow::Hide     ? SW_HIDE
            : Show == TWindowShow::Normal ? SW_SHOWNORMAL
                                          : SW_SHOWMINNOACTIVE;
  ShowWindow(H(Wnd), cmd);
}

bool WindowRect(TWndHandle Wnd, TRect& R) {
  RECT r;
  if (!GetWindowRect(H(Wnd), &r)) return false;
  R = FromRECT(r);
  return true;
}

// Gives the restored-state rectangle even while the window is minimised or maximised. For windows
// without WS_EX_TOOLWINDOW the system reports it in workspace, not screen, coordinates.
bool NormalWindowRect(TWndHandle Wnd, TRect& R) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!GetWindowPlacement(H(Wnd), &wp)) return false;
  R = FromRECT(wp.rcNormalPosition);
  return true;
}

bool MoveWindowTopLeft(TWndHandle Wnd, int32_t X, int32_t Y) {
  return SetWindowPos(H(Wnd), nullptr, X, Y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool MoveNormalTopLeft(TWndHandle Wnd, int32_t X, int32_t Y) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  if (!GetWindowPlacement(H(Wnd), &wp)) return false;
  RECT& r = wp.rcNormalPosition;
  // Shifts both corners, keeping the size: moving (100, 50)-(400, 250) to 10, 20 offsets by -90,
  // -30 and gives (10, 20)-(310, 220).
  OffsetRect(&r, X - r.left, Y - r.top);
  // The placement read from a hidden window can carry a show command that would make it appear
  // when written back.
  if (!IsWindowVisible(H(Wnd))) wp.showCmd = SW_HIDE;
  return SetWindowPlacement(H(Wnd), &wp);
}

TRect WorkAreaFromWindow(TWndHandle Wnd) {
  return WorkAreaOf(MonitorFromWindow(H(Wnd), MONITOR_DEFAULTTONEAREST));
}

TRect WorkAreaFromPoint(TPoint P) {
  return WorkAreaOf(MonitorFromPoint(POINT{P.X, P.Y}, MONITOR_DEFAULTTONEAREST));
}

// The caller must set Rec.cbSize first, since it is passed on as the buffer size.
bool ReadNonClientMetrics(TNonClientMetrics& Rec) {
  return SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, Rec.cbSize, &Rec, 0);
}

namespace {
constexpr int32_t DefaultPixelsPerInch = 96;

// An entry of the system's user library that older systems lack; none there.
template <class F>
F UserEntry(const char* Name) {
  return reinterpret_cast<F>(
      reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), Name)));
}

int32_t SystemPixelsPerInch() {
  using TGetDpiForSystem = UINT(WINAPI*)();
  static const auto forSystem = UserEntry<TGetDpiForSystem>("GetDpiForSystem");
  if (forSystem)
    if (const UINT dpi = forSystem()) return static_cast<int32_t>(dpi);
  // The screen's device context gives the vertical DPI when the newer call is absent or returns 0.
  HDC dc = GetDC(nullptr);
  const int r = dc ? GetDeviceCaps(dc, LOGPIXELSY) : 0;
  if (dc) ReleaseDC(nullptr, dc);
  return r > 0 ? r : DefaultPixelsPerInch;
}
} // namespace

bool ReadNonClientMetricsAt(TNonClientMetrics& Rec, int32_t PixelsPerInch) {
  using TForDpi = BOOL(WINAPI*)(UINT, UINT, PVOID, UINT, UINT);
  static const auto forDpi = UserEntry<TForDpi>("SystemParametersInfoForDpi");
  if (forDpi && PixelsPerInch > 0 &&
      forDpi(SPI_GETNONCLIENTMETRICS, Rec.cbSize, &Rec, 0, static_cast<UINT>(PixelsPerInch)))
    return true;
  if (!ReadNonClientMetrics(Rec)) return false;
  const int32_t system = SystemPixelsPerInch();
  // Only the five font heights are rescaled here; other sizes keep the system DPI. At 96 system
  // DPI and 144 requested, a height of -12 becomes -18.
  if (PixelsPerInch > 0 && PixelsPerInch != system)
    for (TLogFontRec* f : {&Rec.lfCaptionFont, &Rec.lfSmCaptionFont, &Rec.lfMenuFont,
                           &Rec.lfStatusFont, &Rec.lfMessageFont})
      f->lfHeight = MulDiv(f->lfHeight, PixelsPerInch, system);
  return true;
}

int32_t WindowPixelsPerInch(TWndHandle Wnd) {
  using TGetDpiForWindow = UINT(WINAPI*)(HWND);
  static const auto forWindow = UserEntry<TGetDpiForWindow>("GetDpiForWindow");
  // A DPI of 0, which the system returns for an invalid window, falls through to the system value.
  if (Wnd && forWindow)
    if (const UINT dpi = forWindow(H(Wnd))) return static_cast<int32_t>(dpi);
  return SystemPixelsPerInch();
}

int32_t SystemMetric(int32_t Index) { return GetSystemMetrics(Index); }

TWndHandle CreateHandlerWindow(TWndMsgHandler Handler) {
  if (!RegisterHandlerClass()) return nullptr;
  return NewHandlerWindow(std::move(Handler), HandlerClassName, WS_OVERLAPPEDWINDOW, 0);
}

TWndHandle CreateHandlerWindow(TWndMsgHandler Handler, const std::u16string& ClassName) {
  auto name = reinterpret_cast<const wchar_t*>(ClassName.c_str());
  if (ClassName.empty() || !RegisterHandlerClass(name)) return nullptr;
  return NewHandlerWindow(std::move(Handler), name, WS_POPUP, WS_EX_TOOLWINDOW);
}

// Must run on the thread that created the window, as DestroyWindow fails from any other. For a
// handler window this also frees its handler.
void DestroyWindowHandle(TWndHandle Wnd) {
  if (Wnd) DestroyWindow(H(Wnd));
}

} // namespace plat
