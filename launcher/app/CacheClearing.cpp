#include "CacheClearing.h"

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
