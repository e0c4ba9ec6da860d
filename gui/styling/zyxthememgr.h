// The process-wide styling object: it carries the styling-change message (posted to every
// top-level window, answered in every process that runs the library by its styler), paints
// the backgrounds of themed dialog windows through the styler by listening to its theme
// manager, and keeps the registry of pseudo dialogs: window classes painted like dialogs.
// The registry, the message's name and the client-rectangle arithmetic are plain logic; the
// object itself exists in the Windows builds only.
#pragma once
#include <cstdint>
#include <map>
#include <memory>

#include "core/coll.h"
#include "gui/styling/thememgr.h"
#include "gui/vcl/classes.h"
#include "platform/rect.h"

// Options the system's controls are never subclassed for: animations, buttons, check list
// boxes, list views, tab sheets, speed buttons, status bars, track bars, labels and tab
// controls.
constexpr TThemeOptions ZYXNeverSubclassedOptions = 0xDB238;

// The name of the registered styling-change message.
constexpr char16_t StylingChangeMessageName[] = u"{214A41E5-E013-4b5b-BFDB-DC637C9EE151}";

// One registered class: registrations not yet undone, the class, and whether its windows
// show their parent's background instead of a dialog background.
class TPseudoDlgInfo : public TBaseObject {
  TBX_CLASS_NAME(TPseudoDlgInfo)
public:
  TPseudoDlgInfo(const TClassRef& AClass, bool UseParentBckgnd)
      : fClass(AClass), fUseParentBckgnd(UseParentBckgnd) {}
  int32_t RefCount = 1;
  TClassRef fClass;
  bool fUseParentBckgnd;
};

// Owns its items, ordered by the class's key as an unsigned number; no duplicates.
class TPseudoDlgColl : public TCollOf<TPseudoDlgInfo, TSortedColl> {
  TBX_COLL_CLASS(TPseudoDlgColl)
public:
  TPseudoDlgColl() : TCollOf(10, 10) { SetDuplicates(false); }
  void* KeyOf(void* Item) const override {
    return const_cast<std::type_info*>(FromItem(Item)->fClass.Key);
  }
};

// A registration: the registry is made when there is none; a class already there counts
// one more and keeps its first flag.
void AddPseudoDlg(std::unique_ptr<TPseudoDlgColl>& Registry, const TClassRef& AClass,
                  bool UseParentBckgnd);
// Undoes one registration: the entry goes at 0, the registry when it is then empty.
// Nothing for a class that is not registered.
void RemovePseudoDlg(std::unique_ptr<TPseudoDlgColl>& Registry, const TClassRef& AClass);
// The first registration (in the registry's order) whose class Obj is an instance of.
TPseudoDlgInfo* FindPseudoDlg(const TPseudoDlgColl* Registry, const TObject* Obj);

// The client area of a window in its window's coordinates: the window rectangle moved to
// 0, 0 and shrunk by BorderWidth and the window's borders, the top below the caption when
// the style has WS_BORDER or WS_DLGFRAME (the small caption of a tool window).
struct TWindowFrameInfo {
  TRect WindowRect;
  int32_t CxWindowBorders = 0, CyWindowBorders = 0;
  uint32_t Style = 0, ExStyle = 0;
};
TRect ClientRectInWindow(const TWindowFrameInfo& Info, int32_t BorderWidth, int32_t CyCaption,
                         int32_t CySmCaption);

// What the theme manager asks of the styler: whether it paints its own theme, the painting
// of a dialog background (true when painted), and its reaction to the styling-change
// message. TConcreteStyler answers; tests put a fake styler here.
struct TThemeStylerCalls {
  bool (*IsZYXThemeEnabled)();
  bool (*DrawDialogBackground)(void* DC, const TRect& R);
  void (*ParamsChanged)(bool ARecreateStyler);
};
extern TThemeStylerCalls ThemeStylerCalls;

#ifdef _WIN32

// The brushes handed to child windows as their background, one per child: each stays until
// the child asks again, its window is gone or the owner goes.
class TChildBrushes {
public:
  TChildBrushes() = default;
  ~TChildBrushes() { Clear(); }
  TChildBrushes(const TChildBrushes&) = delete;
  TChildBrushes& operator=(const TChildBrushes&) = delete;
  // Takes Brush as Child's, freeing the one it had and those of windows that are gone.
  void Keep(TWndHandle Child, void* Brush);
  void Clear();
  size_t Count() const { return FBrushes.size(); }

private:
  std::map<TWndHandle, void*> FBrushes;
};

class TZYXThemeMgr : public TBaseObject {
  TBX_CLASS_NAME(TZYXThemeMgr)
public:
  TZYXThemeMgr();
  ~TZYXThemeMgr() override;
  // A removal takes the control out of the unthemed ones.
  void HandleNotification(TComponent* AComponent, TOperation Operation) override;

  // Class-level operations on the process-wide object; nothing without it.
  // Posts the styling-change message to every top-level window (wParam 1: a new styler).
  static void NotifyChangedParams(bool ARecreateStyler);
  // Nil: every form of the screen.
  static void CollectForms(TCustomForm* Form);
  // Only on Windows XP and later.
  static void RegisterPseudoDlg(const TClassRef& AClass, bool UseParentBckground);
  static void UnregisterPseudoDlg(const TClassRef& AClass);
  // Switches the visual styles off for one control and stops its subclassing.
  static void DisableThemeForControl(TControl* Control);

  TThemeManager* WinTheme() const { return fWinTheme.get(); }
  TWndHandle HookWnd() const { return fHookWnd; }
  const TPseudoDlgColl* PseudoDlg() const { return fPseudoDlg.get(); }
  bool IsNotThemed(TControl* Control) const;

private:
  void ControlMessage(TControl* Control, TMessage& Message, bool& Handled);
  bool PaintBackground(TWinControl* Control, void* DC, const TPseudoDlgInfo* Pseudo);
  std::unique_ptr<TThemeManager> fWinTheme;
  TWndHandle fHookWnd = nullptr;
  std::unique_ptr<TPseudoDlgColl> fPseudoDlg;
  TNotOwnerColl FNotThemedControls{10, 10};
  TChildBrushes FChildBrushes;
};

// The process-wide object (none before start-up and after shut-down).
TZYXThemeMgr* ZYXThemeMgr();
// The number of the styling-change message (0 before start-up).
uint32_t StylingChangeMessage();

// Start-up: the message is registered, the object created (its theme manager collects the
// forms that exist) and the framework's forms and dialogs led to it; shut-down undoes it.
void InitZYXThemeMgr();
void DoneZYXThemeMgr();
#endif
