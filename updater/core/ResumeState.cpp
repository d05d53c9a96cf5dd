/*
 * Writes and parses the small file that lets a cut-off download resume. It also picks the
 * validator to send back to the server and reads a 206 answer's Content-Range. Parsing accepts
 * only the exact text ResumeStateText writes, so a damaged file never causes a resume.
 */
#include "ResumeState.h"

#include <QList>

#include <algorithm>

namespace {

constexpr qsizetype kLongestValidator = 256;
constexpr qsizetype kDigestBytes = 32;

// Printable ASCII only: the value goes back to the server in a header line of the updater's
// own, and a line break in it would end that line.
bool CanBeSentBack(const QByteArray& value) {
    return !value.isEmpty() && value.size() <= kLongestValidator &&
           std::all_of(value.begin(), value.end(), [](char c) { return c >= 0x20 && c <= 0x7E; });
}

std::optional<quint64> Number(QByteArrayView text) {
    // Nineteen digits cannot overflow a quint64. Unlike the manifest's parser, this one accepts
    // leading zeros.
    if (text.isEmpty() || text.size() > 19 ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return std::nullopt;
    }
    quint64 value = 0;
    for (const char c : text) {
        value = value * 10 + quint64(c - '0');
    }
    return value;
}

}  // namespace

QByteArray ResumeStateText(const ResumeState& state) {
    return "sha256=" + state.sha256.toHex() + "\nsize=" + QByteArray::number(state.size) +
           "\nvalidator=" + state.validator + "\n";
}

std::optional<ResumeState> ParseResumeState(const QByteArray& text) {
    QList<QByteArray> lines = text.split('\n');
    // Splitting three '\n'-ended lines gives four parts, the last of them empty, so nothing may
    // follow the final line end.
    if (lines.size() != 4 || !lines[3].isEmpty() || !lines[0].startsWith("sha256=") ||
        !lines[1].startsWith("size=") || !lines[2].startsWith("validator=")) {
        return std::nullopt;
    }
    const QByteArray hex = lines[0].mid(7);
    const std::optional<quint64> size = Number(QByteArrayView(lines[1]).sliced(5));
    ResumeState state{QByteArray::fromHex(hex), size.value_or(0), lines[2].mid(10)};
    // fromHex skips non-digits and toHex writes lower case, so only 64 lower-case digits survive
    // the round trip; "AB" becomes "ab" and is refused.
    if (hex.size() != 2 * kDigestBytes || state.sha256.toHex() != hex || !size ||
        !CanBeSentBack(state.validator)) {
        return std::nullopt;
    }
    return state;
}

QByteArray ValidatorOf(const QByteArray& etag, const QByteArray& lastModified) {
    // A strong ETag is quoted, whereas a weak one begins with W/. The size check refuses a lone
    // '"', which both starts and ends with a quote.
    if (etag.startsWith('"') && etag.endsWith('"') && etag.size() >= 2 && CanBeSentBack(etag)) {
        return etag;
    }
    return CanBeSentBack(lastModified) ? lastModified : QByteArray();
}

std::optional<ContentRange> ParseContentRange(const QByteArray& value) {
    if (!value.startsWith("bytes ")) {
        return std::nullopt;
    }
    const QByteArrayView range = QByteArrayView(value).sliced(6);
    const qsizetype dash = range.indexOf('-');
    const qsizetype slash = range.indexOf('/');
    if (dash <= 0 || slash <= dash) {
        return std::nullopt;
    }
    const std::optional<quint64> first = Number(range.first(dash));
    const std::optional<quint64> last = Number(range.sliced(dash + 1, slash - dash - 1));
    const std::optional<quint64> complete = Number(range.sliced(slash + 1));
    // Take "bytes 0-99/1000": first 0, last 99, complete 1000. The last index must be below the
    // total, so "0-1000/1000" is refused.
    if (!first || !last || !complete || *first > *last || *last >= *complete) {
        return std::nullopt;
    }
    return ContentRange{*first, *last, *complete};
}
