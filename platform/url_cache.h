#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// The shared Internet cache this system lacks, kept where the launcher's own pages can use it:
// $XDG_CACHE_HOME/Vantor/INetCache. Every file below it is a cache entry; those in its cookie
// folder are cookie entries.
namespace url_cache {

inline constexpr QStringView kCookieFolder = u"Cookies";

// The cache folder; empty when the user has no cache folder.
QString folder();

struct Entry {
    QString path;
    bool cookie = false;
};
// Every entry now in the cache. Links are entries themselves; nothing is followed through one.
QList<Entry> entries();
bool deleteEntry(const Entry& entry);

}  // namespace url_cache
