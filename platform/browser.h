// A new, visible web-browser window on an address, and the automation interface of the
// browser application through which the Windows build drives it.
#pragma once
#include <cstdint>
#include <string>

#include "platform/com.h"

namespace plat {

// The browser application object and its web-browser application interface.
inline constexpr TGuid ClsidBrowserApp = {
    0x0002DF01, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
inline constexpr TGuid IidWebBrowserApp = {
    0x0002DF05, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// Opens Url in a new, visible browser window and leaves it to the user. The Windows build
// creates the browser application object through COM; the native build starts the program
// named by the BROWSER environment variable, else xdg-open, with the address as its one
// argument (no shell ever sees it). Raises Exception when no browser can be created or
// driven.
void OpenBrowserWindow(const std::u16string& Url);

// ---- The automation interface, for code that stands in for the browser (tests) ----

// An automation value: 16 bytes, 24 with 8-byte pointers.
struct TVariantRec {
  uint16_t VType;
  uint16_t Reserved[3];
  union {
    int32_t VInt;
    char16_t* VStr;
    void* VPtr;
    uint8_t Raw[2 * sizeof(void*)];
  };
};
static_assert(sizeof(TVariantRec) == 8 + 2 * sizeof(void*));
inline constexpr uint16_t VtEmpty = 0, VtI4 = 3, VtBStr = 8;
inline constexpr int16_t VariantTrue = -1;

// The dispatch interface's four methods, then the web browser's, then the browser
// application's, in their fixed order. Texts are automation strings (BSTR).
struct IWebBrowserAppIntf : IUnknownIntf {
  // IDispatch
  virtual THResult TBX_STDCALL GetTypeInfoCount(uint32_t* Count) = 0;
  virtual THResult TBX_STDCALL GetTypeInfo(uint32_t Index, uint32_t Lcid, void** Info) = 0;
  virtual THResult TBX_STDCALL GetIDsOfNames(const TGuid& Iid, char16_t** Names, uint32_t Count,
                                             uint32_t Lcid, int32_t* DispIds) = 0;
  virtual THResult TBX_STDCALL Invoke(int32_t DispId, const TGuid& Iid, uint32_t Lcid,
                                      uint16_t Flags, void* Params, TVariantRec* Result,
                                      void* ExcepInfo, uint32_t* ArgErr) = 0;
  // IWebBrowser
  virtual THResult TBX_STDCALL GoBack() = 0;
  virtual THResult TBX_STDCALL GoForward() = 0;
  virtual THResult TBX_STDCALL GoHome() = 0;
  virtual THResult TBX_STDCALL GoSearch() = 0;
  virtual THResult TBX_STDCALL Navigate(char16_t* Url, TVariantRec* Flags,
                                        TVariantRec* TargetFrameName, TVariantRec* PostData,
                                        TVariantRec* Headers) = 0;
  virtual THResult TBX_STDCALL Refresh() = 0;
  virtual THResult TBX_STDCALL Refresh2(TVariantRec* Level) = 0;
  virtual THResult TBX_STDCALL Stop() = 0;
  virtual THResult TBX_STDCALL get_Application(void** Disp) = 0;
  virtual THResult TBX_STDCALL get_Parent(void** Disp) = 0;
  virtual THResult TBX_STDCALL get_Container(void** Disp) = 0;
  virtual THResult TBX_STDCALL get_Document(void** Disp) = 0;
  virtual THResult TBX_STDCALL get_TopLevelContainer(int16_t* Value) = 0;
  virtual THResult TBX_STDCALL get_Type(char16_t** Type) = 0;
  virtual THResult TBX_STDCALL get_Left(int32_t* Value) = 0;
  virtual THResult TBX_STDCALL put_Left(int32_t Value) = 0;
  virtual THResult TBX_STDCALL get_Top(int32_t* Value) = 0;
  virtual THResult TBX_STDCALL put_Top(int32_t Value) = 0;
  virtual THResult TBX_STDCALL get_Width(int32_t* Value) = 0;
  virtual THResult TBX_STDCALL put_Width(int32_t Value) = 0;
  virtual THResult TBX_STDCALL get_Height(int32_t* Value) = 0;
  virtual THResult TBX_STDCALL put_Height(int32_t Value) = 0;
  virtual THResult TBX_STDCALL get_LocationName(char16_t** Name) = 0;
  virtual THResult TBX_STDCALL get_LocationURL(char16_t** Url) = 0;
  virtual THResult TBX_STDCALL get_Busy(int16_t* Value) = 0;
  // IWebBrowserApp
  virtual THResult TBX_STDCALL Quit() = 0;
  virtual THResult TBX_STDCALL ClientToWindow(int32_t* X, int32_t* Y) = 0;
  virtual THResult TBX_STDCALL PutProperty(char16_t* Name, TVariantRec Value) = 0;
  virtual THResult TBX_STDCALL GetProperty(char16_t* Name, TVariantRec* Value) = 0;
  virtual THResult TBX_STDCALL get_Name(char16_t** Name) = 0;
  virtual THResult TBX_STDCALL get_HWND(intptr_t* Wnd) = 0;
  virtual THResult TBX_STDCALL get_FullName(char16_t** Name) = 0;
  virtual THResult TBX_STDCALL get_Path(char16_t** Path) = 0;
  virtual THResult TBX_STDCALL get_Visible(int16_t* Value) = 0;
  virtual THResult TBX_STDCALL put_Visible(int16_t Value) = 0;

protected:
  ~IWebBrowserAppIntf() = default;
};

// Class objects of this process (the Windows build only; the native build answers false).
// COM must be initialised on the thread: ComInitThread answers whether to call
// ComDoneThread afterwards.
bool ComInitThread();
void ComDoneThread();
bool ComRegisterClassObject(const TGuid& ClassId, IUnknownIntf* Factory, uint32_t& Cookie);
void ComRevokeClassObject(uint32_t Cookie);

} // namespace plat
