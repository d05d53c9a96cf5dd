/*
 * Tests reference counting, task posting and process-role checks against the engine's calling
 * rules. The last release deletes the object from any thread. A posted task runs later, on the
 * thread that made the application object. Only a helper command line counts as a subprocess.
 */
#include "CefBase.h"
#include "CefRuntime.h"
#include "CefTask.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

namespace {

class Counted : public virtual CefBaseRefCounted {
public:
    explicit Counted(std::atomic<int>& deletions) : m_deletions(deletions) {}
    // Counts deletions so the test can tell when the object went away.
    ~Counted() override { ++m_deletions; }

private:
    std::atomic<int>& m_deletions;
    IMPLEMENT_REFCOUNTING(Counted);
};

TEST(RefCount, DeletesOnTheLastReleaseWhateverTheThread) {
    std::atomic<int> deletions{0};
    CefRefPtr<Counted> shared = new Counted(deletions);
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t) {
        // Each thread holds its own captured copy and makes and drops 10000 more, so the count is
        // raised and lowered concurrently.
        threads.emplace_back([shared] {
            for (int i = 0; i < 10000; ++i) {
                CefRefPtr<Counted> copy = shared;
            }
        });
    }
    for (std::thread& thread : threads) {
        thread.join();
    }
    // Once the threads are joined their captured copies are gone, leaving only shared.
    EXPECT_TRUE(shared->HasOneRef());
    EXPECT_EQ(deletions, 0);
    shared = nullptr;
    EXPECT_EQ(deletions, 1);
}

TEST(Tasks, PostedFromAnyThreadRunOnTheApplicationThreadLater) {
    int argc = 1;
    char name[] = "cef_unit_tests";
    char* argv[] = {name};
    // The thread that creates the application object is the one TID_UI names.
    QCoreApplication application(argc, argv);
    EXPECT_TRUE(CefCurrentlyOn(TID_UI));

    std::atomic<bool> ranOnUi{false};
    std::thread([&] {
        EXPECT_FALSE(CefCurrentlyOn(TID_UI));
        CefPostTask(TID_UI, CefCreateClosureTask([&] {
                        ranOnUi = CefCurrentlyOn(TID_UI);
                        QCoreApplication::quit();
                    }));
    }).join();
    // The posting thread was joined before exec, so a task run inside CefPostTask would already
    // have set the flag.
    EXPECT_FALSE(ranOnUi) << "not during the post";
    QCoreApplication::exec();
    EXPECT_TRUE(ranOnUi);
}

TEST(Runtime, OnlyAHelperRoleCommandLineIsASubProcess) {
    char program[] = "vek";
    char renderer[] = "--type=renderer";
    char shortcut[] = "/vekD";
    char* helper[] = {program, renderer};
    char* main[] = {program, shortcut};
    // The --type=renderer line is a helper and gives 0; the other lines give -1, including one
    // holding only the program name.
    EXPECT_EQ(CefExecuteProcess({2, helper}, nullptr, nullptr), 0);
    EXPECT_EQ(CefExecuteProcess({2, main}, nullptr, nullptr), -1);
    EXPECT_EQ(CefExecuteProcess({1, main}, nullptr, nullptr), -1);
    // Shutting down an engine that never started is allowed.
    CefShutdown();
}

}  // namespace
