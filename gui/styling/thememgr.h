// The theme manager: gives the framework's controls the system's visual styles without
// changing them, by replacing the WindowProc of every suitable control of every form with
// a themed one that hears the manager's listeners first and hands everything else to the
// control's previous procedure. One window-procedure list per kind of control keeps what
// was replaced. The options, the choice of a control's list and the message numbers are
// plain data; the manager itself exists in the Windows builds only.
#pragma once
#include <cstdint>

// Options of a manager: bit n is option n.
enum TThemeOption : uint8_t {
  toAllowNonClientArea, toAllowControls, toAllowWebContent, toSubclassAnimate,
  toSubclassButtons, toSubclassCheckListbox, toSubclassDBLookup, toSubclassFrame,
  toSubclassGroupBox, toSubclassListView, toSubclassPanel, toSubclassZYXPanel,
  toSubclassTabSheet, toSubclassSpeedButtons, toSubclassSplitter, toSubclassStatusBar,
  toSubclassTrackBar, toSubclassWinControl, toSubclassLabel, toSubclassTabControl,
  toSubclassZYXHidePanelButton, toResetMouseCapture, toSetTransparency, toAlternateTabSheetDraw
};
using TThemeOptions = uint32_t;
constexpr TThemeOptions ThemeOption(TThemeOption O) { return TThemeOptions{1} << O; }
// Every option but toSubclassAnimate.
constexpr TThemeOptions DefaultThemeOptions = 0xFFFFF7;
// The three options that are the application's theme properties (STAP_ALLOW_*).
constexpr TThemeOptions ThemeAppPropertyOptions = 0x7;

// The query a control answers non-zero to stay unthemed, and the application message by
// which another manager takes over.
constexpr uint32_t ThemeControlQuery = 0xB7D0, ThemeMgrTakeOverMessage = 0xBCB2;

// The window-procedure lists of a manager, in the order they are created.
enum class TThemedList : int8_t {
  None = -1, ListView, TabSheet, GroupBox, ButtonControl, SpeedButton, Splitter, TrackBar,
  Animate, StatusBar, CheckListBox, ZYXPanel, Label, HidePanelButton, StaticText, TabControl,
  Form, Frame, Panel, Edit, WinControl
};
constexpr int32_t ThemedListCount = 20;

// The class tests of the choice of a list, in the order they are tried; a control passes
// every test of its class and its ancestors (a system panel is also a panel and a windowed
// control).
enum TThemedClass : uint8_t {
  tcButtonControl, tcSpeedButton, tcGroupBox, tcTabSheet, tcZYXPanel, tcPanel, tcFrame,
  tcListView, tcTrackBar, tcCheckListBox, tcStatusBar, tcSplitter, tcAnimate, tcForm, tcLabel,
  tcHidePanelButton, tcStaticText, tcPageControl, tcEdit, tcWinControl
};
using TThemedClasses = uint32_t;
constexpr TThemedClasses ThemedClass(TThemedClass C) { return TThemedClasses{1} << C; }

// The list a control of these classes goes to (Subclass true) or is taken from (false).
// With styles enabled, or for taking out, the first row whose class matches decides: its
// list when its option is set or Subclass is false, else none (no later row is tried).
// With styles off only list views are kept in a list.
TThemedList ChooseThemedList(TThemedClasses Classes, TThemeOptions Options, bool ThemesEnabled,
                             bool Subclass);

// Windows XP or later: the only systems with visual styles.
bool IsXPOrLater(uint32_t Major, uint32_t Minor);

#ifdef _WIN32
#include <functional>
#include <memory>
#include <vector>

#include "gui/vcl/forms.h"

class TThemeManager;
class TWindowProcList;

using TAllowSubclassingEvent =
    std::function<void(TThemeManager* Sender, TControl* Control, bool& Allow)>;
using TControlMessageHandler =
    std::function<void(TThemeManager* Sender, TControl* Control, TMessage& Message, bool& Handled)>;
// A listener: its handler and the code that identifies it (the same code registered twice
// is kept once).
struct TControlMessageEvent {
  const void* Code = nullptr;
  TControlMessageHandler Handler;
};

// The themed window procedure of a kind of control: it runs in place of the control's
// WindowProc, with the list that keeps the control's previous one.
using TThemedWndProc = void (*)(TWindowProcList& List, TControl* Control, TMessage& Message);
// The common start of every themed procedure: the manager's listeners, then (unless one
// took the message) the control's previous procedure.
void DefaultThemedWndProc(TWindowProcList& List, TControl* Control, TMessage& Message);
// The themed procedure of each list, by TThemedList; all start as DefaultThemedWndProc.
extern TThemedWndProc ThemedWndProcs[ThemedListCount];

// The classes a control passes (TThemedClass bits).
TThemedClasses ThemedClassesOf(TControl* Control);

// The replaced procedures of one kind of control, sorted by the control's address on
// demand.
class TWindowProcList {
public:
  TWindowProcList(TThemeManager* Owner, TThemedList Kind, TThemedClass ControlClass);
  ~TWindowProcList();
  TWindowProcList(const TWindowProcList&) = delete;
  TWindowProcList& operator=(const TWindowProcList&) = delete;

