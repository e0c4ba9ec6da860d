/*
 * Wraps the system's window, menu, monitor and clipboard calls in functions on neutral types, and
 * leads window messages to TWindowTarget objects. Windows of classes registered here keep their
 * target in GWLP_USERDATA; windows of system classes, and those attached later, run
 * SubclassWndProc, with target and former procedure in window properties. HookWindowProc lays
 * removable layers over a window's procedure, and TargetOfWindow looks through them. Key, cursor
 * and sleep calls go through function pointers that can be replaced.
 */
#include <windows.h>

#include <commctrl.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <set>
#include <utility>

#include "platform/win32/handles_win32.h"
#include "platform/winctl.h"

namespace plat {

// With equal size and offsets, the MINMAXINFO behind a WM_GETMINMAXINFO can be read and written as
// a TMinMaxInfo.
static_assert(sizeof(TMinMaxInfo) == sizeof(MINMAXINFO) &&
              offsetof(TMinMaxInfo, MinTrackSize) == offsetof(MINMAXINFO, ptMinTrackSize) &&
              offsetof(TMinMaxInfo, MaxTrackSize) == offsetof(MINMAXINFO, ptMaxTrackSize));

// Every value of winctl.h against the system's own headers: a wrong one stops the build,
// naming both.
#define SYSTEM_VALUE(Ours, Systems) \
  static_assert(std::cmp_equal(Ours, Systems), #Ours " differs from the system's " #Systems)
SYSTEM_VALUE(wm::Create, WM_CREATE);
SYSTEM_VALUE(wm::Destroy, WM_DESTROY);
SYSTEM_VALUE(wm::Move, WM_MOVE);
SYSTEM_VALUE(wm::Size, WM_SIZE);
SYSTEM_VALUE(wm::Activate, WM_ACTIVATE);
SYSTEM_VALUE(wm::SetFocus, WM_SETFOCUS);
SYSTEM_VALUE(wm::KillFocus, WM_KILLFOCUS);
SYSTEM_VALUE(wm::Enable, WM_ENABLE);
SYSTEM_VALUE(wm::SetText, WM_SETTEXT);
SYSTEM_VALUE(wm::Paint, WM_PAINT);
SYSTEM_VALUE(wm::Close, WM_CLOSE);
SYSTEM_VALUE(wm::EraseBkgnd, WM_ERASEBKGND);
SYSTEM_VALUE(wm::ShowWindow, WM_SHOWWINDOW);
SYSTEM_VALUE(wm::Help, WM_HELP);
SYSTEM_VALUE(wm::NcDestroy, WM_NCDESTROY);
SYSTEM_VALUE(wm::KeyDown, WM_KEYDOWN);
SYSTEM_VALUE(wm::KeyUp, WM_KEYUP);
SYSTEM_VALUE(wm::Char, WM_CHAR);
SYSTEM_VALUE(wm::SysKeyDown, WM_SYSKEYDOWN);
SYSTEM_VALUE(wm::SysChar, WM_SYSCHAR);
SYSTEM_VALUE(wm::Command, WM_COMMAND);
SYSTEM_VALUE(wm::SysCommand, WM_SYSCOMMAND);
SYSTEM_VALUE(wm::LButtonDown, WM_LBUTTONDOWN);
SYSTEM_VALUE(wm::LButtonUp, WM_LBUTTONUP);
SYSTEM_VALUE(wm::PrintClient, WM_PRINTCLIENT);
SYSTEM_VALUE(wm::User, WM_USER);
SYSTEM_VALUE(wm::SetFont, WM_SETFONT);
SYSTEM_VALUE(wm::GetDlgCode, WM_GETDLGCODE);
SYSTEM_VALUE(wm::Cut, WM_CUT);
SYSTEM_VALUE(wm::Paste, WM_PASTE);
SYSTEM_VALUE(wm::MouseMove, WM_MOUSEMOVE);
SYSTEM_VALUE(wm::ContextMenu, WM_CONTEXTMENU);
SYSTEM_VALUE(wm::HScroll, WM_HSCROLL);
SYSTEM_VALUE(wm::VScroll, WM_VSCROLL);
SYSTEM_VALUE(wm::GetMinMaxInfo, WM_GETMINMAXINFO);
SYSTEM_VALUE(wm::MouseLeave, WM_MOUSELEAVE);
SYSTEM_VALUE(wm::ChangeUIState, WM_CHANGEUISTATE);
SYSTEM_VALUE(wm::NcPaint, WM_NCPAINT);
SYSTEM_VALUE(wm::SysColorChange, WM_SYSCOLORCHANGE);
SYSTEM_VALUE(wm::Null, WM_NULL);
SYSTEM_VALUE(wm::QueryEndSession, WM_QUERYENDSESSION);
SYSTEM_VALUE(wm::DrawItem, WM_DRAWITEM);
SYSTEM_VALUE(wm::MeasureItem, WM_MEASUREITEM);
SYSTEM_VALUE(wm::DeleteItem, WM_DELETEITEM);
SYSTEM_VALUE(wm::CompareItem, WM_COMPAREITEM);
SYSTEM_VALUE(wm::Notify, WM_NOTIFY);
SYSTEM_VALUE(wm::NcCalcSize, WM_NCCALCSIZE);
SYSTEM_VALUE(wm::NcHitTest, WM_NCHITTEST);
SYSTEM_VALUE(wm::NcActivate, WM_NCACTIVATE);
SYSTEM_VALUE(wm::NcLButtonDown, WM_NCLBUTTONDOWN);
SYSTEM_VALUE(wm::NcLButtonUp, WM_NCLBUTTONUP);
SYSTEM_VALUE(wm::NcLButtonDblClk, WM_NCLBUTTONDBLCLK);
SYSTEM_VALUE(wm::ThemeChanged, WM_THEMECHANGED);
SYSTEM_VALUE(wm::GetFont, WM_GETFONT);
SYSTEM_VALUE(wm::InitDialog, WM_INITDIALOG);
SYSTEM_VALUE(wm::Timer, WM_TIMER);
SYSTEM_VALUE(wm::KeyFirst, WM_KEYFIRST);
// The system's WM_KEYLAST and WM_MOUSELAST depend on _WIN32_WINNT, so targeting another Windows
// version can make these checks fail.
SYSTEM_VALUE(wm::KeyLast, WM_KEYLAST);
SYSTEM_VALUE(wm::MouseFirst, WM_MOUSEFIRST);
SYSTEM_VALUE(wm::MouseLast, WM_MOUSELAST);
SYSTEM_VALUE(wm::CtlColorMsgBox, WM_CTLCOLORMSGBOX);
SYSTEM_VALUE(wm::CtlColorEdit, WM_CTLCOLOREDIT);
SYSTEM_VALUE(wm::CtlColorListBox, WM_CTLCOLORLISTBOX);
SYSTEM_VALUE(wm::CtlColorBtn, WM_CTLCOLORBTN);
SYSTEM_VALUE(wm::CtlColorDlg, WM_CTLCOLORDLG);
SYSTEM_VALUE(wm::CtlColorScrollBar, WM_CTLCOLORSCROLLBAR);
SYSTEM_VALUE(wm::CtlColorStatic, WM_CTLCOLORSTATIC);
SYSTEM_VALUE(ht::Caption, HTCAPTION);
SYSTEM_VALUE(uis::Set, UIS_SET);
SYSTEM_VALUE(uis::Clear, UIS_CLEAR);
SYSTEM_VALUE(uis::Initialize, UIS_INITIALIZE);
SYSTEM_VALUE(uis::HideFocus, UISF_HIDEFOCUS);
SYSTEM_VALUE(uis::HideAccel, UISF_HIDEACCEL);
// The action is in the low word and the flags in the high word: UIS_CLEAR 2 and UISF_HIDEFOCUS 1
// give 0x10002.
SYSTEM_VALUE(ShowCuesParam(uis::HideFocus), MAKEWPARAM(UIS_CLEAR,UISF_HIDEFOCUS));
// KF_ALTDOWN describes the high word of a key message's LPARAM; shifted by 16, 0x2000 becomes
// 0x20000000, which is bit 29.
SYSTEM_VALUE(KeyDataAlt, KF_ALTDOWN<<16);
SYSTEM_VALUE(em::GetSel, EM_GETSEL);
SYSTEM_VALUE(em::SetSel, EM_SETSEL);
SYSTEM_VALUE(em::SetRectNP, EM_SETRECTNP);
SYSTEM_VALUE(em::GetLineCount, EM_GETLINECOUNT);
SYSTEM_VALUE(em::LineIndex, EM_LINEINDEX);
SYSTEM_VALUE(em::LineLength, EM_LINELENGTH);
SYSTEM_VALUE(em::ReplaceSel, EM_REPLACESEL);
SYSTEM_VALUE(em::GetLine, EM_GETLINE);
SYSTEM_VALUE(em::LimitText, EM_LIMITTEXT);
SYSTEM_VALUE(em::LineFromChar, EM_LINEFROMCHAR);
SYSTEM_VALUE(em::SetPasswordChar, EM_SETPASSWORDCHAR);
SYSTEM_VALUE(em::SetReadOnly, EM_SETREADONLY);
SYSTEM_VALUE(em::GetPasswordChar, EM_GETPASSWORDCHAR);
SYSTEM_VALUE(em::GetModify, EM_GETMODIFY);
SYSTEM_VALUE(em::SetModify, EM_SETMODIFY);
SYSTEM_VALUE(em::GetMargins, EM_GETMARGINS);
SYSTEM_VALUE(em::Change, EN_CHANGE);
SYSTEM_VALUE(bm::GetCheck, BM_GETCHECK);
SYSTEM_VALUE(bm::SetCheck, BM_SETCHECK);
SYSTEM_VALUE(bm::SetState, BM_SETSTATE);
SYSTEM_VALUE(bm::Click, BM_CLICK);
SYSTEM_VALUE(bm::Clicked, BN_CLICKED);
SYSTEM_VALUE(cb::GetEditSel, CB_GETEDITSEL);
SYSTEM_VALUE(cb::LimitText, CB_LIMITTEXT);
SYSTEM_VALUE(cb::SetEditSel, CB_SETEDITSEL);
SYSTEM_VALUE(cb::AddString, CB_ADDSTRING);
SYSTEM_VALUE(cb::DeleteString, CB_DELETESTRING);
SYSTEM_VALUE(cb::GetCount, CB_GETCOUNT);
SYSTEM_VALUE(cb::GetCurSel, CB_GETCURSEL);
SYSTEM_VALUE(cb::GetLBText, CB_GETLBTEXT);
SYSTEM_VALUE(cb::GetLBTextLen, CB_GETLBTEXTLEN);
SYSTEM_VALUE(cb::InsertString, CB_INSERTSTRING);
SYSTEM_VALUE(cb::ResetContent, CB_RESETCONTENT);
SYSTEM_VALUE(cb::SelectString, CB_SELECTSTRING);
SYSTEM_VALUE(cb::SetCurSel, CB_SETCURSEL);
SYSTEM_VALUE(cb::ShowDropDown, CB_SHOWDROPDOWN);
SYSTEM_VALUE(cb::GetDroppedState, CB_GETDROPPEDSTATE);
SYSTEM_VALUE(cb::GetDroppedWidth, CB_GETDROPPEDWIDTH);
SYSTEM_VALUE(cb::SetDroppedWidth, CB_SETDROPPEDWIDTH);
SYSTEM_VALUE(cb::DropDown, CBN_DROPDOWN);
SYSTEM_VALUE(lb::AddString, LB_ADDSTRING);
SYSTEM_VALUE(lb::InsertString, LB_INSERTSTRING);
SYSTEM_VALUE(lb::DeleteString, LB_DELETESTRING);
SYSTEM_VALUE(lb::ResetContent, LB_RESETCONTENT);
SYSTEM_VALUE(lb::SetSel, LB_SETSEL);
SYSTEM_VALUE(lb::SetCurSel, LB_SETCURSEL);
SYSTEM_VALUE(lb::GetSel, LB_GETSEL);
SYSTEM_VALUE(lb::GetCurSel, LB_GETCURSEL);
SYSTEM_VALUE(lb::GetCount, LB_GETCOUNT);
SYSTEM_VALUE(lb::SelectString, LB_SELECTSTRING);
SYSTEM_VALUE(lb::GetSelCount, LB_GETSELCOUNT);
SYSTEM_VALUE(lb::SetItemHeight, LB_SETITEMHEIGHT);
SYSTEM_VALUE(lb::GetItemHeight, LB_GETITEMHEIGHT);
SYSTEM_VALUE(dm::GetDefId, DM_GETDEFID);
SYSTEM_VALUE(dm::SetDefId, DM_SETDEFID);
SYSTEM_VALUE(sb::LineUp, SB_LINEUP);
SYSTEM_VALUE(sb::LineDown, SB_LINEDOWN);
SYSTEM_VALUE(sb::PageUp, SB_PAGEUP);
SYSTEM_VALUE(sb::PageDown, SB_PAGEDOWN);
SYSTEM_VALUE(sb::ThumbPosition, SB_THUMBPOSITION);
SYSTEM_VALUE(sb::ThumbTrack, SB_THUMBTRACK);
SYSTEM_VALUE(sb::Top, SB_TOP);
SYSTEM_VALUE(sb::Bottom, SB_BOTTOM);
SYSTEM_VALUE(sbm::SetPos, SBM_SETPOS);
SYSTEM_VALUE(sbm::GetPos, SBM_GETPOS);
SYSTEM_VALUE(sbm::SetRange, SBM_SETRANGE);
SYSTEM_VALUE(tbm::GetThumbRect, TBM_GETTHUMBRECT);
SYSTEM_VALUE(lvm::SetColumnW, LVM_SETCOLUMNW);
SYSTEM_VALUE(lvm::InsertColumnW, LVM_INSERTCOLUMNW);
SYSTEM_VALUE(tcm::GetItemCount, TCM_GETITEMCOUNT);
SYSTEM_VALUE(tcm::GetItemRect, TCM_GETITEMRECT);
SYSTEM_VALUE(tcm::GetCurSel, TCM_GETCURSEL);
SYSTEM_VALUE(DlgcWantArrows, DLGC_WANTARROWS);
SYSTEM_VALUE(DlgcWantTab, DLGC_WANTTAB);
SYSTEM_VALUE(DlgcWantAllKeys, DLGC_WANTALLKEYS);
SYSTEM_VALUE(DlgcDefPushButton, DLGC_DEFPUSHBUTTON);
SYSTEM_VALUE(DlgcUndefPushButton, DLGC_UNDEFPUSHBUTTON);
SYSTEM_VALUE(DlgcRadioButton, DLGC_RADIOBUTTON);
SYSTEM_VALUE(DlgcWantChars, DLGC_WANTCHARS);
SYSTEM_VALUE(DlgcButton, DLGC_BUTTON);
SYSTEM_VALUE(SmCxVScroll, SM_CXVSCROLL);
SYSTEM_VALUE(SmCyHScroll, SM_CYHSCROLL);
SYSTEM_VALUE(SmCyBorder, SM_CYBORDER);
SYSTEM_VALUE(vk::Back, VK_BACK);
SYSTEM_VALUE(vk::Tab, VK_TAB);
SYSTEM_VALUE(vk::Return, VK_RETURN);
SYSTEM_VALUE(vk::Shift, VK_SHIFT);
SYSTEM_VALUE(vk::Control, VK_CONTROL);
SYSTEM_VALUE(vk::Escape, VK_ESCAPE);
SYSTEM_VALUE(vk::Space, VK_SPACE);
SYSTEM_VALUE(vk::LButton, VK_LBUTTON);
SYSTEM_VALUE(vk::RButton, VK_RBUTTON);
SYSTEM_VALUE(vk::MButton, VK_MBUTTON);
SYSTEM_VALUE(vk::Menu, VK_MENU);
SYSTEM_VALUE(vk::Cancel, VK_CANCEL);
SYSTEM_VALUE(vk::Execute, VK_EXECUTE);
SYSTEM_VALUE(vk::Left, VK_LEFT);
SYSTEM_VALUE(vk::Up, VK_UP);
SYSTEM_VALUE(vk::Right, VK_RIGHT);
SYSTEM_VALUE(vk::Down, VK_DOWN);
SYSTEM_VALUE(vk::F4, VK_F4);
SYSTEM_VALUE(ws::Overlapped, WS_OVERLAPPED);
SYSTEM_VALUE(ws::Popup, WS_POPUP);
SYSTEM_VALUE(ws::Child, WS_CHILD);
SYSTEM_VALUE(ws::Minimize, WS_MINIMIZE);
SYSTEM_VALUE(ws::Visible, WS_VISIBLE);
SYSTEM_VALUE(ws::Disabled, WS_DISABLED);
SYSTEM_VALUE(ws::ClipSiblings, WS_CLIPSIBLINGS);
SYSTEM_VALUE(ws::ClipChildren, WS_CLIPCHILDREN);
SYSTEM_VALUE(ws::Maximize, WS_MAXIMIZE);
SYSTEM_VALUE(ws::Caption, WS_CAPTION);
SYSTEM_VALUE(ws::Border, WS_BORDER);
SYSTEM_VALUE(ws::DlgFrame, WS_DLGFRAME);
SYSTEM_VALUE(ws::SysMenu, WS_SYSMENU);
SYSTEM_VALUE(ws::ThickFrame, WS_THICKFRAME);
SYSTEM_VALUE(ws::MinimizeBox, WS_MINIMIZEBOX);
SYSTEM_VALUE(ws::MaximizeBox, WS_MAXIMIZEBOX);
SYSTEM_VALUE(ws::Group, WS_GROUP);
SYSTEM_VALUE(ws::TabStop, WS_TABSTOP);
SYSTEM_VALUE(ws::HScroll, WS_HSCROLL);
SYSTEM_VALUE(ws::VScroll, WS_VSCROLL);
SYSTEM_VALUE(ws::ExDlgModalFrame, WS_EX_DLGMODALFRAME);
SYSTEM_VALUE(ws::ExTopMost, WS_EX_TOPMOST);
SYSTEM_VALUE(ws::ExToolWindow, WS_EX_TOOLWINDOW);
SYSTEM_VALUE(ws::ExWindowEdge, WS_EX_WINDOWEDGE);
SYSTEM_VALUE(ws::ExClientEdge, WS_EX_CLIENTEDGE);
SYSTEM_VALUE(ws::ExContextHelp, WS_EX_CONTEXTHELP);
SYSTEM_VALUE(ws::ExAppWindow, WS_EX_APPWINDOW);
SYSTEM_VALUE(bs::DefPushButton, BS_DEFPUSHBUTTON);
SYSTEM_VALUE(bs::CheckBox, BS_CHECKBOX);
SYSTEM_VALUE(bs::AutoCheckBox, BS_AUTOCHECKBOX);
SYSTEM_VALUE(bs::RadioButton, BS_RADIOBUTTON);
SYSTEM_VALUE(bs::ThreeState, BS_3STATE);
SYSTEM_VALUE(bs::TypeMask, BS_TYPEMASK);
SYSTEM_VALUE(es::Center, ES_CENTER);
SYSTEM_VALUE(es::Right, ES_RIGHT);
SYSTEM_VALUE(es::MultiLine, ES_MULTILINE);
SYSTEM_VALUE(es::UpperCase, ES_UPPERCASE);
SYSTEM_VALUE(es::LowerCase, ES_LOWERCASE);
SYSTEM_VALUE(es::Password, ES_PASSWORD);
SYSTEM_VALUE(es::AutoVScroll, ES_AUTOVSCROLL);
SYSTEM_VALUE(es::AutoHScroll, ES_AUTOHSCROLL);
SYSTEM_VALUE(es::NoHideSel, ES_NOHIDESEL);
SYSTEM_VALUE(es::OemConvert, ES_OEMCONVERT);
SYSTEM_VALUE(es::ReadOnly, ES_READONLY);
SYSTEM_VALUE(es::WantReturn, ES_WANTRETURN);
SYSTEM_VALUE(lbs::Notify, LBS_NOTIFY);
SYSTEM_VALUE(lbs::Sort, LBS_SORT);
SYSTEM_VALUE(lbs::MultipleSel, LBS_MULTIPLESEL);
SYSTEM_VALUE(lbs::OwnerDrawFixed, LBS_OWNERDRAWFIXED);
SYSTEM_VALUE(lbs::OwnerDrawVariable, LBS_OWNERDRAWVARIABLE);
SYSTEM_VALUE(lbs::HasStrings, LBS_HASSTRINGS);
SYSTEM_VALUE(lbs::UseTabStops, LBS_USETABSTOPS);
SYSTEM_VALUE(lbs::NoIntegralHeight, LBS_NOINTEGRALHEIGHT);
SYSTEM_VALUE(lbs::MultiColumn, LBS_MULTICOLUMN);
SYSTEM_VALUE(lbs::ExtendedSel, LBS_EXTENDEDSEL);
SYSTEM_VALUE(cbs::Simple, CBS_SIMPLE);
SYSTEM_VALUE(cbs::DropDown, CBS_DROPDOWN);
SYSTEM_VALUE(cbs::DropDownList, CBS_DROPDOWNLIST);
SYSTEM_VALUE(cbs::OwnerDrawFixed, CBS_OWNERDRAWFIXED);
SYSTEM_VALUE(cbs::OwnerDrawVariable, CBS_OWNERDRAWVARIABLE);
SYSTEM_VALUE(cbs::AutoHScroll, CBS_AUTOHSCROLL);
SYSTEM_VALUE(cbs::Sort, CBS_SORT);
SYSTEM_VALUE(cbs::HasStrings, CBS_HASSTRINGS);
SYSTEM_VALUE(cbs::OemConvert, CBS_OEMCONVERT);
SYSTEM_VALUE(cbs::UpperCase, CBS_UPPERCASE);
SYSTEM_VALUE(cbs::LowerCase, CBS_LOWERCASE);
SYSTEM_VALUE(tcs::MultiLine, TCS_MULTILINE);
SYSTEM_VALUE(sbs::Vert, SBS_VERT);
SYSTEM_VALUE(ss::Left, SS_LEFT);
SYSTEM_VALUE(ss::Center, SS_CENTER);
SYSTEM_VALUE(ss::Right, SS_RIGHT);
SYSTEM_VALUE(ss::BlackRect, SS_BLACKRECT);
SYSTEM_VALUE(ss::GrayRect, SS_GRAYRECT);
SYSTEM_VALUE(ss::WhiteRect, SS_WHITERECT);
SYSTEM_VALUE(ss::TypeMask, SS_TYPEMASK);
SYSTEM_VALUE(ss::NoPrefix, SS_NOPREFIX);
SYSTEM_VALUE(ss::Notify, SS_NOTIFY);
SYSTEM_VALUE(ds::SetFont, DS_SETFONT);
SYSTEM_VALUE(DblClksClassStyle, CS_DBLCLKS);
SYSTEM_VALUE(cs::VRedraw, CS_VREDRAW);
SYSTEM_VALUE(cs::HRedraw, CS_HREDRAW);
SYSTEM_VALUE(cs::DblClks, CS_DBLCLKS);
SYSTEM_VALUE(sc::Size, SC_SIZE);
SYSTEM_VALUE(sc::Minimize, SC_MINIMIZE);
SYSTEM_VALUE(sc::Maximize, SC_MAXIMIZE);
SYSTEM_VALUE(sc::Close, SC_CLOSE);
SYSTEM_VALUE(sc::TaskList, SC_TASKLIST);
SYSTEM_VALUE(sc::Restore, SC_RESTORE);
SYSTEM_VALUE(rdw::Invalidate, RDW_INVALIDATE);
SYSTEM_VALUE(rdw::InternalPaint, RDW_INTERNALPAINT);
SYSTEM_VALUE(rdw::Erase, RDW_ERASE);
SYSTEM_VALUE(rdw::Validate, RDW_VALIDATE);
SYSTEM_VALUE(rdw::AllChildren, RDW_ALLCHILDREN);
SYSTEM_VALUE(rdw::UpdateNow, RDW_UPDATENOW);
SYSTEM_VALUE(rdw::EraseNow, RDW_ERASENOW);
SYSTEM_VALUE(rdw::Frame, RDW_FRAME);
#undef SYSTEM_VALUE

namespace {

// The procedure of the classes registered here. CreateTargetWindow passes the target as the
// creation parameter, and WM_NCCREATE stores it in the window. Messages that come earlier, such as
// the first WM_GETMINMAXINFO, find no target and get the default handling.
LRESULT CALLBACK TargetWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  if (Msg == WM_NCCREATE) {
    auto* cs = reinterpret_cast<CREATESTRUCTW*>(LParam);
    SetWindowLongPtrW(Wnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
  }
  auto* target = reinterpret_cast<TWindowTarget*>(GetWindowLongPtrW(Wnd, GWLP_USERDATA));
  // The target was read just above, so it still receives this last message. Nothing here touches
  // it after that call, and later lookups find null.
  if (Msg == WM_NCDESTROY) SetWindowLongPtrW(Wnd, GWLP_USERDATA, 0);
  if (!target) return DefWindowProcW(Wnd, Msg, WParam, LParam);
  return target->WindowMessage(Wnd, Msg, WParam, LParam);
}

// A window of a system class led to its target: the target and the class's own procedure
// are properties of the window.
constexpr wchar_t TargetProp[] = L"TbxTarget";
constexpr wchar_t OriginalProcProp[] = L"TbxOrigProc";

// The procedure put over a system class's own one. With a target, that alone gets the message and
// reaches the class through DefaultWindowMsg; without one, the message goes straight to the class.
LRESULT CALLBACK SubclassWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* target = static_cast<TWindowTarget*>(GetPropW(Wnd, TargetProp));
  auto orig = reinterpret_cast<WNDPROC>(GetPropW(Wnd, OriginalProcProp));
  if (Msg == WM_NCDESTROY) {
    // The target passes the message on to the class while the properties still lead there.
    LRESULT r = target ? target->WindowMessage(Wnd, Msg, WParam, LParam)
                       : CallWindowProcW(orig, Wnd, Msg, WParam, LParam);
    // Only after the target has seen the message: DefaultWindowMsg needs OriginalProcProp to find
    // the class's procedure. Window properties have to be removed before the window is gone.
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
  // Found by the address of a function in this module, which also works when the code sits in a
  // DLL, where GetModuleHandle(nullptr) would give the program instead. The reference count stays
  // as it was.
  HMODULE m = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                         GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&TargetWndProc), &m);
  return m;
}

// The names that RegisterTargetClass has registered, kept so that a second window of a class does
// not register it again and UnregisterTargetClasses knows what to remove. There is no lock around
// the set.
std::set<std::u16string>& RegisteredClasses() {
  static std::set<std::u16string> registered;
  return registered;
}

// A brush handed over with the class parameters but not taken by a class; values up to 50
// are system colour indexes + 1, and system colour brushes ignore being deleted.
void DropClassBrush(uintptr_t Background) {
  // Zero, meaning no brush, falls under the limit as well. COLOR_BTNFACE, for example, is 15 and
  // arrives as 16, which is no handle to delete.
  constexpr uintptr_t LastColorValue = 50;
  if (Background > LastColorValue) DeleteObject(reinterpret_cast<HGDIOBJ>(Background));
}

// Takes over the brush: the class owns it once registration succeeds, and otherwise it is dropped
// here, so the caller must not delete it. For a name already registered the first style and brush
// stay, and the new ones have no effect.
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

// What CollectTop works with: Id is a thread id when ByThread is set, otherwise a process id, and
// Out gathers the matching windows.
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
  // TRUE keeps the enumeration going to the last window.
  return TRUE;
}

