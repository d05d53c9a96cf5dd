#include "http.h"

#include <curl/curl.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <mutex>
#include <string>

namespace {

// The body waits here until the caller reads it; past this mark the transfer pauses, so a
// slow reader holds at most this much plus what libcurl keeps of one receive.
constexpr size_t kHighWater = 256 * 1024;
constexpr long kReceiveBufferSize = 128 * 1024;
constexpr std::chrono::milliseconds kLongestPoll{1000};
constexpr std::chrono::milliseconds kCancelPoll{100};
// Far more than any answer the launcher reads has; a server sending headers without end
// costs no more than this.
constexpr qsizetype kMostHeaderLines = 100;

using Clock = std::chrono::steady_clock;

void initCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Anything else could carry a user, a port, a path or an IPv6 literal into the address.
bool isPlainHost(const QByteArray& host) {
    if (host.isEmpty()) {
        return false;
    }
    return std::all_of(host.begin(), host.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' ||
               c == '_' || c == '-';
    });
}

// Only what a request line cannot carry is encoded; "%", "?" and the rest stay as the
// caller wrote them, so an already encoded object is not encoded twice.
QByteArray encodeObject(const QByteArray& object) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    QByteArray encoded;
    encoded.reserve(object.size());
    for (const char c : object) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= 0x20 || byte >= 0x7F || byte == '#') {
            encoded.append('%');
            encoded.append(kHex[byte >> 4]);
            encoded.append(kHex[byte & 0x0F]);
        } else {
            encoded.append(c);
        }
    }
    return encoded;
}

// "HTTP/1.1 200 OK" -> 200; 0 when the line has no three-digit code.
int statusOf(const char* line, size_t length) {
    const char* const end = line + length;
    const char* space = static_cast<const char*>(std::memchr(line, ' ', length));
    if (space == nullptr || end - space < 4) {
        return 0;
    }
    int status = 0;
    for (const char* digit = space + 1; digit < space + 4; ++digit) {
        if (*digit < '0' || *digit > '9') {
            return 0;
        }
        status = status * 10 + (*digit - '0');
    }
    return status;
}

}  // namespace

struct HttpRequest::Transfer {
    HttpRequest::Timeouts timeouts;
    CURLM* multi = nullptr;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    bool sent = false;
    bool added = false;

    int status = 0;
    bool headDone = false;
    // The final head's header lines, as they came.
    QList<QByteArray> headerLines;
    std::optional<quint64> length;

    // Body bytes not yet read start at `offset`; reset once all were read, so reads never
    // move memory.
    std::string body;
    size_t offset = 0;
    bool paused = false;

    bool finished = false;
    int error = CURLE_OK;

    // The idle clock runs only while a connection is up and this thread waits on it: time
    // the caller spends between reads is not the server's silence.
    bool connected = false;
    Clock::time_point lastByte;

    const std::atomic<bool>* cancel = nullptr;

    ~Transfer() {
        if (added) {
            curl_multi_remove_handle(multi, easy);
        }
        if (easy != nullptr) {
            curl_easy_cleanup(easy);
        }
        if (multi != nullptr) {
            curl_multi_cleanup(multi);
        }
        curl_slist_free_all(headers);
    }

    size_t unread() const { return body.size() - offset; }

    void fail(int code) {
        if (error == CURLE_OK) {
            error = code;
        }
        finished = true;
    }

    static size_t onHeader(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const size_t length = size * count;
        self->lastByte = Clock::now();
        if (self->headDone) {
            return length;  // trailers
        }
        if (length >= 5 && std::memcmp(data, "HTTP/", 5) == 0) {
            self->status = statusOf(data, length);
            self->headerLines.clear();
        } else if ((length == 2 && data[0] == '\r' && data[1] == '\n') || (length == 1 && data[0] == '\n')) {
            // 1xx interim heads end in a blank line too; only a final status ends the head.
            self->headDone = self->status >= 200;
        } else if (self->headerLines.size() < kMostHeaderLines) {
            self->headerLines.append(QByteArray(data, qsizetype(length)).trimmed());
        }
        return length;
    }

