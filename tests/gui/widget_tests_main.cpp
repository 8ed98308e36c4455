// SPDX-License-Identifier: GPL-3.0-or-later
// The program of the widget tests:
//     marevo_gui_tests CLASS [QTest's arguments]   runs one test class
//     marevo_gui_tests                             runs every class in turn
// Each class runs in a process of its own, as it did when each was its own
// program: what one leaves behind in the process (the accessibility bridge,
// once active, stays so) never reaches another. CTest runs one class a test,
// under its file's name (about_dialog_test for AboutDialogTest).
#include <QProcess>
#include <QString>
#include <QStringList>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "widget_tests.h"

namespace marevo::gui_test {
namespace {

std::map<std::string, WidgetTestRun>& Registered() {
    static std::map<std::string, WidgetTestRun> classes;
    return classes;
}

}  // namespace

bool RegisterWidgetTest(const char* name, WidgetTestRun run) {
    return Registered().emplace(name, run).second;
}

}  // namespace marevo::gui_test

int main(int argc, char** argv) {
    using marevo::gui_test::Registered;
    if (argc < 2) {
        int failed = 0;
        for (const auto& entry : Registered()) {
            const int status = QProcess::execute(QString::fromLocal8Bit(argv[0]),
                                                 {QString::fromStdString(entry.first)});
            failed += status != 0;
        }
        std::printf("%d of %zu test classes failed\n", failed, Registered().size());
        return failed == 0 ? 0 : 1;
    }
    const auto found = Registered().find(argv[1]);
    if (found == Registered().end()) {
        std::fprintf(stderr, "%s: no test class %s; the classes are:\n", argv[0], argv[1]);
        for (const auto& entry : Registered()) std::fprintf(stderr, "    %s\n", entry.first.c_str());
        return 2;
    }
    // QTest reads its own arguments after the program's name.
    std::vector<char*> args = {argv[0]};
    for (int i = 2; i < argc; ++i) args.push_back(argv[i]);
    args.push_back(nullptr);
    return found->second(static_cast<int>(args.size()) - 1, args.data());
}
