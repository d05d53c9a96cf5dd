/*
 * Serves the launcher's notice as one line of seven '|'-separated fields in code page 936, and
 * lets control requests choose the notice and override some fields. choose parses and validates
 * JSON into a Choice, then swaps it in under the mutex. answer copies the current Choice under the
 * same mutex, builds the fields from it and the fixed texts, then converts them. reset restores
 * the default Choice.
 */
#include "Notices.h"

#include "BuildSettings.h"

#include <iconv.h>
#include <json/json.h>

#include <array>
#include <ctime>
#include <memory>
#include <stdexcept>

namespace {

constexpr std::string_view kNoticePath = "/notice/vek.txt";

struct NoticeText {
    std::string_view layout;
    std::string_view id;
    std::string_view title;
    std::string_view link;  // a path on the community host
    std::string_view text;
    std::string_view picture;  // a path on the client host, empty for none
};

// Made-up notices whose texts fill their layouts: the cut body texts end in "...".
constexpr std::array<NoticeText, 3> kNotices = {{
    {"picture", "vek-summer-banner", "盛夏狂欢季", "/yxvek/", "", "/notice/banner.png"},
    {"both", "vek-new-server", "新服「星垣」今日开启", "/yxvek/",
     "新服「星垣」于今日10:00开启，首周登录即送坐骑与双倍经验，和朋友一起冒险吧！活动期间每日签到"
     "还可领取限定称号与珍稀宝石。",
     "/notice/picture.png"},
    {"text", "vek-maintenance", "停机维护公告", "/forums/mtag-81938",
     "为了给各位玩家带来更好的游戏体验，我们将于今晚23:00至次日02:00进行停机维护，维护期间无法登录"
     "游戏，给您带来的不便敬请谅解。维护完成后将通过邮件发放补偿礼包，请注意查收。",
     ""},
}};

// The local date as year-month-day, ten characters, well inside the buffer.
std::string today() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::array<char, 16> text{};
    std::strftime(text.data(), text.size(), "%Y-%m-%d", &local);
    return text.data();
}

// The players' code page; the texts above are all within it.
std::string toCodePage936(const std::string& utf8) {
    const iconv_t opened = iconv_open("CP936", "UTF-8");
    if (opened == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error("no conversion to code page 936");
    }
    const std::unique_ptr<void, int (*)(iconv_t)> converter(opened, iconv_close);
    // CP936 needs at most two bytes per character and UTF-8 at least one, so twice the input
    // length suffices. The string is then cut to what was written.
    std::string converted(utf8.size() * 2, '\0');
    char* in = const_cast<char*>(utf8.data());
    std::size_t inLeft = utf8.size();
    char* out = converted.data();
    std::size_t outLeft = converted.size();
    // Fails on a character CP936 lacks, including one in an id or date given through choose, and
    // throws runtime_error.
    if (iconv(converter.get(), &in, &inLeft, &out, &outLeft) == static_cast<std::size_t>(-1)) {
        throw std::runtime_error("a notice text is not in code page 936");
    }
    converted.resize(converted.size() - outLeft);
    return converted;
}

const NoticeText* noticeFor(const std::string& layout) {
    for (const NoticeText& notice : kNotices) {
        if (notice.layout == layout) {
            return &notice;
        }
    }
    return nullptr;
}

}  // namespace

std::optional<std::string> NoticeBoard::answer(const std::string& role,
                                               const httplib::Request& request) const {
    if (role != "client" || request.path != kNoticePath) {
        return std::nullopt;
    }
    Choice choice;
    {
        const std::lock_guard lock(m_mutex);
        choice = m_choice;
    }
    // Never null: layout is either the default "both" or a name that choose found with noticeFor.
    const NoticeText& notice = *noticeFor(choice.layout);
    // The launcher fetches the picture from wherever it fetched the notice.
    const std::string host = request.has_header("Host") ? request.get_header_value("Host")
                                                        : std::string(build_settings::clientHost);
    // Empty for the text-only notice, so its picture field is blank.
    const std::string picture =
        notice.picture.empty() ? std::string() : "http://" + host + std::string(notice.picture);
    const std::string fields[] = {
        choice.id.value_or(std::string(notice.id)),
        choice.expires.value_or(today()),
        std::string(notice.title),
        "https://" + std::string(build_settings::communityHost) + std::string(notice.link),
        std::string(notice.text),
        picture,
        std::to_string(choice.repeat)};
    std::string text;
    for (const std::string& field : fields) {
        text += (text.empty() ? "" : "|") + field;
    }
    return toCodePage936(text);
}

void NoticeBoard::choose(const std::string& json) {
    Json::CharReaderBuilder builder;
    Json::CharReaderBuilder::strictMode(&builder.settings_);
    const std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    Json::Value object;
    std::string errors;
    if (!reader->parse(json.data(), json.data() + json.size(), &object, &errors) || !object.isObject()) {
        throw std::invalid_argument("a notice choice must be a JSON object");
    }
    // Starts from the defaults, so members left out return to their start-up values rather than
    // keeping the previous choice; {} has the same effect as a reset.
    Choice choice;
    // Every member must be known and of the right type, and layout must name a notice. Otherwise
    // the whole request fails and the old choice stays.
    for (const std::string& name : object.getMemberNames()) {
        const Json::Value& value = object[name];
        if (name == "layout" && value.isString() && noticeFor(value.asString())) {
            choice.layout = value.asString();
        } else if ((name == "id" || name == "expires") && value.isString()) {
            (name == "id" ? choice.id : choice.expires) = value.asString();
        } else if (name == "repeat" && value.isInt()) {
            choice.repeat = value.asInt();
        } else {
            throw std::invalid_argument("\"" + name +
                                        "\" is not one of layout (picture, both, text), id, expires, repeat");
        }
    }
    const std::lock_guard lock(m_mutex);
    m_choice = choice;
}

void NoticeBoard::reset() {
    const std::lock_guard lock(m_mutex);
    m_choice = Choice();
}
