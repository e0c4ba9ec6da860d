// Reading forms from binary form streams: the registry of component classes a stream can
// name, and the reader that builds a form's components from its stream ("TPF0", then per
// component its class, name, properties and children). Components take part through
// TStreamable, whose reading step a class overrides to change how its children are made.
#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/exception.h"
#include "platform/stream.h"

// The framework's errors of form streams.
class EFilerError : public Exception {
  TBX_CLASS_NAME(EFilerError)
public:
  using Exception::Exception;
};
// A damaged or truncated stream, an unknown property or a value of the wrong type.
class EReadError : public EFilerError {
  TBX_CLASS_NAME(EReadError)
public:
  using EFilerError::EFilerError;
};
class EClassNotFound : public EFilerError {
  TBX_CLASS_NAME(EClassNotFound)
public:
  using EFilerError::EFilerError;
};

// The framework's texts of those errors.
inline constexpr char16_t SReadError[] = u"Stream read error";
inline constexpr char16_t SInvalidImage[] = u"Invalid stream format";
inline constexpr char16_t SInvalidPropertyValue[] = u"Invalid property value";
// "Property %s does not exist", "Class %s not found".
std::u16string UnknownPropertyText(const std::u16string& Name);
std::u16string ClassNotFoundText(const std::u16string& Name);

// Tags of the values in a stream; the reader takes integers, texts, booleans and
// identifiers.
enum class TValueType : uint8_t {
  vaNull = 0, vaList = 1, vaInt8 = 2, vaInt16 = 3, vaInt32 = 4, vaExtended = 5, vaString = 6,
  vaIdent = 7, vaFalse = 8, vaTrue = 9, vaBinary = 10, vaSet = 11, vaLString = 12, vaNil = 13,
  vaCollection = 14, vaSingle = 15, vaCurrency = 16, vaDate = 17, vaWString = 18, vaInt64 = 19,
  vaUTF8String = 20
};
// The stream's first four bytes.
inline constexpr char FilerSignature[4] = {'T', 'P', 'F', '0'};
// A byte 0xF0..0xFF before a class name is a prefix of filer flags; with ffChildPos an
// integer (the child's position) follows.
constexpr uint8_t ffInherited = 1, ffChildPos = 2, ffInline = 4;

// A property value as read. The As* accessors raise EReadError "Invalid property value"
// for a value of another kind.
struct TPropValue {
  enum class TKind : uint8_t { Integer, String, Boolean, Ident };
  TKind Kind = TKind::Integer;
  int32_t Int = 0;
  bool Bool = false;
  std::u16string Text; // a text or an identifier
  int32_t AsInteger() const;
  const std::u16string& AsString() const;
  bool AsBoolean() const;
  const std::u16string& AsIdent() const;
};

class TReader;

// A component that form streams build. Components without it still load: their name is
// set and their children are read under them, but any other property is unknown.
class TStreamable {
public:
  virtual ~TStreamable() = default;
  // Reads the component's properties, then its children. A class overrides it to change
  // how its children are made, and calls the inherited step.
  virtual void ReadState(TReader& Reader);
  // Sets a property read from the stream; false when the class has none of that name.
  // Raises EReadError for a value of the wrong kind.
  virtual bool SetStreamedProperty(const std::u16string& Name, const TPropValue& Value) {
    return false;
  }
};

// A class a stream can name; Create makes an instance owned by Owner. Marks are bits the
// class declares about itself (a static constexpr uint32_t StreamClassMarks) for readers
// that create some classes differently.
struct TComponentClass {
  std::u16string Name;
  TComponent* (*Create)(TComponent* Owner) = nullptr;
  uint32_t Marks = 0;
};

// The process-wide registry of classes by name (case does not matter); registering a name
// again replaces its class. User-interface thread only.
void RegisterComponentClass(const TComponentClass& Class);
void UnRegisterComponentClass(const std::u16string& Name);
// nullptr when no class has the name.
const TComponentClass* FindComponentClass(const std::u16string& Name);

template <class T>
TComponentClass ComponentClassOf(std::u16string Name) {
  TComponentClass c{std::move(Name), [](TComponent* Owner) -> TComponent* { return new T(Owner); }};
  if constexpr (requires { T::StreamClassMarks; }) c.Marks = T::StreamClassMarks;
  return c;
}
template <class T>
void RegisterComponentClass(std::u16string Name) {
  RegisterComponentClass(ComponentClassOf<T>(std::move(Name)));
}

// Reads one form stream. Every component it creates is marked loading while it is read
// and gets Loaded once the whole stream was read. A failure frees every component made
// since the component being read began, that one included, and passes the error on.
class TReader {
public:
  static constexpr int32_t MaxNesting = 200;
  explicit TReader(TStream& Stream) : FStream(Stream) {}
  TReader(const TReader&) = delete;
  TReader& operator=(const TReader&) = delete;

  // Checks the signature and reads the root component: into Root when given (its class
  // name in the stream is taken as it is), else a new instance of the class the stream
  // names, owned by RootOwner. Answers the root. Raises EReadError for a bad signature.
  TComponent* ReadRootComponent(TComponent* Root, TComponent* RootOwner = nullptr);
  // Reads the next component of a children list: its class is created (OnCreateComponent
  // first, else with Owner() as owner), then it reads its state under Parent(). Components
  // nested deeper than MaxNesting are taken as a damaged stream (EReadError).
  TComponent* ReadComponent();
  // The body of a component: its properties, then its children, read with the component
  // as their parent and the root as their owner.
  void ReadData(TComponent& Instance);
  // One property: its name and value, set through the instance (Name by the reader).
  void ReadProperty(TComponent& Instance);

  // The root being read, the owner and the parent the next component is made with.
  TComponent* Root() const { return FRoot; }
  TComponent* Owner() const { return FOwner; }
  TComponent* Parent() const { return FParent; }
  // Asked first for every component to create; answering nullptr leaves it to the class's
  // own creation with Owner() as owner.
  std::function<TComponent*(TReader& Reader, const TComponentClass& Class)> OnCreateComponent;

  // Values of the stream; each raises EReadError "Stream read error" past its end.
  bool EndOfList();
  void ReadListEnd();
  std::u16string ReadStr();
  TPropValue ReadValue();

private:
  void Read(void* Buffer, int32_t Count);
  uint8_t ReadByte();
  int32_t ReadInteger();
  // Frees the components made from index From of the list on, newest first.
  void FreeMadeFrom(size_t From);
  TStream& FStream;
  TComponent* FRoot = nullptr;
  TComponent* FOwner = nullptr;
  TComponent* FParent = nullptr;
  int32_t FDepth = 0;
  // The components made so far, in the order they were made.
  std::vector<TComponent*> FMade;
};
