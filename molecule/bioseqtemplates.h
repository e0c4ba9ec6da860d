// Residue templates: each built-in amino acid's ID, structure and attachment atoms, read
// once per process from the resource "BIOSEQTEMPLATES" (with the D forms added), and the
// signature routines that every residue data file and resource starts with. Template
// residue sub-molecules point into these templates; nothing changes them after loading.
#pragma once
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "core/coll.h"
#include "core/zyxsys.h"
#include "molecule/biosubmol.h"
#include "molecule/molproxy.h"
#include "molecule/stereocmp.h"

class TBaseStream;
class TWorkBudget;
class TMolSearchOptions;
class TZYXAbstractCriticalSection;

// Wrong signature text of residue data (raised without an object).
class ESignatureFail : public EFail {
  TBX_CLASS_NAME(ESignatureFail)
public:
  ESignatureFail() : EFail(std::u16string(u"Wrong signature of residue data")) {}
};
// Wrong version of residue data.
class EVersionFail : public EFail {
  TBX_CLASS_NAME(EVersionFail)
public:
  EVersionFail() : EFail(std::u16string(u"Unsupported version of residue data")) {}
};

// {CE623C59-E4FB-4C06-AA15-C52EBE8F1F3A}
inline constexpr plat::TGuid IID_IAcidsTemplates{
    0xCE623C59, 0xE4FB, 0x4C06, {0xAA, 0x15, 0xC5, 0x2E, 0xBE, 0x8F, 0x1F, 0x3A}};
// {B24C2D1A-324A-42A2-AC11-AF9D7AD5D272}
inline constexpr plat::TGuid IID_IUserAcidsTemplates{
    0xB24C2D1A, 0x324A, 0x42A2, {0xAC, 0x11, 0xAF, 0x9D, 0x7A, 0xD5, 0xD2, 0x72}};

// A collection of residue templates as the proxies see it; it lives as long as its owner.
class IAcidsTemplates {
public:
  // The template molecule of AcidID when Mol equals it; nil otherwise. Map (when given)
  // receives the match, as MatchTemplate gives it.
  virtual TTemplateBioSubMolecule* GetEqualTemplateMolecule(TAcidID AcidID, TMolecule* Mol,
                                                            TFindEqualTemplateOptions Options,
                                                            TDynInt32Array* Map) = 0;
  // The IDs of all templates in collection order.
  virtual void GetAcidIDs(TDynUInt32Array& IDs) = 0;

protected:
  ~IAcidsTemplates() = default;
};

class IUserAcidsTemplates : public IAcidsTemplates {
public:
  // The ID of the first user residue whose three-letter abbreviation is Abbr
  // (case-sensitive); 0 when none.
  virtual TAcidID FindIDByAbbrev(std::u16string_view Abbr) = 0;

protected:
  ~IUserAcidsTemplates() = default;
};

// TMolecule.Equal (not as a query) of Mol1 and Mol2, paid from Budget, leaving in mark
// AtomMapMark of each atom of Mol2 the number of the Mol1 atom matched with it.
// InitBioSeqTemplates sets the molecule's own equality; a slot so that tests can put a
// failing comparison in. Empty: nothing is equal.
using TMolEqualHook = bool (*)(TMolecule* Mol1, TMolecule* Mol2, TWorkBudget& Budget);
inline TMolEqualHook MolEqualHook = nullptr;

// The one matcher of groups and residues with their templates: Mol equals Template under
// Options (MolEqualHook), each stating the same configuration at the same centres (Stated
// nil), or Stated receives what the two state. The answer is the map, for each atom of Mol by
// its number (entry 0 unused), of the template atom it was matched with; none where they are
// not equal or Budget ended. The template is compared through a copy: a shared template is
// only read, so that any number of threads may match it at once. A residue whose ring bonds
// are in ring form is compared in chain form, as templates hold them.
std::optional<TDynInt32Array> MatchTemplate(const TMolecule& Template, TMolecule& Mol,
                                            TMolSearchOptions* Options, TStatedStereo* Stated,
                                            TWorkBudget& Budget);

// The search options shared by every template molecule (created at start-up): the default
// with UseSepHWhenSearch off and ConsiderThinStereoEndOnly on.
TMolSearchOptions* TemplateSearchOptions();
std::unique_ptr<TMolSearchOptions> CreateTemplateSearchOptions();
void ApplyTemplateSearchOptions(TMolecule* Mol);

