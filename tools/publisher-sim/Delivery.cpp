#include "Delivery.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <condition_variable>
#include <mutex>
#include <string_view>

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

void deliver(const httplib::Request& request, httplib::Response& response, std::string bytes,
             const std::string& contentType, Mode mode, std::chrono::milliseconds delay,
             std::stop_token stop) {
    if (mode == Mode::Chunked) {
        // Framed here rather than by the library, which would compress text for a client that
        // accepts it: the chunks must carry the file's own bytes.
        const auto framed = std::make_shared<const std::string>(chunked(bytes));
        response.status = 200;
        response.set_header("Transfer-Encoding", "chunked");
        // The library ends an answer of unknown length by closing; say so.
        response.set_header("Connection", "close");
        response.set_content_provider(contentType, [framed](std::size_t offset, httplib::DataSink& sink) {
            const bool written = sink.write(framed->data() + offset, framed->size() - offset);
            sink.done();
            return written;
        });
        return;
    }
    response.status = request.ranges.empty() ? 200 : 206;
    if (bytes.empty()) {
        response.set_content(std::string(), contentType);
        return;
    }
    const auto data = std::make_shared<const std::string>(std::move(bytes));

    std::size_t piece = data->size();
    std::size_t cutOff = data->size();
    if (mode == Mode::Slow) {
        piece = (data->size() + kSlowPieces - 1) / kSlowPieces;
    } else if (mode == Mode::Short) {
        cutOff = data->size() / 2;
    }
    response.set_content_provider(data->size(), contentType,
                                  [data, piece, cutOff, mode, delay, stop](
                                      std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                      if (offset >= cutOff) {
                                          // Returning false makes the server drop the connection mid-body.
                                          return false;
                                      }
                                      if (mode == Mode::Slow && !waitUnlessStopped(delay, stop)) {
                                          return false;
                                      }
                                      const std::size_t count = std::min({piece, length, cutOff - offset});
                                      return sink.write(data->data() + offset, count);
                                  });
}
