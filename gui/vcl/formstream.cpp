/*
 * Builds a tree of components from a binary form stream, finding their classes in a registry that
 * has to be filled beforehand. ReadRootComponent checks the signature and starts the root; its
 * ReadState step leads to ReadData, which calls ReadComponent for the children, and those go
 * through the same step again. Root, owner, parent and depth in the reader describe the current
 * place in that recursion. FMade lists what was created: a failure deletes from it, a success
 * walks it to call Loaded.
 */
#include "gui/vcl/formstream.h"

#include <cstring>
#include <map>
#include <memory>

#include "containers/casefold.h"
#include "gui/vcl/classes.h"
#include "platform/codepage.h"
#include "platform/format.h"
#include "platform/unicode.h"

std::u16string UnknownPropertyText(const std::u16string& Name) {
  return Format(u"Property %s does not exist", {Name});
}
std::u16string ClassNotFoundText(const std::u16string& Name) {
  return Format(u"Class %s not found", {Name});
}

namespace {
[[noreturn]] void InvalidValue() { throw EReadError(SInvalidPropertyValue); }
} // namespace

int32_t TPropValue::AsInteger() const {
  if (Kind != TKind::Integer) InvalidValue();
  return Int;
}
const std::u16string& TPropValue::AsString() const {
  if (Kind != TKind::String) InvalidValue();
  return Text;
}
bool TPropValue::AsBoolean() const {
  if (Kind != TKind::Boolean) InvalidValue();
  return Bool;
}
const std::u16string& TPropValue::AsIdent() const {
  if (Kind != TKind::Ident) InvalidValue();
  return Text;
}

void TStreamable::ReadState(TReader& Reader) {
  auto* self = dynamic_cast<TComponent*>(this);
  if (self) Reader.ReadData(*self);
}

namespace {
struct TFoldedLess {
  bool operator()(const std::u16string& A, const std::u16string& B) const {
    return CompareFolded(A, B) < 0;
  }
};
std::map<std::u16string, TComponentClass, TFoldedLess>& ClassRegistry() {
  // Only the Windows window family registers classes, and that run time destroys it after
  // the detach: natively the shut-down never reaches it.
  static std::map<std::u16string, TComponentClass, TFoldedLess> registry;
  return registry;
}
} // namespace

void RegisterComponentClass(const TComponentClass& Class) {
  // Names are compared folded, so TBOX replaces the entry of TBox; the key then keeps its first
  // spelling while the stored class carries the new one.
  ClassRegistry().insert_or_assign(Class.Name, Class);
}

void UnRegisterComponentClass(const std::u16string& Name) { ClassRegistry().erase(Name); }

// The pointer leads into the map's own entry: other classes may come and go, but unregistering
// this name makes it dangle.
const TComponentClass* FindComponentClass(const std::u16string& Name) {
  auto& r = ClassRegistry();
  auto it = r.find(Name);
  return it == r.end() ? nullptr : &it->second;
}

// ---- Values ----

void TReader::Read(void* Buffer, int32_t Count) {
  auto* p = static_cast<uint8_t*>(Buffer);
  // ReadSome may deliver less than asked for, so the rest is requested until the count is met.
  while (Count > 0) {
    int32_t n = FStream.ReadSome(p, Count);
    if (n <= 0) throw EReadError(SReadError);
    p += n;
    Count -= n;
  }
}

uint8_t TReader::ReadByte() {
  uint8_t b = 0;
  Read(&b, 1);
  return b;
}

// Only peeks: the byte is put back, so that after false it can be read as the length of the next
// name. An empty name and vaNull are the same byte, hence a list cannot hold an item with an empty
// name.
bool TReader::EndOfList() {
  uint8_t b = ReadByte();
  FStream.SeekFrom(-1, TSeekOrigin::soCurrent);
  return b == static_cast<uint8_t>(TValueType::vaNull);
}

