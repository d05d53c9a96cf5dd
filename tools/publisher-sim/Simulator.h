#pragma once

#include "Behaviours.h"
#include "Certificate.h"
#include "ExternalLogins.h"
#include "Notices.h"
#include "Options.h"
#include "RequestLog.h"

#include <httplib.h>
#include <openssl/ssl.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

// One server per role, answering HTTP and HTTPS on the same port from the role's folder of the
// content tree under the rules in force, each on its own thread.
class Simulator {
public:
    Simulator(std::filesystem::path contentDir, BehaviourTable& behaviours, RequestLog& log);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Makes the certificates for every role's host and binds every role's address; on failure
    // returns why, with nothing left running.
    std::optional<std::string> bind(const std::array<ListenAddress, kRoles.size()>& addresses);
    // The client role once more on another port; call after bind(). On failure returns why,
    // with nothing left running.
    std::optional<std::string> bindSecondClientPort(const ListenAddress& address);
    // The certificate a browser must trust for the HTTPS answers, as PEM; empty before bind().
    std::string authorityPem() const;
    void start();
    // Returns once every server has finished its requests.
    void stop();

private:
    // Serves `role` on the address; on failure returns why (`what` names the listener), with
    // nothing left running.
    std::optional<std::string> listenAs(const std::string& role, const ListenAddress& address,
                                        const std::string& what);
    void answer(const std::string& role, const httplib::Request& request, httplib::Response& response);
    void serve(const std::string& role, const httplib::Request& request, httplib::Response& response);

    std::filesystem::path m_contentDir;
    BehaviourTable& m_behaviours;
    RequestLog& m_log;
    ExternalLogins m_externalLogins;
    NoticeBoard m_notices;
    std::optional<SimulatorCertificates> m_certificates;
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> m_tls{nullptr, SSL_CTX_free};
    std::vector<std::unique_ptr<httplib::Server>> m_servers;
    std::vector<std::thread> m_threads;
    std::stop_source m_stopping;
};
