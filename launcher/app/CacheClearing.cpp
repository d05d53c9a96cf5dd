#include "CacheClearing.h"

#include "FeedImages.h"
#include "platform/FolderTree.h"
#include "platform/folders.h"
#include "platform/url_cache.h"

#include <system_error>
#include <thread>

void ClearCaches() {
    DeleteFolderTree(folders::flashSharedObjects());
    for (const url_cache::Entry& entry : url_cache::entries()) {
        if (!entry.cookie) {
            url_cache::deleteEntry(entry);
        }
    }
    const QString cache = url_cache::folder();
    if (!cache.isEmpty()) {
        // Windows keeps cookies in a folder of their own; here they live inside the cache folder,
        // whose tree therefore goes around them.
        DeleteFolderTree(cache, {url_cache::kCookieFolder.toString()});
    }
    // The next start fetches them again, so a bad or outdated image the publisher has since
    // replaced under the same name can always be got rid of.
    DeleteFolderTree(FeedImageFolder());
}

void StartCacheClearing(std::function<void()> whenDone) {
    try {
        std::thread([whenDone = std::move(whenDone)] {
            ClearCaches();
            if (whenDone) {
                whenDone();
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: the clearing is skipped, as any of its failures would be.
    }
}
