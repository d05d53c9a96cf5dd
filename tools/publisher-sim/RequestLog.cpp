#include "RequestLog.h"

#include <json/json.h>

#include <time.h>

#include <array>
#include <string_view>

namespace {

// The server adds these for its handlers; they never came over the wire.
constexpr std::array<std::string_view, 4> kServerHeaders = {"REMOTE_ADDR", "REMOTE_PORT", "LOCAL_ADDR",
                                                            "LOCAL_PORT"};

bool isServerHeader(const std::string& name) {
    for (std::string_view added : kServerHeaders) {
        if (name == added) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool RequestLog::open(const std::string& file) {
    m_stream.open(file, std::ios::out | std::ios::app | std::ios::binary);
    return m_stream.is_open();
}

void RequestLog::record(const std::string& role, const httplib::Request& request, int status) {
    if (!m_stream.is_open()) {
        return;
    }
    // The clock every program on the machine can read, so that another program can place the
    // request between instants of its own.
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    Json::Value entry(Json::objectValue);
    entry["role"] = role;
    entry["method"] = request.method;
    entry["host"] = request.get_header_value("Host");
    // The raw target keeps the query byte for byte, as the launcher built it.
    entry["path"] = request.target;
    Json::Value headers(Json::objectValue);
    for (const auto& [name, value] : request.headers) {
        if (isServerHeader(name)) {
            continue;
        }
        const std::string joined = headers.isMember(name) ? headers[name].asString() + ", " + value : value;
        headers[name] = joined;
    }
    entry["headers"] = headers;
    entry["status"] = status;
    entry["monotonicNs"] = Json::Int64(now.tv_sec) * 1000000000 + now.tv_nsec;

    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    const std::string line = Json::writeString(writer, entry);
    const std::lock_guard lock(m_mutex);
    m_stream << line << '\n' << std::flush;
}
