/*
 * Keeps pictures in one process-wide map keyed by ID and guarded by a mutex; a picture set again
 * under the same ID replaces the earlier one, and a lookup returns a copy.
 */
#include "platform/ui/picture_table.h"

#include <map>
#include <mutex>

namespace ui {
namespace {

struct PictureTable {
    std::mutex mutex;
    std::map<int, Picture> pictures;
};

PictureTable& Table() {
    static PictureTable table;
    return table;
}

}  // namespace

bool SetPicture(int id, Picture picture) {
    // A zero or negative size, or no draw function, is refused.
    if (picture.cx <= 0 || picture.cy <= 0 || picture.width <= 0 || picture.height <= 0 ||
        !picture.draw) {
        return false;
    }
    std::lock_guard lock(Table().mutex);
    Table().pictures.insert_or_assign(id, std::move(picture));
    return true;
}

std::optional<Picture> FindPicture(int id) {
    std::lock_guard lock(Table().mutex);
    const auto found = Table().pictures.find(id);
    if (found == Table().pictures.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace ui