    static size_t onBody(char* data, size_t size, size_t count, void* user) {
        auto* self = static_cast<Transfer*>(user);
        const size_t length = size * count;
        self->lastByte = Clock::now();
        if (self->unread() == 0) {
            self->body.clear();
            self->offset = 0;
        } else if (self->unread() + length > kHighWater) {
            self->paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }
        self->body.append(data, length);
        return length;
    }

    static int onConnected(void* user, char*, char*, int, int) {
        auto* self = static_cast<Transfer*>(user);
        self->connected = true;
        self->lastByte = Clock::now();
        return CURL_PREREQFUNC_OK;
    }

    // Runs libcurl until `done` holds or the transfer ends.
    template <typename Done>
    void pumpUntil(Done done) {
        lastByte = Clock::now();
        while (!finished) {
            if (cancel != nullptr && cancel->load()) {
                fail(CURLE_ABORTED_BY_CALLBACK);
                return;
            }
            int running = 0;
            const CURLMcode performed = curl_multi_perform(multi, &running);
            if (performed != CURLM_OK) {
                fail(performed == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT);
                return;
            }
            int queued = 0;
            while (CURLMsg* message = curl_multi_info_read(multi, &queued)) {
                if (message->msg == CURLMSG_DONE && message->easy_handle == easy) {
                    finished = true;
                    if (message->data.result != CURLE_OK) {
                        error = message->data.result;
                    }
                }
            }
            if (finished || done()) {
                return;
            }
            // libcurl's low-speed check averages over several seconds, so after a burst it
            // would notice a stalled server only well after the idle time.
            auto wait = cancel != nullptr ? kCancelPoll : kLongestPoll;
            if (connected) {
                const auto left =
                    std::chrono::ceil<std::chrono::milliseconds>(lastByte + timeouts.idle - Clock::now());
                if (left.count() <= 0) {
                    fail(CURLE_OPERATION_TIMEDOUT);
                    return;
                }
                wait = std::min(wait, left);
            }
            const CURLMcode polled =
                curl_multi_poll(multi, nullptr, 0, static_cast<int>(wait.count()), nullptr);
            if (polled != CURLM_OK) {
                fail(polled == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT);
                return;
            }
        }
    }

    CURLcode configure(const QByteArray& url, const QByteArray& agent, const QList<QByteArray>& lines) {
        // An empty value removes libcurl's own header: the caller's lines alone decide what
        // the server is told it may send, and this handle never keeps a proxy connection.
        const QList<QByteArray> all = lines + QList<QByteArray>{"Accept:", "Proxy-Connection:"};
        for (const QByteArray& line : all) {
            curl_slist* appended = curl_slist_append(headers, line.constData());
            if (appended == nullptr) {
                return CURLE_OUT_OF_MEMORY;
            }
            headers = appended;
        }

        const CURLcode results[] = {
            curl_easy_setopt(easy, CURLOPT_URL, url.constData()),
            curl_easy_setopt(easy, CURLOPT_PROTOCOLS_STR, "http"),
            curl_easy_setopt(easy, CURLOPT_REDIR_PROTOCOLS_STR, "http"),
            curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L),
            // Dot segments belong to the object; the server decides what they mean.
            curl_easy_setopt(easy, CURLOPT_PATH_AS_IS, 1L),
            curl_easy_setopt(easy, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)),
            // Several threads make requests at once; a SIGALRM would hit any of them.
            curl_easy_setopt(easy, CURLOPT_NOSIGNAL, 1L),
            curl_easy_setopt(easy, CURLOPT_USERAGENT, agent.constData()),
            curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers),
            curl_easy_setopt(easy, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(timeouts.connect.count())),
            // libcurl keeps this clock in every state, a paused body included, and wakes the
            // poll below when it runs out.
            curl_easy_setopt(easy, CURLOPT_TIMEOUT_MS, static_cast<long>(timeouts.total.count())),
            curl_easy_setopt(easy, CURLOPT_PREREQFUNCTION, &Transfer::onConnected),
            curl_easy_setopt(easy, CURLOPT_PREREQDATA, this),
            curl_easy_setopt(easy, CURLOPT_BUFFERSIZE, kReceiveBufferSize),
            curl_easy_setopt(easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader),
            curl_easy_setopt(easy, CURLOPT_HEADERDATA, this),
            curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody),
            curl_easy_setopt(easy, CURLOPT_WRITEDATA, this),
        };
        for (const CURLcode result : results) {
            if (result != CURLE_OK) {
                return result;
            }
        }
        return CURLE_OK;
    }
};

