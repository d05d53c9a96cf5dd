#pragma once

#include <chrono>
#include <functional>

// When a page whose render process ended abnormally is loaded again: at once the first time,
// then after pauses that double from one second while it keeps ending; the fifth end in a row
// gives up. A page that has run for the stable period since its last reload recovered, and its
// next end counts as a first one again.
class RendererRecovery {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int kEndsBeforeGivingUp = 5;
    static constexpr std::chrono::milliseconds kFirstPause{1000};
    static constexpr std::chrono::seconds kStablePeriod{30};

    struct Step {
        bool giveUp = false;
        // How long to wait before loading the page again; nothing when giving up.
        std::chrono::milliseconds pause{0};
    };

    explicit RendererRecovery(Clock clock = std::chrono::steady_clock::now) : m_clock(std::move(clock)) {}

    // The page's render process has ended abnormally.
    Step RenderProcessEnded();
    // The page is back after a give-up (the player loaded it): the count starts afresh.
    void Reset() { m_endsInARow = 0; }

private:
    Clock m_clock;
    int m_endsInARow = 0;
    std::chrono::steady_clock::time_point m_reloadedAt;
};
