/*
 * Connects the help function pointers of the dialog layer to the application's help file, with the
 * owner window found from the asking control. InitHelpCalls installs the functions and
 * DoneHelpCalls puts the earlier ones back.
 */
#include "gui/controls/zyxdialog.h"
#include "gui/vcl/forms.h"
#include "gui/winobj/helpcalls.h"

void MirrorAppHelpFile(const std::u16string& FileName) {
  if (Application) Application->HelpFile = FileName;
}

namespace {
plat::TWndHandle OwnerWindowOf(TControl* Window) {
  // The nearest windowed control, starting with Window itself; a null Window falls through to the
  // application.
  for (TControl* c = Window; c; c = c->Parent())
    if (auto* w = dynamic_cast<TWinControl*>(c)) return w->Handle();
  return Application ? Application->Handle() : nullptr;
}

decltype(ShowHelpTopic) savedTopic = nullptr;
decltype(ShowHelpTopicInFile) savedTopicInFile = nullptr;
} // namespace

bool ShowHelpTopicInFileOf(TCustomForm* Window, const std::u16string& FileName, int32_t Topic,
                           const char16_t* HelpWindow) {
  if (FileName.empty()) return false; // no window is made for a request that calls nothing
  return ShowHelpTopicForWindow(OwnerWindowOf(Window), FileName, Topic, HelpWindow);
}

bool ShowHelpTopicOf(TControl* Window, int32_t Topic, const char16_t* HelpWindow) {
  if (AppHelpFile().empty()) return false;
  return ShowHelpTopicForWindow(OwnerWindowOf(Window), AppHelpFile(), Topic, HelpWindow);
}

// Saves before replacing. A second call without DoneHelpCalls between would save the replacements
// themselves.
void InitHelpCalls() {
  savedTopic = ShowHelpTopic;
  savedTopicInFile = ShowHelpTopicInFile;
  ShowHelpTopic = ShowHelpTopicOf;
  ShowHelpTopicInFile = ShowHelpTopicInFileOf;
}

void DoneHelpCalls() {
  // Null means nothing was saved, so the current pointer stays.
  if (savedTopic) ShowHelpTopic = savedTopic;
  if (savedTopicInFile) ShowHelpTopicInFile = savedTopicInFile;
  SetAppHelpFile(u"");
}
