/*
 * Matches a window's message against the entries of a class's table and runs the first one that
 * takes it, searching that table and then each base table in turn; the root class answers an empty
 * table that ends every chain.
 */
#include "platform/ui/message_map.h"

namespace ui {

bool MessageMap::Matches(const Entry& entry, const Message& message) {
    if (entry.message != message.message) {
        return false;
    }
    switch (entry.kind) {
        case Kind::Command:
            // The control ID is read as a signed 16-bit value, so an entry with ID -1 matches a
            // low word of 0xFFFF.
            return static_cast<int>(static_cast<short>(LOWORD(message.wParam))) == entry.id &&
                   HIWORD(message.wParam) == entry.code;
        case Kind::Notify: {
            const auto* header = reinterpret_cast<const NMHDR*>(message.lParam);
            return header != nullptr && static_cast<int>(header->idFrom) == entry.id &&
                   header->code == entry.code;
        }
        case Kind::Message:
        case Kind::Timer:
        case Kind::Destroy:
            return true;
    }
    return false;
}

bool MessageMap::Dispatch(CCmdTarget& target, const Message& message, LRESULT& result) const {
    for (const MessageMap* map = this; map != nullptr; map = map->base_) {
        for (const Entry& entry : map->entries_) {
            if (Matches(entry, message)) {
                result = entry.handler(target, message);
                return true;
            }
        }
    }
    return false;
}

}  // namespace ui

const ui::MessageMap* CCmdTarget::GetMessageMap() const {
    // It has no entries and no base, so dispatching through it answers false.
    static const ui::MessageMap empty(nullptr);
    return &empty;
}
