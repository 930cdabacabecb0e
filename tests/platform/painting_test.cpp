// Painting: the update region and WM_PAINT's place in the queue, BeginPaint's erase, window
// pictures read back through GDI, owner-drawn controls measured before WM_INITDIALOG and drawn
// through WM_DRAWITEM, system metrics and colours.
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "dialog_ids.h"
#include "platform_fixture.h"
#include "win32/gdi.h"
#include "win32/testing.h"
#include "win32/user.h"
#include "window_recorder.h"

namespace {

using lumo::testing::CreateRecorder;
using lumo::testing::RecordedMessages;

class PaintingTest : public lumo::testing::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    lumo::testing::RegisterRecorder();
  }

  // Takes the next message as a loop would, and dispatches it.
  static UINT Next() {
    MSG msg{};
    if (!PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) return WM_NULL;
    DispatchMessageW(&msg);
    return msg.message;
  }
};

COLORREF PixelOf(HWND hwnd, int x, int y) {
  const HDC hdc = GetDC(hwnd);
  const COLORREF color = GetPixel(hdc, x, y);
  ReleaseDC(hwnd, hdc);
  return color;
}

TEST_F(PaintingTest, AnInvalidWindowIsPaintedAfterPostsAndBeforeTimersUntilItPaints) {
  const HWND window = CreateRecorder(nullptr, 0, WS_VISIBLE, 0, 0, 100, 50);
  LumoFixClock(1'700'000'000'000);
  SetTimer(window, 1, 10, nullptr);
  LumoAdvanceClock(20);
  EXPECT_TRUE(InvalidateRect(window, nullptr, TRUE));
  PostMessageW(window, WM_USER, 0, 0);
  EXPECT_EQ(Next(), static_cast<UINT>(WM_USER));
  EXPECT_EQ(Next(), static_cast<UINT>(WM_PAINT));  // the recorder's default handling paints
  EXPECT_EQ(Next(), static_cast<UINT>(WM_TIMER));
  RECT update;
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
}

TEST_F(PaintingTest, UpdateRegionsJoinAndUpdateWindowPaintsAtOnce) {
  const HWND window = CreateRecorder(nullptr, 0, WS_VISIBLE, 0, 0, 100, 50);
  const RECT a{10, 10, 20, 20}, b{30, 5, 200, 15};
  InvalidateRect(window, &a, FALSE);
  InvalidateRect(window, &b, FALSE);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(window, &update, FALSE));
  EXPECT_EQ(update.left, 10);
  EXPECT_EQ(update.top, 5);
  EXPECT_EQ(update.right, 100);  // cut to the client area
  EXPECT_EQ(update.bottom, 20);
  RecordedMessages().clear();
  EXPECT_TRUE(UpdateWindow(window));
  EXPECT_EQ(lumo::testing::Recorded({WM_PAINT, WM_ERASEBKGND}),
            (std::vector<std::pair<HWND, UINT>>{{window, WM_PAINT}}));
  EXPECT_FALSE(GetUpdateRect(window, &update, FALSE));
  RecordedMessages().clear();
  UpdateWindow(window);  // nothing left to paint
  EXPECT_TRUE(RecordedMessages().empty());
}

TEST_F(PaintingTest, BeginPaintErasesWithTheClassBackgroundInsideTheUpdateOnly) {
  WNDCLASSEXW cls{};
  cls.cbSize = sizeof cls;
  cls.lpfnWndProc = DefWindowProcW;
  cls.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<INT_PTR>(COLOR_HIGHLIGHT + 1));
  cls.lpszClassName = u"Backed";
  ASSERT_NE(RegisterClassExW(&cls), 0);
  const HWND window = CreateWindowExW(0, u"Backed", u"", WS_VISIBLE, 0, 0, 60, 40, nullptr, nullptr, nullptr, nullptr);
  const RECT part{0, 0, 30, 40};
  InvalidateRect(window, &part, TRUE);
  PAINTSTRUCT paint;
  ASSERT_NE(BeginPaint(window, &paint), nullptr);
  EXPECT_FALSE(paint.fErase);  // erased already
  EXPECT_EQ(paint.rcPaint.right, 30);
  EndPaint(window, &paint);
  EXPECT_EQ(PixelOf(window, 10, 10), RGB(10, 36, 106));
  EXPECT_EQ(PixelOf(window, 45, 10), RGB(255, 255, 255));  // outside the update: as it was
}

