#include "InstallTarget.h"

#include "PublisherPath.h"

namespace {

QString Below(const QString& folder, const QString& relative) {
    if (!NamesAFileBelow(relative)) {
        return {};
    }
    return folder + ToFileSystemPath(relative);
}

// The name's first component and the rest after its separator; the rest is empty when there
// is no separator.
std::pair<QStringView, QStringView> FirstComponent(QStringView name) {
    const qsizetype end = std::min<qsizetype>(name.indexOf(u'\\') < 0 ? name.size() : name.indexOf(u'\\'),
                                              name.indexOf(u'/') < 0 ? name.size() : name.indexOf(u'/'));
    return {name.first(end), end < name.size() ? name.sliced(end + 1) : QStringView()};
}

}  // namespace

QString InstallTarget(const QString& name, const InstallContext& context) {
    const auto [first, rest] = FirstComponent(name);
    if (first.compare(u"Common Files", Qt::CaseInsensitive) == 0) {
        return Below(context.commonFilesFolder, rest.toString());
    }
    // The whole name, its own "System32\" part included, goes below the system folder.
    if (first.compare(u"System32", Qt::CaseInsensitive) == 0) {
        return Below(context.system32Folder, name);
    }
    return Below(context.programFolder, name);
}
