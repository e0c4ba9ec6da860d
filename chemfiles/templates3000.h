// Three small parts of a V3000 connection table: the block of the system's own expanded
// labels (the molfile text a label atom stands for), the TEMPLATE block after "END CTAB"
// with one nested molfile per residue template, and the attach orders that tie a templated
// atom or an S-group to its neighbours by named attachment points ("AL", "BR").
#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "chemfiles/ctfline.h"
#include "chemfiles/sgroups.h"

class TAtomLine3000;

class TCTab;
class TMolFile;

// ---- Attach orders ----

// The first item whose Order is "AL" / "BR" (any case); none when there is none.
const TSDF3000AttachOrder* AttachOrderLeft(const TSDF3000AttachOrders& List);
const TSDF3000AttachOrder* AttachOrderRight(const TSDF3000AttachOrders& List);
// AO is given and its Order is "AL" / "BR" (any case).
bool IsLeftAttachOrder(const TSDF3000AttachOrder* AO);
bool IsRightAttachOrder(const TSDF3000AttachOrder* AO);

// ---- Expanded labels: atom number to the lines of its molfile text ----

class TSDFExpandedLabels : public TBaseObject {
  TBX_CLASS_NAME(TSDFExpandedLabels)
public:
  // The lines of an atom, made empty on first request.
  std::vector<std::u16string>& ExpandedLabelLines(int32_t AtomNum) { return FMap[AtomNum]; }
  const std::map<int32_t, std::vector<std::u16string>>& Map() const { return FMap; }
  // The block's lines up to its END (its BEGIN taken); lines without a leading number are
  // skipped.
  void ReadExpandedLabels(TCTab& Table, int32_t& Index);
  // "BEGIN ZYXEXPLABEL", per atom in ascending order each line after the number, "END".
  void Write(TTextFile& T) const;

private:
  std::map<int32_t, std::vector<std::u16string>> FMap;
};

// ---- Templates ----

class TSDF3000Template : public TBaseObject {
  TBX_CLASS_NAME(TSDF3000Template)
public:
  // The class, 3-letter and 1-letter labels from the "/"-separated words of Labels.
  TSDF3000Template(int32_t aID, std::u16string_view Labels);
  TSDF3000Template(const TSDF3000Template& From);
  ~TSDF3000Template() override;

  // An atom names the template by its 3-letter label or by its 1-letter one.
  bool NamedBy(std::u16string_view Name) const;
  // "template 2 (AA/Pro, V3000 line 31)": the template as a refusal names it.
  std::u16string Described() const;
  // The points of its first group that has any (where a template keeps them), as read; none
  // without a table.
  const TSDF3000AttachOrders* Points() const {
    return const_cast<TSDF3000Template*>(this)->Points();
  }
  TSDF3000AttachOrders* Points();

  int32_t ID = 0;
  std::u16string TempClass, Label3L, Label1L;
  // Further words of the template line (such as "NATREPLACE=AA/A"), as read.
  std::u16string Remainder;
  std::unique_ptr<TMolFile> MolFile;
  // The record's V3000 line of the template's TEMPLATE line (counted as the table counts its
  // lines); 0 for a template made in code.
  int32_t Line = 0;
};

// The record's templates, every one kept in the order read: a writer may give several one
// class and label (Indigo writes one for each residue, each with the points its residue
// uses), and which of them an atom stands for is decided where the atom is read
// (TTemplateChooser), from the points its ATTCHORD names.
class TSDF3000Templates : public TBaseObject {
  TBX_CLASS_NAME(TSDF3000Templates)
public:
  TSDF3000Templates() = default;
  TSDF3000Templates(const TSDF3000Templates& From);
  // One template from the line at Index and its nested table; false at the block's end or
  // on a malformed template line. A nested table that cannot be read raises EFail.
  bool ReadTemplate(TCTab& Table, int32_t& Index);
  // The block, when there are templates: in class order, then label order, those of one
  // class and label in the order read.
  void WriteTemplates(TTextFile& T) const;
  bool Empty() const { return FList.empty(); }
  const std::vector<std::unique_ptr<TSDF3000Template>>& List() const { return FList; }
  void Add(std::unique_ptr<TSDF3000Template> Template) { FList.push_back(std::move(Template)); }
  // The first template of that class and label; without one (or without a class), the first
  // of that label; none when no template has it.
  TSDF3000Template* Find(std::u16string_view Class, std::u16string_view Label3L) const;
  // Every template Name names (NamedBy) of Class (ASCII case ignored; any class where Class is
  // empty), in the order read.
  std::vector<const TSDF3000Template*> Named(std::u16string_view Class,
                                             std::u16string_view Name) const;

private:
  std::vector<std::unique_ptr<TSDF3000Template>> FList;
};

// ---- Template atoms ----

// The atom line stands for a template: it carries CLASS=, SEQID= or ATTCHORD=, or its symbol
// names one of Templates (when given) and no element. Such an atom is read as its template
// before any element reading: a nucleotide "C" or "U" of class RNA is no carbon or uranium.
bool IsTemplateAtomLine(const TAtomLine3000& Line, const TSDF3000Templates* Templates);
// The class the line's CLASS= names; empty without one.
std::u16string TemplateAtomClass(const TAtomLine3000& Line);
// "V3000 atom line 2 ("C", class RNA): ", the head of a refusal of atom line N.
std::u16string TemplateAtomHead(const TAtomLine3000& Line, int32_t N);

// The template each template atom of one record stands for. Among several of its class and
// label, an atom takes one whose points are exactly those its ATTCHORD names, else one whose
// points include them; where several fit they must give one molecule (the same atoms, bonds,
// charges and configuration, and at the points named the same atoms bonded and the same
// leaving atoms gone), else the atom is refused naming them. Where no one template has every
// point named, the templates of that name give their points together when all are of one
// chemistry and no point name stands at two places. Templates are compared at most once a
// pair.
class TTemplateChooser {
public:
  explicit TTemplateChooser(const TSDF3000Templates& Templates);
  ~TTemplateChooser();
  // The template of atom line Line (numbered N); nil with Refusal set (naming the line, the
  // label and the templates) where the record gives none.
  const TSDF3000Template* Choose(const TAtomLine3000& Line, int32_t N, std::u16string& Refusal);

private:
  struct TCompiled;
  // The compiled form of T (its molecule, points and leaving atoms); nil with Why set where
  // its table does not read.
  TCompiled* Compiled(const TSDF3000Template& T, std::u16string& Why);
  // The atoms of A's molecule matched with each of B's by file number (B's number to A's);
  // empty where the two are not one chemistry.
  const std::map<int32_t, int32_t>& MatchOf(TCompiled& A, TCompiled& B);
  // A and B give one molecule where an atom uses the points Names.
  bool SameReading(TCompiled& A, TCompiled& B, const std::vector<std::u16string>& Names);
  const TSDF3000Templates* FTemplates; // not owned
  std::map<const TSDF3000Template*, std::unique_ptr<TCompiled>> FCompiled;
  std::map<std::pair<const TCompiled*, const TCompiled*>, std::map<int32_t, int32_t>> FMatches;
  // Templates whose points others gave them, by the first template of the name.
  std::vector<std::unique_ptr<TSDF3000Template>> FUnited;
};
