/*
 * Reads and changes the access lists of files and folders, and finds the local names of well-known
 * groups. Accounts are passed by name because built-in groups are named differently in different
 * Windows languages: a name from WellKnownGroupName can go to GrantAccess to write an entry and to
 * ExplicitAccessOf to read it back. Failures come back as false or nullopt.
 */
#include <aclapi.h>
#include <windows.h>

#include <memory>

#include "platform/security.h"

namespace plat {

namespace {

// Frees what the security calls allocate with LocalAlloc, on every way out of a function.
struct TLocalFree {
  void operator()(void* p) const {
    if (p) LocalFree(p);
  }
};

} // namespace

std::optional<std::u16string> WellKnownGroupName(TWellKnownGroup Group) {
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sid;
  // Every value other than Everyone is taken as the built-in Users group.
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
  // SetEntriesInAclW itself understands the name CURRENT_USER, so an empty account name needs no
  // lookup here.
  std::wstring account = AccountName.empty() ? std::wstring(L"CURRENT_USER")
                                             : std::wstring(AccountName.begin(), AccountName.end());
  PACL oldDacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &oldDacl, nullptr, &sd) != ERROR_SUCCESS)
    return false;
  // oldDacl points into this descriptor, so the descriptor must live until SetEntriesInAclW has
  // read the list.
  std::unique_ptr<void, TLocalFree> sdOwner(sd);

  EXPLICIT_ACCESSW ea{};
  ea.grfAccessPermissions = AccessMask;
  // SET_ACCESS replaces the rights the account already has in the list; GRANT_ACCESS would add to
  // them.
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

std::optional<TAccessEntry> ExplicitAccessOf(const std::u16string& Path,
                                             const std::u16string& AccountName) {
  if (Path.empty() || AccountName.empty()) return std::nullopt;
  std::wstring path(Path.begin(), Path.end()), account(AccountName.begin(), AccountName.end());
  BYTE sid[SECURITY_MAX_SID_SIZE];
  DWORD sidSize = sizeof sid;
  wchar_t domain[256];
  DWORD domainLen = 256;
  SID_NAME_USE use;
  if (!LookupAccountNameW(nullptr, account.c_str(), sid, &sidSize, domain, &domainLen, &use))
    return std::nullopt;
  PACL dacl = nullptr;
  PSECURITY_DESCRIPTOR sd = nullptr;
  if (GetNamedSecurityInfoW(path.c_str(), SE_FILE_OBJECT, DACL_SECURITY_INFORMATION, nullptr,
                            nullptr, &dacl, nullptr, &sd) != ERROR_SUCCESS)
    return std::nullopt;
  std::unique_ptr<void, TLocalFree> sdOwner(sd);
  if (!dacl) return std::nullopt;
  for (DWORD i = 0; i < dacl->AceCount; ++i) {
    void* ace = nullptr;
    if (!GetAce(dacl, i, &ace)) break;
    auto* header = static_cast<ACE_HEADER*>(ace);
    // Skips denying entries and those that come from a parent folder; only rights set on the
    // object itself count.
    if (header->AceType != ACCESS_ALLOWED_ACE_TYPE || (header->AceFlags & INHERITED_ACE)) continue;
    auto* allowed = static_cast<ACCESS_ALLOWED_ACE*>(ace);
    if (!EqualSid(&allowed->SidStart, sid)) continue;
    constexpr BYTE both = OBJECT_INHERIT_ACE | CONTAINER_INHERIT_ACE;
    // The first match decides. Inheritance is reported only when both files and subfolders
    // inherit, as GrantAccess sets it.
    return TAccessEntry{allowed->Mask, (header->AceFlags & both) == both};
  }
  return std::nullopt;
}

} // namespace plat
