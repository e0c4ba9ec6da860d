// The dashboard search: the library's one add-on, which looks the host's structure up in
// the EPA CompTox Dashboard, and the options command.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "addon/addonimpl.h"
#include "addon/searchservices.h"

// The dashboard's web server.
inline constexpr char16_t DashboardHost[] = u"comptox.epa.gov";

// Command IDs of the table.
inline constexpr int32_t cmdSearchOptions = 1;
inline constexpr int32_t cmdSearchDashboard = 2;

// The search's failure for a structure without an InChIKey (and for a search that fails
// without a better word), under the caption of every failure of the search.
inline constexpr char16_t NoInchiMessage[] = u"Cannot Generate INCHI";
inline constexpr char16_t NoInchiCaption[] = u"Error";
// What a formula text has for an atom without an element.
inline constexpr char16_t UnknownFormulaPart = u'?';

class TKorvexObject : public TAddOnObject {
  TBX_CLASS_NAME(TKorvexObject)
public:
  using TAddOnObject::TAddOnObject;
  std::unique_ptr<TAddOnCommandInfo> GetCommandInfo(int32_t CmdIndex,
                                                    TStartFinish StartFinish) override;
  bool ProcessCommand(int32_t CmdID, plat::TWndHandle ParentWnd, TStartFinish StartFinish,
                      TAddOnParams& InParams, TAddOnParams& OutParams) override;

private:
  // Shows Message in an error box and makes Error (Message when empty) the last error; false.
  bool FailSearch(plat::TWndHandle ParentWnd, const std::u16string& Message,
                  const std::u16string& Error = {});
};

// The library's one add-on object.
extern std::unique_ptr<TAddOnObject> AddOnObject;
void InitVarneskObj();
void DoneVarneskObj();

// The first structure of a MOL or SD file with its file's budget; none when there is no file
// or no structure, and then Error (when given) receives why, in the reader's words with the
// file's name (empty for a failure that has none).
TSearchStructure ReadMolfileMolecule(const std::u16string& Path, std::u16string* Error = nullptr);
// The dashboard's query address for a search mode; empty for an unknown mode.
std::u16string DashboardAddress(int32_t Mode, const std::u16string& Key,
                                const std::u16string& Formula);
// Opens the query of the current search mode in a new browser window; false, with nothing
// opened, for an unknown mode.
bool OpenDashboardSearch(const std::u16string& Key, const std::u16string& Formula);
// Every character as "%" and two upper-case hexadecimal digits per byte of its UTF-8 form.
std::u16string PercentEncodeAll(std::u16string_view Text);

// Where the address goes; tests put their own browser here.
using TBrowserOpener = void (*)(const std::u16string& Url);
extern TBrowserOpener BrowserOpener;