  // -1 when the control is not of the list's class or is there already; else its index.
  int32_t Add(TControl* Control);
  // Index: the control's place, or where it would go.
  bool Find(TControl* Control, int32_t& Index);
  bool Contains(TControl* Control) {
    int32_t i;
    return Find(Control, i);
  }
  // Puts the control's previous procedure back (its windowed children's first).
  void Remove(TControl* Control);
  // Forgets a control that is being freed, without touching it.
  void Forget(const TComponent* Component);
  void Clear();
  int32_t Count() const { return static_cast<int32_t>(FItems.size()); }
  // The message to the control's previous procedure; nothing for a control not listed.
  void DispatchMessage(TControl* Control, TMessage& Message);
  TThemeManager* Owner() const { return FOwner; }
  TThemedList Kind() const { return FKind; }

private:
  struct TItem {
    TControl* Control;
    TWndMethod Prev;
  };
  void Sort();
  std::vector<std::unique_ptr<TItem>> FItems;
  bool FDirty = false;
  TControl* FLastControl = nullptr;
  int32_t FLastIndex = -1;
  TThemeManager* FOwner;
  TThemedList FKind;
  TThemedClass FControlClass;
};

class TThemeManager : public TComponent {
  TBX_CLASS_NAME(TThemeManager)
  friend class TWindowProcList;

public:
  explicit TThemeManager(TComponent* AOwner);
  ~TThemeManager() override;

  TThemeOptions Options() const { return FOptions; }
  // Passed to the main manager when this is another one.
  void SetOptions(TThemeOptions Value);
  TAllowSubclassingEvent OnAllowSubclassing;
  TControlMessageHandler OnControlMessage;
  TNotifyEvent OnThemeChange;

  // Nil: every form of the screen (the lists are cleared first).
  void CollectForms(TCustomForm* Form = nullptr);
  void CollectControls(TWinControl* Parent);
  void ClearLists();
  void RegisterListener(const TControlMessageEvent& Listener);
  void UnregisterListener(const TControlMessageEvent& Listener);
  int32_t ListenerCount() const { return static_cast<int32_t>(FListeners.size()); }
  // The parent paints its background under the control into DC.
  static void PerformEraseBackground(TControl* Control, void* DC);
  bool IsMainManager() const;
  bool SubclassingDisabled() const { return FSubclassingDisabled; }
  TWindowProcList& List(TThemedList Kind) { return *FLists[static_cast<int32_t>(Kind)]; }
  // The list holding the control, or none.
  TWindowProcList* ListOf(TControl* Control);
  bool IsPendingRecreation(TControl* Control) const;
  bool IsPendingForm(TCustomForm* Form) const;
  TWndHandle HookWindow() const { return fHookWindow; }
  // The form options for a control just inserted into a form (the form procedure): as for
  // a form, when toResetMouseCapture or toSetTransparency is set.
  void ApplyFormOptionsTo(TControl* Control);

  virtual void AddPendingRecreation(TControl* Control);
  virtual bool DoAllowSubclassing(TControl* Control);
  // Handled: OnControlMessage or a listener took the message.
  virtual bool DoControlMessage(TControl* Control, TMessage& Message);
  virtual void DoOnThemeChange();
  virtual void BecomeMainManager();
  virtual bool SubclassControl(TControl* Control, bool Subclass);
  virtual bool IsScrollingControl(TControl* Control);
  void Loaded() override;

protected:
  void Notification(TComponent* AComponent, TOperation Operation) override;

private:
  void ApplyFormOptions(TCustomForm* Form);
  void UpdateThemeState();
  bool AppHook(TMessage& Message);
  void DoDeferredWork();
  TThemeOptions FOptions = DefaultThemeOptions;
  std::unique_ptr<TWindowProcList> FLists[ThemedListCount];
  std::vector<TControlMessageEvent> FListeners;
  std::vector<TCustomForm*> FPendingFormsList;
  std::vector<TControl*> FPendingRecreationList;
  bool FSubclassingDisabled = false;
  bool FHookWasInstalled = false;
  TWndHandle fHookWindow = nullptr;
};

// The manager the themed procedures work on (whichever installed them); none before the
// first manager is made.
TThemeManager* MainThemeManager();

// Tab and the arrows show the focus, Alt the accelerators: the control's form is told to
// clear the hiding state and its static texts and buttons are invalidated. Other keys do
// nothing. For WM_KEYDOWN, WM_SYSKEYDOWN and the reflected key-down.
void ShowKeyboardCues(TControl* Control, const TMessage& Message);
// The size of one cell of the system's check-box bitmap.
TPoint CheckBoxCellSize();
// The XP flag of this process.
bool ThemesPossible();

// Start-up: the unit's lock, the check-box cell and the XP flag; shut-down frees the lock.
void InitThemeMgr();
void DoneThemeMgr();
#endif