void TReader::ReadListEnd() {
  if (ReadByte() != static_cast<uint8_t>(TValueType::vaNull)) throw EReadError(SInvalidImage);
}

std::u16string TReader::ReadStr() {
  std::string s(ReadByte(), '\0');
  Read(s.data(), static_cast<int32_t>(s.size()));
  return plat::AnsiToWide(s);
}

namespace {
// Little-endian, whatever the machine.
template <class T>
T FromLittleEndian(const uint8_t* B) {
  std::make_unsigned_t<T> v = 0;
  // Starts at the highest byte: 38 FF as int16_t gives 0xFF, then 0xFF38, which the signed cast
  // turns into -200.
  for (size_t i = sizeof(T); i-- > 0;) v = static_cast<decltype(v)>(v << 8 | B[i]);
  return static_cast<T>(v);
}
// Text lengths beyond this are taken as a damaged stream rather than allocated.
constexpr uint32_t MaxTextLength = 0x1000000;
} // namespace

TPropValue TReader::ReadValue() {
  using K = TPropValue::TKind;
  TPropValue v;
  uint8_t b[4];
  // A 32-bit count of units of UnitSize bytes, then the units.
  auto counted = [&](size_t UnitSize) {
    Read(b, 4);
    uint32_t n = FromLittleEndian<uint32_t>(b);
    // Checked before the allocation. At two bytes a unit the limit is 0x2000000 bytes, which still
    // fits the int32_t count of Read.
    if (n > MaxTextLength) throw EReadError(SInvalidImage);
    std::string s(n * UnitSize, '\0');
    Read(s.data(), static_cast<int32_t>(s.size()));
    return s;
  };
  const auto type = static_cast<TValueType>(ReadByte());
  if (type == TValueType::vaString || type == TValueType::vaLString ||
      type == TValueType::vaUTF8String || type == TValueType::vaWString)
    v.Kind = K::String;
  switch (type) {
  case TValueType::vaInt8:
    Read(b, 1);
    v.Int = static_cast<int8_t>(b[0]);
    break;
  case TValueType::vaInt16:
    Read(b, 2);
    v.Int = FromLittleEndian<int16_t>(b);
    break;
  case TValueType::vaInt32:
    Read(b, 4);
    v.Int = FromLittleEndian<int32_t>(b);
    break;
  case TValueType::vaString: v.Text = ReadStr(); break;
  case TValueType::vaLString: v.Text = plat::AnsiToWide(counted(1)); break;
  case TValueType::vaUTF8String: v.Text = plat::Utf8ToUtf16(counted(1)); break;
  case TValueType::vaWString: {
    const std::string bytes = counted(2);
    for (size_t i = 0; i < bytes.size(); i += 2)
      v.Text.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                             static_cast<uint8_t>(bytes[i + 1]) << 8));
    break;
  }
  case TValueType::vaIdent:
    v.Kind = K::Ident;
    v.Text = ReadStr();
    break;
  case TValueType::vaFalse:
  case TValueType::vaTrue:
    v.Kind = K::Boolean;
    v.Bool = type == TValueType::vaTrue;
    break;
  default:
    // Sets, lists, binary data and floating-point values are not read.
    throw EReadError(SInvalidPropertyValue);
  }
  return v;
}

int32_t TReader::ReadInteger() { return ReadValue().AsInteger(); }

// ---- Components ----

void TReader::FreeMadeFrom(size_t From) {
  while (FMade.size() > From) {
    // Newest first, because a creation handler may let one component own a later one, and the
    // owned one has to go before its owner.
    TComponent* c = FMade.back();
    FMade.pop_back();
    delete c;
  }
}

