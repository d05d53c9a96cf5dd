#include "AggregateMembers.h"
#include "LauncherProgram.h"
#include "MainWindowServices.h"

#include <functional>
#include <type_traits>

#include <gtest/gtest.h>

namespace {

template <class T>
struct IsFunction : std::false_type {};
template <class R, class... A>
struct IsFunction<std::function<R(A...)>> : std::true_type {};

// The members, counted from 1, that the program leaves empty; a service nobody wired would
// make its menu item or page command silently do nothing.
template <class Services>
std::vector<int> emptyMembers(Services services) {
    std::vector<int> empty;
    int index = 0;
    aggregate::forEachMember(services, [&](const auto& member) {
        ++index;
        static_assert(IsFunction<std::decay_t<decltype(member)>>::value, "services are functions");
        if (!member) {
            empty.push_back(index);
        }
    });
    return empty;
}

// The counting itself, or a struct of services would pass with none looked at.
TEST(ProgramWiring, EveryMemberOfAServiceStructIsLookedAt) {
    struct Three {
        std::function<void()> first;
        std::function<int(int)> second;
        std::function<bool()> third;
    };
    static_assert(aggregate::memberCount<Three>() == 3);
    EXPECT_EQ(emptyMembers(Three{{}, [](int i) { return i; }, {}}), (std::vector<int>{1, 3}));
}

TEST(ProgramWiring, TheShippedProgramWiresEveryService) {
    int argc = 1;
    char name[] = "vek";
    char* argv[] = {name, nullptr};
    LauncherProgram program(argc, argv);
    EXPECT_EQ(emptyMembers(program.startupServices()), std::vector<int>{}) << "start-up (StartupServices)";
    EXPECT_EQ(emptyMembers(DefaultMainWindowServices()), std::vector<int>{})
        << "main window (MainWindowServices)";
    EXPECT_EQ(emptyMembers(DefaultLoginWindowServices()), std::vector<int>{})
        << "login window (LoginWindowServices)";
}

}  // namespace