class TBioAtomSubMoleculeTemplate : public TBaseObject {
  TBX_CLASS_NAME(TBioAtomSubMoleculeTemplate)
public:
  TBioAtomSubMoleculeTemplate();
  ~TBioAtomSubMoleculeTemplate() override;
  // ID AAcid and a copy of Molecule, no attachments; EFail for nil.
  static std::unique_ptr<TBioAtomSubMoleculeTemplate> Create(TAcidID AAcid, const TMolecule* Molecule);
  // Copy: the ID, the molecule and the attachments of T (not its extra information); EFail
  // for nil.
  void CopyFrom(const TBioAtomSubMoleculeTemplate* T);

  virtual std::u16string GetTemplateLetter(bool XForEmpty) const;
  // The class of ExtInfo that loading creates; nil: the stored information is skipped.
  virtual TBioTemplateInfoClass GetExtInfoClass() const { return nullptr; }
  // The D form (stereo pairs inverted, ID DAcidID), nil when the ID has none.
  virtual std::unique_ptr<TBioAtomSubMoleculeTemplate> MakeDFormCopy() const;
  virtual std::unique_ptr<TBioAtomSubMoleculeTemplate> MakeSelfCopy() const;

  // FDefAttach[AttachInd - 1] for 1..4; 0 otherwise.
  int32_t GetDefAttachAtomNum(int32_t AttachInd) const;
  int32_t GetLastDefAttachIndex() const;
  int32_t CountAssignedDefAttaches() const;
  // Closes the gaps among the entries FromAttach..4, keeping their order.
  void RegularizeDefAttaches(int32_t FromAttach);
  bool IsEqualStructure(TMolecule* Mol, TFindEqualTemplateOptions Options,
                        TDynInt32Array* Map = nullptr) const;
  // TemplateMol equals Mol (under the shared template options), each stating the same
  // configuration at the same centres (a centre one states and the other leaves open is no
  // match); with
  // fetoCompareAttachPoints the attachment atoms must match too, with fetoAllowCheckTauts
  // a tautomer of TemplateMol may match instead. Map (when given) receives the match.
  static bool IsEqualAcids(TMolecule* TemplateMol, TMolecule* Mol,
                           TFindEqualTemplateOptions Options, TDynInt32Array* Map = nullptr);

  // Mol has the template's structure (or a tautomer's) when stereo is left aside; Stated
  // then receives what the two state of their centres (Differ: a residue that names this
  // template and draws another configuration). The comparison and the centres compared are
  // paid from Budget; false past it.
  bool EqualsWithoutStereo(TMolecule* Mol, TStatedStereo& Stated, TWorkBudget& Budget) const;

  // One stored item: a chunk (flags 1 extra information, 2 wide ID, 4 tautomers). Damage
  // sets the stream's status; attachment numbers that name no atom read as none.
  void LoadItem(TBaseStream& S);
  void Store(TBaseStream& S);

  TAcidID FACID = 0;
  std::unique_ptr<TTemplateBioSubMolecule> SubMolecule; // Template points back here
  int32_t FDefAttach[4] = {0, 0, 0, 0};
  std::unique_ptr<TBioTemplateInfo> ExtInfo;

protected:
  // A new empty template of this object's class.
  virtual std::unique_ptr<TBioAtomSubMoleculeTemplate> NewOfMyClass() const {
    return std::make_unique<TBioAtomSubMoleculeTemplate>();
  }
  void SetMolecule(std::unique_ptr<TTemplateBioSubMolecule> M);
};

// The residue signature at the stream's position: 0 fits, 1 other version, 2 other text
// (also for a stream shorter than 8 bytes).
int32_t CheckTemplateSignature(TBaseStream& S, std::string_view Signature, uint8_t Version);
// ESignatureFail or EVersionFail unless the signature fits.
void RequireTemplateSignature(TBaseStream& S, std::string_view Signature, uint8_t Version);
void WriteTemplateSignature(TBaseStream& S, std::string_view Signature, uint8_t Version);
// Creates the file (32768-byte buffer) and stores into it; False when it did not open or
// anything raised.
template <class F>
bool StoreObjectToFile(const std::u16string& FileName, F&& Store);
bool StoreStreamToFile(const std::u16string& FileName, void (*Store)(void*, TBaseStream&),
                       void* Obj);

inline constexpr uint16_t BioSeqResType = 12004;
inline constexpr char16_t BioSeqTemplatesResName[] = u"BIOSEQTEMPLATES";
inline constexpr char BioSeqTemplatesSignature[] = "BSQTMPL";
inline constexpr uint8_t BioSeqTemplatesVersion = 1;
inline constexpr int32_t TemplateFileBufSize = 32768;

