#include "platform/ui/layout_fit.h"

#include <algorithm>
#include <map>
#include <utility>

namespace ui {
namespace {

int Right(const PixelRect& rect) {
    return rect.x + rect.width;
}

int Bottom(const PixelRect& rect) {
    return rect.y + rect.height;
}

bool IsRule(const LayoutItem& item) {
    return item.frames && item.planned.height <= kRuleHeight;
}

// A control grown to its minimum size, left edge kept, height grown about its middle.
PixelRect Grown(const LayoutItem& item) {
    PixelRect rect = item.planned;
    rect.width = std::max(rect.width, item.minWidth);
    if (item.minHeight > rect.height) {
        if (item.onLine) {
            rect.y = std::max(0, rect.y - (item.minHeight - rect.height) / 2);
        }
        rect.height = item.minHeight;
    }
    return rect;
}

class Fitter {
public:
    explicit Fitter(const std::vector<LayoutItem>& items) : items_(items) {
        for (const LayoutItem& item : items) {
            rects_.push_back(Grown(item));
        }
        owner_.assign(items.size(), kNone);
        for (std::size_t inner = 0; inner < items.size(); ++inner) {
            // The smallest frame around a control owns it.
            for (std::size_t outer = 0; outer < items.size(); ++outer) {
                if (outer != inner && items[outer].frames &&
                    Contains(items[outer].planned, items[inner].planned) &&
                    !(items[inner].frames &&
                      Contains(items[inner].planned, items[outer].planned)) &&
                    (owner_[inner] == kNone ||
                     Contains(items[owner_[inner]].planned, items[outer].planned))) {
                    owner_[inner] = outer;
                }
            }
        }
        // Right edges in line; a rule follows the dialog's width instead (FitLayout).
        std::map<int, std::vector<std::size_t>> byRightEdge;
        for (std::size_t i = 0; i < items.size(); ++i) {
            const PixelRect& planned = items[i].planned;
            if (planned.width > 0 && planned.height > 0 && !IsRule(items[i])) {
                byRightEdge[Right(planned)].push_back(i);
            }
        }
        for (auto& [right, members] : byRightEdge) {
            if (HasMembersApart(members)) {
                columns_.push_back(std::move(members));
            }
        }
        widened_.assign(items.size(), 0);
    }

    std::vector<PixelRect> Fit() {
        // Every step moves a control right or down or widens one, so the passes end; the
        // bound only guards against a plan whose frames cross each other.
        const std::size_t passes = 4 * items_.size() + 4;
        for (std::size_t pass = 0; pass < passes; ++pass) {
            const bool framesGrew = GrowFrames();
            const bool edgesAligned = AlignRightEdges();
            if (!SeparateNeighbours() && !framesGrew && !edgesAligned) {
                break;
            }
        }
        return rects_;
    }

private:
    static constexpr std::size_t kNone = static_cast<std::size_t>(-1);

    bool Related(std::size_t a, std::size_t b) const {
        return Overlap(items_[a].planned, items_[b].planned) || Owns(a, b) || Owns(b, a);
    }
    bool Owns(std::size_t frame, std::size_t control) const {
        for (std::size_t owner = owner_[control]; owner != kNone; owner = owner_[owner]) {
            if (owner == frame) {
                return true;
            }
        }
        return false;
    }

    void Move(std::size_t index, int dx, int dy) {
        for (std::size_t other = 0; other < rects_.size(); ++other) {
            if (other == index || Owns(index, other)) {
                rects_[other].x += dx;
                rects_[other].y += dy;
            }
        }
    }

    bool SeparateNeighbours() {
        bool moved = false;
        for (std::size_t a = 0; a < rects_.size(); ++a) {
            for (std::size_t b = 0; b < rects_.size(); ++b) {
                if (a == b || Related(a, b) || !Overlap(rects_[a], rects_[b])) {
                    continue;
                }
                const PixelRect& first = items_[a].planned;
                const PixelRect& second = items_[b].planned;
                if (second.x >= Right(first)) {
                    Move(b, Right(rects_[a]) - rects_[b].x, 0);
                    moved = true;
                } else if (second.y >= Bottom(first)) {
                    Move(b, 0, Bottom(rects_[a]) - rects_[b].y);
                    moved = true;
                }
            }
        }
        return moved;
    }

