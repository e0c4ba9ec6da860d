// Molfiles and SD records. A molfile is three header lines and a connection table; an SD
// record is an optional molfile, named data items and a closing "$$$$" line. The header is
// found by a tolerant search that accepts missing, extra or shifted header lines, and a
// record read from a file keeps its lines, so that it is written back unchanged.
//
// Readers take one record from an open text file and raise EFail when nothing can be read;
// the next record can still be read from the file position after the last line taken.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chemfiles/ctab.h"

// The atom line as the header search sees it, column by column (any case): blank a blank;
// m a blank, digit or "-"; 0 a digit; "." a "."; d a blank or digit; l a blank or letter.
inline constexpr std::u16string_view AtomLinePattern =
    u"mmmm0.0dddmmmm0.0dddmmmm0.0ddd Lllmdddddddddddddddddddddddddddddddddd";

// At least 32 characters, the first 69 admitted by AtomLinePattern, one of them a letter.
bool IsAtomLikeLine(std::u16string_view S);
// Columns 1-3, 4-6 and 7-9 all digits; or 1-3 and 4-6 digits and either " V2000" in
// columns 34-39 or a Next line (when given) that is atom-like.
bool IsCountsLikeLine(std::u16string_view S, const std::u16string* Next);

inline constexpr std::u16string_view ZyxProgName = u"Zyxtrone";
inline constexpr std::u16string_view SDFRecordEnd = u"$$$$";
// "record "NAME", " in front of a refusal of a record with a name (its NUL characters left
// out); empty for one without.
std::u16string RecordNamed(std::u16string_view MolName);

class TMolFile : public TBaseObject {
  TBX_CLASS_NAME(TMolFile)
public:
  // Create: empty header and an empty table.
  TMolFile();
  ~TMolFile() override;
  // The molfile of a molecule: its table (TCTab::InitMol; EFail passed on) and a fresh
  // header; name, comment and initials empty. EFail for nil.
  static std::unique_ptr<TMolFile> InitMol(TMolecule* Mol, TSDFMolWriteOptionsSet Options);
  // EFail for no From; a table that cannot be copied is left out.
  static std::unique_ptr<TMolFile> Copy(const TMolFile* From);
  // The header (unless SkipHeader) and the table. A "$$$$" line given back to Reader by the
  // previous record is dropped first. Without Reader a private one is used. EFail when no
  // header or table can be read.
  static std::unique_ptr<TMolFile> Read(TTextFile& T, bool SkipHeader,
                                        TCTFLineReader* Reader = nullptr);
  // A molfile nested in a V3000 table (a template): empty header, the table read from item
  // Index of FromCTab's lines (none when that fails).
  static std::unique_ptr<TMolFile> CreateInside(TCTab& FromCTab, int32_t& Index);
  // The three header lines (unless SkipHeader), then the table.
  void Write(TTextFile& T, bool SkipHeader);

  std::u16string GetMolName() const { return MolName ? *MolName : std::u16string(); }
  void SetMolName(std::u16string_view S) { MolName = std::make_unique<std::u16string>(S); }
  std::u16string GetComment() const { return Comment ? *Comment : std::u16string(); }
  void SetComment(std::u16string_view S) { Comment = std::make_unique<std::u16string>(S); }
  // Header line 2: the fields cut or padded to their columns, then RestProgNameLine.
  std::u16string GetMolInfo() const;
  void SetMolInfo(std::u16string_view Text);
  // SetMolInfo of the line as read, which is written back as it was while the fields give
  // the same text up to trailing blanks.
  void SetReadMolInfo(std::u16string_view Text);
  // Month, day, year, hour and minute of the local time (Clock::LocalTime; all 00 when it
  // cannot be read), two digits each.
  void RefreshTime();
  // "3D" when some atom line has a Z other than 0, else "2D".
  void ResfreshDimensionCode();
  // "Zyxtrone", the time and the dimension code.
  void RefreshHeader();
  bool ExtendedMolfile() const { return CTab && CTab->ExtendedMolfile(); }
  // Unless the table is extended: a new V3000 stub table and the version " V3000".
  void SetVer3000();

  std::unique_ptr<std::u16string> MolName;
  std::u16string UserInitials;
  std::u16string ProgName;
  std::u16string Month, Day, Year, Hour, Minute;
  std::u16string DimCodes;
  std::u16string RestProgNameLine;
  std::unique_ptr<std::u16string> Comment;
  std::unique_ptr<TCTab> CTab;

private:
  // For Read, which gives the molfile the table it reads: no empty table made to be dropped.
  struct TWithoutTable {};
  explicit TMolFile(TWithoutTable) {}

  std::u16string FReadMolInfo;
  bool FHasReadMolInfo = false;
};

// The header search: on success the header fields are set and the counts line and the
// lines after it are given back to Reader.
bool FindMolfileHeader(TTextFile& T, TCTFLineReader& Reader, TMolFile& MF);

// ---- Data items ----

// Value lines longer than this are split on setting.
inline constexpr int32_t SDFValueLineLength = 200;

