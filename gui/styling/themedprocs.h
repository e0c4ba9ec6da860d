// The themed window procedures: what the theme manager's subclassed controls paint through
// the visual style in place of the framework's unstyled painting. The choices behind the
// painting (which element a state takes, where a button's glyph and caption go, the
// DrawText flags of a property, the geometry of track bars, group boxes and check lists)
// are plain functions here, in both builds; the procedures themselves are Windows-only.
#pragma once
#include <cstdint>

#include "gui/vcl/classes.h"
#include "gui/vcl/ctrlenums.h"
#include "platform/rect.h"
#include "platform/themeelements.h"

// DrawText flags of a property.
uint32_t AlignmentTextFlag(TAlignment A);
uint32_t WordWrapTextFlag(bool WordWrap);
uint32_t AccelCharTextFlag(bool ShowAccelChar);
uint32_t LayoutTextFlag(TTextLayout L);
// The whole flags of a greyed label, a greyed static text and a panel caption; Reading is
// the control's reading-order flags, added as they are.
uint32_t LabelTextFlags(TAlignment A, bool WordWrap, bool ShowAccelChar, TTextLayout L,
                        uint32_t Reading);
uint32_t StaticTextFlags(TAlignment A, bool ShowAccelChar, uint32_t Reading);
uint32_t PanelCaptionFlags(TAlignment A, uint32_t Reading);
// How far a greyed label's text moves down: the client height less the measured text
// bottom for bottom layout, half of it for centre layout, 0 for top.
int32_t LabelTextShift(TTextLayout L, int32_t ClientHeight, int32_t MeasuredBottom);

// The owner-draw item state bits the buttons and check lists read, and the hot bit the
// button procedure adds while the cursor is over a bit button.
enum : uint32_t { OdsSelected = 0x1, OdsFocus = 0x10, OdsHot = 0x40 };

// Button parts, the state numbers of the push-button and tool-bar elements.
enum TThemedButtonPart : uint8_t { tbpNormal = 2, tbpHot = 3, tbpPressed = 4, tbpDisabled = 5,
                                   tbpDefaulted = 6 };
// A bit button from its owner-draw item state (with the hot bit); IsDefault: the form's
// default button.
TThemedButtonPart BitBtnPart(bool Enabled, uint32_t ItemState, bool IsDefault);
// A speed button: Hot is "cursor over the control" for a button that is not Flat and
// "mouse in the control" for a Flat one.
TThemedButtonPart SpeedButtonPart(bool Enabled, bool DownOrExclusive, bool Hot);
// The face element: a Flat speed button's tool-bar button of the same state (the
// defaulted part has none and is drawn normal), else the push button.
plat::TThemedElement ButtonFaceElement(TThemedButtonPart Part, bool FlatSpeedButton);
// The up or down part of a spin button's arrow.
plat::TThemedElement SpinElement(bool DownButton, bool Enabled, bool Pressed, bool Hot);
// A check list's box by check state and whether list and item are enabled.
plat::TThemedElement CheckBoxElement(TCheckBoxState State, bool Enabled);
// The hide-panel button: the minimise look while its panel is shown, maximise while
// rolled up; pressed before hot before inactive.
plat::TThemedElement HidePanelButtonElement(bool Pressed, bool Hot, bool Inactive, bool Rolled);

// The glyph cell (0 based) a button draws of a glyph of NumGlyphs cells. Speed buttons:
// Pressed is the state down, Exclusive the state exclusive; bit buttons: Pressed is the
// item's selected bit and Exclusive is unused.
enum class TGlyphButtonKind : uint8_t { BitButton, SpeedButton };
int32_t GlyphCellIndex(TGlyphButtonKind Kind, int32_t NumGlyphs, bool Enabled, bool Pressed,
                       bool Exclusive);

// Where a themed button puts its glyph and caption in its content rectangle. Glyph is one
// cell (0 by 0 without a glyph), Caption the measured text (0 by 0 when empty); Margin and
// Spacing -1 mean "spread the free room". Reading: the reading-order flags, whose DT_RIGHT
// swaps left and right layouts.
struct TButtonContentLayout {
  TPoint GlyphPos;
  TRect CaptionRect;
};
TButtonContentLayout LayoutButtonContent(const TRect& Content, TPoint Glyph, TPoint Caption,
                                         TButtonLayout Layout, int32_t Margin, int32_t Spacing,
                                         uint32_t Reading);