class TBioSeqMolTemplates : public TCollOf<TBioAtomSubMoleculeTemplate>, public IAcidsTemplates {
  TBX_COLL_CLASS(TBioSeqMolTemplates)
public:
  using TCollOf::TCollOf;

  void* GetItem(TBaseStream& S) override;
  void PutItem(TBaseStream& S, void* Item) override;
  // A new empty item of the collection's item class.
  virtual std::unique_ptr<TBioAtomSubMoleculeTemplate> NewItem() const {
    return std::make_unique<TBioAtomSubMoleculeTemplate>();
  }
  TBioAtomSubMoleculeTemplate* FindTemplateByName(std::u16string_view Name);
  virtual void GetTemplateSignature(uint8_t& Version, std::string& Signature) const {
    Version = BioSeqTemplatesVersion;
    Signature = BioSeqTemplatesSignature;
  }
  TTemplateBioSubMolecule* GetEqualTemplateMolecule(TAcidID AcidID, TMolecule* Mol,
                                                    TFindEqualTemplateOptions Options,
                                                    TDynInt32Array* Map) override;
  void GetAcidIDs(TDynUInt32Array& IDs) override;

  TBioAtomSubMoleculeTemplate* FindTemplate(TAcidID AAcid);
  TTemplateBioSubMolecule* GetMolecule(TAcidID AAcid);

  // Signature, collection, D forms; a stream left damaged raises EFail.
  void LoadFrom(TBaseStream& S);
  void Store(TBaseStream& S);
  bool StoreToFile(const std::u16string& AFileName);
  template <class T = TBioSeqMolTemplates>
  static std::unique_ptr<T> Load(TBaseStream& S) {
    auto c = std::make_unique<T>(0, 10);
    c->LoadFrom(S);
    return c;
  }
  template <class T = TBioSeqMolTemplates>
  static std::unique_ptr<T> LoadFromResources();
  template <class T = TBioSeqMolTemplates>
  static std::unique_ptr<T> LoadFromFile(const std::u16string& AFileName);

  // Appends the D form of every item that has one (items appended are visited too).
  void AppendDForms();
};

// A class of template collections: its virtual constructor from a stream.
using TBioSeqMolTemplatesClass = std::unique_ptr<TBioSeqMolTemplates> (*)(TBaseStream& S);
template <class T>
std::unique_ptr<TBioSeqMolTemplates> LoadTemplatesOfClass(TBaseStream& S) {
  return TBioSeqMolTemplates::Load<T>(S);
}

// Opens the resource (type 12004) or file and loads T from it; EFail when it cannot be
// opened. The stream is freed in every case.
std::unique_ptr<TBaseStream> OpenTemplateResource(std::u16string_view ResName);
std::unique_ptr<TBaseStream> OpenTemplateFile(const std::u16string& FileName);

template <class T>
std::unique_ptr<T> TBioSeqMolTemplates::LoadFromResources() {
  std::unique_ptr<TBaseStream> s = OpenTemplateResource(BioSeqTemplatesResName);
  return Load<T>(*s);
}

template <class T>
std::unique_ptr<T> TBioSeqMolTemplates::LoadFromFile(const std::u16string& AFileName) {
  std::unique_ptr<TBaseStream> s = OpenTemplateFile(AFileName);
  return Load<T>(*s);
}

// Loads Templates under CS unless it is set (or CS is nil); a failure leaves it nil and sets
// ErrorText to the resource text "Unable to read BioSequence configuration".
void GetTemplatesLocked(std::unique_ptr<TBioSeqMolTemplates> (*Make)(),
                        std::atomic<TBioSeqMolTemplates*>& Templates,
                        TZYXAbstractCriticalSection* CS, std::u16string& ErrorText);

// The process-wide residue templates, loaded from the resource at the first call; nil while
// that fails (the next call tries again).
TBioSeqMolTemplates* BioSeqTemplates();
// The text of the last failed load; empty after a good one.
std::u16string BioSeqTemplatesError();

// Start-up: the module's lock and the shared search options; the molecule model reaches
// the templates through its slots. Shut-down frees the templates too.
void InitBioSeqTemplates();
void DoneBioSeqTemplates();

template <class F>
bool StoreObjectToFile(const std::u16string& FileName, F&& Store) {
  struct TCall {
    F* Fn;
    static void Run(void* P, TBaseStream& S) { (*static_cast<TCall*>(P)->Fn)(S); }
  } call{&Store};
  return StoreStreamToFile(FileName, &TCall::Run, &call);
}