class TSDFDataItem : public TBaseObject {
  TBX_CLASS_NAME(TSDFDataItem)
public:
  TSDFDataItem() = default;
  // Header ">  <Name>", the value split by SplitValue.
  TSDFDataItem(std::u16string_view Name, std::u16string_view Value);
  // A header line starting with ">" and the value lines up to a blank line before the next
  // item's header, a "$$$$" line (given back) or the end of file; a blank line with value lines
  // after it stays in the value as an empty line. EFail for no line, an empty line or another
  // line.
  static std::unique_ptr<TSDFDataItem> Read(TTextFile& T, TCTFLineReader& Reader);
  // The header, every value line (the empty ones read inside the value too), an empty line.
  void Write(TTextFile& T) const;

  const std::u16string& GetName() const { return DataName; }
  // The non-empty lines joined with "; ", a line after one of 200 or more characters
  // joined without separator.
  std::u16string GetValue() const;
  void SetValue(std::u16string_view Text) { SplitValue(Text); }
  // Lines cut at CR and LF (runs of line ends open no empty lines) and after every 200
  // characters without a line end.
  void SplitValue(std::u16string_view Text);
  std::u16string GetRawValueFlat() const;
  // Each line followed by CR LF, unless it is exactly 200 characters long.
  std::u16string GetRawValueWithEOL() const;

  std::u16string Header;
  std::u16string DataName;
  std::vector<std::u16string> Data;
};

using TSDFDataItems = TCollOf<TSDFDataItem>;

// ---- SD records ----

// What an SD file holds, as the record reader parts it: its records (a record ends at a line
// that right-trims to "$$$$"; one of blank lines alone is none), the bytes of the first up to
// the end of its "$$$$" line (the whole stream when it has none), and where the second
// begins: its first line (1-based, as the reader counts lines: CR, LF, CR LF and CR CR LF
// each one line end) and that line's text (the record's name; its first 80 characters).
struct TSDFileOutline {
  int64_t Records = 0;
  int64_t FirstRecordBytes = 0;
  // The bytes of the first record up to the end of its molfile's "M  END" line; the rest of
  // the record is its data items. 0 where the record has no such line.
  int64_t FirstMolfileBytes = 0;
  int64_t SecondRecordLine = 0;
  std::u16string SecondRecordName;
};
// One pass over the bytes of Stream from its start, each read once into a buffer of a fixed
// size and kept nowhere; the position is given back. A stream error ends the pass where it
// stands.
TSDFileOutline OutlineSDFile(TBaseStream& Stream);

class TSDFRecord : public TBaseObject {
  TBX_CLASS_NAME(TSDFRecord)
public:
  // Create: a copy of MF, or an empty molfile for none; no items.
  explicit TSDFRecord(const TMolFile* MF = nullptr);
  ~TSDFRecord() override;
  static std::unique_ptr<TSDFRecord> Copy(const TSDFRecord* From);
  // A record of Options with the molfile of Mol (an empty one for nil); a molfile that
  // cannot be built leaves the record without one.
  static std::unique_ptr<TSDFRecord> InitMol(TMolecule* Mol, TSDFMolWriteOptionsSet Options);
  // One record: the molfile (unless SkipMolfile, or the record starts with a data header),
  // then the data items; a "$$$$" line ends it and is consumed. EFail when nothing is there
  // or the molfile cannot be read (ECTabFail, with the record's name in front, for a damaged
  // table; naming the first line of a reaction, RD or R-group query file, and of UTF-16
  // text or a line with a NUL byte, which no molfile is); the rest of a refused record, up
  // to its "$$$$", is read and dropped, so that the next read starts at the next record.
  static std::unique_ptr<TSDFRecord> Read(TTextFile& T, bool SkipMolfile);
  // The molfile when there is one, every item, "$$$$" when WithEnd.
  void Write(TTextFile& T, bool WithEnd);

  // None for an empty name or no items.
  TSDFDataItem* FindItem(std::u16string_view Name, bool CaseSensitive) const;
  std::u16string GetDes(std::u16string_view Name, bool CaseSensitive) const;
  std::u16string GetDesWithEOL(std::u16string_view Name, bool CaseSensitive) const;
  std::u16string GetPCharDes(std::u16string_view Name) const;
  std::u16string GetPCharDesWithEOL(std::u16string_view Name) const;
  // Nothing for an empty name; the exactly named item gets the value, else a new one.
  void PutDes(std::u16string_view Name, std::u16string_view Value);
  void PutPCharDes(std::u16string_view Name, std::u16string_view Value) { PutDes(Name, Value); }
  void DeleteDes(std::u16string_view Name, bool CaseSensitive);
  // Copies of the items; none when there are none.
  std::unique_ptr<TSDFDataItems> CopySDFDataItems() const;
  // Appends copies of Items.
  void FillSDFDataItemsFrom(const TSDFDataItems* Items);
  bool HasOptions(TSDFMolWriteOptionsSet Options) const { return fOptions == Options; }
  int32_t ItemCount() const { return TColl::GetCount(SDFDataItems.get()); }

  std::unique_ptr<TMolFile> MolFile;
  std::unique_ptr<TSDFDataItems> SDFDataItems;
  TSDFMolWriteOptionsSet fOptions = 0;
  // Why InitMol made no molfile (the writer's error message); empty otherwise.
  std::u16string InitError;

private:
  // For Read and Copy, which give the record its molfile or none.
  struct TWithoutMolFile {};
  explicit TSDFRecord(TWithoutMolFile) {}

  // One data item; false at the end of the items.
  bool ReadNextDataItem(TTextFile& T, TCTFLineReader& Reader);
};