void TReader::ReadProperty(TComponent& Instance) {
  std::u16string name = ReadStr();
  // The tag in front of the value tells its length, so it can be read before the property is known
  // to exist.
  TPropValue value = ReadValue();
  if (auto* s = dynamic_cast<TStreamable*>(&Instance); s && s->SetStreamedProperty(name, value))
    return;
  if (CompareFolded(name, u"Name") != 0) throw EReadError(UnknownPropertyText(name));
  // An identifier or a text will do as the name; for an integer or a boolean AsString raises the
  // error.
  Instance.SetName(value.Kind == TPropValue::TKind::Ident ? value.AsIdent() : value.AsString());
}

void TReader::ReadData(TComponent& Instance) {
  while (!EndOfList()) ReadProperty(Instance);
  ReadListEnd();
  // Set for the children only: they see this component as their parent, while the owner is the
  // root at whatever depth.
  TScopedValue<TComponent*> parent(FParent, &Instance), owner(FOwner, FRoot);
  while (!EndOfList()) ReadComponent();
  ReadListEnd();
}

namespace {
void ReadState(TReader& Reader, TComponent& C) {
  if (auto* s = dynamic_cast<TStreamable*>(&C))
    s->ReadState(Reader);
  else
    Reader.ReadData(C);
}
} // namespace

TComponent* TReader::ReadComponent() {
  // Each level costs stack; a stream nested without end must not exhaust it.
  if (FDepth >= MaxNesting) throw EReadError(SInvalidImage);
  TScopedValue<int32_t> depth(FDepth, FDepth + 1);
  uint8_t b = ReadByte();
  // A class name shorter than 240 bytes cannot begin with such a length byte, so the high bits
  // tell a prefix from a length. After 0xF2 the child position is read and dropped; without a
  // prefix the byte goes back to serve as the length.
  if ((b & 0xF0) == 0xF0) {
    if (b & ffChildPos) ReadInteger();
  } else {
    FStream.SeekFrom(-1, TSeekOrigin::soCurrent);
  }
  std::u16string className = ReadStr();
  std::u16string name = ReadStr();
  const TComponentClass* cls = FindComponentClass(className);
  if (!cls) throw EClassNotFound(ClassNotFoundText(className));
  // Descendants are listed after this component, so freeing from here takes its whole branch and
  // spares earlier siblings.
  const size_t from = FMade.size();
  TComponent* c = OnCreateComponent ? OnCreateComponent(*this, *cls) : nullptr;
  if (!c) c = cls->Create(FOwner);
  FMade.push_back(c);
  try {
    c->SetLoadingState(true);
    c->SetName(name);
    ::ReadState(*this, *c);
  } catch (...) {
    FreeMadeFrom(from);
    throw;
  }
  return c;
}

TComponent* TReader::ReadRootComponent(TComponent* Root, TComponent* RootOwner) {
  char signature[sizeof FilerSignature];
  Read(signature, sizeof signature);
  if (std::memcmp(signature, FilerSignature, sizeof signature) != 0) throw EReadError(SInvalidImage);
  FMade.clear();
  bool made = false;
  try {
    std::u16string className = ReadStr();
    std::u16string name = ReadStr();
    if (!Root) {
      const TComponentClass* cls = FindComponentClass(className);
      if (!cls) throw EClassNotFound(ClassNotFoundText(className));
      Root = cls->Create(RootOwner);
      FMade.push_back(Root);
      made = true;
    }
    FRoot = Root;
    TScopedValue<TComponent*> parent(FParent, nullptr), owner(FOwner, Root);
    Root->SetLoadingState(true);
    Root->SetName(name);
    ::ReadState(*this, *Root);
  } catch (...) {
    FreeMadeFrom(0);
    // A root made here was deleted with the list, so only one passed in by the caller is left to
    // reset.
    if (Root && !made) Root->SetLoadingState(false);
    FRoot = nullptr;
    throw;
  }
  // Runs in order of creation, so a parent comes before its children; the root is kept for last.
  for (TComponent* c : FMade)
    if (c != FRoot) c->Loaded();
  FRoot->Loaded();
  FMade.clear();
  TComponent* root = FRoot;
  FRoot = nullptr;
  return root;
}
