#include "Simulator.h"

#include "Content.h"
#include "Control.h"
#include "Delivery.h"
#include "RawAnswer.h"
#include "SamePortServer.h"
#include "Validators.h"

#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <set>
#include <utility>

namespace {

// Enough for a launcher's parallel downloads next to a few slow answers.
constexpr std::size_t kWorkersPerRole = 16;

std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> makeTlsContext(const SimulatorCertificates& certificates) {
    std::unique_ptr<SSL_CTX, decltype(&SSL_CTX_free)> context(SSL_CTX_new(TLS_server_method()), SSL_CTX_free);
    if (context && (SSL_CTX_set_min_proto_version(context.get(), TLS1_2_VERSION) != 1 ||
                    SSL_CTX_use_certificate(context.get(), certificates.server.get()) != 1 ||
                    SSL_CTX_use_PrivateKey(context.get(), certificates.serverKey.get()) != 1 ||
                    SSL_CTX_check_private_key(context.get()) != 1)) {
        context.reset();
    }
    return context;
}

void answerNotFound(httplib::Response& response) {
    response.status = 404;
    response.set_content("not found\n", "text/plain");
}

// The answer goes out as given, then the mode spoils it.
void deliverAs(const std::optional<Rule>& rule, const httplib::Request& request, httplib::Response& response,
               Payload payload, std::stop_token stop) {
    if (rule && IsRawMode(rule->mode)) {
        askForRawAnswer({rule->mode, std::move(payload.bytes), payload.contentType});
        response.status = 200;
        return;
    }
    deliver(request, response, std::move(payload), rule.value_or(Rule{}), std::move(stop));
}

}  // namespace

Simulator::Simulator(std::filesystem::path contentDir, BehaviourTable& behaviours, RequestLog& log)
    : m_contentDir(std::move(contentDir)), m_behaviours(behaviours), m_log(log) {}

Simulator::~Simulator() {
    stop();
}

std::optional<std::string> Simulator::bind(const std::array<ListenAddress, kRoles.size()>& addresses) {
    std::set<std::string> hosts;
    for (const ListenAddress& address : addresses) {
        hosts.insert(address.host);
    }
    m_certificates = makeSimulatorCertificates({hosts.begin(), hosts.end()});
    if (m_certificates) {
        m_tls = makeTlsContext(*m_certificates);
    }
    if (!m_tls) {
        return "cannot set up TLS with a certificate for the simulator's hosts";
    }
    for (std::size_t r = 0; r < kRoles.size(); ++r) {
        const std::string role(kRoles[r]);
        if (auto failure = listenAs(role, addresses[r], role)) {
            return failure;
        }
    }
    return std::nullopt;
}

std::optional<std::string> Simulator::bindSecondClientPort(const ListenAddress& address) {
    const std::string role(kRoles[0]);
    return listenAs(role, address, role + " on its second port");
}

std::string Simulator::authorityPem() const {
    return m_certificates ? toPem(m_certificates->authority.get()) : std::string();
}

std::optional<std::string> Simulator::listenAs(const std::string& role, const ListenAddress& address,
                                               const std::string& what) {
    auto server =
        std::make_unique<SamePortServer>(m_tls.get(), [this, role] { return m_behaviours.stallsTls(role); });
    server->new_task_queue = [] { return new httplib::ThreadPool(kWorkersPerRole); };
    // Without the library's SO_REUSEPORT, so a second simulator fails to bind instead of
    // silently sharing the port with the first.
    server->set_socket_options([](socket_t socket) {
        const int yes = 1;
        setsockopt(socket, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof(yes));
    });
    server->set_address_family(AF_INET);
    server->set_tcp_nodelay(true);
    // The library tells every HEAD that byte ranges are taken, after the route has answered; a
    // path under "no-ranges" must not say so, as a server that takes none would not.
    server->set_post_routing_handler(
        [this, role](const httplib::Request& request, httplib::Response& response) {
            const std::optional<Rule> rule = m_behaviours.find(role, request.path);
            if (request.method == "HEAD" && rule && rule->mode == Mode::NoRanges) {
                response.headers.erase("Accept-Ranges");
            }
        });
    // An idle kept-alive connection holds a worker this long.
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
        answerControl(m_behaviours, m_notices, request, response);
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
    if (mode == Mode::Redirect || mode == Mode::RedirectLoop) {
        // Sent as given, byte for byte: the launcher must see the address the server wrote. A
        // loop sends the client back to what it asked for.
        response.status = 302;
        response.set_header("Location", mode == Mode::Redirect ? *rule->body : request.target);
        response.set_content("", "text/plain");
        return;
    }
    // A rule on a dynamic route replaces it.
    if (!rule && m_externalLogins.answer(role, request, response)) {
        return;
    }
    if (mode == Mode::Attachment) {
        response.set_header(
            "Content-Disposition",
            "attachment; filename=\"" + std::filesystem::path(request.path).filename().string() + "\"");
    }
    const std::string contentType = contentTypeFor(request.path);
    if (rule && rule->body) {
        deliverAs(rule, request, response, {*rule->body, contentType, std::nullopt}, m_stopping.get_token());
        return;
    }
    // The notice is made afresh for each request, and goes out the way the rules say. A content
    // folder without the notice's pictures has no notice: tests of other things get none.
    const bool hasNotices = std::filesystem::is_directory(m_contentDir / role / "notice");
    if (const std::optional<std::string> notice =
            hasNotices ? m_notices.answer(role, request) : std::nullopt) {
        deliverAs(rule, request, response, {*notice, "text/plain", std::nullopt}, m_stopping.get_token());
        return;
    }
    const std::optional<std::filesystem::path> file = resolveContent(m_contentDir / role, request.path);
    const std::optional<std::string> bytes = file ? readContent(*file) : std::nullopt;
    if (!bytes) {
        answerNotFound(response);
        return;
    }
    deliverAs(rule, request, response, {*bytes, contentTypeFor(*file), lastModifiedOf(*file)},
              m_stopping.get_token());
}
