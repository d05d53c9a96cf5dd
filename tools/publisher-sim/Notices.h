#pragma once

#include <httplib.h>

#include <mutex>
#include <optional>
#include <string>

// The publisher's notice, "/notice/vek.txt" on the client host: one of three notices, one for each
// layout of the launcher's pop-up, expiring today unless told otherwise, in the players' code
// page (936). The pictures are content files beside it.
class NoticeBoard {
public:
    // The notice's bytes when the request is for it; nothing for any other path or role.
    std::optional<std::string> answer(const std::string& role, const httplib::Request& request) const;

    // POST /__sim/notice: {"layout": "picture" | "both" | "text"} chooses the notice; "id",
    // "expires" (the text of the date field) and "repeat" (a number) replace its fields. Throws
    // std::invalid_argument with the reason.
    void choose(const std::string& json);
    // Back to the notice with picture and text, as served at start-up.
    void reset();

private:
    struct Choice {
        std::string layout = "both";
        std::optional<std::string> id;
        std::optional<std::string> expires;
        int repeat = 0;
    };

    mutable std::mutex m_mutex;
    Choice m_choice;
};
