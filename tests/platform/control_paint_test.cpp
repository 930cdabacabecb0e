// Controls painting themselves: the font a dialog gives them, the colours their parent answers,
// and the states a person must be able to see (selection, focus, disabled, read-only, hidden
// text, pushed and default buttons), checked in the pictures of single controls.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_ids.h"
#include "font_test_support.h"
#include "platform_fixture.h"
#include "win32/gdi.h"
#include "win32/testing.h"
#include "win32/user.h"

namespace {

// A copy of one control's pixels, stored row after row from the top. The checks compare exact
// colours, so a blended pixel at the edge of a letter counts as neither ink nor background.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> pixels;
  COLORREF at(int x, int y) const {
    // Widened before multiplying, so the index is worked out in size_t. There is no range check: x
    // and y must lie inside the picture.
    const std::uint32_t p = pixels[static_cast<std::size_t>(y) * width + x];
    // A stored pixel has red in bits 16 to 23, a COLORREF has it in the lowest byte. Stored
    // 0xFF0000 becomes RGB(255, 0, 0), which is 0x0000FF; compared unconverted, red would pass for
    // blue.
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
  }
  int count(COLORREF color) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += at(x, y) == color ? 1 : 0;
    return n;
  }
  // Pixels that are neither of the two colours given.
  int others(COLORREF a, COLORREF b) const {
    int n = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) n += at(x, y) != a && at(x, y) != b ? 1 : 0;
    return n;
  }
};

// Asks twice: the first call, with no buffer, gives the size, the second fills the pixels. The
// control must keep its size in between. EXPECT is used because the fatal ASSERT macros need a
// function that returns nothing.
Picture Take(HWND hwnd) {
  Picture picture;
  LumoWindowPicture(hwnd, &picture.width, &picture.height, nullptr, 0);
  picture.pixels.resize(static_cast<std::size_t>(picture.width) * picture.height);
  EXPECT_TRUE(LumoWindowPicture(hwnd, &picture.width, &picture.height, reinterpret_cast<DWORD*>(picture.pixels.data()),
                                static_cast<int>(picture.pixels.size())));
  return picture;
}

const COLORREF kRed = RGB(255, 0, 0);

// Answers WM_CTLCOLORSTATIC with red, and nothing else.
INT_PTR CALLBACK RedStatics(HWND, UINT message, WPARAM wParam, LPARAM) {
  if (message == WM_INITDIALOG) return TRUE;
  if (message != WM_CTLCOLORSTATIC) return FALSE;
  static HBRUSH red = nullptr;
  // The brush is kept between calls and tests. If the handle no longer names a live brush a new
  // one is made, so a stale handle is not given out as an answer.
  if (red == nullptr || GetObjectType(red) != OBJ_BRUSH) red = CreateSolidBrush(kRed);
  // The colour behind the letters is set on the device context, the brush covers the rest of the
  // control; both must be red for one even background. This message's brush is returned directly
  // from a dialog procedure, not through DWLP_MSGRESULT.
  SetBkColor(reinterpret_cast<HDC>(wParam), kRed);
  return reinterpret_cast<INT_PTR>(red);
}

// Answers none of the colour messages, so the controls under test paint in their default colours.
INT_PTR CALLBACK Quiet(HWND, UINT message, WPARAM, LPARAM) { return message == WM_INITDIALOG ? TRUE : FALSE; }

// Each test gets a fresh dialog made from IDD_PICTURES and takes pictures of its controls one at a
// time. A test may destroy or replace dialog_; whatever window it holds at the end is destroyed in
// TearDown.
class ControlPaintTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    // The font must be installed before the dialog is made, since the dialog creates its font and
    // hands it to its controls while it is being created.
    ASSERT_TRUE(fonttest::InstallCatalogue(root(), {fonttest::kLiberation / "LiberationSans-Regular.ttf"}));
    dialog_ = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_PICTURES), nullptr, Quiet, 0);
    ASSERT_NE(dialog_, nullptr);
  }
  void TearDown() override {
    // Some tests destroy the dialog themselves, and dialog_ is still null if SetUp stopped early,
    // so the handle is checked first. The window goes before the platform beneath it is taken
    // down.
    if (IsWindow(dialog_)) DestroyWindow(dialog_);
    PlatformTest::TearDown();
  }
  HWND Item(int id) const { return GetDlgItem(dialog_, id); }

  HWND dialog_ = nullptr;
};

