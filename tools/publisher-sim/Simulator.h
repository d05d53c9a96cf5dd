#pragma once

#include "Behaviours.h"
#include "Options.h"
#include "RequestLog.h"

#include <httplib.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

// One HTTP server per role, each answering from its folder of the content tree under the
// rules in force, each on its own thread.
class Simulator {
public:
    Simulator(std::filesystem::path contentDir, BehaviourTable& behaviours, RequestLog& log);
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Binds every role's address; on failure returns why, with nothing left running.
    std::optional<std::string> bind(const std::array<ListenAddress, kRoles.size()>& addresses);
    // The client role once more, over HTTPS with a self-signed certificate for the address's
    // host; call after bind(). On failure returns why, with nothing left running.
    std::optional<std::string> bindHttps(const ListenAddress& address);
    void start();
    // Returns once every server has finished its requests.
    void stop();

private:
    // Serves `role` on the address; on failure returns why (`what` names the listener), with
    // nothing left running.
    std::optional<std::string> listenAs(std::unique_ptr<httplib::Server> server, const std::string& role,
                                        const ListenAddress& address, const std::string& what);
    void answer(const std::string& role, const httplib::Request& request, httplib::Response& response);
    void serve(const std::string& role, const httplib::Request& request, httplib::Response& response);

    std::filesystem::path m_contentDir;
    BehaviourTable& m_behaviours;
    RequestLog& m_log;
    std::vector<std::unique_ptr<httplib::Server>> m_servers;
    std::vector<std::thread> m_threads;
    std::stop_source m_stopping;
};
