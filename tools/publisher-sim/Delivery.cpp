#include "Delivery.h"

#include "Ranges.h"
#include "Validators.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <utility>

namespace {

constexpr std::size_t kSlowPieces = 8;
constexpr std::size_t kChunkSize = 16 * 1024;

// True when the whole delay passed, false when a stop was requested.
bool waitUnlessStopped(std::chrono::milliseconds delay, std::stop_token stop) {
    std::mutex mutex;
    std::condition_variable_any wakeUp;
    std::unique_lock lock(mutex);
    return !wakeUp.wait_for(lock, stop, delay, [] { return false; }) && !stop.stop_requested();
}

std::string chunked(std::string_view bytes) {
    std::string framed;
    for (std::size_t at = 0; at < bytes.size(); at += kChunkSize) {
        const std::string_view chunk = bytes.substr(at, kChunkSize);
        std::array<char, 16> size{};
        const auto end = std::to_chars(size.data(), size.data() + size.size(), chunk.size(), 16).ptr;
        framed.append(size.data(), end).append("\r\n").append(chunk).append("\r\n");
    }
    return framed.append("0\r\n\r\n");
}

}  // namespace

void deliver(const httplib::Request& request, httplib::Response& response, Payload payload, const Rule& rule,
             std::stop_token stop) {
    const Validators validators{entityTagOf(payload.bytes), std::move(payload.lastModified)};
    response.set_header("ETag", validators.entityTag);
    if (validators.lastModified) {
        response.set_header("Last-Modified", *validators.lastModified);
    }
    // With a Last-Modified alone a browser would keep the answer for a while by its own reckoning
    // and miss what a test serves next; it asks again each time, as it did before validators.
    response.set_header("Cache-Control", "no-cache");
    if (rule.mode == Mode::Chunked) {
        // Framed here rather than by the library, which would compress text for a client that
        // accepts it: the chunks must carry the file's own bytes.
        const auto framed = std::make_shared<const std::string>(chunked(payload.bytes));
        response.status = 200;
        response.set_header("Transfer-Encoding", "chunked");
        // The library ends an answer of unknown length by closing; say so.
        response.set_header("Connection", "close");
        response.set_content_provider(
            payload.contentType, [framed](std::size_t offset, httplib::DataSink& sink) {
                const bool written = sink.write(framed->data() + offset, framed->size() - offset);
                sink.done();
                return written;
            });
        return;
    }
    const std::size_t length = payload.bytes.size();
    // Ranges are defined for GET alone; HEAD says what GET would send.
    const bool takesRanges =
        rule.mode != Mode::NoRanges && (request.method == "GET" || request.method == "HEAD");
    const Part part =
        takesRanges ? choosePart(request.ranges, request.get_header_value("If-Range"), validators, length)
                    : Part{200, 0, length};
    if (takesRanges) {
        response.set_header("Accept-Ranges", "bytes");
    }
    response.status = part.status;
    if (part.status != 200) {
        response.set_header("Content-Range", contentRange(part, length));
    }
    if (part.status == 416) {
        return;
    }
    if (part.first == part.end) {
        response.set_content(std::string(), payload.contentType);
        return;
    }
    // Framed here: the library would cut the body to the request's range whatever the answer
    // says, and would announce a range ending past the file as it was asked for.
    response.set_header("Content-Length", std::to_string(part.end - part.first));
    const auto data = std::make_shared<const std::string>(std::move(payload.bytes));

    // The pieces and the cut are offsets in the file, whatever part of it goes out.
    std::size_t piece = length;
    std::size_t cutOff = length;
    if (rule.mode == Mode::Slow) {
        piece = (length + kSlowPieces - 1) / kSlowPieces;
    } else if (rule.mode == Mode::Short) {
        cutOff = length / 2;
    } else if (rule.mode == Mode::Cut && (part.status != 206 || part.first < rule.atByte)) {
        // A range resumed at or past the cut goes out whole, so a second try finishes.
        cutOff = static_cast<std::size_t>(std::min<std::uint64_t>(rule.atByte, length));
    }
    const Mode mode = rule.mode;
    const std::chrono::milliseconds delay = rule.delay;
    response.set_content_provider(
        payload.contentType, [data, first = part.first, end = part.end, piece, cutOff, mode, delay, stop](
                                 std::size_t sent, httplib::DataSink& sink) {
            const std::size_t at = first + sent;
            if (at >= end) {
                sink.done();
                return true;
            }
            if (at >= cutOff) {
                // Returning false makes the server drop the connection mid-body.
                return false;
            }
            if (mode == Mode::Slow && !waitUnlessStopped(delay, stop)) {
                return false;
            }
            const std::size_t count = std::min({piece, end - at, cutOff - at});
            return sink.write(data->data() + at, count);
        });
}
