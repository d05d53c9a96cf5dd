#include "InstallTarget.h"

#include "PublisherPath.h"

namespace {

QString Below(const QString& folder, const QString& relative) {
    if (relative.isEmpty() || LeavesFolder(relative)) {
        return {};
    }
    return folder + ToFileSystemPath(relative);
}

}  // namespace

QString InstallTarget(const QString& name, const InstallContext& context) {
    const QString lower = name.toLower();
    constexpr QStringView kCommonFiles = u"common files";
    const qsizetype common = lower.indexOf(kCommonFiles);
    if (common >= 0) {
        QString rest = lower.mid(common + kCommonFiles.size());
        if (rest.startsWith(u'\\') || rest.startsWith(u'/')) {
            rest.remove(0, 1);
        }
        return Below(context.commonFilesFolder, rest);
    }
    // The whole name, its own "system32\" part included, goes below the system folder.
    if (lower.contains(u"system32")) {
        return Below(context.system32Folder, name);
    }
    return Below(context.programFolder, name);
}