// The layers over a window's procedure: kept in a property of the window, the lowest
// first, above the procedure the window had before the first layer.
constexpr wchar_t LayersProp[] = L"TbxProcLayers";

// One such object belongs to each hooked window and is reached only through LayersProp.
// HookWindowProc makes it; it is deleted with the last layer or when the window is destroyed.
// Hooks are shared pointers so that one can outlive its own removal while it runs.
struct TProcLayers {
  WNDPROC Original = nullptr;
  std::vector<std::pair<uint32_t, std::shared_ptr<TWndProcHook>>> Layers;
};

// Skips 0 when the counter wraps, because HookWindowProc returns 0 for failure: after 0xFFFFFFFF
// comes 1.
uint32_t NextLayerId() {
  static uint32_t id = 0;
  if (++id == 0) ++id;
  return id;
}

LRESULT CALLBACK LayeredWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam);

// Calls layer Index (counted from the bottom) and, through Prev, the ones below it.
LRESULT CallLayer(TProcLayers* L, HWND Wnd, size_t Index, UINT Msg, WPARAM WParam,
                  LPARAM LParam) {
  // Copied out of L, as the layer called below may remove layers and so delete L; the lambda needs
  // the procedure even then.
  WNDPROC original = L->Original;
  // Below the lowest layer lies the procedure the window had before.
  if (Index == 0) return CallWindowProcW(original, Wnd, Msg, WParam, LParam);
  // Held while it runs: a layer may remove itself inside its own call.
  std::shared_ptr<TWndProcHook> hook = L->Layers[Index - 1].second;
  // Captures the window, the hook and the original procedure by value but not L, which may be gone
  // by the time the layer calls it.
  TWndProcPrev prev = [=](uint32_t M, uintptr_t W, intptr_t P) -> intptr_t {
    // Read again on each call, since the list can change while a layer runs. No property means
    // that all layers are gone.
    auto* now = static_cast<TProcLayers*>(GetPropW(Wnd, LayersProp));
    if (!now) return CallWindowProcW(original, Wnd, M, W, P);
    // The layers below this one now (some may have gone meanwhile).
    size_t below = 0;
    while (below < now->Layers.size() && now->Layers[below].second != hook) ++below;
    // The position of this hook is also the index of the layer below it, as indexes count from 1.
    // With layers A, B, C, the hook C is found at 2, and index 2 calls B. Had B been removed
    // meanwhile, C would be at 1, and index 1 calls A.
    return CallLayer(now, Wnd, below, M, W, P);
  };
  return (*hook)(Msg, WParam, LParam, prev);
}