    bool GrowFrames() {
        bool grew = false;
        for (std::size_t control = 0; control < rects_.size(); ++control) {
            const std::size_t frame = owner_[control];
            if (frame == kNone) {
                continue;
            }
            const PixelRect& plannedFrame = items_[frame].planned;
            const PixelRect& plannedControl = items_[control].planned;
            const int rightMargin =
                std::clamp(Right(plannedFrame) - Right(plannedControl), 0, kFrameMargin);
            const int bottomMargin =
                std::clamp(Bottom(plannedFrame) - Bottom(plannedControl), 0, kFrameMargin);
            PixelRect& outer = rects_[frame];
            const PixelRect& inner = rects_[control];
            if (Right(inner) + rightMargin > Right(outer)) {
                outer.width = Right(inner) + rightMargin - outer.x;
                widened_[frame] = 0;  // all of it is what the frame needs now
                grew = true;
            }
            if (Bottom(inner) + bottomMargin > Bottom(outer)) {
                outer.height = Bottom(inner) + bottomMargin - outer.y;
                grew = true;
            }
        }
        return grew;
    }

    bool HasMembersApart(const std::vector<std::size_t>& members) const {
        for (std::size_t a = 0; a < members.size(); ++a) {
            for (std::size_t b = a + 1; b < members.size(); ++b) {
                if (!Overlap(items_[members[a]].planned, items_[members[b]].planned)) {
                    return true;
                }
            }
        }
        return false;
    }

    // Each column's right edge goes where the member that reaches furthest on its own needs it.
    // What a control needs on its own is counted without what an earlier pass widened it by, so
    // that a widened control pushed to the right does not carry the column past that. A control
    // that keeps its width only ever moves right, so its own right edge is where it stands.
    bool AlignRightEdges() {
        bool moved = false;
        for (const std::vector<std::size_t>& column : columns_) {
            int edge = 0;
            for (const std::size_t index : column) {
                edge = std::max(edge, Right(rects_[index]) - widened_[index]);
            }
            for (const std::size_t index : column) {
                PixelRect& rect = rects_[index];
                if (Right(rect) == edge) {
                    continue;
                }
                if (items_[index].keepsWidth) {
                    Move(index, edge - Right(rect), 0);
                } else {
                    const int ownWidth = rect.width - widened_[index];
                    rect.width = edge - rect.x;
                    widened_[index] = rect.width - ownWidth;
                }
                moved = true;
            }
        }
        return moved;
    }

    const std::vector<LayoutItem>& items_;
    std::vector<PixelRect> rects_;
    std::vector<std::size_t> owner_;  // the frame that holds each control, or kNone
    // The controls whose right edges the template puts in line, some of them one above the
    // other; how much each control is wider than it needs to be only to stay in line.
    std::vector<std::vector<std::size_t>> columns_;
    std::vector<int> widened_;
};

}  // namespace

bool Overlap(const PixelRect& a, const PixelRect& b) {
    return a.width > 0 && a.height > 0 && b.width > 0 && b.height > 0 && a.x < Right(b) &&
           b.x < Right(a) && a.y < Bottom(b) && b.y < Bottom(a);
}

bool Contains(const PixelRect& outer, const PixelRect& inner) {
    return inner.x >= outer.x && inner.y >= outer.y && Right(inner) <= Right(outer) &&
           Bottom(inner) <= Bottom(outer);
}

FittedLayout FitLayout(const std::vector<LayoutItem>& items, int clientWidth, int clientHeight) {
    FittedLayout fitted;
    fitted.rects = Fitter(items).Fit();
    int widthGrowth = 0;
    int heightGrowth = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        widthGrowth = std::max(widthGrowth, Right(fitted.rects[i]) - Right(items[i].planned));
        heightGrowth = std::max(heightGrowth, Bottom(fitted.rects[i]) - Bottom(items[i].planned));
    }
    fitted.clientWidth = clientWidth + widthGrowth;
    fitted.clientHeight = clientHeight + heightGrowth;
    // A rule across the dialog (a frame a line high) spans as much more as the dialog grew.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (IsRule(items[i])) {
            fitted.rects[i].width += widthGrowth;
        }
    }
    return fitted;
}

}  // namespace ui
