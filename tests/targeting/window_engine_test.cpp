/*
 * Runs the window search against a simulated desktop and compares the handles it lists with those
 * of the windows set up beforehand. A CWindowEngine searches once on construction and again on
 * each FindWindows, which replaces the list; Windows returns that list and ActivateAll works
 * through it. Title, class and child text narrow the search together, and a null or empty
 * criterion is ignored. The desktop's own records show which windows were asked for text or
 * brought to the front.
 */
#include "targeting/window_engine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <ostream>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "platform/sim/sim_platform.h"
#include "platform/window_services.h"

namespace {

using lk::HWND;
using lk::SimDesktop;
using Windows = std::vector<HWND>;

class WindowEngineTest : public ::testing::Test {
protected:
    // No FindWindows is needed, because the constructor has already searched. The list is returned
    // by value, since the finder ends with this call.
    Windows Find(const char* title, const char* className, const char* childText, bool exact,
                 bool findAll, bool matchCase) {
        const CWindowEngine finder(title, className, childText, exact, findAll, matchCase);
        return finder.Windows();
    }

    // The order of the members matters: the platform is installed from sim_ and, being declared
    // last, is destroyed first, so it never refers to a simulation that is gone.
    lk::SimPlatform sim_ = lk::MakeSimPlatform();
    SimDesktop& desktop_ = sim_.desktop;
    const lk::ScopedPlatform platform_{sim_.Parts()};
};

TEST_F(WindowEngineTest, WithoutCriteriaListsEveryTopLevelWindowOrOnlyTheFirst) {
    const HWND first = desktop_.AddWindow({"", "", ""});
    const HWND second = desktop_.AddWindow({"Notepad", "Edit", ""});
    desktop_.AddWindow({"inside", "Static", ""}, second);
    const HWND third = desktop_.AddWindow({"Word", "OpusApp", ""});

    EXPECT_EQ(Find(nullptr, nullptr, nullptr, false, true, false), (Windows{first, second, third}));
    // With the exact switch on, an empty title criterion still lists the titled windows, so it
    // means "no criterion" and not "an empty title".
    EXPECT_EQ(Find("", "", "", true, true, true), (Windows{first, second, third}));
    EXPECT_EQ(Find(nullptr, nullptr, nullptr, false, false, false), (Windows{first}));
}

struct TitleCase {
    const char* criterion;
    bool exact;
    bool matchCase;
    std::vector<int> expected;  // indexes into kTitles
};

// GoogleTest finds this by the type of its argument, so it has to share TitleCase's namespace. The
// criterion is wrapped in a string because a bare char pointer would be printed with its address.
void PrintTo(const TitleCase& c, std::ostream* out) {
    *out << ::testing::PrintToString(std::string(c.criterion)) << (c.exact ? " exact" : "")
         << (c.matchCase ? " match case" : "");
}

// The empty title at index 3 matches none of the criteria. Index 5 holds small accented letters,
// which the cases look for with capitals.
const char* const kTitles[] = {
    "Notepad", "NOTEPAD - File", "Notepad - x", "", "NOTEPAD", "Summer \xE9t\xE9",
};

class TitleTest : public WindowEngineTest, public ::testing::WithParamInterface<TitleCase> {};

TEST_P(TitleTest, ListsTheWindowsWhoseTitleMatches) {
    Windows windows;
    for (const char* title : kTitles) {
        // All titles are on the desktop in each case, so a case also checks that the others are
        // left out. Handles are kept in title order to let the indexes in `expected` pick them.
        windows.push_back(desktop_.AddWindow({title, "Class", ""}));
    }
    Windows expected;
    for (int index : GetParam().expected) {
        expected.push_back(windows[static_cast<std::size_t>(index)]);
    }
    EXPECT_EQ(
        Find(GetParam().criterion, nullptr, nullptr, GetParam().exact, true, GetParam().matchCase),
        expected);
}

// "pad" shows the effect of case: without matchCase it finds 0, 1, 2 and 4, with it only 0 and 2,
// since 1 and 4 are written in capitals. The last case repeats the accented search with matchCase
// on and finds nothing.
INSTANTIATE_TEST_SUITE_P(
    Titles, TitleTest,
    ::testing::Values(
        TitleCase{"pad", false, false, {0, 1, 2, 4}}, TitleCase{"pad", false, true, {0, 2}},
        TitleCase{"notepad", true, false, {0, 4}}, TitleCase{"Notepad", true, true, {0}},
        TitleCase{"NOTEPAD - FILE", true, false, {1}}, TitleCase{"x", false, true, {2}},
        // Accented capitals fold through the platform, on both sides.
        TitleCase{"\xC9T\xC9", false, false, {5}}, TitleCase{"summer \xC9T\xC9", true, false, {5}},
        TitleCase{"\xC9T\xC9", false, true, {}}));

// "RichEdit" contains "Edit" but is listed in no combination. The exact switch governs titles;
// only matchCase changes the result for a class, dropping "EDIT".
TEST_F(WindowEngineTest, ClassMustMatchWholeWhateverTheExactSwitch) {
    const HWND upper = desktop_.AddWindow({"a", "EDIT", ""});
    desktop_.AddWindow({"b", "RichEdit", ""});
    const HWND plain = desktop_.AddWindow({"c", "Edit", ""});
    desktop_.AddWindow({"d", "", ""});

    for (const bool exact : {false, true}) {
        EXPECT_EQ(Find(nullptr, "Edit", nullptr, exact, true, false), (Windows{upper, plain}));
        EXPECT_EQ(Find(nullptr, "Edit", nullptr, exact, true, true), (Windows{plain}));
    }
}

TEST_F(WindowEngineTest, TitleAndClassMustBothHold) {
    const HWND both = desktop_.AddWindow({"Notepad", "Edit", ""});
    desktop_.AddWindow({"Notepad", "Static", ""});
    desktop_.AddWindow({"Other", "Edit", ""});

    // The title may match in part while the class has to match whole, even in the same search.
    EXPECT_EQ(Find("note", "edit", nullptr, false, true, false), (Windows{both}));
}

TEST_F(WindowEngineTest, ChildTextIsFoundInAGrandchildAsASubstring) {
    const HWND holder = desktop_.AddWindow({"Form", "Dialog", ""});
    const HWND panel = desktop_.AddWindow({"", "Panel", ""}, holder);
    desktop_.AddWindow({"", "Edit", "Customer: ACME Ltd"}, panel);
    // This window has the wanted text itself, yet it is not listed: only the text of windows below
    // it counts.
    const HWND other = desktop_.AddWindow({"Form", "Dialog", "ACME"});
    desktop_.AddWindow({"", "Edit", "nothing here"}, other);

    // The exact switch makes no difference to child text, which matches as a part in both rounds;
    // matchCase does.
    for (const bool exact : {false, true}) {
        EXPECT_EQ(Find(nullptr, nullptr, "acme", exact, true, false), (Windows{holder}));
        EXPECT_EQ(Find(nullptr, nullptr, "ACME", exact, true, true), (Windows{holder}));
        EXPECT_EQ(Find(nullptr, nullptr, "acme", exact, true, true), (Windows{}));
    }
}

TEST_F(WindowEngineTest, ChildSearchEndsAtTheFirstChildThatShowsTheText) {
    const HWND holder = desktop_.AddWindow({"Form", "Dialog", ""});
    const HWND label = desktop_.AddWindow({"", "Static", "Serial"}, holder);
    desktop_.AddWindow({"", "Edit", "Serial number"}, holder);

    EXPECT_EQ(Find(nullptr, nullptr, "serial", false, true, false), (Windows{holder}));
    const auto requests = desktop_.TextRequests();
    // A single request proves that the second child, which would match too, was never asked.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].window, label);
}

TEST_F(WindowEngineTest, HungChildCountsAsNoTextAndTheSearchGoesOn) {
    const HWND stuck = desktop_.AddWindow({"Form", "Dialog", ""});
    const HWND hungChild = desktop_.AddWindow({"", "Edit", "target"}, stuck);
    desktop_.SetHung(hungChild, true);
    const HWND sibling = desktop_.AddWindow({"", "Edit", "target too"}, stuck);
    const HWND healthy = desktop_.AddWindow({"Form", "Dialog", ""});
    desktop_.AddWindow({"", "Edit", "target"}, healthy);

    // The hung child is skipped, not mistaken for a match, and its sibling is still asked.
    EXPECT_EQ(Find(nullptr, nullptr, "target", false, true, true), (Windows{stuck, healthy}));

    const auto requests = desktop_.TextRequests();
    // One request each for the hung child, its sibling and the child of `healthy`.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].window, hungChild);
    EXPECT_FALSE(requests[0].answered);
    EXPECT_EQ(requests[1].window, sibling);
    for (const auto& request : requests) {
        // Each request has to give up on a hung window and carry a limit of 1 to 1000 ms, or one
        // stuck program could hold up the whole search.
        EXPECT_NE(request.flags & SMTO_ABORTIFHUNG, 0u);
        EXPECT_GT(request.timeoutMs, 0u);
        EXPECT_LE(request.timeoutMs, 1000u);
    }
}

// The title is 258 characters long. Its last 4 are cut off before the comparison, so "TAIL" is not
// found, and the exact search succeeds with the first 254 alone.
TEST_F(WindowEngineTest, OnlyTheFirst254CharactersOfATitleCount) {
    const std::string first254(254, 'a');
    const HWND longTitled = desktop_.AddWindow({first254 + "TAIL", "Class", ""});

    EXPECT_EQ(Find("TAIL", nullptr, nullptr, false, true, true), (Windows{}));
    EXPECT_EQ(Find(first254.c_str(), nullptr, nullptr, true, true, true), (Windows{longTitled}));
}

TEST_F(WindowEngineTest, EverySearchListsExactlyTheWindowsThatMatchNow) {
    const HWND one = desktop_.AddWindow({"Notepad", "Edit", ""});
    desktop_.AddWindow({"Word", "OpusApp", ""});
    const HWND two = desktop_.AddWindow({"Notepad 2", "Edit", ""});

    CWindowEngine finder("Notepad", nullptr, nullptr, false, true, false);
    EXPECT_EQ(finder.Windows(), (Windows{one, two}));
    // A second search must not add to the first list, or both windows would be in it twice.
    finder.FindWindows();
    EXPECT_EQ(finder.Windows(), (Windows{one, two}));

    // A changed title shows up only after the next FindWindows; the list is a snapshot of the last
    // search.
    desktop_.SetTitle(one, "Spreadsheet");
    finder.FindWindows();
    EXPECT_EQ(finder.Windows(), (Windows{two}));
    desktop_.SetTitle(two, "Browser");
    finder.FindWindows();
    EXPECT_EQ(finder.Windows(), (Windows{}));
    // False here means that the list was empty and there was nothing to activate.
    EXPECT_FALSE(finder.ActivateAll());
}

TEST_F(WindowEngineTest, ActivateAllAsksForEveryEntryInOrder) {
    const HWND one = desktop_.AddWindow({"Notepad", "Edit", ""});
    const HWND two = desktop_.AddWindow({"Notepad 2", "Edit", ""});

    CWindowEngine finder("Notepad", nullptr, nullptr, false, true, false);
    // This is the second search after the one in the constructor, and still each window is asked
    // only once below.
    finder.FindWindows();
    EXPECT_TRUE(finder.ActivateAll());
    EXPECT_EQ(desktop_.ActivationRequests(), (Windows{one, two}));
    // Each activation takes the front from the one before, so the last entry ends up there.
    EXPECT_EQ(desktop_.GetForegroundWindow(), two);
}

TEST_F(WindowEngineTest, ActivateAllOnAnEmptyListAsksNothing) {
    desktop_.AddWindow({"Word", "OpusApp", ""});

    CWindowEngine finder("Notepad", nullptr, nullptr, false, true, false);
    EXPECT_FALSE(finder.ActivateAll());
    EXPECT_TRUE(desktop_.ActivationRequests().empty());
}

// Holds the first thread that reaches it until a second thread arrives too, or a while has
// passed. Two searches that could run side by side thus meet in the middle of their walks.
class Rendezvous {
public:
    void Arrive() {
        std::unique_lock lock(mutex_);
        // A thread that has been here before goes straight on, so each thread waits at most once
        // however many windows it visits.
        if (!arrived_.insert(std::this_thread::get_id()).second) {
            return;
        }
        changed_.notify_all();
        // Waiting releases the mutex, which lets the second thread in. The time limit matters if
        // the searches cannot overlap: the first then goes on after 100 ms instead of waiting
        // forever for a thread that is itself held up. The predicate also covers a wake-up without
        // a second arrival.
        changed_.wait_for(lock, std::chrono::milliseconds(100),
                          [this] { return arrived_.size() >= 2; });
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    std::set<std::thread::id> arrived_;
};

TEST_F(WindowEngineTest, TwoSearchesOnTwoThreadsKeepTheirResultsApart) {
    Windows alphas;
    Windows betas;
    // Created in turn, so both searches come across windows of the other kind all along their
    // walk.
    for (int i = 0; i < 4; ++i) {
        alphas.push_back(desktop_.AddWindow({"alpha " + std::to_string(i), "Class", ""}));
        betas.push_back(desktop_.AddWindow({"beta " + std::to_string(i), "Class", ""}));
    }
    Rendezvous rendezvous;
    // Runs after each enumeration callback, so both threads are held in mid-search, when state
    // shared between finders would mix their results.
    desktop_.SetAfterEachCallback([&] { rendezvous.Arrive(); });

    Windows foundAlphas;
    Windows foundBetas;
    std::thread alphaSearch([&] {
        foundAlphas = CWindowEngine("alpha", nullptr, nullptr, false, true, true).Windows();
    });
    std::thread betaSearch(
        [&] { foundBetas = CWindowEngine("beta", nullptr, nullptr, false, true, true).Windows(); });
    // The result vectors are written by the threads and may be read only after both have been
    // joined.
    alphaSearch.join();
    betaSearch.join();

    EXPECT_EQ(foundAlphas, alphas);
    EXPECT_EQ(foundBetas, betas);
}

}  // namespace
