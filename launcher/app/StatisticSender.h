#pragma once

#include <QString>

#include <memory>

class ManualResetEvent;

// Sends statistics requests, each on a thread of its own, and tells start-up how far a request
// has got through two events: the address copied by the thread, and the request sent (or
// failed). The events are the application's; each thread shares them, since it may outlive the
// start-up that waited on them. Either may be null: nothing is signalled or waited for on it.
class StatisticSender {
public:
    StatisticSender(std::shared_ptr<ManualResetEvent> urlCopied,
                    std::shared_ptr<ManualResetEvent> requestDone);

    // Returns once the thread has copied `address` (and resets that event), or with
    // `waitForRequest` once the request has been sent too.
    void SendStatistic(const QString& address, bool waitForRequest) const;

private:
    std::shared_ptr<ManualResetEvent> m_urlCopied;
    std::shared_ptr<ManualResetEvent> m_requestDone;
};
