// SPDX-License-Identifier: GPL-3.0-or-later
#include "gui/FailureGuard.h"

#include <QApplication>
#include <exception>

#include "core/Failure.h"
#include "rules/FilterFolder.h"

namespace marevo {

bool FailureGuard::Run(std::string_view doing, const std::function<void()>& work,
                       const std::function<void()>& after) {
    struct Busy {
        int& count;
        explicit Busy(int& c) : count(++c) {}
        ~Busy() { --count; }
    } busy(busy_);
    std::exception_ptr failure;
    try {
        work();
    } catch (...) {
        failure = std::current_exception();
    }
    if (after) {
        try {
            after();
        } catch (...) {
            if (!failure)
                failure = std::current_exception();
        }
    }
    if (!failure)
        return true;
    // Anything but a std::exception is no failure of a file or a folder:
    // it goes on up, unheard of here.
    try {
        std::rethrow_exception(failure);
    } catch (const FilterRefused& refused) {
        view_.ShowMessage(refused.what(), MessageIcon::Warning);
    } catch (const std::exception& error) {
        // The hourglass of a long step must not stand over the message.
        QApplication::restoreOverrideCursor();
        view_.ShowMessage(FailureText(doing, error), MessageIcon::Critical);
    }
    return false;
}

}  // namespace marevo
