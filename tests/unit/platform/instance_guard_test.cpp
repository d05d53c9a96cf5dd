#include "platform/InstanceGuard.h"

#include "TempHome.h"
#include "WaitUntil.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(InstanceGuard, OneHolderPerNameUntilItGoes) {
    const TempHome home;
    auto first = std::make_unique<InstanceGuard>("SingleVantorvek");
    ASSERT_TRUE(first->held());
    EXPECT_FALSE(InstanceGuard("SingleVantorvek").held());
    EXPECT_TRUE(InstanceGuard("SingleVantorother").held());
    first.reset();
    EXPECT_TRUE(InstanceGuard("SingleVantorvek").held());
}

TEST(InstanceGuard, HeldAgainstOtherProcessesAndFreedWhenTheHolderDies) {
    const TempHome home;
    // flock(1) stands in for another updater holding the same lock file.
    QProcess holder;
    holder.start("flock", {"--no-fork", home.filePath("run/SingleVantorvek.lock"), "sleep", "30"});
    ASSERT_TRUE(holder.waitForStarted());
    EXPECT_TRUE(waitUntil([] { return !InstanceGuard("SingleVantorvek").held(); }));
    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(InstanceGuard("SingleVantorvek").held());
}

}  // namespace
