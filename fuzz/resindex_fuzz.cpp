// Indexes damaged compiled resource files and reads every entry they list.
#include <string>
#include <vector>

#include "core/bufstreams.h"
#include "core/zyxwinutils.h"
#include "gui/winobj/dlgtemplate.h"
#include "gui/winobj/resreader.h"
#include "platform/files.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size) {
  // One scratch file for the run, removed at exit.
  static const struct TScratch {
    std::u16string Name = UniqueTempFileName(u"fzres", u"res");
    ~TScratch() { plat::DeleteFileAt(Name); }
  } scratch;
  const std::u16string& name = scratch.Name;
  {
    TBufStream s(name, 1, 0);
    if (Size) s.Write(Data, static_cast<int32_t>(Size));
  }
  TResourceReader r(name);
  std::vector<uint8_t> bytes;
  for (int32_t i = 0; i < r.ResCount(); ++i) {
    TResourceInfo* e = r.At(i);
    if (e->ReadData(bytes) && e->Kind() == TWinID::FromInt(rtDialog)) {
      TDialogResourceReader d(*e, &r);
      (void)d.BuildTemplate();
    }
    (void)r.SearchResource(e->Kind(), e->ID());
  }
  return 0;
}
