#include "app/notice_router.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "app/notice_text.h"
#include "platform/sim/recording_notices.h"

namespace lk {
namespace {

// The destinations as a program sees them: what reached its terminal, and what its user saw.
struct Told {
    std::vector<std::string> terminal;
    std::vector<std::pair<Notice, std::string>> user;

    NoticeRouter::Destinations Destinations() {
        return {
            .terminal = [this](const std::string& line) { terminal.push_back(line); },
            .user = [this](const Notice& notice,
                           const std::string& line) { user.emplace_back(notice, line); },
        };
    }
};

TEST(NoticeRouter, EachKindReachesItsDestinationsInTheWordsTheUserKnows) {
    using Phase = Notice::Phase;
    struct Case {
        Notice notice;
        const char* line = "";
        bool toUser = false;
    };
    const Case cases[] = {
        {{NoticeKind::kRouteChosen,
          "typing through the Wayland virtual keyboard (zwp_virtual_keyboard_v1)"},
         "larkspur: typing through the Wayland virtual keyboard (zwp_virtual_keyboard_v1)",
         false},
        {{NoticeKind::kRouteLost,
          "the Wayland compositor ended the connection; nothing more can be typed"},
         "larkspur: the Wayland compositor ended the connection; nothing more can be typed",
         true},
        {{NoticeKind::kPermissionAsked,
          "the desktop asks whether larkspur may control the keyboard: allow it in the desktop's "
          "dialog (it is asked once)"},
         "larkspur: the desktop asks whether larkspur may control the keyboard: allow it in the "
         "desktop's dialog (it is asked once)",
         true},
        {{NoticeKind::kCharacterMissing,
          "a text was not typed: \"Russian\" has no key for \"E\", \"A\", \"C\", \"F\""},
         "larkspur: a text was not typed: \"Russian\" has no key for \"E\", \"A\", \"C\", \"F\"",
         true},
        {{NoticeKind::kNoWindowList,
          "this desktop does not list its windows, so no window can match the target; nothing "
          "will be typed"},
         "larkspur: this desktop does not list its windows, so no window can match the target; "
         "nothing will be typed",
         true},
        {{NoticeKind::kPortCondition,
          "cannot open the reader's port /dev/ttyUSB0: Permission denied. Larkspur tries again "
          "every second.",
          Phase::kBegun},
         "larkspur: cannot open the reader's port /dev/ttyUSB0: Permission denied. Larkspur "
         "tries again every second.",
         true},
        {{NoticeKind::kPortCondition, "the reader's port /dev/ttyUSB0 is open now.", Phase::kOver},
         "larkspur: the reader's port /dev/ttyUSB0 is open now.",
         true},
        {{NoticeKind::kReadNotTyped, "the tag 04A23B1C was not typed: the tag has no text"},
         "larkspur: the tag 04A23B1C was not typed: the tag has no text",
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Told told;
        NoticeRouter router(told.Destinations());
        router.Report(c.notice);
        EXPECT_EQ(told.terminal, std::vector<std::string>{c.line});
        if (c.toUser) {
            ASSERT_EQ(told.user.size(), 1U);
            EXPECT_EQ(told.user[0].first, c.notice);
            EXPECT_EQ(told.user[0].second, c.line);
        } else {
            EXPECT_TRUE(told.user.empty());
        }
    }
}

TEST(NoticeRouter, AConditionOverWithoutWordsReachesOnlyWhatShowsItsBeginning) {
    Told told;
    NoticeRouter router(told.Destinations());
    const Notice over{NoticeKind::kPortCondition, "", Notice::Phase::kOver};
    router.Report(over);
    EXPECT_TRUE(told.terminal.empty());
    ASSERT_EQ(told.user.size(), 1U);
    EXPECT_EQ(told.user[0].first, over);
    EXPECT_EQ(told.user[0].second, "");

    // An event without words tells nobody anything.
    router.Report({NoticeKind::kRouteLost, ""});
    EXPECT_TRUE(told.terminal.empty());
    EXPECT_EQ(told.user.size(), 1U);
}

TEST(NoticeText, TheTooltipKeepsAConditionsWordsUntilItIsOver) {
    const std::string busy = "the Velmor-TQ9 reader is plugged in, but another program is using it";
    EXPECT_EQ(TooltipWords({NoticeKind::kPortCondition, busy, Notice::Phase::kBegun}), busy);
    EXPECT_EQ(TooltipWords({NoticeKind::kPortCondition, "it is open now", Notice::Phase::kOver}),
              "");
    EXPECT_EQ(TooltipWords({NoticeKind::kRouteLost, "the session ended"}), "the session ended");
    // The tooltip is under the bar's own name: the words come without the program's.
    EXPECT_EQ(NoticeLine({NoticeKind::kRouteLost, "the session ended"}),
              "larkspur: the session ended");
}

TEST(NoticeRouter, AProgramWithoutADestinationLosesNothingElse) {
    std::vector<std::string> terminal;
    NoticeRouter terminalOnly(
        {.terminal = [&terminal](const std::string& line) { terminal.push_back(line); }});
    terminalOnly.Report({NoticeKind::kRouteLost, "gone"});
    EXPECT_EQ(terminal, std::vector<std::string>{"larkspur: gone"});

    std::vector<std::string> shown;
    NoticeRouter userOnly(
        {.user = [&shown](const Notice&, const std::string& line) { shown.push_back(line); }});
    userOnly.Report({NoticeKind::kRouteChosen, "typing through XTest"});
    userOnly.Report({NoticeKind::kPermissionAsked, "allow it"});
    EXPECT_EQ(shown, std::vector<std::string>{"larkspur: allow it"});
}

// The tick, the smart-card watch and a lost route report from threads of their own.
TEST(NoticeRouter, NoticesFromManyThreadsReachADestinationOneAtATime) {
    std::atomic<int> inside{0};
    std::atomic<bool> overlapped{false};
    int lines = 0;
    NoticeRouter router({.terminal = [&](const std::string&) {
        if (inside.fetch_add(1) != 0) {
            overlapped = true;
        }
        ++lines;
        std::this_thread::yield();
        inside.fetch_sub(1);
    }});
    std::vector<std::thread> reporters;
    reporters.reserve(4);
    for (int thread = 0; thread < 4; ++thread) {
        reporters.emplace_back([&router] {
            for (int notice = 0; notice < 200; ++notice) {
                router.Report({NoticeKind::kCharacterMissing, "\"é\" is left out"});
            }
        });
    }
    for (std::thread& reporter : reporters) {
        reporter.join();
    }
    EXPECT_FALSE(overlapped);
    EXPECT_EQ(lines, 800);
}

}  // namespace
}  // namespace lk