TEST_F(ControlPaintTest, ADialogGivesEveryControlTheFontOfItsTemplateAndDeletesItAtTheEnd) {
  const auto font = reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0));
  ASSERT_NE(font, nullptr);
  LOGFONTW logFont{};
  ASSERT_GT(GetObjectW(font, sizeof logFont, &logFont), 0);
  // 8 points at 96 dots an inch are 8 * 96 / 72 = 10.67, rounded to 11. The minus sign asks for
  // the height of the characters and not of the whole line.
  EXPECT_EQ(logFont.lfHeight, -11) << "8 points on a 96-dot screen";
  EXPECT_EQ(std::u16string(logFont.lfFaceName), u"MS Shell Dlg");
  // Scroll bars and up-downs show no text and, as the real ones, keep no font.
  for (HWND child = GetWindow(dialog_, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT)) {
    const int id = GetDlgCtrlID(child);
    // The comparison with both ids is the whole condition of the choice: either id expects no
    // font, every other child the dialog's own.
    const HFONT expected = id == IDC_PIC_SCROLL || id == IDC_PIC_SPIN ? nullptr : font;
    EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)), expected) << id;
  }
  // Given another font, the dialog keeps its own alive: its controls still draw with it.
  const HFONT other = CreateFontW(-14, 0, 0, 0, FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  SendMessageW(dialog_, WM_SETFONT, reinterpret_cast<WPARAM>(other), FALSE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(dialog_, WM_GETFONT, 0, 0)), other);
  // GetObjectType gives 0 for a handle that is no longer an object, which is how the test sees
  // whether a font has been deleted.
  EXPECT_EQ(GetObjectType(font), static_cast<DWORD>(OBJ_FONT));
  DestroyWindow(dialog_);
  EXPECT_EQ(GetObjectType(font), 0u) << "the dialog's font goes with it";
  EXPECT_EQ(GetObjectType(other), static_cast<DWORD>(OBJ_FONT)) << "the caller's stays";
  DeleteObject(other);
}

TEST_F(ControlPaintTest, AControlKeepsTheFontItIsGivenWithoutOwningIt) {
  // Made directly and not from a dialog template, so nobody has sent it WM_SETFONT yet.
  const HWND button = CreateWindowExW(0, u"Button", u"Go", WS_CHILD | WS_VISIBLE, 0, 0, 60, 20, dialog_, nullptr, nullptr, nullptr);
  EXPECT_EQ(SendMessageW(button, WM_GETFONT, 0, 0), 0) << "none until given";
  const HFONT big = CreateFontW(-20, 0, 0, 0, FW_BOLD, 0, 0, 0, DEFAULT_CHARSET, 0, 0, 0, 0, u"Arial");
  // Must be taken before the font is set: it is the measure for the larger text.
  const Picture small = Take(button);
  SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
  EXPECT_EQ(reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)), big);
  const Picture large = Take(button);
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  // Counts pixels in the exact text colour. Asking for more than twice as many leaves no doubt
  // that the 20-pixel bold font was used, whatever the exact shapes of the letters.
  EXPECT_GT(large.count(ink), small.count(ink) * 2) << "the text is drawn in the font given";
  DestroyWindow(button);
  EXPECT_EQ(GetObjectType(big), static_cast<DWORD>(OBJ_FONT)) << "the caller's font outlives the control";
  DeleteObject(big);
}

TEST_F(ControlPaintTest, StaticsAndCheckBoxesPaintWithTheColoursTheirParentAnswers) {
  DestroyWindow(dialog_);
  // Stored in dialog_ again, so that TearDown destroys this one as it would have the first.
  dialog_ = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_CONTROLS), nullptr, RedStatics, 0);
  ASSERT_NE(dialog_, nullptr);
  const Picture label = Take(GetDlgItem(dialog_, IDC_LABEL));
  // A far corner, away from the text, shows the brush the parent returned and not just the
  // background behind the letters. The check box is tested at its upper right corner for the same
  // reason.
  EXPECT_EQ(label.at(label.width - 1, label.height - 1), kRed);
  const Picture check = Take(GetDlgItem(dialog_, IDC_CHECK));
  EXPECT_EQ(check.at(check.width - 1, 0), kRed) << "check boxes ask with WM_CTLCOLORSTATIC";
  const Picture button = Take(GetDlgItem(dialog_, IDOK));
  EXPECT_EQ(button.count(kRed), 0) << "push buttons keep the face colour";
}