// Starts at the top: Index is the number of layers, so the layer added last sees a message first
// and decides whether the ones below get it.
LRESULT CALLBACK LayeredWndProc(HWND Wnd, UINT Msg, WPARAM WParam, LPARAM LParam) {
  auto* l = static_cast<TProcLayers*>(GetPropW(Wnd, LayersProp));
  if (!l) return DefWindowProcW(Wnd, Msg, WParam, LParam);
  LRESULT r = CallLayer(l, Wnd, l->Layers.size(), Msg, WParam, LParam);
  if (Msg == WM_NCDESTROY) {
    // Fetched again instead of using l, since a layer may have unhooked itself during the call and
    // l may then be deleted. RemovePropW returns the pointer and takes it off the window in one
    // step.
    if (auto* left = static_cast<TProcLayers*>(RemovePropW(Wnd, LayersProp))) {
      SetWindowLongPtrW(Wnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(left->Original));
      delete left;
    }
  }
  return r;
}

} // namespace

// Adds a layer on top of the window's procedure and returns its id for UnhookWindowProc, or 0 for
// a null or dead window or an empty hook. Only the first layer changes the window's procedure;
// later ones just join the list.
uint32_t HookWindowProc(TWndHandle Wnd, TWndProcHook Hook) {
  if (!Wnd || !IsWindow(H(Wnd)) || !Hook) return 0;
  auto* l = static_cast<TProcLayers*>(GetPropW(H(Wnd), LayersProp));
  if (!l) {
    l = new TProcLayers;
    l->Original = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(H(Wnd), GWLP_WNDPROC));
    // The property goes in before the procedure is swapped: LayeredWndProc without it would send
    // messages to DefWindowProcW and pass over the window's own procedure.
    SetPropW(H(Wnd), LayersProp, l);
    SetWindowLongPtrW(H(Wnd), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(LayeredWndProc));
  }
  uint32_t id = NextLayerId();
  l->Layers.emplace_back(id, std::make_shared<TWndProcHook>(std::move(Hook)));
  return id;
}

