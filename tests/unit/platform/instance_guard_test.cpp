/*
 * Checks that InstanceGuard gives a named lock to one holder at a time, and puts its lock files in
 * a folder only the user can write. Each test first builds a TempHome, whose run folder the guard
 * takes as the session's runtime folder in the default case. state() then reports Held,
 * HeldElsewhere or Unavailable. Rival holders are a second guard in this process or a flock
 * process on the same file. The parameterized rows spoil the runtime folder in ways that must send
 * the locks to .local/share/Vantor/run instead.
 */
#include "platform/InstanceGuard.h"

#include "TempHome.h"
#include "WaitUntil.h"

#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

#include <sys/stat.h>

namespace {

using State = InstanceGuard::State;

TEST(InstanceGuard, OneHolderPerNameUntilItGoes) {
    const TempHome home;
    auto first = std::make_unique<InstanceGuard>("SingleVantorvek");
    ASSERT_TRUE(first->held());
    // A second guard for the same name is refused even inside the same process, while a guard for
    // a different name is unaffected.
    EXPECT_EQ(InstanceGuard("SingleVantorvek").state(), State::HeldElsewhere);
    EXPECT_TRUE(InstanceGuard("SingleVantorother").held());
    // Destroying the first guard gives up the lock, so a fresh guard for the name can take it.
    first.reset();
    EXPECT_TRUE(InstanceGuard("SingleVantorvek").held());
}

TEST(InstanceGuard, HeldAgainstOtherProcessesAndFreedWhenTheHolderDies) {
    const TempHome home;
    // flock(1) stands in for another updater holding the same lock file.
    QProcess holder;
    // --no-fork keeps flock itself as the process holding the lock, so killing it frees the lock.
    holder.start("flock", {"--no-fork", home.filePath("run/SingleVantorvek.lock"), "sleep", "30"});
    ASSERT_TRUE(holder.waitForStarted());
    // Polled, because flock takes the lock only some time after the process has started.
    EXPECT_TRUE(waitUntil([] { return InstanceGuard("SingleVantorvek").state() == State::HeldElsewhere; }));
    holder.kill();
    holder.waitForFinished();
    EXPECT_TRUE(InstanceGuard("SingleVantorvek").held());
}

// What the session's runtime folder is like, and where the locks go then.
struct FolderCase {
    const char* name;
    std::function<void(const TempHome&)> prepare;
    bool inTheRuntimeFolder;
};

void PrintTo(const FolderCase& row, std::ostream* out) {
    *out << row.name;
}

class InstanceGuardFolder : public testing::TestWithParam<FolderCase> {};

TEST_P(InstanceGuardFolder, IsOneOnlyThePlayerCanWrite) {
    const TempHome home;
    GetParam().prepare(home);
    const QString folder = InstanceGuard::lockFolder();
    EXPECT_EQ(folder, GetParam().inTheRuntimeFolder ? home.filePath("run")
                                                    : home.filePath(".local/share/Vantor/run"));
    struct stat status {};
    ASSERT_EQ(::lstat(QFile::encodeName(folder).constData(), &status), 0);
    // Whichever folder was chosen, it must have no write bit for group or others (mask 022).
    EXPECT_EQ(status.st_mode & 022, 0u);
    EXPECT_TRUE(InstanceGuard("SingleVantorvek").held());
    EXPECT_TRUE(QFile::exists(folder + "/SingleVantorvek.lock"));
}

INSTANTIATE_TEST_SUITE_P(
    Sessions, InstanceGuardFolder,
    testing::Values(FolderCase{"PrivateRuntimeFolder", [](const TempHome&) {}, true},
                    FolderCase{"NoRuntimeFolder", [](const TempHome&) { qunsetenv("XDG_RUNTIME_DIR"); },
                               false},
                    // Anyone could plant the lock there, and keep every update from running.
                    FolderCase{"SharedRuntimeFolder",
                               [](const TempHome& home) {
                                   ::chmod(QFile::encodeName(home.filePath("run")).constData(), 01777);
                               },
                               false},
                    FolderCase{"RuntimeFolderIsALink",
                               [](const TempHome& home) {
                                   // The variable names a link to a real folder, so only a check
                                   // that refuses links sends the locks to the fallback folder.
                                   QDir().mkpath(home.filePath("elsewhere"));
                                   qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.filePath("link")));
                                   QFile::link(home.filePath("elsewhere"), home.filePath("link"));
                               },
                               false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(InstanceGuard, LockThatCannotBeOpenedIsNoOtherHolder) {
    const TempHome home;
    // The lock path is a dangling link: the guard must not follow it and create elsewhere.lock,
    // and must not read it as another holder either.
    ASSERT_TRUE(QFile::link(home.filePath("elsewhere.lock"), home.filePath("run/SingleVantorvek.lock")));
    EXPECT_EQ(InstanceGuard("SingleVantorvek").state(), State::Unavailable);
    EXPECT_FALSE(QFile::exists(home.filePath("elsewhere.lock")));
}

}  // namespace
