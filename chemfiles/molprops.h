// The property lines of a V2000 connection table: one property (its lines and key) with the
// value, attribute and atom-line layouts it reads and writes by column, and the property
// block read up to "M  END", with lookup, adding and replacing by key and atom or object
// number. Every getter parses the line texts again; columns are 1-based.
//
// Value line: key (6), count (3), then up to 8 entries of atom (4) and value (4, or a blank
// and a text of 3). Attribute line: key (6), object number (4), then a blank and a text, or
// a count (3) and up to 15 integers of 4 or 4 reals of 10.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "chemfiles/ctfline.h"

inline constexpr std::u16string_view MEndKey = u"M  END";
inline constexpr std::u16string_view AliasKey = u"A  ";
inline constexpr std::u16string_view VPropKey = u"V  ";
inline constexpr std::u16string_view AtomListKey = u"M  ALS";

// The most entries of a value line, integers and reals of an attribute line, and elements
// of an atom-list line.
inline constexpr int32_t MaxValueEntries = 8;
inline constexpr int32_t MaxAttrInts = 15;
inline constexpr int32_t MaxAttrReals = 4;
inline constexpr int32_t MaxAtomListElements = 16;

// A line that begins a property of its own: "M  " and a key of capitals, or an alias, group
// or value line with its atom number ("A    7"). A group line ("G") followed by one has no
// text line.
bool StartsPropertyLine(std::u16string_view S);

// A property line the block cannot read, its message naming the line ("line "A    4": ...");
// the table reader passes it on as the table's damage.
class EPropertyLineFail : public EFail {
  TBX_CLASS_NAME(EPropertyLineFail)
public:
  explicit EPropertyLineFail(std::u16string Msg) : EFail(std::move(Msg)) {}
};

class TMolProperty : public TUnsortedStrColl {
  TBX_COLL_CLASS(TMolProperty)
public:
  explicit TMolProperty(int32_t aLimit = 1, int32_t aDelta = 1) : TUnsortedStrColl(aLimit, aDelta) {}
  TMolProperty(const TMolProperty& From) : TUnsortedStrColl(From), Name(From.Name) {}

  // A value line with one entry.
  static std::unique_ptr<TMolProperty> Create(std::u16string_view AName, int32_t Value,
                                              int32_t AtomNum);
  static std::unique_ptr<TMolProperty> Create(std::u16string_view AName, std::u16string_view Value,
                                              int32_t AtomNum);
  // An attribute line with one text, integer or real.
  static std::unique_ptr<TMolProperty> CreateAttr(std::u16string_view AName,
                                                  std::u16string_view Value, int32_t ObjNum);
  static std::unique_ptr<TMolProperty> CreateAttr(std::u16string_view AName, int32_t Value,
                                                  int32_t ObjNum);
  static std::unique_ptr<TMolProperty> CreateAttr(std::u16string_view AName, double Value,
                                                  int32_t ObjNum);
  static std::unique_ptr<TMolProperty> InitMEnd();
  // A property of one line, as made by the caller.
  static std::unique_ptr<TMolProperty> InitLine(std::u16string_view AName,
                                                std::u16string_view Line);
  static std::unique_ptr<TMolProperty> InitAlias(int32_t AtomNum, std::u16string_view Alias);
  static std::unique_ptr<TMolProperty> InitVProp(int32_t AtomNum, std::u16string_view Text);
  // Symbols cut or padded to 4 characters.
  static std::unique_ptr<TMolProperty> InitAtomList(int32_t AtomNum, bool Negative,
                                                    const TStrColl& List);
  // One property from the file: an "A" line with the next line, a "G" line with the next
  // unless that begins a property (StartsPropertyLine), an "S" line with as many further
  // lines as columns 7-9 give, any other line alone. Raises EFail for no line,
  // an empty line or a missing further line; EPropertyLineFail for an alias line without its
  // text line (the file or the table ends after it).
  static std::unique_ptr<TMolProperty> Read(TTextFile& T, TCTFLineReader& Reader);
  // Every line as free text.
  void Write(TTextFile& T) const;

  // The line at Index; empty for a bad index.
  std::u16string Line(int32_t Index) const { return GetItemSafe(Index); }
  std::u16string FirstLine() const { return GetItemSafe(0); }
  void SetFirstLine(std::u16string_view S);

  // ---- Readers; Cnt and Index start at 0 and advance with every call ----

  // Entry Cnt of a value line: atom (columns 10+8Cnt, 4) and integer value (14+8Cnt, 4);
  // true when both parse.
  bool GetNextValue(int32_t& Cnt, int32_t& AtomNum, int32_t& Value) const;
  // Atom (11+8Cnt, 3) and trimmed text (15+8Cnt, 3); true when the atom parses.
  bool GetNextValue(int32_t& Cnt, int32_t& AtomNum, std::u16string& Value) const;
  // Object number (8-10) and integer Cnt (15+4Cnt, 3); true when both parse.
  bool GetNextAttr(int32_t& Cnt, int32_t& ObjNum, int32_t& Value) const;
  // Object number and real Cnt (14+10Cnt, 10; "," taken as the point).
  bool GetNextAttr(int32_t& Cnt, int32_t& ObjNum, double& Value) const;
  // Object number and the text from column 12; true when the object number parses.
  bool GetNextAttr(int32_t& Cnt, int32_t& ObjNum, std::u16string& Value) const;
  // Object number and the value at column Index + 11: a real of 10, an integer of 4 or a
  // text of 3 characters.
  bool GetNextAttr2(int32_t& Index, int32_t& ObjNum, double& Value) const;
  bool GetNextAttr2(int32_t& Index, int32_t& ObjNum, int32_t& Value) const;
  bool GetNextAttr2(int32_t& Index, int32_t& ObjNum, std::u16string& Value) const;
  // A two-line property: atom (4-6) and the second line; else 0 and empty.
  void GetAlias(int32_t& AtomNum, std::u16string& Alias) const;
  // Object number (8-10) and the text from column 12.
  bool GetLongStrAttr(int32_t& ObjNum, std::u16string& Text) const;
  // An "M  ALS" line: atom (8-10), 1 to 16 elements (11-13), "T" or "F" (15), then the
  // symbols of 4 columns from 17, none empty; one-letter symbols get a blank appended.
  // QList gets the symbols only when the whole line reads.
  bool GetAtomLineList(int32_t& AtomNum, TStrColl& QList, bool Upper, bool& Negative) const;

