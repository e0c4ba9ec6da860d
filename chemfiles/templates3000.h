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

  int32_t ID = 0;
  std::u16string TempClass, Label3L, Label1L;
  // Further words of the template line (such as "NATREPLACE=AA/A"), as read.
  std::u16string Remainder;
  std::unique_ptr<TMolFile> MolFile;
};

// Templates by class and 3-letter label: "AA/Cys" and "CHEM/Cys" are two templates.
class TSDF3000Templates : public TBaseObject {
  TBX_CLASS_NAME(TSDF3000Templates)
public:
  TSDF3000Templates() = default;
  TSDF3000Templates(const TSDF3000Templates& From);
  // One template from the line at Index and its nested table; false at the block's end or
  // on a malformed template line. A nested table that cannot be read raises EFail.
  bool ReadTemplate(TCTab& Table, int32_t& Index);
  // The block, when there are templates.
  void WriteTemplates(TTextFile& T) const;
  bool Empty() const { return FMap.empty(); }
  // Class and label to template, in class order, then label order.
  using TKey = std::pair<std::u16string, std::u16string>;
  const std::map<TKey, std::unique_ptr<TSDF3000Template>>& Map() const { return FMap; }
  // The template under its class and label; false (nothing added, the one there kept) where
  // a template of that class and label is there already: an atom names a template by class
  // and label alone, so two of one name cannot be told apart.
  bool Add(std::unique_ptr<TSDF3000Template> Template);
  // The template of that class and label; without one (or without a class), the first of
  // that label; none when no template has it.
  TSDF3000Template* Find(std::u16string_view Class, std::u16string_view Label3L) const;

private:
  std::map<TKey, std::unique_ptr<TSDF3000Template>> FMap;
};
