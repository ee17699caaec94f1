// The names the routes go by: the command line takes each row's, and the manual page lists them
// in the table's order.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/keyboard_routes.h"

namespace lk {
namespace {

TEST(KeyboardRouteNames, EachRowsNameAndAutoParseToTheirRoute) {
    for (const auto& row : KeyboardRoutes()) {
        KeyboardRoute route = KeyboardRoute::Automatic;
        EXPECT_TRUE(ParseKeyboardRoute(row.name, route)) << row.name;
        EXPECT_EQ(route, row.route) << row.name;
    }
    KeyboardRoute route = KeyboardRoute::XTest;
    EXPECT_TRUE(ParseKeyboardRoute("auto", route));
    EXPECT_EQ(route, KeyboardRoute::Automatic);
    for (const char* unknown : {"", "Auto", "x11", "uinput "}) {
        EXPECT_FALSE(ParseKeyboardRoute(unknown, route)) << unknown;
    }
}

// The names the manual page gives under --keyboard-backend, one bold name a line
// (".BR virtual\-keyboard ," ... ".B auto").
std::vector<std::string> ManPageRouteNames() {
    std::ifstream page(LARKSPUR_MAN_PAGE);
    EXPECT_TRUE(page) << LARKSPUR_MAN_PAGE;
    std::string line;
    while (std::getline(page, line) && line.rfind(".BI \\-\\-keyboard\\-backend", 0) != 0) {
    }
    std::vector<std::string> names;
    while (std::getline(page, line) && line.rfind(".TP", 0) != 0) {
        std::istringstream words(line);
        std::string macro;
        std::string name;
        words >> macro >> name;
        if (macro != ".B" && macro != ".BR") {
            continue;
        }
        std::string unescaped;
        for (std::size_t i = 0; i < name.size(); ++i) {
            if (name.compare(i, 2, "\\-") == 0) {
                unescaped += '-';
                ++i;
            } else {
                unescaped += name[i];
            }
        }
        names.push_back(unescaped);
    }
    return names;
}

TEST(KeyboardRouteNames, TheManualPageListsTheTableInItsOrder) {
    std::vector<std::string> expected;
    for (const auto& row : KeyboardRoutes()) {
        expected.push_back(row.name);
    }
    expected.emplace_back("auto");
    EXPECT_EQ(ManPageRouteNames(), expected);
}

}  // namespace
}  // namespace lk
