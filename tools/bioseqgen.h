// The residue and group template resources made from their readable sources: SD files with
// one structure per template (read by the project's own SD reader) and data items for the
// rest. The stored forms are written by the template classes themselves, so the resources
// always match what the library reads.
#pragma once
#include <memory>
#include <string>

class TBioSeqMolTemplates;
class TBioMolGroupsTemplates;

// Residue records: data items ID and ATTACH (four atom numbers); a record with TAUTOMER_OF
// is a tautomer of the residue with that ID, which must come before it. EFail with the
// record's title on bad data.
std::unique_ptr<TBioSeqMolTemplates> ReadResidueTemplatesSDF(const std::u16string& Path);
// Group records: SHORT_NAMES and FULL_NAMES (separated by ";", kept as written), KIND (2 a
// linker, else a protecting group), ALLOWED (per attachment point separated by ";", element
// symbols by ","), ATTACH.
std::unique_ptr<TBioMolGroupsTemplates> ReadGroupTemplatesSDF(const std::u16string& Path);

// Starts the modules the reader and the template classes need.
void StartBioSeqGen();

// The stored forms of the resources.
std::string TemplatesResourceBytes(TBioSeqMolTemplates& Templates);
std::string GroupsResourceBytes(TBioMolGroupsTemplates& Groups);
// A resource-script fragment holding Bytes as the data resource ResName of type 12004.
std::string ResourceScriptText(const std::string& ResName, const std::string& Source,
                               const std::string& Bytes);
