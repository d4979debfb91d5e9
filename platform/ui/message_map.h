// Message maps: the table that routes a window's messages to member functions of its class.
// Each class builds its table once from typed entries (a button click to a `void()` member,
// a list notification to a `void(NMHDR*, LRESULT*)` member, a private message to a
// `LRESULT(WPARAM, LPARAM)` member, ...) and chains it to the table of its base class, so
// an entry of the derived class wins and everything else falls through to the base.
// Tables are built once and then only read; dispatching runs on the UI thread.
//
//   const ui::MessageMap* MyPage::GetMessageMap() const {
//       static const ui::MessageMap map =
//           ui::MessageMapOf<MyPage>(CDialog::GetMessageMap())
//               .OnClicked(1008, &MyPage::OnDetect)
//               .OnNotify(1015, NM_CLICK, &MyPage::OnClickList)
//               .OnMessage(WM_USER + 73, &MyPage::OnStart)
//               .OnTimer(&MyPage::OnTimer);
//       return &map;
//   }
#pragma once

#include <functional>
#include <vector>

#include "platform/ui/win_types.h"

class CCmdTarget;

namespace ui {

// One message as a window receives it.
struct Message {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

class MessageMap {
public:
    explicit MessageMap(const MessageMap* base) : base_(base) {}

    // Runs the first entry, in this table or a base table, that takes the message. Answers
    // false when none does.
    bool Dispatch(CCmdTarget& target, const Message& message, LRESULT& result) const;

protected:
    enum class Kind { Command, Notify, Message, Timer, Destroy };
    struct Entry {
        Kind kind;
        UINT message;  // Message: its number
        int id;        // Command and Notify: the control ID
        UINT code;     // Command and Notify: the notification code
        std::function<LRESULT(CCmdTarget&, const Message&)> handler;
    };

    static bool Matches(const Entry& entry, const Message& message);

    std::vector<Entry> entries_;
    const MessageMap* base_;
};

// Builder of the table of class T; T derives from CCmdTarget.
template <class T>
class MessageMapOf : public MessageMap {
public:
    explicit MessageMapOf(const MessageMap* base) : MessageMap(base) {}

    // WM_COMMAND with that control ID and notification code.
    MessageMapOf& OnCommand(int id, UINT code, void (T::*handler)()) {
        entries_.push_back({Kind::Command, WM_COMMAND, id, code,
                            [handler](CCmdTarget& target, const Message&) -> LRESULT {
                                (static_cast<T&>(target).*handler)();
                                return 0;
                            }});
        return *this;
    }
    MessageMapOf& OnClicked(int id, void (T::*handler)()) {
        return OnCommand(id, BN_CLICKED, handler);
    }
    MessageMapOf& OnEditChange(int id, void (T::*handler)()) {
        return OnCommand(id, EN_CHANGE, handler);
    }
    MessageMapOf& OnEditKillFocus(int id, void (T::*handler)()) {
        return OnCommand(id, EN_KILLFOCUS, handler);
    }
    MessageMapOf& OnSelChange(int id, void (T::*handler)()) {
        return OnCommand(id, CBN_SELCHANGE, handler);
    }

    // WM_NOTIFY from that control with that code.
    MessageMapOf& OnNotify(int id, UINT code, void (T::*handler)(NMHDR*, LRESULT*)) {
        entries_.push_back({Kind::Notify, WM_NOTIFY, id, code,
                            [handler](CCmdTarget& target, const Message& message) -> LRESULT {
                                LRESULT result = 0;
                                (static_cast<T&>(target).*handler)(
                                    reinterpret_cast<NMHDR*>(message.lParam), &result);
                                return result;
                            }});
        return *this;
    }

    // A message by number, such as a private message above WM_USER.
    MessageMapOf& OnMessage(UINT number, LRESULT (T::*handler)(WPARAM, LPARAM)) {
        entries_.push_back({Kind::Message, number, 0, 0,
                            [handler](CCmdTarget& target, const Message& message) -> LRESULT {
                                return (static_cast<T&>(target).*handler)(message.wParam,
                                                                          message.lParam);
                            }});
        return *this;
    }
    // A message posted to the application's thread.
    MessageMapOf& OnThreadMessage(UINT number, void (T::*handler)(WPARAM, LPARAM)) {
        entries_.push_back({Kind::Message, number, 0, 0,
                            [handler](CCmdTarget& target, const Message& message) -> LRESULT {
                                (static_cast<T&>(target).*handler)(message.wParam, message.lParam);
                                return 0;
                            }});
        return *this;
    }

    // Every WM_TIMER; the handler gets the timer's ID.
    MessageMapOf& OnTimer(void (T::*handler)(UINT_PTR)) {
        entries_.push_back({Kind::Timer, WM_TIMER, 0, 0,
                            [handler](CCmdTarget& target, const Message& message) -> LRESULT {
                                (static_cast<T&>(target).*handler)(message.wParam);
                                return 0;
                            }});
        return *this;
    }

    // WM_CLOSE.
    MessageMapOf& OnClose(void (T::*handler)()) {
        return WithoutParameters(Kind::Message, WM_CLOSE, handler);
    }

    // WM_DESTROY.
    MessageMapOf& OnDestroy(void (T::*handler)()) {
        return WithoutParameters(Kind::Destroy, WM_DESTROY, handler);
    }

private:
    MessageMapOf& WithoutParameters(Kind kind, UINT message, void (T::*handler)()) {
        entries_.push_back(
            {kind, message, 0, 0, [handler](CCmdTarget& target, const Message&) -> LRESULT {
                 (static_cast<T&>(target).*handler)();
                 return 0;
             }});
        return *this;
    }
};

}  // namespace ui

// Root of everything that has a message map: windows and the application.
class CCmdTarget {
public:
    virtual ~CCmdTarget() = default;
    // The class's table; a class without entries of its own answers its base's table.
    virtual const ui::MessageMap* GetMessageMap() const;
};
