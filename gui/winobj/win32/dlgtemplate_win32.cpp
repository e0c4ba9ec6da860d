#include "gui/winobj/dlgtemplate.h"
#include "gui/winobj/resreader.h"
#include "platform/dlgres.h"

void* TDialogResourceReader::LoadBitmap(const TWinID& Name) const {
  if (!FResReader) return plat::LoadModuleBitmap(Name.ToResName());
  TResourceInfo* info = FResReader->SearchResource(TWinID::FromInt(rtBitmap), Name);
  std::vector<uint8_t> dib;
  if (!info || !info->ReadData(dib)) return nullptr;
  return plat::BitmapFromPackedDib(dib);
}

// An icon of a compiled resource file has no agreed place there: none.
void* TDialogResourceReader::LoadIcon(const TWinID& Name) const {
  return FResReader ? nullptr : plat::LoadModuleIcon(Name.ToResName());
}

plat::TWndHandle TDialogResourceReader::CreateDialog(plat::TWndHandle Parent,
                                                     TDialogProc DialogFunc) const {
  if (!FValid) return nullptr;
  // The system wants the template on a 4-byte boundary: a vector of 32-bit words.
  const std::vector<uint8_t> bytes = BuildTemplate();
  std::vector<uint32_t> aligned((bytes.size() + 3) / 4);
  std::copy(bytes.begin(), bytes.end(), reinterpret_cast<uint8_t*>(aligned.data()));
  return plat::CreateDialogFromTemplate(aligned.data(), Parent, DialogFunc, 0);
}
