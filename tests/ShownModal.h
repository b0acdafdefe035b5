#pragma once
// Waiting, inside a modal window's own loop, for the program's modal window to
// come up.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

// The modal window of type T once it is up and visible; when none came up
// within timeoutMs, a failure and what was last found (null when none).
template <class T>
T* ShownModal(int timeoutMs) {
    T* shown = nullptr;
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            shown = qobject_cast<T*>(QApplication::activeModalWidget());
            return shown && shown->isVisible();
        },
        timeoutMs));
    return shown;
}
