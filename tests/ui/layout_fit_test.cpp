// Fitting a planned layout to what the controls need: pure geometry, no display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/layout_fit.h"

namespace {

using ui::FitLayout;
using ui::LayoutItem;
using ui::PixelRect;

struct FitCase {
    std::string name;
    std::vector<LayoutItem> items;
    std::vector<PixelRect> fitted;
    int clientWidth;
    int clientHeight;
};

TEST(FitLayout, GrowsControlsMovesNeighboursAndFramesAndGrowsTheClient) {
    const std::vector<FitCase> cases = {
        {"a layout that fits stays as planned",
         {{{10, 10, 50, 20}, 40, 20}, {{70, 10, 50, 20}, 0, 0}},
         {{10, 10, 50, 20}, {70, 10, 50, 20}},
         200,
         100},
        {"a wider control pushes its right-hand neighbour, and the client grows by as much",
         {{{10, 10, 50, 20}, 80, 0}, {{70, 10, 50, 20}, 0, 0}},
         {{10, 10, 80, 20}, {90, 10, 50, 20}},
         230,  // the right-hand edges moved out by 30 at most
         100},
        {"a taller one-line control grows about its middle and stays on its line",
         {{{10, 20, 50, 10}, 0, 20, false, true}},
         {{10, 15, 50, 20}},
         200,
         105},
        {"a taller block grows downwards and pushes what lies below",
         {{{10, 10, 100, 40}, 0, 60}, {{10, 60, 100, 20}, 0, 0}},
         {{10, 10, 100, 60}, {10, 70, 100, 20}},
         200,
         120},
        {"never above the top",
         {{{10, 2, 50, 10}, 0, 30, false, true}},
         {{10, 0, 50, 30}},
         200,
         118},
        {"a frame grows around what it frames, keeping its margin (8 at most), and pushes on",
         {{{0, 0, 100, 50}, 0, 0, true},
          {{10, 10, 80, 20}, 120, 0},
          {{0, 60, 100, 20}, 0, 0},
          {{110, 0, 40, 40}, 0, 0, true}},
         {{0, 0, 138, 50}, {10, 10, 120, 20}, {0, 60, 100, 20}, {138, 0, 40, 40}},
         240,
         100},
        {"a rule across the dialog grows with its width",
         {{{0, 0, 40, 10}, 70, 0}, {{0, 20, 190, 2}, 0, 0, true}},
         {{0, 0, 70, 10}, {0, 20, 220, 2}},
         230,
         100},
        {"controls planned on top of each other stay so",
         {{{10, 10, 50, 20}, 90, 0}, {{30, 10, 50, 20}, 0, 0}},
         {{10, 10, 90, 20}, {30, 10, 50, 20}},
         240,
         100},
        {"a push runs on along a row, as far as it must",
         {{{0, 0, 40, 10}, 70, 0}, {{50, 0, 40, 10}, 0, 0}, {{95, 0, 40, 10}, 0, 0}},
         {{0, 0, 70, 10}, {70, 0, 40, 10}, {110, 0, 40, 10}},
         230,
         100},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        const ui::FittedLayout fitted = FitLayout(c.items, 200, 100);
        ASSERT_EQ(c.fitted.size(), fitted.rects.size());
        for (std::size_t i = 0; i < c.fitted.size(); ++i) {
            EXPECT_EQ(c.fitted[i], fitted.rects[i])
                << "item " << i << ": " << fitted.rects[i].x << "," << fitted.rects[i].y << " "
                << fitted.rects[i].width << "x" << fitted.rects[i].height;
        }
        EXPECT_EQ(c.clientWidth, fitted.clientWidth);
        EXPECT_EQ(c.clientHeight, fitted.clientHeight);
    }
}

}  // namespace
