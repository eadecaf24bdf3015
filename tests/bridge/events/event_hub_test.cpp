/*
 * Exercises EventHub from both sides: commands that pages send (listen, unlisten, emit) and window
 * changes that the hub turns into system events. The fixture opens windows whose scripts are
 * recorded, and each test compares those scripts with the ones built by the page script helpers.
 * Alongside the scripts, the hub keeps a record of listeners per document, read here through
 * has_page_listener. Two settings of the fake owner drive the harder cases: on_ui sends scripts
 * through post(), and accepts_posts makes that post fail. The last two tests show that the record
 * follows the document, not the window or its address.
 */
#include "bridge/events/event_hub.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "bridge/names.h"
#include "bridge/scripts/page_scripts.h"
#include "event_fixture.h"

namespace qelvo::bridge {
namespace {

using testing::EventHubTest;

// The answer expected whenever a script cannot be posted, whatever the command was.
const std::string kPostFailedText = "runtime error: failed to send message to the webview";

std::string system_name(const std::string& suffix) {
  return kSystemEventPrefix + suffix;
}

// Builds the whole script a window should receive. The sender is the label of the window the event
// came from, not of the one that receives it.
std::string delivered(const std::string& event, const std::string& sender,
                      const std::optional<json::Value>& payload) {
  return delivery_script(page_names().event_delivery_function,
                         EventData::make(event, sender, payload));
}

// --- listen and unlisten -------------------------------------------------

TEST_F(EventHubTest, ListenSendsTheScriptThenRecordsTheListener) {
  open("main");
  auto& main = at("main");
  // Off the UI thread the script goes through post(), which is what makes before_post run.
  main.owner->on_ui = false;
  // Starts as true so that the check below also fails if the hook never runs.
  bool recorded_before_post = true;
  main.owner->before_post = [&] {
    recorded_before_post = hub_.has_page_listener(*main.window, {"main", "my-event"});
  };

  auto answer = run(ListenCommand{"my-event", "main", 42}, "main");

  ASSERT_TRUE(answer.ok());
  ASSERT_TRUE(answer->is_number_unsigned());
  const auto id = answer->get<uint32_t>();
  EXPECT_FALSE(recorded_before_post);
  // The hub picks the id, so the expected script is built from the one in the answer.
  EXPECT_EQ(scripts("main"), std::vector<std::string>{listen_script(page_names().listener_registry,
                                                                    "my-event", id, "main", 42)});
  EXPECT_TRUE(hub_.has_page_listener(*main.window, {"main", "my-event"}));
  // A record's key is the target together with the event name, so the same event without a target
  // is a different key.
  EXPECT_FALSE(hub_.has_page_listener(*main.window, {std::nullopt, "my-event"}));
}

TEST_F(EventHubTest, CommandsThatCannotPostLeaveTheRecordAlone) {
  open("main");
  auto& main = at("main");
  // Registered while scripts still run directly; posts are refused only from here on. The failed
  // unlisten below must leave this entry in place, or the page would keep a listener the hub no
  // longer knows.
  const uint32_t id = listen("main", "kept");
  main.owner->on_ui = false;
  main.owner->accepts_posts = false;

  auto listened = run(ListenCommand{"added", std::nullopt, 1}, "main");
  ASSERT_FALSE(listened.ok());
  EXPECT_EQ(listened.error().text(), kPostFailedText);
  EXPECT_FALSE(hub_.has_page_listener(*main.window, {std::nullopt, "added"}));

  auto unlistened = run(UnlistenCommand{"kept", id}, "main");
  ASSERT_FALSE(unlistened.ok());
  EXPECT_EQ(unlistened.error().text(), kPostFailedText);
  EXPECT_TRUE(hub_.has_page_listener(*main.window, {std::nullopt, "kept"}));
}

TEST_F(EventHubTest, UnlistenRemovesTheIdWhereverItIsRecorded) {
  open("main");
  auto& main = at("main");
  const uint32_t plain = listen("main", "a");
  const uint32_t aimed = listen("main", "b", "main");
  // Two listeners under one key. The second id is not kept because it is only needed to hold the
  // key once the first is removed.
  const uint32_t shared_key = listen("main", "c");
  listen("main", "c");
  clear_scripts();

  // The page is told the request's event name; the record goes by id alone.
  auto answer = run(UnlistenCommand{"zzz", aimed}, "main");
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(answer->is_null());
  EXPECT_EQ(scripts("main"), std::vector<std::string>{
                                 unlisten_script(page_names().listener_registry, "zzz", aimed)});
  EXPECT_FALSE(hub_.has_page_listener(*main.window, {"main", "b"}));
  EXPECT_TRUE(hub_.has_page_listener(*main.window, {std::nullopt, "a"}));

  // A key stays while another id still holds it.
  ASSERT_TRUE(run(UnlistenCommand{"c", shared_key}, "main").ok());
  EXPECT_TRUE(hub_.has_page_listener(*main.window, {std::nullopt, "c"}));

  // The untargeted listener outlived the removals above and now goes by its own id.
  ASSERT_TRUE(run(UnlistenCommand{"a", plain}, "main").ok());
  EXPECT_FALSE(hub_.has_page_listener(*main.window, {std::nullopt, "a"}));
}

TEST_F(EventHubTest, UnlistenOfAnUnknownIdAnswersNull) {
  open("main");
  listen("main", "a");
  // Ids are random; pick one that cannot be the recorded one.
  const uint32_t recorded = listen("main", "b");
  // An id without a record is no error: the answer is the same null as for a real removal, and the
  // existing listener stays.
  auto answer = run(UnlistenCommand{"b", recorded + 1}, "main");
  ASSERT_TRUE(answer.ok());
  EXPECT_TRUE(answer->is_null());
  EXPECT_TRUE(hub_.has_page_listener(*at("main").window, {std::nullopt, "b"}));
}

// --- emit ------------------------------------------------------------------

TEST_F(EventHubTest, EmitDeliversToTheTargetsWithTheCallerAsSender) {
  struct Case {
    std::optional<std::string> target;
    std::vector<std::string> reached;
  };
  const Case cases[] = {
      {std::nullopt, {"main", "b", "c"}},
      {"b", {"b"}},
      {"nobody", {}},
  };
  open("main");
  open("b");
  open("c");
  const json::Value payload = json::Value::parse(R"({"b":1,"a":2})");
  // One expected text serves all receivers, because the sender stays `main` even in the scripts of
  // b and c.
  const std::string expected = delivered("ping", "main", payload);
  // Makes sure the payload keeps its key order, b before a. Without this, a reordering would
  // change both sides of the later comparison alike and go unnoticed.
  ASSERT_NE(expected.find(R"({"b":1,"a":2})"), std::string::npos);

  for (const auto& c : cases) {
    clear_scripts();
    auto answer = run(EmitCommand{"ping", c.target, payload}, "main");
    ASSERT_TRUE(answer.ok());
    EXPECT_TRUE(answer->is_null());
    // Looks at all three windows in each case, so a delivery to a window outside the target fails
    // as well. None of them registered a listener: an emit reaches its targets regardless.
    for (const char* label : {"main", "b", "c"}) {
      const bool reached = std::find(c.reached.begin(), c.reached.end(), label) != c.reached.end();
      EXPECT_EQ(scripts(label),
                reached ? std::vector<std::string>{expected} : std::vector<std::string>{})
          << label << " for target " << c.target.value_or("(none)");
    }
  }
}

TEST_F(EventHubTest, EmitStopsAtTheFirstWindowThatCannotBeReached) {
  open("a");
  open("b");
  open("c");
  // b is the second window in the table, so the emit has already reached a when it fails, and c is
  // not tried. What a received is not taken back.
  at("b").owner->on_ui = false;
  at("b").owner->accepts_posts = false;

  auto answer = run(EmitCommand{"ping", std::nullopt, std::nullopt}, "a");

  ASSERT_FALSE(answer.ok());
  EXPECT_EQ(answer.error().text(), kPostFailedText);
  EXPECT_EQ(scripts("a"), std::vector<std::string>{delivered("ping", "a", std::nullopt)});
  EXPECT_TRUE(scripts("c").empty());
}

// --- system window events ---------------------------------------------------

TEST_F(EventHubTest, WindowChangesBecomeSystemEvents) {
  struct Case {
    shell::WindowChange change;
    std::string suffix;
    std::optional<json::Value> payload;
  };
  const std::vector<Case> cases = {
      {shell::SizeChanged{{1280, 800}}, "resize",
       json::Value::parse(R"({"width":1280,"height":800})")},
      {shell::PositionChanged{{-8, 20}}, "move", json::Value::parse(R"({"x":-8,"y":20})")},
      {shell::FocusChanged{true}, "focus", std::nullopt},
      {shell::FocusChanged{false}, "blur", std::nullopt},
      {shell::ScaleChanged{1.5, {1920, 1200}}, "scale-change",
       json::Value::parse(R"({"scaleFactor":1.5,"size":{"width":1920,"height":1200}})")},
      {shell::FileDrag{shell::FilesOver{{"/tmp/a b.txt", "/tmp/c"}}}, "file-drop-hover",
       json::Value::parse(R"(["/tmp/a b.txt","/tmp/c"])")},
      {shell::FileDrag{shell::FilesDropped{{"/tmp/x"}}}, "file-drop",
       json::Value::parse(R"(["/tmp/x"])")},
      {shell::FileDrag{shell::DragCancelled{}}, "file-drop-cancelled", std::nullopt},
      {shell::ThemeSwitched{shell::Theme::kDark}, "theme-changed", json::Value("dark")},
      {shell::ThemeSwitched{shell::Theme::kLight}, "theme-changed", json::Value("light")},
      {shell::CloseAsked{}, "close-requested", std::nullopt},
      {shell::WindowGone{}, "destroyed", std::nullopt},
  };
  int n = 0;
  for (const auto& c : cases) {
    // A new window for each change, w1 for the resize up to w12 for the destroyed one, so the
    // script that is checked belongs to this step alone.
    const std::string label = "w" + std::to_string(++n);
    open(label);
    listen(label, system_name(c.suffix));
    // Listening sent a script of its own, which would otherwise be the first one found below.
    clear_scripts();

    at(label).window->on_change(c.change);

    ASSERT_FALSE(scripts(label).empty()) << c.suffix;
    // Only the first script is compared, so the event has to come before anything else the change
    // causes.
    EXPECT_EQ(scripts(label).front(), delivered(system_name(c.suffix), label, c.payload));
  }
}

TEST_F(EventHubTest, SystemEventsReachOnlyWindowsListeningToThem) {
  const std::string resize = system_name("resize");
  open("sender");
  open("hears-all");
  open("hears-sender");
  open("hears-other");
  open("deaf");
  listen("hears-all", resize);
  // The target names the window the event comes from, not the one that listens. This listener
  // therefore hears `sender` although it sits in another window, and the one aimed at `someone`
  // stays silent.
  listen("hears-sender", resize, "sender");
  listen("hears-other", resize, "someone");
  listen("deaf", system_name("move"));
  clear_scripts();

  at("sender").window->on_change(shell::SizeChanged{{10, 20}});

  const std::string expected =
      delivered(resize, "sender", json::Value::parse(R"({"width":10,"height":20})"));
  // The window that changed gets nothing, since its own page does not listen.
  EXPECT_TRUE(scripts("sender").empty());
  EXPECT_EQ(scripts("hears-all"), std::vector<std::string>{expected});
  EXPECT_EQ(scripts("hears-sender"), std::vector<std::string>{expected});
  EXPECT_TRUE(scripts("hears-other").empty());
  EXPECT_TRUE(scripts("deaf").empty());
}

TEST_F(EventHubTest, OnlyAListenerAimedAtTheWindowKeepsItOpen) {
  enum class Target { kItself, kAnyWindow, kAnother };
  struct Case {
    Target target;
    bool kept_open;
    bool heard;
  };
  // Hearing the request and holding the window open are separate. A listener without a target is
  // told about the close but does not cancel it; one aimed at the closing window does both.
  const Case cases[] = {
      {Target::kItself, true, true},
      {Target::kAnyWindow, false, true},
      {Target::kAnother, false, false},
  };
  const std::string close = system_name("close-requested");
  int n = 0;
  for (const auto& c : cases) {
    const std::string label = "w" + std::to_string(++n);
    open(label);
    const std::optional<std::string> target = c.target == Target::kItself ? label
                                              : c.target == Target::kAnother
                                                  ? "another"
                                                  : std::optional<std::string>();
    listen(label, close, target);
    clear_scripts();

    // A named object, so that its cancel state can be read after on_change returns.
    shell::CloseAsked asked;
    at(label).window->on_change(asked);

    EXPECT_EQ(asked.cancel.cancelled(), c.kept_open) << label;
    EXPECT_EQ(scripts(label).size(), c.heard ? 1u : 0u) << label;
  }
}

TEST_F(EventHubTest, AGoneWindowLosesItsRecordAndLeavesTheOthersMetadata) {
  open("a");
  open("b");
  open("c");
  listen("b", "anything");
  clear_scripts();

  // The fixture's map still holds the window, so the hub can be asked about it after it has gone.
  at("b").window->on_change(shell::WindowGone{});

  EXPECT_FALSE(hub_.has_page_listener(*at("b").window, {std::nullopt, "anything"}));
  // The other windows are told of the closing although they listen to nothing: this script is
  // upkeep for the page, not an event.
  const std::vector<std::string> upkeep{window_closed_script("b")};
  EXPECT_EQ(scripts("a"), upkeep);
  EXPECT_EQ(scripts("c"), upkeep);
  EXPECT_TRUE(scripts("b").empty());
}

TEST_F(EventHubTest, EachDocumentHasItsOwnRecordAndARestoredOneGetsItsBack) {
  const std::string close = system_name("close-requested");
  auto& main = at_shown("main", "http://127.0.0.1/listens");
  // Keeps both id and address, so that this very document can be shown again later.
  const shell::PageDocument listening = main.window->document();
  listen("main", close, "main");

  // Asks the window to close and reports whether a listener prevented it. This tests the effect of
  // the record, next to the direct lookup in the loop.
  const auto close_is_kept = [&] {
    shell::CloseAsked asked;
    main.window->on_change(asked);
    return asked.cancel.cancelled();
  };
  enum class Show { kNothingNew, kCommitOnly, kFreshDocument, kListeningDocument };
  struct Step {
    const char* what;
    Show show;
    bool kept_open;
  };
  // The steps build on each other, so their order matters. All documents share one address, which
  // shows that the id selects the record: the same address with a new id starts empty, and the old
  // id brings its listener back.
  const Step steps[] = {
      {"the listening document", Show::kNothingNew, true},
      {"committed, before the new document says who it is", Show::kCommitOnly, false},
      {"a fresh document starts empty", Show::kFreshDocument, false},
      {"the listening document restored", Show::kListeningDocument, true},
      {"a fresh load at the same address", Show::kFreshDocument, false},
  };
  for (const auto& step : steps) {
    if (step.show == Show::kCommitOnly) {
      // Between the commit and the new document's id there is no record to use, so the previous
      // document's listener must not keep the window open.
      main.window->on_change(shell::DocumentShown{{shell::kNoDocumentYet, listening.address}});
    } else if (step.show == Show::kFreshDocument) {
      qelvo::testing::show_document(*main.window, listening.address);
    } else if (step.show == Show::kListeningDocument) {
      main.window->on_change(shell::DocumentShown{listening});
    }
    EXPECT_EQ(hub_.has_page_listener(*main.window, {"main", close}), step.kept_open) << step.what;
    EXPECT_EQ(close_is_kept(), step.kept_open) << step.what;
  }

  // Past what any engine can still restore, the oldest documents are forgotten.
  for (int i = 0; i < 20; ++i) qelvo::testing::show_document(*main.window, "http://127.0.0.1/");
  // The id is the one that worked in the restore step above, but twenty newer documents have
  // pushed its record out, so the close goes through.
  main.window->on_change(shell::DocumentShown{listening});
  EXPECT_FALSE(close_is_kept());
}

TEST_F(EventHubTest, CommandsOfAReplacedDocumentReachNeitherTheNextPageNorItsRecord) {
  const std::string close = system_name("close-requested");
  auto& main = at_shown("main", "http://127.0.0.1/old");
  const shell::DocumentId old_document = main.window->document().id;
  const uint32_t kept = listen("main", close, "main");
  main.owner->on_ui = false;
  // The old page's commands reach the UI thread only once the next page is shown.
  main.owner->before_post = [&] {
    // Swaps the page only while the old document is shown, in the gap between the command being
    // issued and its script being run.
    if (main.window->document().id == old_document) {
      qelvo::testing::show_document(*main.window, "http://127.0.0.1/new");
    }
  };
  clear_scripts();

  struct Case {
    const char* what;
    EventCommand command;
  };
  const Case cases[] = {
      {"listen", ListenCommand{close, "main", 7}},
      {"unlisten", UnlistenCommand{close, kept}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The previous case left the new document showing, so the old one is put back before the next
    // command.
    main.window->on_change(shell::DocumentShown{{old_document, "http://127.0.0.1/old"}});
    clear_scripts();
    // The command still succeeds even though its page has gone: nothing is sent to the new page
    // and no error is reported.
    EXPECT_TRUE(hub_.run(c.command, main.window, old_document).ok());
    EXPECT_TRUE(scripts("main").empty());
    // The lookup goes by the document shown now, the new one, so a listener recorded for the wrong
    // page would be found here.
    EXPECT_FALSE(hub_.has_page_listener(*main.window, {"main", close}));
  }
  // The old document's own record is as it was: one listener, still there.
  main.window->on_change(shell::DocumentShown{{old_document, "http://127.0.0.1/old"}});
  EXPECT_TRUE(hub_.has_page_listener(*main.window, {"main", close}));
}

}  // namespace
}  // namespace qelvo::bridge
