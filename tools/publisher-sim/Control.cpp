/*
 * Answers the simulator's control requests by the path after kControlPrefix and the method,
 * steering the shared BehaviourTable and NoticeBoard.
 */
#include "Control.h"

#include <stdexcept>

void answerControl(BehaviourTable& behaviours, NoticeBoard& notices, const httplib::Request& request,
                   httplib::Response& response) {
    // The caller must pass only paths that start with the prefix: "/__sim/health" gives "health".
    const std::string command = request.path.substr(kControlPrefix.size());
    response.status = 200;
    if (command == "health" && request.method == "GET") {
        response.set_content("ok\n", "text/plain");
    } else if (command == "reset" && request.method == "POST") {
        behaviours.clear();
        notices.reset();
        response.set_content("ok\n", "text/plain");
    } else if ((command == "behaviour" || command == "notice") && request.method == "POST") {
        try {
            if (command == "behaviour") {
                behaviours.apply(parseRule(request.body));
            } else {
                notices.choose(request.body);
            }
            response.set_content("ok\n", "text/plain");
        } catch (const std::invalid_argument& error) {
            // Only invalid_argument becomes a 400; other exceptions leave this function.
            response.status = 400;
            response.set_content(std::string(error.what()) + "\n", "text/plain");
        }
    } else {
        // Also reached by a known command with the wrong method, such as GET /__sim/reset.
        response.status = 404;
        response.set_content("no such control request\n", "text/plain");
    }
}
