// The locales that users run whose character rules differ most from the C locale's, for tests
// of what must behave in all of them as in the C locale: the Turkish one, where the C library's
// case functions leave "i" and "I" as they are; a Latin-1 one, where they take the bytes of
// UTF-8 characters for letters and change them; and C.UTF-8. scripts/setup makes them; a test
// on a machine that lacks one fails and says how to make it.
//
// Not thread-safe: the process's locale is set for every thread, so a test sets it before it
// starts the threads that run under it, and gives it back once they have ended.
#pragma once

#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "platform/ascii.h"

namespace vorn_test {

inline constexpr const char* kUserLocales[] = {"C", "tr_TR.UTF-8", "de_DE.ISO-8859-1", "C.UTF-8"};

// A test name for a locale parameter: "tr_TR_UTF_8".
inline std::string LocaleTestName(const ::testing::TestParamInfo<const char*>& info) {
    std::string name = info.param;
    for (char& c : name) {
        if (!platform::IsAsciiLetterOrDigit(c)) {
            c = '_';
        }
    }
    return name;
}

// Sets a category of the process's locale (LC_CTYPE, as the wizard does, or LC_ALL) for the
// life of the guard, and sets the one before again after.
class ScopedLocale {
public:
    ScopedLocale(int category, const char* name)
        : category_(category), name_(name), before_(std::setlocale(category, nullptr)) {
        made_ = std::setlocale(category, name) != nullptr;
    }
    ~ScopedLocale() { std::setlocale(category_, before_.c_str()); }
    ScopedLocale(const ScopedLocale&) = delete;
    ScopedLocale& operator=(const ScopedLocale&) = delete;

    // Success once the locale is set; where the machine lacks it, a failure that says how to
    // make it.
    ::testing::AssertionResult Set() const {
        if (made_) {
            return ::testing::AssertionSuccess();
        }
        ::testing::AssertionResult failure = ::testing::AssertionFailure()
                                             << "the locale " << name_
                                             << " is not made on this machine: scripts/setup"
                                                " makes it (as root)";
        if (const std::size_t dot = name_.find('.'); dot != std::string::npos) {
            failure << ", as does: localedef -i " << name_.substr(0, dot) << " -f "
                    << name_.substr(dot + 1) << " " << name_;
        }
        return failure;
    }

private:
    int category_;
    std::string name_;
    std::string before_;
    bool made_ = false;
};

// A fixture of `Base` whose tests run once in each locale they are instantiated with
// (kUserLocales), set in `category` of the process's locale for the test's whole life, from
// before its set-up to after its tear-down. A test starts with ASSERT_TRUE(locale_.Set()).
template <class Base, int category>
class InUserLocale : public Base, public ::testing::WithParamInterface<const char*> {
protected:
    ScopedLocale locale_{category, GetParam()};
};

}  // namespace vorn_test
