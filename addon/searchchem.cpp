#include "addon/searchchem.h"

#include "chemcalc/inchi_dll.h"
#include "molecule/moleculs.h"

namespace {

class TStdInchiKeys : public TSearchInchiHandler {
public:
  // The handler's EFail (no library) propagates.
  TStdInchiKeys() : FHandler(u"", true) { FOptions.UseDefault = true; }
  std::u16string GetStdInchiKey(const TBaseObject* Mol) override {
    return FHandler.GetInchiKey(dynamic_cast<const TMolecule*>(Mol), &FOptions);
  }

private:
  TInchiHandler FHandler;
  TInchi_DllOptions FOptions;
};

class TLibraryChemistry : public TSearchChemistry {
public:
  std::unique_ptr<TBaseObject> ReadStructure(const std::u16string& Path) override {
    if (!InchiReadMolFileHook) throw EFail(u"The structure reader is not available");
    std::unique_ptr<TMolecule> mol = InchiReadMolFileHook(Path);
    if (!mol) throw EFail(u"The structure reader is not available");
    return mol;
  }
  std::unique_ptr<TSearchInchiHandler> CreateInchiHandler() override {
    return std::make_unique<TStdInchiKeys>();
  }
  std::u16string MolFormulaString(const TBaseObject* Mol) override {
    auto* mol = dynamic_cast<const TMolecule*>(Mol);
    if (!mol || mol->AtomsCount() == 0 || !SearchFormulaHook) return {};
    return SearchFormulaHook(const_cast<TMolecule*>(mol), false);
  }
};

} // namespace

std::unique_ptr<TSearchChemistry> NewSearchChemistry() {
  return std::make_unique<TLibraryChemistry>();
}