// Several device contexts may be open on one window at once (a painter that takes GetDC
// between BeginPaint and EndPaint): each draws on the window, and bitmaps made compatible with
// any of them, or with the screen's, have the display's depth rather than one bit.
TEST_F(PaintingTest, AWindowsDeviceContextsDrawOnItTogetherAtTheDisplaysDepth) {
  const HWND window = CreateRecorder(nullptr, 0, WS_VISIBLE, 0, 0, 60, 40);
  InvalidateRect(window, nullptr, FALSE);
  PAINTSTRUCT paint;
  const HDC painting = BeginPaint(window, &paint);
  ASSERT_NE(painting, nullptr);
  const HDC other = GetDC(window);
  ASSERT_NE(other, nullptr);
  const HDC screen = GetDC(nullptr);
  for (HDC dc : {painting, other, screen}) {
    HBITMAP compatible = CreateCompatibleBitmap(dc, 4, 4);
    BITMAP info{};
    ASSERT_EQ(GetObjectW(compatible, sizeof info, &info), static_cast<int>(sizeof info));
    EXPECT_EQ(info.bmBitsPixel, GetDeviceCaps(dc, BITSPIXEL));
    EXPECT_EQ(info.bmBitsPixel, 32);
    DeleteObject(compatible);
  }
  // Neither takes the other's bitmap, nor any other bitmap.
  HBITMAP stray = CreateBitmap(4, 4, 1, 32, nullptr);
  EXPECT_EQ(SelectObject(other, stray), nullptr);
  DeleteObject(stray);
  const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0)), blue = CreateSolidBrush(RGB(0, 0, 255));
  const RECT left{0, 0, 30, 40}, right{30, 0, 60, 40};
  FillRect(other, &left, red);
  ReleaseDC(window, other);
  FillRect(painting, &right, blue);
  ReleaseDC(nullptr, screen);
  EndPaint(window, &paint);
  DeleteObject(red);
  DeleteObject(blue);
  EXPECT_EQ(PixelOf(window, 10, 10), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(window, 45, 10), RGB(0, 0, 255));
}

struct DrawRecord {
  UINT ctlType, ctlId, itemId, state;
  RECT rect;
  bool controlFont;  // the DC has the control's font
};

struct OwnerDrawRun {
  std::vector<UINT> order;  // WM_MEASUREITEM and WM_INITDIALOG as they came
  std::vector<DrawRecord> draws;
};

// WM_MEASUREITEM comes before WM_INITDIALOG can hand over a record: the run is reached
// through this pointer, set by the test around the dialog's life.
OwnerDrawRun* g_run = nullptr;

