/*
 * Tests the cache clearing: ClearCaches does the work before it returns, while StartCacheClearing
 * works in the background and calls a completion callback. Each test plants files in a temporary
 * home, then checks which paths are gone and that cookies, the launcher's browser data and
 * whatever links in the caches point at all survive.
 */
#include "CacheClearing.h"
#include "TempHome.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

using namespace std::chrono_literals;

// Paths relative to the temporary home; the Flash folder goes whole, while its parent stays.
const QString kFlash = QStringLiteral(".macromedia/Flash_Player/#SharedObjects");
const QString kInternetCache = QStringLiteral(".cache/Vantor/INetCache");
const QString kFeedImages = QStringLiteral(".cache/Vantor/FeedImages");

class CacheClearing : public testing::Test {
protected:
    void plant(const QString& relative) const { m_home.writeFile(relative, "cached"); }
    bool exists(const QString& relative) const {
        const QFileInfo info(m_home.filePath(relative));
        // isSymLink still counts a link whose target is gone, which QFileInfo::exists alone would
        // miss.
        return info.exists() || info.isSymLink();
    }
    // What the clearing must leave alone: cookies, the launcher's own browser data, and anything
    // a link in the caches points at.
    QStringList keptFiles() const {
        return {kInternetCache + "/Cookies/alice@vantor.txt", kInternetCache + "/Cookies/deep/bob@vantor.txt",
                "Documents/VantorKestrel/vek/cache/Cache/Cache_Data/index",
                "Documents/VantorKestrel/vek/User Data/Cookies", "elsewhere/keep.txt"};
    }
    void plantKeptFiles() const {
        for (const QString& file : keptFiles()) {
            plant(file);
        }
        for (const QString& cache : {kInternetCache + "/Content", kFeedImages}) {
            QDir().mkpath(m_home.filePath(cache));
            // A link to a folder outside the caches: the clearing must remove the link without
            // emptying elsewhere/keep.txt.
            QFile::link(m_home.filePath("elsewhere"), m_home.filePath(cache + "/linked"));
        }
    }

    TempHome m_home;
};

TEST_F(CacheClearing, EmptiesFlashObjectsTheInternetCacheAndTheFeedImagesButKeepsCookies) {
    plant(kFlash + "/localhost/game.swf/save.sol");
    plant(kFlash + "/read-only.sol");
    // A file without owner write permission must still be removed.
    QFile::setPermissions(m_home.filePath(kFlash + "/read-only.sol"), QFile::ReadOwner);
    plant(kInternetCache + "/Content/ab12/page.htm");
    plant(kInternetCache + "/index.dat");
    plant(kFeedImages + "/feed-tips.png");
    // A name with a further suffix after the extension must go too.
    plant(kFeedImages + "/feed-button.png.Xk3q9Z");
    plantKeptFiles();

    ClearCaches();

    EXPECT_FALSE(exists(kFlash));
    EXPECT_TRUE(exists(".macromedia/Flash_Player")) << "only the stored objects go";
    EXPECT_FALSE(exists(kInternetCache + "/Content"));
    EXPECT_FALSE(exists(kInternetCache + "/index.dat"));
    EXPECT_FALSE(exists(kFeedImages));
    for (const QString& file : keptFiles()) {
        EXPECT_TRUE(exists(file)) << file.toStdString();
    }
}

// Nothing of the player's may be there yet; each step goes on without the one before.
TEST_F(CacheClearing, AMissingFolderLeavesTheOtherStepsToDoTheirPart) {
    plant(kInternetCache + "/Content/page.htm");
    ClearCaches();
    EXPECT_FALSE(exists(kInternetCache + "/Content"));

    plant(kFlash + "/save.sol");
    plant(kFeedImages + "/feed-button.png");
    // Without the internet-cache folder that step finds nothing, yet the Flash and feed-image
    // steps must still run.
    QDir(m_home.filePath(kInternetCache)).removeRecursively();
    ClearCaches();
    EXPECT_FALSE(exists(kFlash));
    EXPECT_FALSE(exists(kFeedImages));
}

// The caller confirms at once: the clearing is still running when the call returns, and two
// at the same time race harmlessly over the same files.
TEST_F(CacheClearing, StartingReturnsBeforeTheWorkIsDoneAndTwoAtOnceAreHarmless) {
    // 200 of each makes the work long enough to still be running when both calls return.
    for (int i = 0; i < 200; ++i) {
        plant(kFlash + QStringLiteral("/site%1/save.sol").arg(i));
        plant(kInternetCache + QStringLiteral("/Content/%1.htm").arg(i));
        plant(kFeedImages + QStringLiteral("/%1.png").arg(i));
    }
    plantKeptFiles();

    std::mutex mutex;
    std::condition_variable changed;
    bool callerReturned = false;
    int finished = 0;
    int finishedAfterTheCallerReturned = 0;
    // Runs on the clearing's thread; the call counts as finishing late only if callerReturned
    // turns true within 5 s.
    const auto whenDone = [&] {
        std::unique_lock lock(mutex);
        // A clearing done before its caller had returned would wait here in vain.
        if (changed.wait_for(lock, 5s, [&] { return callerReturned; })) {
            ++finishedAfterTheCallerReturned;
        }
        ++finished;
        changed.notify_all();
    };
    StartCacheClearing(whenDone);
    StartCacheClearing(whenDone);
    {
        const std::lock_guard lock(mutex);
        // Set under the mutex, so a callback inside wait_for cannot miss the change between its
        // check and its sleep.
        callerReturned = true;
    }
    changed.notify_all();
    std::unique_lock lock(mutex);
    // Each callback's notify_all wakes this wait to check the count again, for up to 20 s.
    ASSERT_TRUE(changed.wait_for(lock, 20s, [&] { return finished == 2; }));
    // 2 means neither clearing ended before both calls had returned.
    EXPECT_EQ(finishedAfterTheCallerReturned, 2);
    EXPECT_FALSE(exists(kFlash));
    EXPECT_FALSE(exists(kInternetCache + "/Content"));
    EXPECT_FALSE(exists(kFeedImages));
    for (const QString& file : keptFiles()) {
        EXPECT_TRUE(exists(file)) << file.toStdString();
    }
}

}  // namespace
