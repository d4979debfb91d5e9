/*
 * Keeps texts by ID in one process-wide map guarded by a mutex; setting an ID again replaces its
 * text.
 */
#include "platform/ui/string_table.h"

#include <map>
#include <mutex>

namespace ui {
namespace {

struct StringTable {
    std::mutex mutex;
    std::map<UINT, std::string> texts;
};

StringTable& Table() {
    static StringTable table;
    return table;
}

}  // namespace

void SetString(UINT id, std::string text) {
    std::lock_guard lock(Table().mutex);
    Table().texts.insert_or_assign(id, std::move(text));
}

std::string LoadString(UINT id) {
    std::lock_guard lock(Table().mutex);
    const auto found = Table().texts.find(id);
    // An unknown ID gives an empty string.
    return found == Table().texts.end() ? std::string() : found->second;
}

}  // namespace ui
