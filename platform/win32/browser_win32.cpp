/*
 * Opens a web address in a browser through COM automation, and supplies the thread start-up and
 * class registration calls that COM needs. OpenBrowserWindow holds COM with a scope object,
 * creates the application object, shows it and navigates. Each HRESULT on that path goes through
 * ComCheck, which turns a failure into an Exception carrying the system's message. Cleanup is left
 * to destructors, so the order in which the locals are declared matters.
 */
#include <windows.h>

#include <exdisp.h>
#include <objbase.h>
#include <oleauto.h>

#include "platform/browser.h"
#include "platform/exception.h"
#include "platform/format.h"

namespace plat {

namespace {

std::u16string ComErrorText(HRESULT Hr) {
  wchar_t* buf = nullptr;
  DWORD n = FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
      nullptr, static_cast<DWORD>(Hr), 0, reinterpret_cast<wchar_t*>(&buf), 0, nullptr);
  std::u16string text;
  if (n && buf) {
    text.assign(buf, buf + n);
    // System messages usually end in a line break, which would spoil the text of an exception.
    while (!text.empty() && (text.back() == u'\r' || text.back() == u'\n' || text.back() == u' '))
      text.pop_back();
  }
  if (buf) LocalFree(buf);
  // Codes without a system message still get a text: E_FAIL, for one, would read "OLE error
  // 80004005".
  if (text.empty()) text = Format(u"OLE error %.8X", {static_cast<unsigned>(Hr)});
  return text;
}

void ComCheck(HRESULT Hr) {
  if (FAILED(Hr)) throw Exception(ComErrorText(Hr));
}

struct TBStr {
  BSTR S;
  explicit TBStr(const std::u16string& T)
      : S(SysAllocStringLen(reinterpret_cast<const OLECHAR*>(T.data()),
                            static_cast<UINT>(T.size()))) {
    // Throwing here skips the destructor, which is harmless because S is null and nothing was
    // allocated.
    if (!S) ComCheck(E_OUTOFMEMORY);
  }
  ~TBStr() { SysFreeString(S); }
  TBStr(const TBStr&) = delete;
  TBStr& operator=(const TBStr&) = delete;
};

// COM on this thread for the length of one call, when nobody started it yet.
struct TComScope {
  bool Started;
  // Started is false when the thread already runs in another apartment model; an uninit then would
  // undo somebody else's start.
  TComScope() : Started(ComInitThread()) {}
  ~TComScope() {
    if (Started) ComDoneThread();
  }
  TComScope(const TComScope&) = delete;
  TComScope& operator=(const TComScope&) = delete;
};

} // namespace

bool ComInitThread() {
  HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
  return SUCCEEDED(hr); // S_FALSE too: each successful call is paired with an uninit
}

void ComDoneThread() { CoUninitialize(); }

bool ComRegisterClassObject(const TGuid& ClassId, IUnknownIntf* Factory, uint32_t& Cookie) {
  DWORD cookie = 0;
  HRESULT hr = CoRegisterClassObject(
      reinterpret_cast<const CLSID&>(ClassId), reinterpret_cast<IUnknown*>(Factory),
      CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &cookie);
  Cookie = cookie;
  return SUCCEEDED(hr);
}

void ComRevokeClassObject(uint32_t Cookie) { CoRevokeClassObject(Cookie); }

void OpenBrowserWindow(const std::u16string& Url) {
  TComScope com;
  IWebBrowserApp* app = nullptr;
  ComCheck(CoCreateInstance(reinterpret_cast<const CLSID&>(ClsidBrowserApp), nullptr,
                            CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER,
                            reinterpret_cast<const IID&>(IidWebBrowserApp),
                            reinterpret_cast<void**>(&app)));
  // Declared after com, so it is destroyed first: the interface must be released before COM ends
  // on this thread. P cannot be null, since ComCheck has thrown by then.
  struct TRelease {
    IWebBrowserApp* P;
    ~TRelease() { P->Release(); }
  } release{app};

  ComCheck(app->put_Visible(VARIANT_TRUE));
  TBStr url(Url), frame(u"");
  VARIANT flags, target, post, headers;
  // VariantInit leaves VT_EMPTY, and post and headers stay that way, meaning no form data and no
  // extra headers.
  VariantInit(&flags);
  VariantInit(&target);
  VariantInit(&post);
  VariantInit(&headers);
  flags.vt = VT_I4;
  flags.lVal = 0;
  target.vt = VT_BSTR;
  // The string is still owned by frame, so target must not be passed to VariantClear, which would
  // free it a second time.
  target.bstrVal = frame.S;
  ComCheck(app->Navigate(url.S, &flags, &target, &post, &headers));
}

} // namespace plat
