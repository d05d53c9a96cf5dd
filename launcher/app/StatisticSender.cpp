/*
 * Starts one detached thread per request and blocks the caller on the shared events until the
 * thread has signalled. The lambda holds its own copies of the shared pointers, so the events stay
 * alive as long as the thread does, even after the sender is gone.
 */
#include "StatisticSender.h"

#include "HttpFetch.h"
#include "platform/ManualResetEvent.h"

#include <thread>

StatisticSender::StatisticSender(std::shared_ptr<ManualResetEvent> urlCopied,
                                 std::shared_ptr<ManualResetEvent> requestDone)
    : m_urlCopied(std::move(urlCopied)), m_requestDone(std::move(requestDone)) {}

void StatisticSender::SendStatistic(const QString& address, bool waitForRequest) const {
    std::thread([address, urlCopied = m_urlCopied, requestDone = m_requestDone] {
        if (urlCopied) {
            urlCopied->set();
        }
        HttpSendGet(address);
        if (requestDone) {
            requestDone->set();
        }
    }).detach();
    if (m_urlCopied) {
        m_urlCopied->wait();
        // Resetting here makes the next SendStatistic wait for its own thread's signal instead of
        // passing on this one's.
        m_urlCopied->reset();
    }
    if (waitForRequest && m_requestDone) {
        m_requestDone->wait();
    }
}
