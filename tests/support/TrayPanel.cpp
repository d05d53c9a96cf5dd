/*
 * Starts trayer as a bottom-right tray panel in its own process group and reads its state only
 * from the panel window's width, which grows by one panel height per docked icon.
 */
#include "TrayPanel.h"

#include "ProcessGroup.h"
#include "WaitUntil.h"
#include "WindowAgent.h"

#include <QStringList>

namespace {

constexpr int kStartTimeoutMs = 10000;
// An empty trayer panel is a sliver; each docked icon is as wide as the panel is high.
constexpr int kEmptyWidthBelow = TrayPanel::kHeight / 2;

std::optional<XWindow> panel() {
    return visibleWindowNamed(QStringLiteral("panel"));
}

}  // namespace

TrayPanel::TrayPanel() {
    m_process.setProcessChannelMode(QProcess::ForwardedChannels);
    LeadOwnProcessGroup(m_process);
    m_process.start(QStringLiteral("trayer"),
                    {"--edge", "bottom", "--align", "right", "--widthtype", "request", "--height",
                     QString::number(kHeight), "--SetDockType", "true", "--SetPartialStrut", "true",
                     "--expand", "false", "--transparent", "false"});
    // Running means the process started and its window appeared within ten seconds.
    m_running = m_process.waitForStarted() && waitUntil([] { return panel().has_value(); }, kStartTimeoutMs);
}

TrayPanel::~TrayPanel() {
    EndProcessGroup(m_process, kStartTimeoutMs);
}

std::optional<XWindow> TrayPanel::withIcons(int icons, int timeoutMs) {
    std::optional<XWindow> found;
    const bool docked = waitUntil(
        [&] {
            found = panel();
            // Waits for at least `icons` heights of width, e.g. two icons need 2 * kHeight; a
            // timeout gives nothing even when a narrower panel was found.
            return found && found->geometry.width() >= icons * kHeight;
        },
        timeoutMs);
    return docked ? found : std::nullopt;
}

bool TrayPanel::empty(int timeoutMs) {
    return waitUntil(
        [] {
            const std::optional<XWindow> found = panel();
            return found && found->geometry.width() < kEmptyWidthBelow;
        },
        timeoutMs);
}
