// Run only by the sanitizer build's entries test_app_leak_reported (offscreen)
// and test_app_x11_leak_reported, which expect the leak check to name this
// allocation: the suppressions (lsan.supp, lsan-x11.supp) must not hide a leak
// of ours.
#include <gtest/gtest.h>

#include <QObject>
#include <QString>

namespace {

// Out of line, so that the report's stack names it.
__attribute__((noinline)) void LeaveAnObjectAllocatedOnPurpose() {
    QObject* leaked = new QObject;
    leaked->setObjectName(QStringLiteral("left allocated on purpose"));
}

}  // namespace

TEST(LeakReport, DISABLED_AnObjectOfOursLeftAllocatedIsReported) {
    LeaveAnObjectAllocatedOnPurpose();
    SUCCEED();
}
