// User residues and groups from the user's file "userbioseq.dat" in the private settings
// folder. This program only reads the file; the residues are offered beside the built-in
// templates and loaded once per process.
#pragma once
#include <memory>
#include <string>

#include "molecule/bioseqgroups.h"

// A user residue template: its extra information holds the full name and the three-letter
// abbreviation.
class TBioAtomSubMoleculeUserTemplate : public TBioAtomSubMoleculeTemplate {
  TBX_CLASS_NAME(TBioAtomSubMoleculeUserTemplate)
public:
  TBioTemplateInfoClass GetExtInfoClass() const override {
    return NewBioTemplateInfo<TUserBioTemplateInfo>;
  }

protected:
  std::unique_ptr<TBioAtomSubMoleculeTemplate> NewOfMyClass() const override {
    return std::make_unique<TBioAtomSubMoleculeUserTemplate>();
  }
};

inline constexpr char UserAcidsSignature[] = "USERBIOTEMPLATES";
inline constexpr uint8_t UserAcidsVersion = 1;
inline constexpr char UserBioSeqFileSignature[] = "USERBSQACIDSANDGROUPS";
inline constexpr uint8_t UserBioSeqFileVersion = 1;
inline constexpr char16_t UserBioSeqFileNameOnly[] = u"userbioseq.dat";

class TBsqMolUserAcidsTemplates : public TBioSeqMolTemplates, public IUserAcidsTemplates {
  TBX_COLL_CLASS(TBsqMolUserAcidsTemplates)
public:
  using TBioSeqMolTemplates::TBioSeqMolTemplates;
  std::unique_ptr<TBioAtomSubMoleculeTemplate> NewItem() const override {
    return std::make_unique<TBioAtomSubMoleculeUserTemplate>();
  }
  void GetTemplateSignature(uint8_t& Version, std::string& Signature) const override {
    Version = UserAcidsVersion;
    Signature = UserAcidsSignature;
  }
  TAcidID FindIDByAbbrev(std::u16string_view Abbr) override;
  TTemplateBioSubMolecule* GetEqualTemplateMolecule(TAcidID AcidID, TMolecule* Mol,
                                                    TFindEqualTemplateOptions Options,
                                                    TDynInt32Array* Map) override {
    return TBioSeqMolTemplates::GetEqualTemplateMolecule(AcidID, Mol, Options, Map);
  }
  void GetAcidIDs(TDynUInt32Array& IDs) override { TBioSeqMolTemplates::GetAcidIDs(IDs); }
};

// The user's private settings folder. The window layer answers it from its view
// preferences; empty, the default: the company's sub-folder "QUORLE" of the user's
// application data.
using TPrivateDirHook = std::u16string (*)();
inline TPrivateDirHook PrivateDirHook = nullptr;
std::u16string BioSeqPrivateDir();
// The private folder with a separator, then Name.
std::u16string PrivateFileName(std::u16string_view Name);
// The private folder with a separator, then "userbioseq.dat".
std::u16string UserBioSeqFileName();

// Reads the wanted parts of the user file: a part is wanted when its variable is given and
// nil. No file: nothing, silently. Bad data leaves the part nil and is raised only with
// RaiseE; with RaiseE off, reading goes on with the groups.
void LoadUserBioSeqFile(std::unique_ptr<TBioSeqMolTemplates>* UserAcids,
                        TBioSeqMolTemplatesClass UserAcidsClass,
                        std::unique_ptr<TBioMolGroupsTemplates>* UserGroups, bool RaiseE,
                        TBioMolGroupsTemplatesClass UserGroupsClass);

// The process-wide user residues; nil when the file is missing or unreadable (the next call
// tries again).
TBsqMolUserAcidsTemplates* UserAcidsTemplates();

void InitUserBioSeq();
void DoneUserBioSeq();