// Removes the layer with this id, wherever it is in the stack. False means that the window is
// gone, has no layers or does not know the id.
bool UnhookWindowProc(TWndHandle Wnd, uint32_t Layer) {
  if (!Wnd || !IsWindow(H(Wnd))) return false;
  auto* l = static_cast<TProcLayers*>(GetPropW(H(Wnd), LayersProp));
  if (!l) return false;
  auto it = std::find_if(l->Layers.begin(), l->Layers.end(),
                         [Layer](const auto& e) { return e.first == Layer; });
  if (it == l->Layers.end()) return false;
  // Frees only the list's reference; a call of this layer that is still running holds its own. If
  // another procedure now sits over ours, the empty object stays, and LayeredWndProc passes
  // messages on to the original until the window is destroyed.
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
  // The position zeros are ignored because of SWP_NOMOVE.
  SetWindowPos(H(Wnd), nullptr, 0, 0, Width, Height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void RedrawWindowWith(TWndHandle Wnd, uint32_t Flags) {
  RedrawWindow(H(Wnd), nullptr, nullptr, Flags);
}

// The outputs are written only on success; on false they keep what the caller had in them.
bool WindowBorders(TWndHandle Wnd, TRect& WindowRect, int32_t& CxBorders, int32_t& CyBorders) {
  WINDOWINFO wi{};
  wi.cbSize = sizeof wi;
  if (!GetWindowInfo(H(Wnd), &wi)) return false;
  WindowRect = FromRECT(wi.rcWindow);
  CxBorders = static_cast<int32_t>(wi.cxWindowBorders);
  CyBorders = static_cast<int32_t>(wi.cyWindowBorders);
  return true;
}

// Creates a window whose messages go to Target, and takes over the brush in ClassBackground
// whatever the outcome. The window does not own Target: the object must live as long as messages
// can arrive, or be detached first where that is possible.
TWndHandle CreateTargetWindow(const TWindowCreateParams& P, TWindowTarget* Target) {
  // The same argument of CreateWindowExW is an id for a child window but a menu handle for others,
  // so the id is passed only with WS_CHILD.
  HMENU id = (P.Style & WS_CHILD) ? reinterpret_cast<HMENU>(P.Id) : nullptr;
  if (P.SystemClass) {
    // A system class already has its background, so the brush is not needed.
    DropClassBrush(P.ClassBackground);
    HWND w = CreateWindowExW(P.ExStyle, W(P.WinClassName), W(P.Caption), P.Style, P.X, P.Y,
                             P.Width, P.Height, H(P.WndParent), id, ThisInstance(), nullptr);
    if (!w) return nullptr;
    // The target is tied on after creation, so a system class handles WM_NCCREATE and WM_CREATE
    // alone and the target does not see them. Both properties must be there before SubclassWndProc
    // takes over, since it reads them on every message.
    SetPropW(w, OriginalProcProp, reinterpret_cast<HANDLE>(GetWindowLongPtrW(w, GWLP_WNDPROC)));
    SetPropW(w, TargetProp, static_cast<HANDLE>(Target));
    SetWindowLongPtrW(w, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassWndProc));
    return w;
  }
  if (!RegisterTargetClass(P.WinClassName, P.ClassStyle, P.ClassBackground)) return nullptr;
  // Target travels as the creation parameter, so here, unlike with a system class, the target gets
  // the creation messages from WM_NCCREATE on.
  return CreateWindowExW(P.ExStyle, W(P.WinClassName), W(P.Caption), P.Style, P.X, P.Y, P.Width,
                         P.Height, H(P.WndParent), id, ThisInstance(), Target);
}

// Looks among this module's classes first and then among the system's. The outputs stay untouched
// when neither knows the name.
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

// May be a brush handle or a system colour index + 1, as with the background of a class at
// registration.
uintptr_t WindowClassBackground(TWndHandle Wnd) {
  return static_cast<uintptr_t>(GetClassLongPtrW(H(Wnd), GCLP_HBRBACKGROUND));
}

TWndHandle WindowAbove(TWndHandle Wnd) { return GetWindow(H(Wnd), GW_HWNDPREV); }

// The system refuses to unregister a class that still has windows, so they must be destroyed
// first. The set is emptied whatever the outcome.
void UnregisterTargetClasses() {
  for (const std::u16string& name : RegisteredClasses()) UnregisterClassW(W(name), ThisInstance());
  RegisteredClasses().clear();
}

// The default handling for a target to fall back on. For a subclassed window that is the procedure
// saved in OriginalProcProp; calling the window's current procedure instead would lead back to the
// target without end.
intptr_t DefaultWindowMsg(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  if (auto orig = reinterpret_cast<WNDPROC>(GetPropW(H(Wnd), OriginalProcProp)))
    return CallWindowProcW(orig, H(Wnd), Msg, WParam, LParam);
  return DefWindowProcW(H(Wnd), Msg, WParam, LParam);
}

// Finds the target of a window, or null for windows that are not led by this code. The window's
// procedure tells where the target is kept, so it is compared first.
TWindowTarget* TargetOfWindow(TWndHandle Wnd) {
  if (!Wnd || !IsWindow(H(Wnd))) return nullptr;
  LONG_PTR proc = GetWindowLongPtrW(H(Wnd), GWLP_WNDPROC);
  // Under layers the procedure that matters is the one they were put over.
  if (proc == reinterpret_cast<LONG_PTR>(LayeredWndProc))
    if (auto* l = static_cast<TProcLayers*>(GetPropW(H(Wnd), LayersProp)))
      proc = reinterpret_cast<LONG_PTR>(l->Original);
  if (proc == reinterpret_cast<LONG_PTR>(SubclassWndProc))
    return static_cast<TWindowTarget*>(GetPropW(H(Wnd), TargetProp));
  // In a foreign window GWLP_USERDATA can hold anything, so it is read as a target only when the
  // procedure is ours.
  if (proc != reinterpret_cast<LONG_PTR>(TargetWndProc)) return nullptr;
  return reinterpret_cast<TWindowTarget*>(GetWindowLongPtrW(H(Wnd), GWLP_USERDATA));
}

// Leads an existing window to Target. Fails for a null or dead window and for one that already has
// a target. As in CreateTargetWindow, the window does not own the target.
bool AttachTargetWindow(TWndHandle Wnd, TWindowTarget* Target) {
  if (!Wnd || !IsWindow(H(Wnd)) || TargetOfWindow(Wnd)) return false;
  LONG_PTR proc = GetWindowLongPtrW(H(Wnd), GWLP_WNDPROC);
  // If SubclassWndProc is already in place, the saved procedure must stay: saving the current one
  // would make SubclassWndProc its own original and call itself without end.
  if (proc != reinterpret_cast<LONG_PTR>(SubclassWndProc)) {
    SetPropW(H(Wnd), OriginalProcProp, reinterpret_cast<HANDLE>(proc));
    SetWindowLongPtrW(H(Wnd), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(SubclassWndProc));
  }
  SetPropW(H(Wnd), TargetProp, static_cast<HANDLE>(Target));
  return true;
}

void DetachTargetWindow(TWndHandle Wnd) {
  if (!Wnd || !IsWindow(H(Wnd))) return;
  // Works only while SubclassWndProc is the window's current procedure. If layers or another
  // subclass lie over it, nothing changes and the target stays attached, so layers added later
  // have to be removed first.
  if (GetWindowLongPtrW(H(Wnd), GWLP_WNDPROC) != reinterpret_cast<LONG_PTR>(SubclassWndProc))
    return;
  auto orig = reinterpret_cast<LONG_PTR>(GetPropW(H(Wnd), OriginalProcProp));
  // The procedure goes back before the properties are removed; in the other order a message in
  // between would find no original procedure to call.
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

namespace {
bool IsWrapBlank(wchar_t C) { return C == L' ' || C == L'\t' || C == L'\r' || C == L'\n'; }

// The classic edit control's word breaks, with blanks as the only delimiters: the start of
// the word left of Index, the start of the next word right of it, or whether Index is on a
// blank. Count is the text's length.
int CALLBACK BlankWordBreak(LPWSTR Text, int Index, int Count, int Action) {
  if (!Text || Count <= 0) return 0;
  // Keeps Index inside the text, so the loops below stay within Count characters.
  Index = std::clamp(Index, 0, Count);
  switch (Action) {
  case WB_LEFT:
    // Steps back one first, so that a call from a word's start finds the word before it. In "ab
    // cd", 5 gives 3, and 3 gives 0: back over the blank, then to the start of "ab".
    if (Index > 0) --Index;
    while (Index > 0 && IsWrapBlank(Text[Index])) --Index;
    while (Index > 0 && !IsWrapBlank(Text[Index - 1])) --Index;
    return Index;
  // Passes the rest of the word and then the blanks behind it: in "ab cd", 0 runs to 2 and ends at
  // 3. Without a further word the result is Count.
  case WB_RIGHT:
    while (Index < Count && !IsWrapBlank(Text[Index])) ++Index;
    while (Index < Count && IsWrapBlank(Text[Index])) ++Index;
    return Index;
  case WB_ISDELIMITER:
    // The position behind the last character is no blank, and Text must not be read there.
    return Index < Count && IsWrapBlank(Text[Index]);
  default:
    return 0;
  }
}
} // namespace

// The control keeps the address of BlankWordBreak, so this module must stay loaded as long as the
// control exists.
void WrapEditAtBlanksOnly(TWndHandle Edit) {
  SendMessageW(H(Edit), EM_SETWORDBREAKPROC, 0, reinterpret_cast<LPARAM>(&BlankWordBreak));
}

// True means only that the message was queued, not that it has been handled.
bool PostWindowMsg(TWndHandle Wnd, uint32_t Msg, uintptr_t WParam, intptr_t LParam) {
  return PostMessageW(H(Wnd), Msg, WParam, LParam);
}

// Takes at most one message off this thread's queue; false means that the queue was empty.
// PreTranslate sees it before dispatch and can consume it by returning true.
bool ProcessOneMessage(const std::function<bool(const TQueuedMsg&)>& PreTranslate, bool& Quit) {
  MSG m;
  if (!PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) return false;
  if (m.message == WM_QUIT) {
    // Only ever set to true here, so the caller has to start with false. WM_QUIT is taken off the
    // queue, and an outer loop that needs it must have it posted again.
    Quit = true;
    return true;
  }
  if (PreTranslate && PreTranslate(TQueuedMsg{m.hwnd, m.message, m.wParam, m.lParam})) return true;
  TranslateMessage(&m);
  DispatchMessageW(&m);
  return true;
}

// WaitMessage sleeps until something new arrives and does not wake for messages already looked at,
// so the queue should be emptied with ProcessOneMessage before.
void WaitForMessage() { WaitMessage(); }

TWndHandle ParentOrOwnerOf(TWndHandle Wnd) {
  // Child windows have a parent and the others an owner; GA_PARENT would give the desktop for a
  // top-level window.
  if (GetWindowLongW(H(Wnd), GWL_STYLE) & WS_CHILD) return GetAncestor(H(Wnd), GA_PARENT);
  return GetWindow(H(Wnd), GW_OWNER);
}
TWndHandle ParentWindowOf(TWndHandle Wnd) {
  HWND p = GetAncestor(H(Wnd), GA_PARENT);
  // The desktop is the parent of top-level windows, and here that counts as having none.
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
  // One more than the length, for the terminator that GetWindowTextW writes.
  std::u16string s(n + 1, u'\0');
  n = GetWindowTextW(H(Wnd), reinterpret_cast<LPWSTR>(s.data()), n + 1);
  // The reported length may be larger than the real one, so the count actually copied decides; a
  // failure leaves an empty string.
  s.resize(n > 0 ? n : 0);
  return s;
}

void SetWindowTextOf(TWndHandle Wnd, const std::u16string& Text) { SetWindowTextW(H(Wnd), W(Text)); }
uint32_t WindowStyle(TWndHandle Wnd) { return GetWindowLongW(H(Wnd), GWL_STYLE); }
uint32_t WindowExStyle(TWndHandle Wnd) { return GetWindowLongW(H(Wnd), GWL_EXSTYLE); }
// Changes the style bits only. The system caches frame data, so a new border or caption shows
// after a SetWindowPos with SWP_FRAMECHANGED.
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
  // Indexed by the numeric value of Cmd, so the order must follow TShowCmd. Only the values 0 to 5
  // have an entry, and there is no range check.
  static const int cmds[] = {SW_HIDE, SW_SHOWNORMAL, SW_SHOW, SW_SHOWNA, SW_SHOWMINIMIZED,
                             SW_SHOWMAXIMIZED};
  ShowWindow(H(Wnd), cmds[static_cast<int>(Cmd)]);
}

void SetWindowBounds(TWndHandle Wnd, const TRect& R, bool Repaint) {
  MoveWindow(H(Wnd), R.Left, R.Top, R.Width(), R.Height(), Repaint);
}

TRect ClientRectOf(TWndHandle Wnd) {
  // Zeroed, so a failed call gives an empty rectangle.
  RECT r{};
  GetClientRect(H(Wnd), &r);
  return FromRECT(r);
}

bool SetNormalPlacement(TWndHandle Wnd, const TRect& R, bool Hidden) {
  WINDOWPLACEMENT wp{};
  wp.length = sizeof wp;
  // Read first so that the fields not set below, such as the minimized and maximized positions,
  // are written back as they were.
  if (!GetWindowPlacement(H(Wnd), &wp)) return false;
  // For a top-level window without WS_EX_TOOLWINDOW these are workspace coordinates: they differ
  // from screen coordinates when the taskbar is at the top or left.
  wp.rcNormalPosition = ToRECT(R);
  // GetWindowPlacement does not report that a window is hidden, so without SW_HIDE writing the
  // placement back would show it.
  if (Hidden) wp.showCmd = SW_HIDE;
  return SetWindowPlacement(H(Wnd), &wp);
}

// The system lets only the thread that created a window destroy it.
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

// SWP_NOOWNERZORDER leaves the owner where it is; otherwise it could move in the order along with
// this window.
void SetTopMost(TWndHandle Wnd, bool TopMost) {
  SetWindowPos(H(Wnd), TopMost ? HWND_TOPMOST : HWND_NOTOPMOST, 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// Wnd goes directly below Insert. A null Insert equals HWND_TOP and puts it at the top.
void PlaceWindowAfter(TWndHandle Wnd, TWndHandle Insert) {
  SetWindowPos(H(Wnd), H(Insert), 0, 0, 0, 0,
               SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_NOOWNERZORDER);
}

// The leading :: picks the system's function; without it the name would find this very function
// and recurse.
void BringWindowToTop(TWndHandle Wnd) { ::BringWindowToTop(H(Wnd)); }

bool SystemMenuCloseEnabled(TWndHandle Wnd) {
  HMENU menu = GetSystemMenu(H(Wnd), FALSE);
  if (!menu) return false;
  UINT state = GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND);
  // GetMenuState answers -1 when the command is not in the menu, for instance after
  // DeleteSystemMenuCommand; that counts as not enabled.
  return state != static_cast<UINT>(-1) && !(state & (MF_DISABLED | MF_GRAYED));
}

void DeleteSystemMenuCommand(TWndHandle Wnd, uint32_t Command) {
  if (HMENU menu = GetSystemMenu(H(Wnd), FALSE)) DeleteMenu(menu, Command, MF_BYCOMMAND);
}

// Positions count from 0 and include separators. Those behind a deleted item move up by one, so
// several are best deleted from the highest down.
void DeleteSystemMenuPosition(TWndHandle Wnd, int32_t Position) {
  if (HMENU menu = GetSystemMenu(H(Wnd), FALSE))
    DeleteMenu(menu, static_cast<UINT>(Position), MF_BYPOSITION);
}

void AppendSystemMenuItem(TWndHandle Wnd, uint32_t Command, std::u16string_view Text) {
  HMENU menu = GetSystemMenu(H(Wnd), FALSE);
  if (!menu) return;
  // An empty text stands for a separator, and Command is then ignored.
  if (Text.empty()) {
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    return;
  }
  // A view need not end in a zero, which AppendMenuW relies on, so the text is copied.
  const std::u16string text(Text);
  AppendMenuW(menu, MF_STRING, Command, reinterpret_cast<LPCWSTR>(text.c_str()));
}

// Lists the items from the top, for a window without a system menu as an empty list. Texts are cut
// to 255 characters, and an item that opens a submenu has the id 0xFFFFFFFF, the system's -1.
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
  // GW_CHILD gives the topmost child and GW_HWNDNEXT the one below it, so the topmost comes first.
  // Children of children are not included.
  for (HWND w = GetWindow(H(Parent), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT)) r.push_back(w);
  return r;
}

bool StartWindowTimer(TWndHandle Wnd, uintptr_t Id, uint32_t Ms) {
  // With no callback the timer arrives as WM_TIMER. Starting an Id that already runs on the window
  // replaces that timer.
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

// The outputs are written only on success. WorkArea is Bounds without the taskbar and docked bars.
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
  // The origin is negative when a monitor lies left of or above the primary one. Two 1920 wide
  // side by side, the primary on the right, give x = -1920 and a right edge of -1920 + 3840 =
  // 1920.
  int x = GetSystemMetrics(SM_XVIRTUALSCREEN), y = GetSystemMetrics(SM_YVIRTUALSCREEN);
  return TRect{x, y, x + GetSystemMetrics(SM_CXVIRTUALSCREEN),
               y + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void ReleaseMouseCapture() { ReleaseCapture(); }

namespace {
// The high bit of the 16-bit result means down and makes it negative. The low bit, the toggle
// state of keys such as Caps Lock, does not count.
bool SystemKeyState(uint32_t Key) { return GetKeyState(static_cast<int>(Key)) < 0; }
// Any set bit counts, so this can also be true for a key pressed since the last query and released
// again.
bool SystemAsyncKeyState(uint32_t Key) { return GetAsyncKeyState(static_cast<int>(Key)) != 0; }
void SystemSleep(uint32_t Ms) { Sleep(Ms); }
} // namespace

// KeyIsDown, AsyncKeyIsDown, SleepMs and CursorPos call through these pointers, so a replacement
// changes every caller that uses them. They are called without a null check and have to point at a
// function at all times.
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

// Wnd must be a scroll bar control itself (SB_CTL). The result is the full 32-bit position during
// a drag, whereas the scroll messages carry only 16 bits; on failure it is 0.
int32_t ScrollBarTrackPos(TWndHandle Wnd) {
  SCROLLINFO si{};
  si.cbSize = sizeof si;
  si.fMask = SIF_ALL;
  return GetScrollInfo(H(Wnd), SB_CTL, &si) ? si.nTrackPos : 0;
}

// Shows a menu at a screen position, waits for the user and returns the index of the chosen item,
// or -1 when nothing was chosen or no menu could be made.
int32_t TrackPopupItems(TWndHandle Owner, const std::vector<TPopupItem>& Items, TPoint At) {
  HMENU menu = CreatePopupMenu();
  if (!menu) return -1;
  // Ids start at 1 because TrackPopupMenu returns 0 for no choice: the third item has id 3 and
  // comes back as index 2, and 0 becomes -1.
  for (size_t i = 0; i < Items.size(); ++i)
    AppendMenuW(menu, MF_STRING | (Items[i].Enabled ? 0 : MF_GRAYED), i + 1, W(Items[i].Caption));
  // TPM_RETURNCMD returns the id, and TPM_NONOTIFY keeps the owner from getting menu messages as
  // well. The call runs its own message loop, so other windows' handlers can run before it
  // returns.
  int chosen = TrackPopupMenu(menu, TPM_RETURNCMD | TPM_NONOTIFY | TPM_RIGHTBUTTON, At.X, At.Y, 0,
                              H(Owner), nullptr);
  DestroyMenu(menu);
  return chosen - 1;
}

// Moves and shows the windows in one step, so that they do not appear to move one after another.
// All of them must have the same parent.
void MoveWindowsShown(const std::vector<std::pair<TWndHandle, TRect>>& Moves) {
  HDWP dwp = BeginDeferWindowPos(static_cast<int>(Moves.size()));
  for (const auto& [wnd, r] : Moves)
    if (dwp)
      dwp = DeferWindowPos(dwp, H(wnd), nullptr, r.Left, r.Top, r.Width(), r.Height(),
                           SWP_NOACTIVATE | SWP_NOZORDER | SWP_SHOWWINDOW);
  // Each DeferWindowPos may return a new handle, and null means that the batch is lost; then the
  // rest is skipped and EndDeferWindowPos must not be called.
  if (dwp) EndDeferWindowPos(dwp);
}

std::u16string ClipboardText() {
  std::u16string text;
  if (!OpenClipboard(nullptr)) return text;
  // The handle belongs to the clipboard: it must not be freed and is valid only until
  // CloseClipboard, so the text is copied out first.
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

// The CF_TEXT bytes as they are, with no conversion from their code page. The system makes this
// format itself when only Unicode text was put on the clipboard.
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
  // Room for the text and its closing zero: "abc" takes 4 units, or 8 bytes. The clipboard
  // requires memory allocated as movable.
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
  // After a successful SetClipboardData the system owns the block, and freeing it would break the
  // clipboard; only a refused block is still ours.
  if (!ok) GlobalFree(h);
  return ok;
}

void Beep(uint32_t IconFlags) { MessageBeep(IconFlags); }

} // namespace plat
