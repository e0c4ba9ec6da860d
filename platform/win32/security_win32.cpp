#include <aclapi.h>
#include <windows.h>

#include <memory>

#include "platform/security.h"

namespace plat {

namespace {

struct TLocalFree {
  void operator()(void* p) const {
    if (p) LocalFree(p);
  }
};

} // namespace

std::optional<std::u16string> WellKnownGroupName(TWellKnownGroup Group) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sid;
  WELL_KNOWN_SID_TYPE type = Group == TWellKnownGroup::Everyone ? WinWorldSid : WinBuiltinUsersSid;
  if (!CreateWellKnownSid(type, nullptr, sid, &sidSize)) return std::nullopt;
  wchar_t name[129], domain[256];
  DWORD nameLen = 129, domainLen = 256;
  SID_NAME_USE use;
  if (!LookupAccountSidW(nullptr, sid, name, &nameLen, domain, &domainLen, &use))
    return std::nullopt;
  return std::u16string(reinterpret_cast<const char16_t*>(name), nameLen);
}

bool GrantAccess(const std::u16string& Path, uint32_t AccessMask, const std::u16string& AccountName,
                 bool InheritToChildren) {
  if (Path.empty()) return false;
  std::wstring path(Path.begin(), Path.end());
  std::wstring account = AccountName.empty() ? std::wstring(L"CURRENT_USER")
                                             : std::wstring(AccountName.begin(), AccountName.end());
  PACL oldDacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &oldDacl, nullptr, &sd) != ERROR_SUCCESS)
    return false;
  std::unique_ptr<void, TLocalFree> sdOwner(sd);

  EXPLICIT_ACCESSW ea{};
  ea.grfAccessPermissions = AccessMask;
  ea.grfAccessMode = SET_ACCESS;
  ea.grfInheritance = InheritToChildren ? SUB_CONTAINERS_AND_OBJECTS_INHERIT : NO_INHERITANCE;
  ea.Trustee.TrusteeForm = TRUSTEE_IS_NAME;
  ea.Trustee.TrusteeType = TRUSTEE_IS_UNKNOWN;
  ea.Trustee.ptstrName = account.data();
  PACL newDacl = nullptr;
  if (SetEntriesInAclW(1, &ea, oldDacl, &newDacl) != ERROR_SUCCESS) return false;
  std::unique_ptr<void, TLocalFree> daclOwner(newDacl);
  return SetNamedSecurityInfoW(path.data(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                               nullptr, newDacl, nullptr) == ERROR_SUCCESS;
}

} // namespace plat