INT_PTR CALLBACK OwnerDrawProc(HWND dialog, UINT message, WPARAM, LPARAM lParam) {
  switch (message) {
    case WM_MEASUREITEM: {
      auto* measure = reinterpret_cast<MEASUREITEMSTRUCT*>(lParam);
      g_run->order.push_back(message);
      measure->itemHeight = 16;
      return TRUE;
    }
    case WM_INITDIALOG:
      g_run->order.push_back(message);
      for (const char16_t* row : {u"Red", u"Green"}) {
        SendDlgItemMessageW(dialog, IDC_ROWS, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
        SendDlgItemMessageW(dialog, IDC_SOURCE, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(row));
      }
      SendDlgItemMessageW(dialog, IDC_ROWS, LB_SETCURSEL, 1, 0);
      SendDlgItemMessageW(dialog, IDC_SOURCE, CB_SETCURSEL, 0, 0);
      return FALSE;
    case WM_DRAWITEM: {
      const auto* draw = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
      const auto font = reinterpret_cast<HGDIOBJ>(SendMessageW(draw->hwndItem, WM_GETFONT, 0, 0));
      g_run->draws.push_back({draw->CtlType, draw->CtlID, draw->itemID, draw->itemState, draw->rcItem,
                              font != nullptr && GetCurrentObject(draw->hDC, OBJ_FONT) == font});
      const HBRUSH red = CreateSolidBrush(RGB(255, 0, 0));
      FillRect(draw->hDC, &draw->rcItem, red);
      DeleteObject(red);
      return TRUE;
    }
    default: return FALSE;
  }
}

TEST_F(PaintingTest, OwnerDrawnControlsAreMeasuredBeforeInitDialogAndDrawnByTheirParent) {
  OwnerDrawRun run;
  g_run = &run;
  const HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_OWNERDRAW), nullptr, OwnerDrawProc, 0);
  ASSERT_NE(dialog, nullptr);
  // The list box measures its rows, the combo box its field then its rows.
  EXPECT_EQ(run.order, (std::vector<UINT>{WM_MEASUREITEM, WM_MEASUREITEM, WM_MEASUREITEM, WM_INITDIALOG}));
  const HWND swatch = GetDlgItem(dialog, IDC_SWATCH);
  SendMessageW(swatch, BM_SETSTATE, TRUE, 0);
  for (int id : {IDC_SWATCH, IDC_ROWS, IDC_SOURCE}) {
    InvalidateRect(GetDlgItem(dialog, id), nullptr, TRUE);
    UpdateWindow(GetDlgItem(dialog, id));
  }
  ASSERT_EQ(run.draws.size(), 4u);
  EXPECT_EQ(run.draws[0].ctlType, static_cast<UINT>(ODT_BUTTON));
  EXPECT_EQ(run.draws[0].ctlId, static_cast<UINT>(IDC_SWATCH));
  EXPECT_EQ(run.draws[0].state, static_cast<UINT>(ODS_SELECTED));
  EXPECT_EQ(run.draws[1].ctlType, static_cast<UINT>(ODT_LISTBOX));
  EXPECT_EQ(run.draws[1].state, 0u);
  EXPECT_EQ(run.draws[2].itemId, 1u);
  EXPECT_EQ(run.draws[2].state, static_cast<UINT>(ODS_SELECTED));
  EXPECT_EQ(run.draws[2].rect.top, 16);  // below the first 16-pixel row
  EXPECT_EQ(run.draws[3].ctlType, static_cast<UINT>(ODT_COMBOBOX));
  EXPECT_EQ(run.draws[3].itemId, 0u);
  EXPECT_EQ(run.draws[3].state, static_cast<UINT>(ODS_COMBOBOXEDIT));
  for (const DrawRecord& draw : run.draws) EXPECT_TRUE(draw.controlFont) << "control " << draw.ctlId;
  // What the parent drew is in the control's picture, read back through GDI.
  EXPECT_EQ(PixelOf(swatch, 5, 5), RGB(255, 0, 0));
  EXPECT_EQ(PixelOf(GetDlgItem(dialog, IDC_ROWS), 5, 40), RGB(255, 255, 255));  // below the rows
  DestroyWindow(dialog);
  g_run = nullptr;
}

TEST_F(PaintingTest, DialogsEraseWithTheFaceColourUnlessTheirProcedureSaysOtherwise) {
  const HWND dialog = CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_PLAIN), nullptr, nullptr, 0);
  ASSERT_NE(dialog, nullptr);
  InvalidateRect(dialog, nullptr, TRUE);
  UpdateWindow(dialog);
  EXPECT_EQ(PixelOf(dialog, 2, 2), GetSysColor(COLOR_BTNFACE));
}

struct MetricCase {
  int index;
  int expected;
};

TEST_F(PaintingTest, MetricsAndColoursAreThoseOfTheClassicDesktop) {
  const MetricCase metrics[] = {{SM_CXSCREEN, 1024}, {SM_CYSCREEN, 768}, {SM_CXVSCROLL, 16}, {SM_CYCAPTION, 19},
                                {SM_CXEDGE, 2},      {SM_CXICON, 32},    {SM_CXSMICON, 16},  {SM_CMONITORS, 1},
                                {SM_DBCSENABLED, 0}, {-5, 0},            {9999, 0}};
  for (const MetricCase& m : metrics) EXPECT_EQ(GetSystemMetrics(m.index), m.expected) << "metric " << m.index;
  EXPECT_EQ(GetSysColor(COLOR_BTNFACE), RGB(212, 208, 200));
  EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
  EXPECT_EQ(GetSysColor(COLOR_INFOBK), RGB(255, 255, 225));
  EXPECT_EQ(GetSysColor(25), 0u);
  EXPECT_EQ(GetSysColorBrush(25), nullptr);
  const HBRUSH face = GetSysColorBrush(COLOR_BTNFACE);
  EXPECT_EQ(GetSysColorBrush(COLOR_BTNFACE), face);  // one brush per colour
  LOGBRUSH brush{};
  ASSERT_EQ(GetObjectW(face, sizeof brush, &brush), static_cast<int>(sizeof brush));
  EXPECT_EQ(brush.lbColor, RGB(212, 208, 200));
}

}  // namespace
