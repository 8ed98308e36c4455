// SPDX-License-Identifier: GPL-3.0-or-later
// The widget tests are one program. Each file's test class registers itself
// by name with MAREVO_WIDGET_TEST in place of QTEST_MAIN; the program
// (widget_tests_main.cpp) runs the class named on its command line with an
// application of its own, as QTEST_MAIN's program would.
#pragma once

#include <QApplication>
#include <QTest>

namespace marevo::gui_test {

using WidgetTestRun = int (*)(int argc, char** argv);

// Adds a test class to the program's list; true, for a static to hold.
bool RegisterWidgetTest(const char* name, WidgetTestRun run);

// What QTEST_MAIN's main does for one test class.
template <class TestObject>
int RunWidgetTest(int argc, char** argv) {
    QTest::Internal::callInitMain<TestObject>();
    QApplication app(argc, argv);
    app.setAttribute(Qt::AA_Use96Dpi, true);
    TestObject test;
    return QTest::qExec(&test, argc, argv);
}

}  // namespace marevo::gui_test

#define MAREVO_WIDGET_TEST(TestObject)                                                        \
    static const bool TestObject##Registered = marevo::gui_test::RegisterWidgetTest(         \
        #TestObject, [](int argc, char** argv) {                                             \
            QTEST_SET_MAIN_SOURCE_PATH                                                       \
            return marevo::gui_test::RunWidgetTest<TestObject>(argc, argv);                  \
        });
