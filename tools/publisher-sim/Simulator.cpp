#include "Simulator.h"

#include "Certificate.h"
#include "Content.h"
#include "Control.h"
#include "Delivery.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <utility>

namespace {

// Enough for a launcher's parallel downloads next to a few slow answers.
constexpr std::size_t kWorkersPerRole = 16;

void answerNotFound(httplib::Response& response) {
    response.status = 404;
    response.set_content("not found\n", "text/plain");
}

}  // namespace

Simulator::Simulator(std::filesystem::path contentDir, BehaviourTable& behaviours, RequestLog& log)
    : m_contentDir(std::move(contentDir)), m_behaviours(behaviours), m_log(log) {}

Simulator::~Simulator() {
    stop();
}

std::optional<std::string> Simulator::bind(const std::array<ListenAddress, kRoles.size()>& addresses) {
    for (std::size_t r = 0; r < kRoles.size(); ++r) {
        const std::string role(kRoles[r]);
        if (auto failure = listenAs(std::make_unique<httplib::Server>(), role, addresses[r], role)) {
            return failure;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Simulator::bindHttps(const ListenAddress& address) {
    const std::string role(kRoles[0]);
    const std::optional<SelfSignedCertificate> certificate = makeSelfSignedCertificate(address.host);
    if (!certificate) {
        m_servers.clear();
        return "cannot make a certificate for " + address.host;
    }
    auto server =
        std::make_unique<httplib::SSLServer>(certificate->certificate.get(), certificate->key.get());
    if (!server->is_valid()) {
        m_servers.clear();
        return "cannot set up TLS for " + address.host;
    }
    return listenAs(std::move(server), role, address, role + " over HTTPS");
}

std::optional<std::string> Simulator::listenAs(std::unique_ptr<httplib::Server> server,
                                               const std::string& role, const ListenAddress& address,
                                               const std::string& what) {
    server->new_task_queue = [] { return new httplib::ThreadPool(kWorkersPerRole); };
    // Without the library's SO_REUSEPORT, so a second simulator fails to bind instead of
    // silently sharing the port with the first.
    server->set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server->set_address_family(AF_INET);
    server->set_tcp_nodelay(true);
    // An idle kept-alive connection holds up shutdown for this long.
    server->set_keep_alive_timeout(1);
    const httplib::Server::Handler handler = [this, role](const httplib::Request& request,
                                                          httplib::Response& response) {
        answer(role, request, response);
    };
    // The one pattern takes every path: the routes live in answer(), not in regular expressions.
    server->Get(".*", handler)
        .Post(".*", handler)
        .Put(".*", handler)
        .Patch(".*", handler)
        .Delete(".*", handler)
        .Options(".*", handler);
    if (!server->bind_to_port(address.host, address.port)) {
        const int error = errno;
        m_servers.clear();
        return "cannot listen on " + address.host + ":" + std::to_string(address.port) + " for " + what +
               ": " + std::strerror(error);
    }
    m_servers.push_back(std::move(server));
    return std::nullopt;
}

void Simulator::start() {
    for (const auto& server : m_servers) {
        m_threads.emplace_back([&server = *server] { server.listen_after_bind(); });
    }
    // A stop before a server runs its accept loop would not reach it.
    for (const auto& server : m_servers) {
        while (!server->is_running()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

void Simulator::stop() {
    m_stopping.request_stop();
    for (const auto& server : m_servers) {
        server->stop();
    }
    for (std::thread& thread : m_threads) {
        thread.join();
    }
    m_threads.clear();
}

void Simulator::answer(const std::string& role, const httplib::Request& request,
                       httplib::Response& response) {
    if (request.path.starts_with(kControlPrefix)) {
        answerControl(m_behaviours, request, response);
        return;
    }
    serve(role, request, response);
    m_log.record(role, request, response.status);
}

void Simulator::serve(const std::string& role, const httplib::Request& request, httplib::Response& response) {
    const std::optional<Rule> rule = m_behaviours.find(role, request.path);
    const Mode mode = rule ? rule->mode : Mode::Normal;
    if (mode == Mode::NotFound) {
        answerNotFound(response);
        return;
    }
    if (mode == Mode::ServerError) {
        response.status = 500;
        response.set_content(rule->body.value_or("simulated server error\n"), "text/plain");
        return;
    }
    if (mode == Mode::Redirect) {
        // Sent as given, byte for byte: the launcher must see the address the server wrote.
        response.status = 302;
        response.set_header("Location", *rule->body);
        response.set_content("", "text/plain");
        return;
    }
    if (mode == Mode::Attachment) {
        response.set_header(
            "Content-Disposition",
            "attachment; filename=\"" + std::filesystem::path(request.path).filename().string() + "\"");
    }
    const std::string contentType = contentTypeFor(request.path);
    if (rule && rule->body) {
        deliver(request, response, *rule->body, contentType, mode, rule->delay, m_stopping.get_token());
        return;
    }
    const std::optional<std::filesystem::path> file = resolveContent(m_contentDir / role, request.path);
    const std::optional<std::string> bytes = file ? readContent(*file) : std::nullopt;
    if (!bytes) {
        answerNotFound(response);
        return;
    }
    deliver(request, response, *bytes, contentTypeFor(*file), mode,
            rule ? rule->delay : std::chrono::milliseconds(0), m_stopping.get_token());
}
