#include "RendererRecovery.h"

RendererRecovery::Step RendererRecovery::RenderProcessEnded() {
    const std::chrono::steady_clock::time_point now = m_clock();
    if (m_endsInARow > 0 && now - m_reloadedAt >= kStablePeriod) {
        m_endsInARow = 0;
    }
    ++m_endsInARow;
    if (m_endsInARow >= kEndsBeforeGivingUp) {
        return {true, {}};
    }
    // A first end may be a one-off; a page that keeps ending gets longer for whatever ends it to pass.
    const std::chrono::milliseconds pause =
        m_endsInARow == 1 ? std::chrono::milliseconds(0) : kFirstPause * (1 << (m_endsInARow - 2));
    m_reloadedAt = now + pause;
    return {false, pause};
}
