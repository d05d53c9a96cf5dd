/*
 * Keeps a table from login id to nickname. The external-login callbacks fill it, and the community
 * host's status route reads it. answer dispatches on role and path. The mutex guards the table
 * because requests for both hosts may run at once.
 */
#include "ExternalLogins.h"

#include <json/json.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <string_view>
#include <utility>

namespace {

// Each provider's callback and the query parameter that carries the login id.
constexpr std::array<std::pair<std::string_view, std::string_view>, 3> kCallbacks = {{
    {"/qzone/callback.do", "id"},
    {"/weibo/callback.do", "state"},
    {"/weixin/callback.do", "id"},
}};
// Matched on the community role only, so the same path on another host falls through.
constexpr std::string_view kStatusPath = "/yxvek/external-login";
// Ids are made by the login page; anything else is a broken page, not a login.
constexpr std::size_t kLongestId = 64;
constexpr std::size_t kLongestNickname = 64;
// A page that loops cannot make the simulator grow without end.
constexpr std::size_t kMostLogins = 1024;

constexpr char kDonePage[] =
    "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>登录成功</title></head>\n"
    "<body><p>登录成功</p></body></html>\n";

// Accepts 1 to 64 characters, each a letter, digit, '-' or '_'. A missing query parameter reads as
// empty and fails.
bool isLoginId(const std::string& id) {
    return !id.empty() && id.size() <= kLongestId && std::all_of(id.begin(), id.end(), [](unsigned char c) {
        return std::isalnum(c) || c == '-' || c == '_';
    });
}

void answerBadRequest(httplib::Response& response, const std::string& why) {
    response.status = 400;
    response.set_content(why + "\n", "text/plain");
}

}  // namespace

bool ExternalLogins::answer(const std::string& role, const httplib::Request& request,
                            httplib::Response& response) {
    if (role == "community" && request.path == kStatusPath) {
        answerStatus(request, response);
        return true;
    }
    if (role != "external-login") {
        return false;
    }
    // The table decides which parameter holds the id: "state" for Weibo, "id" for the others.
    for (const auto& [path, idParameter] : kCallbacks) {
        if (request.path == path) {
            answerCallback(std::string(idParameter), request, response);
            return true;
        }
    }
    return false;
}

void ExternalLogins::answerStatus(const httplib::Request& request, httplib::Response& response) {
    const std::string id = request.get_param_value("id");
    if (!isLoginId(id)) {
        answerBadRequest(response, "no login id");
        return;
    }
    Json::Value status(Json::objectValue);
    {
        const std::lock_guard lock(m_mutex);
        const auto done = m_nicknames.find(id);
        status["done"] = done != m_nicknames.end();
        if (done != m_nicknames.end()) {
            status["nick"] = done->second;
        }
    }
    Json::StreamWriterBuilder writer;
    writer["indentation"] = "";
    writer["emitUTF8"] = true;
    response.status = 200;
    // The page polls: a cached "not yet" would hide the login forever.
    response.set_header("Cache-Control", "no-store");
    response.set_content(Json::writeString(writer, status) + "\n", "application/json");
}

void ExternalLogins::answerCallback(const std::string& idParameter, const httplib::Request& request,
                                    httplib::Response& response) {
    const std::string id = request.get_param_value(idParameter.c_str());
    const std::string nickname = request.get_param_value("nick");
    // The nickname limit counts bytes, so 64 bytes of UTF-8 may be fewer characters.
    if (!isLoginId(id) || nickname.empty() || nickname.size() > kLongestNickname) {
        answerBadRequest(response, "a callback needs the login id in \"" + idParameter + "\" and a \"nick\"");
        return;
    }
    {
        const std::lock_guard lock(m_mutex);
        // At 1024 logins the whole table is emptied before the insert, so a page still polling an
        // earlier id then sees "done":false.
        if (m_nicknames.size() >= kMostLogins) {
            m_nicknames.clear();
        }
        // A repeated callback for an id replaces its nickname.
        m_nicknames.insert_or_assign(id, nickname);
    }
    response.status = 200;
    response.set_content(kDonePage, "text/html; charset=utf-8");
}
