// The system halves' conversions between the platform's neutral handles, texts and rectangles
// and the system's own types: one definition for every source of the Windows build.
#pragma once
#include <windows.h>

#include <cwchar>
#include <string>
#include <string_view>

#include "platform/rect.h"
#include "platform/resources.h"

namespace plat {

inline HWND H(void* Wnd) { return static_cast<HWND>(Wnd); }
inline HDC D(void* DC) { return static_cast<HDC>(DC); }

// A text as the system's wide string, valid while S lives.
inline LPCWSTR W(const std::u16string& S) { return reinterpret_cast<LPCWSTR>(S.c_str()); }
inline LPCWSTR W(const char16_t* S) { return reinterpret_cast<LPCWSTR>(S); }
// A copy of a text as the system's wide string.
inline std::wstring WStr(std::u16string_view S) { return std::wstring(S.begin(), S.end()); }
inline std::u16string U(const wchar_t* S, size_t N) {
  return std::u16string(reinterpret_cast<const char16_t*>(S), N);
}
inline std::u16string U(const wchar_t* S) { return U(S, wcslen(S)); }

inline RECT ToRECT(const TRect& R) { return RECT{R.Left, R.Top, R.Right, R.Bottom}; }
inline TRect FromRECT(const RECT& R) { return TRect{R.left, R.top, R.right, R.bottom}; }

inline LPCWSTR AsResName(const TResName& N) {
  return N.IsInt() ? MAKEINTRESOURCEW(N.Id) : reinterpret_cast<LPCWSTR>(N.Name.c_str());
}

} // namespace plat
