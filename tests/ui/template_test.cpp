// Dialog units to pixels, the template registry and message-map dispatch: no display.
#include <gtest/gtest.h>

#include "platform/ui/dialog_template.h"
#include "platform/ui/message_map.h"
#include "platform/ui/ui_thread.h"

namespace {

using ui::BaseUnits;
using ui::DluRect;
using ui::PixelRect;

// Each letter's width is the alphabet's width over its 52 letters, rounded to nearest: 338 / 52 =
// 6.5 gives 7. The line height is taken as it is, and a zero measure still gives 1.
TEST(BaseUnits, ComeFromTheFontsAverageLetterWidthRoundedAndItsLineHeight) {
    struct Case {
        int alphabetWidth;
        int lineHeight;
        BaseUnits units;
    };
    const Case cases[] = {
        {286, 13, {6, 13}},  // the original dialog font: 5.5 pixels a letter round up
        {311, 13, {6, 13}},  // 5.98 rounds to 6 as well
        {338, 13, {7, 13}},  // 6.5 rounds up
        {364, 17, {7, 17}},  // a larger desktop font
        {0, 0, {1, 1}},      // a font that measures nothing still gives usable units
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.units, ui::BaseUnitsFromMeasures(c.alphabetWidth, c.lineHeight))
            << c.alphabetWidth << " x " << c.lineHeight;
    }
}

// Dialog units are a quarter of the letter width across and an eighth of the line height down: 435
// × 6 / 4 = 652.5 gives 653, and 239 × 13 / 8 = 388.375 gives 388.
TEST(DluToPixels, ConvertsOriginAndSizeEachRoundedToNearest) {
    const BaseUnits dialogFont{6, 13};
    struct Case {
        DluRect dlu;
        PixelRect pixels;
    };
    const Case cases[] = {
        {{0, 0, 435, 239}, {0, 0, 653, 388}},      // 652.5 rounds up, 388.375 down
        {{267, 218, 50, 14}, {401, 354, 75, 23}},  // a wizard button
        {{5, 210, 425, 1}, {8, 341, 638, 2}},      // a one-unit line stays visible
        {{-1, -1, 1, 1}, {-2, -2, 2, 2}},          // halves round away from zero
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.pixels, ui::DluToPixels(c.dlu, dialogFont))
            << c.dlu.x << "," << c.dlu.y << "," << c.dlu.cx << "," << c.dlu.cy;
    }
    // With the same rule, 120 × 8 / 4 = 240 and 60 × 16 / 8 = 120.
    EXPECT_EQ(240, ui::DluToPixelsX(120, BaseUnits{8, 16}));
    EXPECT_EQ(120, ui::DluToPixelsY(60, BaseUnits{8, 16}));
}

// The registry keeps one template for each id, and the later registration replaces the earlier
// one. An id never registered gives no value rather than a default template.
TEST(TemplateRegistry, FindsReplacesAndMisses) {
    ui::DialogTemplate first;
    first.id = 777;
    first.caption = "first";
    ui::RegisterTemplate(first);
    first.caption = "second";
    ui::RegisterTemplate(first);
    ASSERT_TRUE(ui::FindTemplate(777).has_value());
    EXPECT_EQ("second", ui::FindTemplate(777)->caption);
    EXPECT_FALSE(ui::FindTemplate(778).has_value());
}

// The static map is built once, on the first call, and chains to the map of CCmdTarget, so entries
// not listed here fall through to it.
class Base : public CCmdTarget {
public:
    std::vector<std::string> seen;
    const ui::MessageMap* GetMessageMap() const override {
        static const ui::MessageMap map = ui::MessageMapOf<Base>(CCmdTarget::GetMessageMap())
                                              .OnClicked(1, &Base::OnOne)
                                              .OnClicked(2, &Base::OnTwo)
                                              .OnTimer(&Base::OnTimer);
        return &map;
    }
    void OnOne() { seen.push_back("base one"); }
    void OnTwo() { seen.push_back("base two"); }
    void OnTimer(UINT_PTR id) { seen.push_back("timer " + std::to_string(id)); }
};

