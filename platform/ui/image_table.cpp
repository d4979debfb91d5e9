/*
 * Keeps the program's pictures in one map by ID, guarded by a mutex and created on first use.
 */
#include "platform/ui/image_table.h"

#include <map>
#include <mutex>

namespace ui {
namespace {

struct ImageTable {
    std::mutex mutex;
    std::map<int, Image> images;
};

ImageTable& Table() {
    static ImageTable table;
    return table;
}

}  // namespace

bool SetImage(int id, Image image) {
    // Refuses a zero or negative size, or pixel data that is not width times height times three
    // bytes long: a 2 by 3 picture needs 18.
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
        return false;
    }
    std::lock_guard lock(Table().mutex);
    Table().images.insert_or_assign(id, std::move(image));
    return true;
}

std::optional<Image> FindImage(int id) {
    std::lock_guard lock(Table().mutex);
    const auto found = Table().images.find(id);
    if (found == Table().images.end()) {
        return std::nullopt;
    }
    return found->second;
}

}  // namespace ui
