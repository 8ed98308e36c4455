// SPDX-License-Identifier: GPL-3.0-or-later
// The main window's one route for failures: a command, a step of the
// start-up, a choice in the lists or an import of new arrivals that fails is
// told as "doing failed" with the file and the system's description, and
// the window goes on.
#pragma once

#include <functional>
#include <string_view>

#include "core/View.h"

namespace marevo {

class FailureGuard {
  public:
    explicit FailureGuard(View& view) : view_(view) {}
    FailureGuard(const FailureGuard&) = delete;
    FailureGuard& operator=(const FailureGuard&) = delete;

    // Runs work, then after however work ended, and tells the first failure
    // (after's only when work's went well). A re-filter the archive refuses
    // is told as the refusal it is, not as a failure. True when both went
    // well.
    bool Run(std::string_view doing, const std::function<void()>& work,
             const std::function<void()>& after = {});
    // Work runs now, the start-up or a command: no import may start in the
    // middle of it.
    bool Busy() const { return busy_ > 0; }

  private:
    View& view_;
    int busy_ = 0;
};

}  // namespace marevo
