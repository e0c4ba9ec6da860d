/*
 * Drives caption buttons on real windows by sending the forms the frame messages the system would
 * send, then checks button state, window size and the roll messages the form received. Expected
 * sizes come from the system's own metrics, so they hold under any theme or scaling. The later
 * tests cover the registry, buttons made before the window exists, and the factory that dialogs
 * use.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "core/zyxreg.h"
#include "gui/controls/zyxcaptbtn.h"
#include "gui/vcl/testfixture.h"
#include "platform/gdi.h"
#include "platform/gdicalls.h"
#include "platform/testsupport/gdirecorder.h"
#include "platform/testsupport/scopedset.h"
#include "platform/winctl.h"

namespace {

// Packs a point as the mouse messages do, Y in the high half and X in the low: 100, 50 gives 50 *
// 65536 + 100 = 3276900. The mask keeps a negative X from spilling into Y.
intptr_t ScreenPoint(int32_t X, int32_t Y) {
  return static_cast<intptr_t>((static_cast<uint32_t>(Y) << 16) | (static_cast<uint32_t>(X) & 0xFFFF));
}

// A form whose caption buttons a test chooses, recording the roll messages it receives.
class TCaptionForm : public TForm {
  TBX_CLASS_NAME(TCaptionForm)
public:
  explicit TCaptionForm(TFormBorderStyle Border, bool SysMenu = true, bool Help = false)
      : TForm(nullptr), FSysMenu(SysMenu), FHelp(Help) {
    BorderStyle = Border;
    SetBounds(100, 100, 320, 240);
  }
  std::vector<std::pair<uint32_t, uintptr_t>> RollMessages;
  void Dispatch(TMessage& M) override {
    // Noted before the base class handles it, and passed on all the same.
    if (M.Msg == RollStateChanging || M.Msg == RollStateChanged) RollMessages.emplace_back(M.Msg, M.WParam);
    TForm::Dispatch(M);
  }

protected:
  void CreateParams(TCreateParams& P) override {
    TForm::CreateParams(P);
    // Without the system menu the caption has no close button, so the button under test takes the
    // rightmost place.
    if (!FSysMenu) P.Style &= ~plat::ws::SysMenu;
    if (FHelp) P.ExStyle |= plat::ws::ExContextHelp;
  }

private:
  bool FSysMenu, FHelp;
};

class CaptionButton : public TWindowTest {
protected:
  // The button's centre in screen coordinates.
  static intptr_t Centre(TZYXCaptionButton& B) {
    // The button's bounds count from the window's corner, so adding that corner gives screen
    // coordinates.
    TRect wr;
    EXPECT_TRUE(plat::WindowRect(B.ParentForm()->Handle(), wr));
    return ScreenPoint(wr.Left + B.Left() + B.Width() / 2, wr.Top + B.Top() + B.Height() / 2);
  }
  static intptr_t Send(TCustomForm& F, uint32_t Msg, uintptr_t W, intptr_t L) {
    // Goes through the window procedure and thus through the button's layer, as a message from the
    // system would.
    return plat::SendWindowMsg(F.Handle(), Msg, W, L);
  }
  static int32_t Metric(int32_t Index) { return plat::SystemMetric(Index); }
};

TEST_F(CaptionButton, IdentifiersAreLiveWhileButtonsExist) {
  TCaptionForm form(TFormBorderStyle::bsDialog);
  uint16_t first;
  {
    auto* a = new TZYXHidePanelButton(&form);
    auto* b = new TZYXHidePanelButton(&form);
    first = a->CtrlMsg();
    EXPECT_GE(first, FirstCaptionButtonID);
    // Two live buttons get neighbouring numbers, which is how the form's messages tell them apart.
    EXPECT_EQ(b->CtrlMsg(), first + 1);
    EXPECT_TRUE(IsCaptionButtonID(first));
    delete a;
    EXPECT_FALSE(IsCaptionButtonID(first));
    // Deleting one button must not take the other's number away.
    EXPECT_TRUE(IsCaptionButtonID(first + 1));
    delete b;
  }
  // The set of numbers goes with the last button.
  EXPECT_FALSE(CaptionButtonIDSetExists());
}

TEST_F(CaptionButton, BoundsAndCaptionHeightFromTheSystemsMetrics) {
  using namespace plat::sm;
  TCaptionForm help(TFormBorderStyle::bsDialog, true, true), bare(TFormBorderStyle::bsDialog, false);
  help.Show();
  bare.Show();
  TZYXHidePanelButton hb(&help), bb(&bare);
  // A dialog's button: SM_CXSIZE - 4 wide, 2 in from the dialog frame and the caption's top.
  int32_t w = Metric(CxSize) - 4;
  EXPECT_EQ(bb.Width(), w);
  EXPECT_EQ(bb.Height(), Metric(CySize) - 4);
  EXPECT_EQ(bb.Top(), Metric(CyDlgFrame) + 2);
  // With a width of 320, a frame of 3 and CxSize 36, the left edge is 320 - 3 - 36 + 2 = 283. The
  // button is 32 wide and ends at 315, 2 short of the frame.
  EXPECT_EQ(bb.Left(), bare.Width() - Metric(CxDlgFrame) - Metric(CxSize) + 2);
  // System menu (close button) and context help: two button widths with spacing further left.
  EXPECT_EQ(bb.Left() - hb.Left(), 2 * (w + 2));

  // Rolled up, a dialog keeps its caption and frame: what the window has beyond its client
  // area (the system keeps its minimal window height, SM_CYMIN).
  TRect wr;
  ASSERT_TRUE(plat::WindowRect(help.Handle(), wr));
  // Measured on the real window before it is rolled up, as a check independent of the metrics in
  // the next line.
  EXPECT_EQ(hb.CaptionHeight(), wr.Height() - plat::ClientRectOf(help.Handle()).Height());
  EXPECT_EQ(hb.CaptionHeight(), 2 * Metric(CyDlgFrame) + Metric(CyCaption));
  hb.SetRolled(true);
  constexpr int32_t SmCyMin = 29;
  ASSERT_TRUE(plat::WindowRect(help.Handle(), wr));
  EXPECT_EQ(wr.Height(), std::max(hb.CaptionHeight(), Metric(SmCyMin)));

  struct Row {
    TFormBorderStyle Border;
    int32_t Height;
  } rows[] = {{TFormBorderStyle::bsSingle, 2 * Metric(CyDlgFrame) + Metric(CyCaption)},
              {TFormBorderStyle::bsSizeable, 2 * Metric(CyFrame) + Metric(CyCaption)},
              {TFormBorderStyle::bsToolWindow, 2 * Metric(CyBorder) + Metric(CySmCaption)},
              {TFormBorderStyle::bsSizeToolWin, 2 * Metric(CyFrame) + Metric(CySmCaption)}};
  for (const Row& r : rows) {
    SCOPED_TRACE(static_cast<int>(r.Border));
    TCaptionForm f(r.Border);
    // Creates the window without showing it, so the button made next hooks it at once.
    f.HandleNeeded();
    TZYXHidePanelButton b(&f);
    EXPECT_EQ(b.CaptionHeight(), r.Height);
  }
}

TEST_F(CaptionButton, PressMoveOffReleaseDoesNotClickPressReleaseToggles) {
  TCaptionForm form(TFormBorderStyle::bsDialog);
  form.Show();
  TZYXHidePanelButton btn(&form);
  const auto pressed = CaptionStateBit(cbsPressed), hot = CaptionStateBit(cbsHot);
  intptr_t on = Centre(btn);
  TRect wr;
  ASSERT_TRUE(plat::WindowRect(form.Handle(), wr));
  // Level with the button but 40 from the left edge, so the system still answers caption and the
  // button must not claim it.
  intptr_t off = ScreenPoint(wr.Left + 40, wr.Top + btn.Top() + 2); // caption, left part

  // No press is under way, so resting on the button makes it hot, not pressed.
  ASSERT_EQ(Send(form, plat::wm::NcHitTest, 0, on), btn.CtrlMsg());
  EXPECT_EQ(btn.State() & (hot | pressed), hot);
  Send(form, plat::wm::NcLButtonDown, btn.CtrlMsg(), on);
  EXPECT_TRUE(btn.State() & pressed);
  EXPECT_TRUE(btn.ButtonDown());
  EXPECT_EQ(plat::MouseCaptureWindow(), form.Handle());
  // Moving off takes the look back; releasing there does not click.
  EXPECT_EQ(Send(form, plat::wm::NcHitTest, 0, off), plat::ht::Caption);
  EXPECT_EQ(btn.State() & (hot | pressed), 0);
  // Back on while held: pressed again.
  Send(form, plat::wm::NcHitTest, 0, on);
  EXPECT_TRUE(btn.State() & pressed);
  Send(form, plat::wm::NcHitTest, 0, off);
  // The release arrives as the client-area message, as it does under capture. The button no longer
  // looks pressed, so no click may follow.
  Send(form, plat::wm::LButtonUp, 0, 0);
  EXPECT_FALSE(btn.ButtonDown());
  EXPECT_FALSE(btn.Rolled());
  EXPECT_TRUE(form.RollMessages.empty());

  Send(form, plat::wm::NcHitTest, 0, on);
  // The same press released on the button: it clicks, and the click rolls the form up.
  Send(form, plat::wm::NcLButtonDown, btn.CtrlMsg(), on);
  Send(form, plat::wm::NcLButtonUp, btn.CtrlMsg(), on);
  EXPECT_TRUE(btn.Rolled());
  EXPECT_FALSE(btn.State() & pressed);
  using P = std::pair<uint32_t, uintptr_t>;
  // Exactly one pair, in this order, both carrying the new state.
  EXPECT_EQ(form.RollMessages, (std::vector<P>{{RollStateChanging, 1}, {RollStateChanged, 1}}));
  // A press on anything else lets go.
  Send(form, plat::wm::NcLButtonDown, btn.CtrlMsg(), on);
  Send(form, plat::wm::NcLButtonDown, 0, off); // HTNOWHERE: no move loop of the system
  EXPECT_FALSE(btn.ButtonDown());
  EXPECT_FALSE(btn.State() & pressed);
}

TEST_F(CaptionButton, InactiveLookAndPaintingByCopy) {
  TCaptionForm form(TFormBorderStyle::bsDialog);
  form.Show();
  TZYXHidePanelButton btn(&form);
  Send(form, plat::wm::NcActivate, 0, 0);
  EXPECT_TRUE(btn.State() & CaptionStateBit(cbsInactive));
  Send(form, plat::wm::NcActivate, 1, 0);
  EXPECT_FALSE(btn.State() & CaptionStateBit(cbsInactive));
  plat::TGdiRecorder rec;
  {
    // The override starts after the button has drawn its images with the real GDI, so the recorder
    // sees only the painting.
    plat::TGdiOverride use(rec);
    Send(form, plat::wm::NcPaint, 1, 0);
  }
  auto blts = rec.Of("BitBlt");
  // Stops here on an empty list, as back() below needs at least one entry.
  ASSERT_FALSE(blts.empty());
  // The copy goes to the button's place in the window and starts at 0, 0 of the image.
  EXPECT_EQ(blts.back().Args, (std::vector<int64_t>{btn.Left(), btn.Top(), btn.Width(), btn.Height(),
                                                    0, 0, plat::RopSrcCopy}));
}

TEST_F(CaptionButton, RollingAMaximisedFormRestoresItFirst) {
  TCaptionForm form(TFormBorderStyle::bsSizeable);
  form.Show();
  TZYXHidePanelButton btn(&form);
  TRect normal;
  // Taken before maximising; this is the size that rolling has to save and unrolling has to bring
  // back.
  ASSERT_TRUE(plat::WindowRect(form.Handle(), normal));
  form.SetWindowState(TWindowState::wsMaximized);
  ASSERT_TRUE(plat::WindowIsMaximized(form.Handle()));
  btn.SetRolled(true);
  EXPECT_FALSE(plat::WindowIsMaximized(form.Handle()));
  TRect r;
  ASSERT_TRUE(plat::WindowRect(form.Handle(), r));
  EXPECT_EQ(r.Height(), std::max(btn.CaptionHeight(), Metric(29))); // SM_CYMIN at least
  EXPECT_EQ(r.Width(), normal.Width());
  // The maximised size here would mean that the window was measured before it was restored.
  EXPECT_EQ(btn.SavedPos(), (TPoint{normal.Width(), normal.Height()}));
  btn.SetRolled(false);
  ASSERT_TRUE(plat::WindowRect(form.Handle(), r));
  // Compares the whole rectangle, so the position must have survived as well.
  EXPECT_EQ(r, normal);
}

TEST_F(CaptionButton, StateInTheRegistryNeedsBothValues) {
  const std::u16string key = u"Common Settings\\Dialogs\\TCaptionButtonTest";
  // Values left by a broken run would make a half-stored state look complete.
  MakerRegDeleteValue(key, HideButtonPressedValue);
  MakerRegDeleteValue(key, HideButtonSavedHeightValue);
  TCaptionForm form(TFormBorderStyle::bsDialog);
  form.Show();
  TZYXHidePanelButton btn(&form);
  MakerRegWriteBool(key, HideButtonPressedValue, true);
  // Only the pressed flag is stored, so nothing may change; the second round below has only the
  // height.
  btn.RestoreState(key);
  EXPECT_FALSE(btn.Rolled());
  MakerRegDeleteValue(key, HideButtonPressedValue);
  MakerRegWriteInt(key, HideButtonSavedHeightValue, 300);
  btn.RestoreState(key);
  EXPECT_FALSE(btn.Rolled());

  MakerRegWriteBool(key, HideButtonPressedValue, true);
  btn.RestoreState(key);
  EXPECT_TRUE(btn.Rolled());
  btn.SetRolled(false); // unrolling gives the stored height
  TRect r;
  ASSERT_TRUE(plat::WindowRect(form.Handle(), r));
  EXPECT_EQ(r.Height(), 300);

  // The window is now 300 high, so rolling up saves 300 as the height that StoreState writes, not
  // the rolled one.
  btn.SetRolled(true);
  btn.StoreState(key);
  bool rolled = false;
  int32_t height = 0;
  EXPECT_TRUE(MakerRegReadBool(key, HideButtonPressedValue, rolled));
  EXPECT_TRUE(MakerRegReadInt(key, HideButtonSavedHeightValue, height));
  EXPECT_TRUE(rolled);
  EXPECT_EQ(height, 300);
  MakerRegDeleteValue(key, HideButtonPressedValue);
  MakerRegDeleteValue(key, HideButtonSavedHeightValue);
}

// Covers the waiting path: with no window the button stays unhooked and without size until Show
// creates one.
TEST_F(CaptionButton, MadeBeforeTheWindowItWaitsForWMCreate) {
  TCaptionForm form(TFormBorderStyle::bsDialog);
  ASSERT_FALSE(form.HandleAllocated());
  TZYXHidePanelButton btn(&form);
  EXPECT_TRUE(btn.WaitingForWindow());
  EXPECT_FALSE(btn.WindowHooked());
  EXPECT_EQ(btn.Width(), 0);
  form.Show();
  EXPECT_FALSE(btn.WaitingForWindow());
  EXPECT_TRUE(btn.WindowHooked());
  EXPECT_EQ(btn.Width(), Metric(plat::sm::CxSize) - 4);
  // Its window messages reach it without further calls.
  EXPECT_EQ(Send(form, plat::wm::NcHitTest, 0, Centre(btn)), btn.CtrlMsg());
  // The form's own handling is back in place: the roll messages reach its Dispatch.
  btn.SetRolled(true);
  EXPECT_EQ(form.RollMessages.size(), 2u);
}

TEST_F(CaptionButton, ALayerOverTheWaitingButtonKeepsTheFormsMessages) {
  TCaptionForm form(TFormBorderStyle::bsDialog);
  // On the heap, because the button has to be deleted while the form lives on.
  auto* btn = new TZYXHidePanelButton(&form);
  ASSERT_TRUE(btn->WaitingForWindow());
  // Another WindowProc over the button's before the window exists (the theme manager
  // subclassing a form it collects does this).
  TWndMethod below = form.WindowProc;
  form.WindowProc = [below](TMessage& M) { below(M); };
  form.Show();
  EXPECT_FALSE(btn->WaitingForWindow());
  EXPECT_TRUE(btn->WindowHooked());
  EXPECT_EQ(btn->Width(), Metric(plat::sm::CxSize) - 4);
  btn->SetRolled(true);
  using P = std::pair<uint32_t, uintptr_t>;
  // One message each way: the buried wrapper passes them on without doubling or losing any.
  EXPECT_EQ(form.RollMessages, (std::vector<P>{{RollStateChanging, 1}, {RollStateChanged, 1}}));
  delete btn;
  // The form's messages still reach it after the button is gone.
  form.RollMessages.clear();
  // Runs through the wrapper left behind, whose state no longer names a button.
  form.Perform(RollStateChanged, 0);
  EXPECT_EQ(form.RollMessages, (std::vector<P>{{RollStateChanged, 0}}));
}

TEST_F(CaptionButton, TheDialogsHidePanelButtonComesFromTheFactory) {
  // InitCaptionButtons installs the factory for the dialog below; Stop runs the matching
  // DoneCaptionButtons.
  plat::test::TScopedStart captionButtons(InitCaptionButtons, DoneCaptionButtons);
  {
    TZYXDialog dlg(nullptr);
    dlg.SetCanBePanel(true);
    ASSERT_TRUE(dlg.CanBePanel());
    dlg.Show();
    // The dialog takes its button from the factory and rolls through it.
    dlg.SetRolledPanel(true);
    EXPECT_TRUE(dlg.RolledPanel());
    dlg.SetCanBePanel(false);
    EXPECT_FALSE(dlg.CanBePanel());
    // Makes a button again, so that one is still there for the dialog's destructor to free.
    dlg.SetCanBePanel(true);
  } // the dialog frees its button
  captionButtons.Stop();
  // No set of numbers is left, so the buttons made in the block are gone.
  EXPECT_FALSE(CaptionButtonIDSetExists());
  TZYXDialog plain(nullptr);
  // With the former factory back in place no button is made, and the dialog cannot become a panel.
  plain.SetCanBePanel(true);
  EXPECT_FALSE(plain.CanBePanel());
}

} // namespace