  // ---- Writers; false when the line is full or does not match ----

  bool AddVal(int32_t AtomNum, int32_t Value);
  bool AddVal(int32_t AtomNum, std::u16string_view Value);
  void SetValue(int32_t Cnt, int32_t Value);
  void SetValue(int32_t Cnt, std::u16string_view Value);
  // Replaces the text of a text attribute line of ObjNum.
  bool AddAttrVal(int32_t ObjNum, std::u16string_view Text);
  bool AddAttrVal(int32_t ObjNum, int32_t Value);
  bool AddAttrVal(int32_t ObjNum, double Value);

  // The number of value entries (columns 7-9; 0 when they do not parse).
  int32_t ValueCount() const;
  // Columns 7-10 read ObjNum.
  bool HasObjNum(int32_t ObjNum) const;

  std::u16string Name; // the key

private:
  bool AddValEntry(int32_t AtomNum, std::u16string_view Entry);
  void SetValueText(int32_t Cnt, std::u16string_view Entry);
  bool AddAttrEntry(int32_t ObjNum, std::u16string_view Entry, int32_t Width, int32_t Max);
};

// The properties of a table in file order; owns them.
class TPropertiesBlock : public TCollOf<TMolProperty> {
  TBX_COLL_CLASS(TPropertiesBlock)
public:
  explicit TPropertiesBlock(int32_t aLimit = 10, int32_t aDelta = 10) : TCollOf(aLimit, aDelta) {}

  // Properties up to "M  END" (included), the end of file, a "$$$$" line or a line
  // beginning with ">" (both left for the record reader); blank lines are skipped. With
  // StopAtV30End also up to "M  V30 END CTAB". Raises EFail when a property fails to read,
  // EPropertyLineFail where the line is named.
  static std::unique_ptr<TPropertiesBlock> Read(TTextFile& T, bool StopAtV30End,
                                                TCTFLineReader& Reader);
  void Write(TTextFile& T) const;
  int32_t LineCount() const;

  // The first property of that key; none when absent.
  TMolProperty* FindProperty(std::u16string_view Name) const;

  // Replaces the value of AtomNum in the first line of the key holding it, else adds an
  // entry to the first line of the key with room, else appends a new line.
  void SetProperty(std::u16string_view Name, int32_t AtomNum, int32_t Value);
  void SetProperty(std::u16string_view Name, int32_t AtomNum, std::u16string_view Value);
  bool GetProperty(std::u16string_view Name, int32_t AtomNum, int32_t& Value) const;
  bool GetProperty(std::u16string_view Name, int32_t AtomNum, std::u16string& Value) const;

  // Text: replaces the text of the first line of the key and object number, else appends
  // one. Numbers: added to the first such line with room, else to a new line.
  void SetAttr(std::u16string_view Name, int32_t ObjNum, std::u16string_view Value);
  void SetAttr(std::u16string_view Name, int32_t ObjNum, int32_t Value);
  void SetAttr(std::u16string_view Name, int32_t ObjNum, double Value);
  void NewAttr(std::u16string_view Name, int32_t ObjNum, std::u16string_view Text);
  // One text attribute line per line of Text (CR, LF or CR LF); Mol3000 changes nothing.
  void AddMultilineProp(std::u16string_view Name, int32_t ObjNum, bool Mol3000,
                        std::u16string_view Text);
  // The texts of every line of the key and object number, in order; none when there is none.
  std::unique_ptr<TStrColl> GetMultiLineProp(std::u16string_view Name, int32_t ObjNum,
                                             bool Mol3000) const;

  TMolProperty* FindAtomAlias(int32_t AtomNum) const;
  std::u16string GetAtomAlias(int32_t AtomNum) const;
  void SetAtomAlias(int32_t AtomNum, std::u16string_view Alias);
  void DeleteAtomAlias(int32_t AtomNum);

  TMolProperty* FindAtomList(int32_t AtomNum) const;
  void SetAtomList(int32_t AtomNum, const TStrColl& List, bool Negative);

  TMolProperty* FindAtomVProp(int32_t AtomNum) const;
  // Up to 255 characters from column 8; empty when none.
  std::u16string GetAtomVProp(int32_t AtomNum) const;
  void SetAtomVProp(int32_t AtomNum, std::u16string_view Text);

  void Add(std::unique_ptr<TMolProperty> Prop) { Insert(Prop.release()); }

private:
  // One step of Read; false at the end of the block.
  bool ReadProperty(TTextFile& T, bool StopAtV30End, TCTFLineReader& Reader);
  // The first property of the key whose Test accepts it.
  template <class F>
  TMolProperty* FindKey(std::u16string_view Name, F&& Test) const;
  bool FReadFailed = false;
};