class Derived : public Base {
public:
    // The map chains to Base's. Its own entry for a click on control 1 is found before Base's,
    // while a click on control 2 still reaches Base::OnTwo.
    const ui::MessageMap* GetMessageMap() const override {
        static const ui::MessageMap map = ui::MessageMapOf<Derived>(Base::GetMessageMap())
                                              .OnClicked(1, &Derived::OnOne)
                                              .OnEditChange(1, &Derived::OnChange)
                                              .OnNotify(7, NM_CLICK, &Derived::OnClick)
                                              .OnMessage(WM_USER + 5, &Derived::OnPrivate);
        return &map;
    }
    void OnOne() { seen.push_back("derived one"); }
    void OnChange() { seen.push_back("change"); }
    // A notify handler answers through `result`, which Dispatch hands back to its caller.
    void OnClick(NMHDR* header, LRESULT* result) {
        seen.push_back("click " + std::to_string(header->idFrom));
        *result = 9;
    }
    // The return value of a handler for a plain message becomes the dispatch result: 40 + 2 gives
    // 42 below.
    LRESULT OnPrivate(WPARAM wParam, LPARAM lParam) {
        return static_cast<LRESULT>(wParam) + lParam;
    }
};

// The handlers record in order: the derived entry wins for control 1, control 2 falls through to
// the base, the change notice on control 1 has its own entry, and the timer's id comes from
// wParam, 4.
TEST(MessageMap, DerivedEntriesWinAndTheRestFallsThroughToTheBase) {
    Derived target;
    const ui::MessageMap& map = *target.GetMessageMap();
    LRESULT result = 0;
    EXPECT_TRUE(map.Dispatch(target, {WM_COMMAND, MAKEWPARAM(1, BN_CLICKED), 0}, result));
    EXPECT_TRUE(map.Dispatch(target, {WM_COMMAND, MAKEWPARAM(2, BN_CLICKED), 0}, result));
    EXPECT_TRUE(map.Dispatch(target, {WM_COMMAND, MAKEWPARAM(1, EN_CHANGE), 0}, result));
    EXPECT_TRUE(map.Dispatch(target, {WM_TIMER, 4, 0}, result));
    EXPECT_EQ((std::vector<std::string>{"derived one", "base two", "change", "timer 4"}),
              target.seen);

    // The header's id must be 7 and its code NM_CLICK for the entry to match.
    NMHDR header{nullptr, 7, NM_CLICK};
    EXPECT_TRUE(map.Dispatch(target, {WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&header)}, result));
    EXPECT_EQ(9, result);
    EXPECT_TRUE(map.Dispatch(target, {WM_USER + 5, 40, 2}, result));
    EXPECT_EQ(42, result);

    // The same control with another notify code, a control with no entry and an unlisted message
    // all make Dispatch return false.
    NMHDR otherCode{nullptr, 7, NM_RCLICK};
    EXPECT_FALSE(
        map.Dispatch(target, {WM_NOTIFY, 7, reinterpret_cast<LPARAM>(&otherCode)}, result));
    EXPECT_FALSE(map.Dispatch(target, {WM_COMMAND, MAKEWPARAM(3, BN_CLICKED), 0}, result));
    EXPECT_FALSE(map.Dispatch(target, {WM_USER + 6, 0, 0}, result));
}

// Without a running framework, Post and RunOnUiThreadAndWait refuse at once and return false. The
// work is never run, and the caller does not block.
TEST(UiThread, WithoutARunningFrameworkWorkIsRefusedAndNobodyWaits) {
    bool ran = false;
    EXPECT_FALSE(ui::IsUiThread());
    EXPECT_FALSE(ui::Post([&ran] { ran = true; }));
    EXPECT_FALSE(ui::RunOnUiThreadAndWait([&ran] { ran = true; }));
    EXPECT_FALSE(ran);
}

}  // namespace