// Group boxes: the caption rectangle of a caption of TextSize (ZeroHeight: the height of
// the text "0", for an empty caption) in a box of Width; right-to-left puts it 8 pixels from
// the right edge.
TRect GroupBoxCaptionRect(bool CaptionEmpty, TPoint TextSize, int32_t ZeroHeight,
                          bool RightToLeft, int32_t Width);
// The frame: the client rectangle from half the caption's height down; a window-object
// group box without a caption has its frame from the top.
TRect GroupBoxFrameRect(const TRect& Client, const TRect& Caption, bool CaptionEmpty,
                        bool IsOWLGroupBox);

// Panels: drawn transparent with ParentColor or the parent's brush colour, never when a
// system panel says so.
bool PanelIsTransparent(bool ParentColor, uint32_t Color, uint32_t ParentBrushColor,
                        bool NeverTransparent);
// The caption's top: vertically centred in the rectangle.
int32_t PanelCaptionTop(const TRect& R, int32_t TextHeight);

// Check lists: the least item height the box of a cell needs.
int32_t CheckListItemHeight(int32_t Requested, int32_t CellHeight);
// The text part of an item (the check-box strip taken away on the reading side) and the
// cell centred in that strip.
TRect CheckListTextRect(const TRect& Item, int32_t CheckWidth, bool RightToLeft);
TRect CheckListCellRect(const TRect& Item, int32_t CheckWidth, TPoint Cell, bool RightToLeft);

// Track bars' custom draw: what the reflected notification asks of the procedure.
enum class TTrackBarDraw : uint8_t {
  Swallow,        // not custom draw: not passed on, no result
  NotifyItemDraw, // pre-paint: result CDRF_NOTIFYITEMDRAW
  Tics,           // the parent background under the tics; result 0
  Channel,        // the parent background around the thumb, along the bar; result 0
  Nothing         // result 0
};
constexpr int32_t NmCustomDraw = -12;
constexpr uint32_t CdrfNotifyItemDraw = 0x20, CddsPrePaint = 1, CddsItemPrePaint = 0x10001;
constexpr uint32_t TbcdTics = 1, TbcdThumb = 2, TbcdChannel = 3;
TTrackBarDraw TrackBarDrawStep(int32_t Code, uint32_t Stage, uint32_t ItemSpec);
// The thumb rectangle widened along the bar to the client rectangle less Margin.
TRect TrackBarChannelRect(const TRect& Thumb, const TRect& Client, bool Horizontal,
                          int32_t Margin);

// List views: a column record whose image is -1 loses LVCF_IMAGE (the control would draw
// image 0 otherwise).
constexpr uint32_t LvcfImage = 0x10;
uint32_t ListViewColumnMask(uint32_t Mask, int32_t Image);
// The header's HDN_GETDISPINFOW, which the procedure drops.
constexpr int32_t HdnGetDispInfoW = -329;

// Status bars redraw wholly on size changes: WVR_HREDRAW | WVR_VREDRAW.
constexpr intptr_t WvrRedraw = 0x300;

// The system colour index of a colour naming a system colour (top bit set).
constexpr int32_t SysColorIndexOf(uint32_t Color) {
  return static_cast<int32_t>(Color & 0x7FFFFFFF);
}

#ifdef _WIN32
#include <vector>

#include "platform/wndpaint.h"

// What a tab control's tab row leaves to its parent's background: the corners of each tab
// outside its rounded outline (the selected tab grown by 2) and a strip right of the tabs
// that end the row; the client rectangle when there are no tabs. The caller frees it.
plat::TRegion TabRowRegion(const std::vector<TRect>& Tabs, int32_t Selected, bool MultiLine,
                           const TRect& Client);

// Start-up: the themed procedures into the theme manager's slots (ThemedWndProcs); shut-down
// puts the pass-through procedure back.
void InstallThemedWndProcs();
void RemoveThemedWndProcs();
#endif
