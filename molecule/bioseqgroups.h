// Protecting-group and linker templates: the 22 standard groups of the resource
// "BSQGRTEMPLATES", looked up by abbreviation when a group atom is recognised, read once
// per process and not changed afterwards.
#pragma once
#include <atomic>
#include <memory>
#include <string>

#include "molecule/bioseqtemplates.h"

// A group template: its extra information is a TTemplateBsqGroupInfo; its ID is 0.
class TBioGroupSubMoleculeTemplate : public TBioAtomSubMoleculeTemplate {
  TBX_CLASS_NAME(TBioGroupSubMoleculeTemplate)
public:
  TBioTemplateInfoClass GetExtInfoClass() const override {
    return NewBioTemplateInfo<TTemplateBsqGroupInfo>;
  }
  TTemplateBsqGroupInfo* GroupInfo() const {
    return dynamic_cast<TTemplateBsqGroupInfo*>(ExtInfo.get());
  }

protected:
  std::unique_ptr<TBioAtomSubMoleculeTemplate> NewOfMyClass() const override {
    return std::make_unique<TBioGroupSubMoleculeTemplate>();
  }
};

class TBioSeqMolGroups : public TBioSeqMolTemplates {
  TBX_COLL_CLASS(TBioSeqMolGroups)
public:
  using TBioSeqMolTemplates::TBioSeqMolTemplates;
  std::unique_ptr<TBioAtomSubMoleculeTemplate> NewItem() const override {
    return std::make_unique<TBioGroupSubMoleculeTemplate>();
  }
};

inline constexpr char16_t BioSeqGroupsResName[] = u"BSQGRTEMPLATES";
inline constexpr char BioSeqGroupsSignature[] = "BSQGRPS";
inline constexpr uint8_t BioSeqGroupsVersion = 3;

class TBioMolGroupsTemplates : public TBaseObject {
  TBX_CLASS_NAME(TBioMolGroupsTemplates)
public:
  // An empty collection of GetTemplContClass (limit 10, delta 10).
  TBioMolGroupsTemplates();
  ~TBioMolGroupsTemplates() override;
  // The class of the collection: its virtual constructor from a stream, and an empty one.
  virtual TBioSeqMolTemplatesClass GetTemplContClass() const {
    return LoadTemplatesOfClass<TBioSeqMolGroups>;
  }

  // "BSQGRPS" 3, then the collection; ESignatureFail, EVersionFail or EFail on bad data.
  void LoadFrom(TBaseStream& S);
  void Store(TBaseStream& S);
  template <class T = TBioMolGroupsTemplates>
  static std::unique_ptr<T> Load(TBaseStream& S) {
    auto g = std::make_unique<T>();
    g->LoadFrom(S);
    return g;
  }
  template <class T = TBioMolGroupsTemplates>
  static std::unique_ptr<T> LoadFromRes() {
    std::unique_ptr<TBaseStream> s = OpenTemplateResource(BioSeqGroupsResName);
    return Load<T>(*s);
  }
  template <class T = TBioMolGroupsTemplates>
  static std::unique_ptr<T> LoadFromFile(const std::u16string& FileName) {
    std::unique_ptr<TBaseStream> s = OpenTemplateFile(FileName);
    return Load<T>(*s);
  }
  bool SaveToFile(const std::u16string& FileName);

  // Takes over a collection of group templates.
  void SetTemplates(std::unique_ptr<TBioSeqMolTemplates> C) { FTemplCont = std::move(C); }
  int32_t Count() const { return FTemplCont ? FTemplCont->Count() : 0; }
  TColl* TemplatesColl() const { return FTemplCont.get(); }
  TBioAtomSubMoleculeTemplate* Template(int32_t Index) const;
  // Nil out of range or without group information.
  TTemplateBsqGroupInfo* GetTemplateGroupInfo(int32_t Index) const;
  // The index of the first group whose first short name is Name (trimmed; ASCII case
  // ignored); -1 when none.
  int32_t Search(std::u16string_view Name) const;
  // Every group one of whose short names is Text (trimmed; ASCII case ignored).
  void FindGroupsByShortName(std::u16string_view Text, TDynInt32Array& Indexes) const;
  // A group residue copied from the first group named Abbrev whose structure equals Mol
  // (MatchTemplate, under the shared template options, stating its centres as the group
  // does); nil when none. The caller owns it. Map (when given) receives for each atom of Mol,
  // by its number, the number of the copy's atom it was matched with (entry 0 unused): the
  // copy numbers its atoms as the template does, whatever order Mol lists them in.
  std::unique_ptr<TGroupBioSubMolecule> GetEqualGroup(TMolecule* Mol, std::u16string_view Abbrev,
                                                      TDynInt32Array* Map = nullptr) const;

protected:
  std::unique_ptr<TBioSeqMolTemplates> FTemplCont;
};

using TBioMolGroupsTemplatesClass = std::unique_ptr<TBioMolGroupsTemplates> (*)(TBaseStream& S);
template <class T>
std::unique_ptr<TBioMolGroupsTemplates> LoadGroupsOfClass(TBaseStream& S) {
  return TBioMolGroupsTemplates::Load<T>(S);
}

// Loads Groups under CS unless set (or CS is nil); a failure leaves it nil and is raised
// again with RaiseE.
void GetGroupsLocked(std::unique_ptr<TBioMolGroupsTemplates> (*Make)(),
                     std::atomic<TBioMolGroupsTemplates*>& Groups,
                     TZYXAbstractCriticalSection* CS, bool RaiseE);

// The process-wide standard groups; nil while they cannot be read (raised with RaiseE).
TBioMolGroupsTemplates* BioGroupsTemplates(bool RaiseE = false);

void InitBioSeqGroups();
void DoneBioSeqGroups();