HttpRequest::HttpRequest(Timeouts timeouts) : m_transfer(std::make_unique<Transfer>()) {
    m_transfer->timeouts = timeouts;
}

HttpRequest::~HttpRequest() = default;

void HttpRequest::setCancelFlag(const std::atomic<bool>* flag) {
    m_transfer->cancel = flag;
}

bool HttpRequest::send(const QByteArray& host, quint16 port, const QByteArray& object,
                       const QByteArray& agent, const QList<QByteArray>& headerLines) {
    Transfer& t = *m_transfer;
    if (t.sent) {
        return false;
    }
    t.sent = true;
    if (!isPlainHost(host)) {
        t.fail(CURLE_URL_MALFORMAT);
        return false;
    }
    initCurlOnce();
    t.multi = curl_multi_init();
    t.easy = curl_easy_init();
    if (t.multi == nullptr || t.easy == nullptr) {
        t.fail(CURLE_FAILED_INIT);
        return false;
    }
    const QByteArray url = "http://" + host + ':' + QByteArray::number(port) + '/' + encodeObject(object);
    const CURLcode configured = t.configure(url, agent, headerLines);
    if (configured != CURLE_OK) {
        t.fail(configured);
        return false;
    }
    const CURLMcode added = curl_multi_add_handle(t.multi, t.easy);
    if (added != CURLM_OK) {
        t.fail(added == CURLM_OUT_OF_MEMORY ? CURLE_OUT_OF_MEMORY : CURLE_FAILED_INIT);
        return false;
    }
    t.added = true;

    t.pumpUntil([&t] { return t.headDone; });
    if (!t.headDone) {
        // A transfer that ended cleanly without a head was no HTTP answer at all.
        t.fail(CURLE_WEIRD_SERVER_REPLY);
        return false;
    }
    curl_off_t length = -1;
    if (curl_easy_getinfo(t.easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length) == CURLE_OK && length >= 0) {
        t.length = static_cast<quint64>(length);
    }
    return true;
}

int HttpRequest::status() const {
    return m_transfer->headDone ? m_transfer->status : 0;
}

QByteArray HttpRequest::header(QByteArrayView name) const {
    QByteArray value;
    if (!m_transfer->headDone) {
        return value;
    }
    for (const QByteArray& line : std::as_const(m_transfer->headerLines)) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 &&
            QByteArrayView(line).first(colon).trimmed().compare(name, Qt::CaseInsensitive) == 0) {
            value = line.mid(colon + 1).trimmed();
        }
    }
    return value;
}

std::optional<quint64> HttpRequest::contentLength() const {
    return m_transfer->length;
}

qint64 HttpRequest::read(char* buffer, qint64 size) {
    Transfer& t = *m_transfer;
    if (!t.headDone) {
        return -1;
    }
    if (size <= 0) {
        return 0;
    }
    if (t.unread() == 0 && t.paused) {
        t.paused = false;
        // May hand the held-back bytes to onBody right here, and may pause again.
        const CURLcode resumed = curl_easy_pause(t.easy, CURLPAUSE_CONT);
        if (resumed != CURLE_OK) {
            t.fail(resumed);
        }
    }
    if (t.unread() == 0) {
        t.pumpUntil([&t] { return t.unread() > 0; });
    }
    if (t.unread() == 0) {
        return t.error == CURLE_OK ? 0 : -1;
    }
    const size_t count = std::min(t.unread(), static_cast<size_t>(size));
    std::memcpy(buffer, t.body.data() + t.offset, count);
    t.offset += count;
    return static_cast<qint64>(count);
}

int HttpRequest::error() const {
    return m_transfer->error;
}
