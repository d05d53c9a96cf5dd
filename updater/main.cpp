#include <QLoggingCategory>

Q_LOGGING_CATEGORY(lcUpdater, "vek.updater", QtWarningMsg)

namespace {
constexpr int kUpdaterTokens = 4;
}

int main(int argc, char**) {
    // Anything but the four tokens the launcher writes means this start was not the
    // launcher's hand-over: end at once, showing nothing.
    if (argc - 1 != kUpdaterTokens) {
        return 0;
    }
    qCInfo(lcUpdater, "download and install are not part of this build");
    return 0;
}
