/*
 * Reads, writes and removes single values, each in one round: open or create the key, do the one
 * operation, close. RootKey supplies the handle the path starts from, and TKeyHolder closes the
 * key on every way out.
 */
#include "platform/registry.h"

namespace plat {

TRegKey RootKey(TRegRoot Root) {
  switch (Root) {
  case TRegRoot::ClassesRoot:
    return KeyClassesRoot;
  case TRegRoot::LocalMachine:
    return KeyLocalMachine;
  case TRegRoot::Users:
    return KeyUsers;
  case TRegRoot::CurrentUser:
    // CurrentUser, like a number outside the enum, ends at the return below.
    break;
  }
  return KeyCurrentUser;
}

namespace {
struct TKeyHolder {
  TRegKey Key = InvalidRegKey;
  ~TKeyHolder() {
    // Until a call stores a handle here, there is nothing to close.
    if (Key != InvalidRegKey) KeyClose(Key);
  }
};
} // namespace

std::optional<TRegValue> RegReadValue(TRegRoot Root, std::u16string_view Key,
                                      std::u16string_view Name) {
  TKeyHolder k;
  TRegValue v;
  if (!KeyOpen(RootKey(Root), Key, TRegAccess::Read, k.Key) || !KeyQueryValue(k.Key, Name, v))
    return std::nullopt;
  return v;
}

bool RegWriteValue(TRegRoot Root, std::u16string_view Key, std::u16string_view Name,
                   const TRegValue& Value) {
  TKeyHolder k;
  return KeyCreate(RootKey(Root), Key, k.Key) &&
         KeySetValue(k.Key, Name, Value.Type, Value.Data.data(), Value.Data.size());
}

bool RegRemoveValue(TRegRoot Root, std::u16string_view Key, std::u16string_view Name) {
  TKeyHolder k;
  return KeyOpen(RootKey(Root), Key, TRegAccess::All, k.Key) && KeyDeleteValue(k.Key, Name);
}

} // namespace plat