TEST_F(ControlPaintTest, EditsShowTheirStateInTheirColours) {
  const COLORREF face = GetSysColor(COLOR_BTNFACE);
  const COLORREF window = GetSysColor(COLOR_WINDOW);
  const struct {
    int id;
    COLORREF background;  // a pixel inside the sunken edge
    COLORREF ink;         // the text's colour must appear
  } cases[] = {
      {IDC_PIC_PASSWORD, window, GetSysColor(COLOR_WINDOWTEXT)},
      {IDC_PIC_READONLY, face, GetSysColor(COLOR_WINDOWTEXT)},
      {IDC_PIC_DISABLED, face, GetSysColor(COLOR_GRAYTEXT)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    // All three edits get the same text, so that there is ink to find; the colours depend on the
    // style or state alone.
    SetWindowTextW(Item(c.id), u"Text");
    const Picture picture = Take(Item(c.id));
    // The edge is two pixels wide and (1, 1) lies on its inner ring. Width - 3 and height - 3 is
    // the first pixel inside the edge from the lower right, far from the text.
    EXPECT_EQ(picture.at(1, 1), GetSysColor(COLOR_3DDKSHADOW)) << "the sunken edge";
    EXPECT_EQ(picture.at(picture.width - 3, picture.height - 3), c.background);
    EXPECT_GT(picture.count(c.ink), 5);
  }
}

TEST_F(ControlPaintTest, AnEditHidesAPasswordAndShowsItsSelectionOnlyWithTheFocus) {
  const HWND password = Item(IDC_PIC_PASSWORD);
  const HWND plain = Item(IDC_PIC_READONLY);
  // Read-only edits have the face colour behind them. The style is taken off so that both edits
  // share one background and their pictures can be compared pixel by pixel.
  SendMessageW(plain, EM_SETREADONLY, FALSE, 0);
  SetWindowTextW(password, u"abc");
  SetWindowTextW(plain, u"***");
  EXPECT_EQ(Take(password).pixels, Take(plain).pixels) << "the password is drawn as its hiding characters";

  SetWindowTextW(plain, u"Selected");
  SendMessageW(plain, EM_SETSEL, 0, -1);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  EXPECT_EQ(Take(plain).count(highlight), 0) << "no focus, no selection shown";
  SetFocus(plain);
  // Selected again after the focus has come, so the check does not depend on what gaining the
  // focus does to a selection made earlier.
  SendMessageW(plain, EM_SETSEL, 0, -1);
  const Picture focused = Take(plain);
  EXPECT_GT(focused.count(highlight), 50);
  EXPECT_GT(focused.count(GetSysColor(COLOR_HIGHLIGHTTEXT)), 0);
}

TEST_F(ControlPaintTest, AListBoxHighlightsItsChoiceAndFramesTheCaretWithTheFocus) {
  const HWND list = Item(IDC_PIC_LIST);
  for (const char16_t* row : {u"One", u"Two", u"Three"}) SendMessageW(list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
  SendMessageW(list, LB_SETCURSEL, 1, 0);
  const Picture picture = Take(list);
  const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
  // The second row, inside the 2-pixel edge, is highlighted across the whole width.
  int rowTop = -1;
  // Walks down the middle column from the first line inside the edge and stops at the first
  // highlighted pixel, the top of the chosen row. The check after it fails if nothing was found
  // (-1) or if the first row is the one highlighted (2).
  for (int y = 2; y < picture.height && rowTop < 0; ++y)
    if (picture.at(picture.width / 2, y) == highlight) rowTop = y;
  ASSERT_GT(rowTop, 2);
  // One line below the row's top, clear of where the focus frame would run. Columns 2 and width -
  // 3 are the outermost ones inside the edge.
  EXPECT_EQ(picture.at(2, rowTop + 1), highlight);
  EXPECT_EQ(picture.at(picture.width - 3, rowTop + 1), highlight);
  EXPECT_EQ(picture.at(picture.width / 2, 3), GetSysColor(COLOR_WINDOW)) << "the first row is not chosen";
  // The focus frame inverts every second pixel; this one is among them.
  const int dotX = rowTop % 2 == 0 ? 2 : 3;
  // The pixel is picked so that its x and y add up to an even number: a row starting at 15 gives x
  // = 3, one at 16 gives x = 2. The same pixel is read without and then with the focus, so the
  // frame is the difference.
  EXPECT_EQ(picture.at(dotX, rowTop), highlight) << "no focus frame without the focus";
  SetFocus(list);
  EXPECT_NE(Take(list).at(dotX, rowTop), highlight) << "the dotted focus frame over the chosen row";
  EnableWindow(list, FALSE);
  EXPECT_EQ(Take(list).count(highlight), 0) << "a disabled box shows no choice";
}

TEST_F(ControlPaintTest, ADropDownKeepsItsArrowButtonBesideItsEdit) {
  const HWND combo = Item(IDC_PIC_COMBO);
  SetWindowTextW(combo, u"Manual feed tray");
  const Picture picture = Take(combo);
  // The arrow: rows of 7, 5, 3 and 1 pixels of the text colour in the button at the right end.
  std::vector<int> rows;
  // The 2 is the edge on the right and SM_CXVSCROLL the width of the button; everything from here
  // to the right end belongs to one of them.
  const int buttonLeft = picture.width - 2 - GetSystemMetrics(SM_CXVSCROLL);
  for (int y = 0; y < picture.height; ++y) {
    int n = 0;
    for (int x = buttonLeft; x < picture.width; ++x) n += picture.at(x, y) == GetSysColor(COLOR_BTNTEXT) ? 1 : 0;
    // Lines without the text colour are left out, so the list holds just the arrow, from top to
    // bottom. An edit reaching over the button would hide rows of it or add some.
    if (n > 0) rows.push_back(n);
  }
  EXPECT_EQ(rows, (std::vector<int>{7, 5, 3, 1})) << "the edit must not cover the button";
}

TEST_F(ControlPaintTest, PushButtonsShowDisabledPushedAndDefault) {
  const COLORREF text = GetSysColor(COLOR_BTNTEXT);
  const Picture disabled = Take(Item(IDC_PIC_BUTTON));
  EXPECT_EQ(disabled.count(text), 0) << "no text in the text colour";
  EXPECT_GT(disabled.count(GetSysColor(COLOR_BTNSHADOW)), 20) << "embossed: shadow over highlight";

  const HWND ok = Item(IDOK);
  const Picture normal = Take(ok);
  // Column 0 is the outermost line of the button and row 5 lies below its upper corners, so the
  // pixel belongs to the left side of the frame.
  EXPECT_EQ(normal.at(0, 5), GetSysColor(COLOR_WINDOWFRAME)) << "the default button's black frame";
  EXPECT_EQ(normal.at(1, 5), GetSysColor(COLOR_3DLIGHT)) << "raised inside it";
  // Changes the look without a click. The dark frame then takes column 1, where the light edge
  // was, and the shadow follows in column 2.
  SendMessageW(ok, BM_SETSTATE, TRUE, 0);
  const Picture pushed = Take(ok);
  EXPECT_EQ(pushed.at(1, 5), GetSysColor(COLOR_WINDOWFRAME)) << "pushed: a dark frame";
  EXPECT_EQ(pushed.at(2, 5), GetSysColor(COLOR_BTNSHADOW));
  EXPECT_NE(pushed.pixels, normal.pixels);

  // Taken before the box is checked, as the picture to differ from.
  const Picture pushLike = Take(Item(IDC_PIC_PUSHLIKE));
  CheckDlgButton(dialog_, IDC_PIC_PUSHLIKE, BST_CHECKED);
  EXPECT_NE(Take(Item(IDC_PIC_PUSHLIKE)).pixels, pushLike.pixels) << "a checked push-like box stays pushed";
}

TEST_F(ControlPaintTest, StaticTextFollowsItsAlignmentAndPrefixStyle) {
  const struct {
    // Each case says whether ink must reach within four pixels of an end; centred text must reach
    // neither.
    DWORD type;
    const char16_t* text;
    bool inkNearLeft;
    bool inkNearRight;
  } cases[] = {
      {SS_LEFT, u"Tray", true, false},
      {SS_RIGHT, u"Tray", false, true},
      {SS_CENTER, u"Tray", false, false},
  };
  const COLORREF ink = GetSysColor(COLOR_BTNTEXT);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const HWND label = CreateWindowExW(0, u"Static", c.text, WS_CHILD | WS_VISIBLE | c.type, 0, 0, 120, 16, dialog_, nullptr,
                                       nullptr, nullptr);
    const Picture picture = Take(label);
    // Starting values beyond both ends: the first ink pixel replaces both, and a right that is
    // still -1 means nothing was drawn. The comma in the loop below joins both updates into one
    // statement, so the condition guards both.
    int left = picture.width, right = -1;
    for (int y = 0; y < picture.height; ++y)
      for (int x = 0; x < picture.width; ++x)
        if (picture.at(x, y) == ink) left = std::min(left, x), right = std::max(right, x);
    ASSERT_GE(right, 0);
    // On a label 120 pixels wide, near the left is column 0 to 3 and near the right column 116 to
    // 119.
    EXPECT_EQ(left < 4, c.inkNearLeft) << left;
    EXPECT_EQ(right > picture.width - 5, c.inkNearRight) << right;
    DestroyWindow(label);
  }
  // "&&" is one ampersand; with SS_NOPREFIX "&" shows as itself and nothing is underlined.
  const HWND prefixed = CreateWindowExW(0, u"Static", u"A&&B", WS_CHILD | WS_VISIBLE, 0, 0, 120, 16, dialog_, nullptr, nullptr, nullptr);
  const HWND plain = CreateWindowExW(0, u"Static", u"A&B", WS_CHILD | WS_VISIBLE | SS_NOPREFIX, 0, 0, 120, 16, dialog_, nullptr,
                                     nullptr, nullptr);
  // The two labels have the same size, so equal pictures mean the same letters in the same places
  // with no underline in either.
  EXPECT_EQ(Take(prefixed).pixels, Take(plain).pixels);
}

}  // namespace
