// Fitting a planned layout to what the controls need: pure geometry, no display.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ui/layout_fit.h"

namespace {

using ui::FitLayout;
using ui::LayoutItem;
using ui::PixelRect;

// One table row: a layout as planned, the rectangles expected after fitting, and the client size
// expected after fitting.
struct FitCase {
    std::string name;
    // Each item is written as its planned rectangle, then a needed width and height, then optional
    // flags; a need at or below the planned size, zero included, leaves the item as planned.
    std::vector<LayoutItem> items;
    // The expected rectangles follow the same order as `items`, one for each.
    std::vector<PixelRect> fitted;
    // The expected client width after fitting; any amount over 200 is how far the right-hand edges
    // moved out.
    int clientWidth;
    // The expected client height after fitting. In "never above the top", a control at y 2, 10
    // high, needing 30, would grow about its middle to y -8; it is held at 0 instead, so its
    // bottom moves from 12 to 30 and the client grows by 18, to 118.
    int clientHeight;
};

// Worked example from the second case: a control planned 50 wide at x 10 needs 80, so it grows by
// 30; its neighbour at x 70 moves to 90, and the client grows from 200 to 230.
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
          {{0, 60, 95, 20}, 0, 0},
          {{110, 0, 40, 40}, 0, 0, true}},
         {{0, 0, 138, 50}, {10, 10, 120, 20}, {0, 60, 95, 20}, {138, 0, 40, 40}},
         240,
         100},
        {"what lines up with a frame's right edge above or below it follows the frame",
         {{{0, 0, 100, 50}, 0, 0, true}, {{10, 10, 80, 20}, 120, 0}, {{0, 60, 100, 20}, 0, 0}},
         {{0, 0, 138, 50}, {10, 10, 120, 20}, {0, 60, 138, 20}},
         240,
         100},
        {"a field, the wider button beneath it, a list and a label keep their right edges in "
         "line",
         {{{10, 0, 100, 10}, 0, 0},
          {{80, 15, 30, 10}, 60, 0, false, true, true},
          {{10, 30, 100, 40}, 0, 0},
          {{50, 75, 60, 10}, 0, 0},
          {{0, 0, 5, 5}, 0, 0}},
         {{10, 0, 130, 10}, {80, 15, 60, 10}, {10, 30, 130, 40}, {50, 75, 90, 10}, {0, 0, 5, 5}},
         230,
         100},
        {"a button or a picture keeps its width and moves to the edge of a wider list",
         {{{80, 0, 30, 10}, 0, 0, false, true, true},
          {{10, 15, 100, 40}, 150, 0},
          {{90, 60, 20, 20}, 0, 0, false, false, true}},
         {{130, 0, 30, 10}, {10, 15, 150, 40}, {140, 60, 20, 20}},
         250,
         100},
        {"a column member pushed aside keeps the column where its widest member needs it",
         {{{10, 0, 100, 10}, 0, 0},
          {{80, 15, 30, 10}, 40, 0, false, true},
          {{0, 15, 75, 10}, 85, 0},
          {{10, 30, 100, 40}, 150, 0}},
         {{10, 0, 150, 10}, {85, 15, 75, 10}, {0, 15, 85, 10}, {10, 30, 150, 40}},
         250,
         100},
        {"a list that grows takes the box beneath along, and the box what it frames",
         {{{10, 0, 100, 40}, 150, 0}, {{10, 45, 100, 40}, 0, 0, true}, {{20, 55, 80, 10}, 0, 0}},
         {{10, 0, 150, 40}, {10, 45, 150, 40}, {20, 55, 80, 10}},
         250,
         100},
        {"a rule and controls planned on top of each other make no column",
         {{{0, 0, 40, 10}, 70, 0},
          {{0, 40, 200, 2}, 0, 0, true},
          {{150, 50, 50, 10}, 0, 0},
          {{0, 20, 35, 10}, 0, 0},
          {{25, 20, 10, 10}, 20, 0}},
         {{0, 0, 70, 10}, {0, 40, 230, 2}, {150, 50, 50, 10}, {0, 20, 35, 10}, {25, 20, 20, 10}},
         230,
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
    // The trace names the case, so a failing expectation can be traced to its row.
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case is fitted into the same planned 200 by 100 client, so the expected sizes read
        // as 200 and 100 plus what the fitting added.
        const ui::FittedLayout fitted = FitLayout(c.items, 200, 100);
        // An ASSERT ends the whole test here, so the rows after a size mismatch are not checked
        // and indexing past either vector cannot happen.
        ASSERT_EQ(c.fitted.size(), fitted.rects.size());
        for (std::size_t i = 0; i < c.fitted.size(); ++i) {
            // The message spells out the fitted rectangle's position and size, so a failure shows
            // what came out next to what was expected.
            EXPECT_EQ(c.fitted[i], fitted.rects[i])
                << "item " << i << ": " << fitted.rects[i].x << "," << fitted.rects[i].y << " "
                << fitted.rects[i].width << "x" << fitted.rects[i].height;
        }
        EXPECT_EQ(c.clientWidth, fitted.clientWidth);
        EXPECT_EQ(c.clientHeight, fitted.clientHeight);
    }
}

}  // namespace
