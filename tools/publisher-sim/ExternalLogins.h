#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>

// Logins with an outside account (QQ, Weibo, WeChat) that the login page started in a pop-up
// and now waits for. The pop-up's consent page ends at a callback on the external-login host;
// the login page asks the community host whether its login is done. Both hosts are one
// simulator, so the table is shared across roles.
class ExternalLogins {
public:
    // The routes, each on its own role:
    //   community       /yxvek/external-login?id=<id>   {"done":false} or {"done":true,"nick":...}
    //   external-login  /qzone/callback.do?code=..&id=<id>&nick=..
    //                   /weibo/callback.do?state=<id>&nick=..
    //                   /weixin/callback.do?code=..&id=<id>&nick=..
    // False when the request is none of them; otherwise the response is filled in.
    bool answer(const std::string& role, const httplib::Request& request, httplib::Response& response);

private:
    void answerStatus(const httplib::Request& request, httplib::Response& response);
    void answerCallback(const std::string& idParameter, const httplib::Request& request,
                        httplib::Response& response);

    std::mutex m_mutex;
    std::map<std::string, std::string> m_nicknames;  // by login id
};
