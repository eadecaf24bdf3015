// The window layer's page channel: which frames pass, which document they
// come from, and the two scripts that send them.
#include "shell/page_channel.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

namespace qelvo::shell {
namespace {

const std::string kA = "00000000000000a1";
const std::string kB = "00000000000000b2";

std::string frame(const std::string& document, char kind, const std::string& text = "") {
  return document + kind + text;
}

// What one frame turned into, as a line a table can hold.
std::string outcome_text(const DocumentGate::Outcome& outcome) {
  if (const auto* shown = std::get_if<DocumentShown>(&outcome)) {
    std::ostringstream out;
    out << "shown " << std::hex << shown->document.id << " at " << shown->document.address;
    return out.str();
  }
  if (const auto* text = std::get_if<std::string>(&outcome)) return "message " + *text;
  return "dropped";
}

struct Step {
  const char* commit;  // a commit at this address first, or null
  std::string frame;
  std::string expected;
};

void play(DocumentGate& gate, const std::vector<Step>& steps) {
  for (const auto& step : steps) {
    if (step.commit) {
      EXPECT_EQ(outcome_text(gate.committed(step.commit)),
                std::string("shown 0 at ") + step.commit);
    }
    EXPECT_EQ(outcome_text(gate.receive(step.frame)), step.expected) << step.frame;
  }
}

TEST(DocumentGate, OnlyTheShownDocumentIsHeardAndItIsJudgedByItsCommit) {
  DocumentGate gate;
  play(gate, {
                 {nullptr, frame(kA, 'm', "early"), "dropped"},
                 {"https://remote.test/", frame(kA, 'd'), "shown a1 at https://remote.test/"},
                 {nullptr, frame(kA, 'm', "{\"cmd\":\"x\"}"), "message {\"cmd\":\"x\"}"},
                 {nullptr, frame(kA, 'd'), "dropped"},
                 // A redirect to the service commits; the old page keeps
                 // posting until the new one says who it is.
                 {"https://service.test/", frame(kA, 'm', "greet"), "dropped"},
                 {nullptr, frame(kB, 'd'), "shown b2 at https://service.test/"},
                 {nullptr, frame(kA, 'm', "late"), "dropped"},
                 {nullptr, frame(kB, 'm', "hello"), "message hello"},
                 // Back from the back-forward cache: the old page, as itself,
                 // at the address it was committed at now.
                 {"https://remote.test/", frame(kA, 'd'), "shown a1 at https://remote.test/"},
                 {nullptr, frame(kB, 'm', "gone"), "dropped"},
             });
}

// A second document claiming the window while one is shown (a popup that
// reached our channel, say) would take over the service's address and
// silence the service's own document.
TEST(DocumentGate, AnotherDocumentCannotClaimTheWindowWhileOneIsShown) {
  const std::string kC = "00000000000000c3";
  DocumentGate gate;
  play(gate,
       {
           {"https://service.test/", frame(kA, 'd'), "shown a1 at https://service.test/"},
           {nullptr, frame(kB, 'd'), "dropped"},
           {nullptr, frame(kB, 'm', "from b"), "dropped"},
           {nullptr, frame(kA, 'm', "from a"), "message from a"},
           // A document this window showed before may come back without
           // a commit (an engine that restores from its cache silently).
           {"https://service.test/next", frame(kC, 'd'), "shown c3 at https://service.test/next"},
           {nullptr, frame(kB, 'd'), "dropped"},
           {nullptr, frame(kA, 'd'), "shown a1 at https://service.test/next"},
           {nullptr, frame(kC, 'm', "from c"), "dropped"},
       });
}

TEST(DocumentGate, ADocumentSetAsideIsNotHeardUntilItSaysWhoItIsAgain) {
  DocumentGate gate;
  gate.committed("https://service.test/a");
  EXPECT_EQ(outcome_text(gate.receive(frame(kA, 'd'))), "shown a1 at https://service.test/a");
  EXPECT_EQ(outcome_text(gate.set_aside()), "shown 0 at https://service.test/a");
  EXPECT_EQ(outcome_text(gate.receive(frame(kA, 'm', "x"))), "dropped");
  EXPECT_EQ(outcome_text(gate.receive(frame(kA, 'd'))), "shown a1 at https://service.test/a");
  EXPECT_EQ(outcome_text(gate.receive(frame(kA, 'm', "y"))), "message y");
}

TEST(DocumentGate, MalformedFramesAreDropped) {
  for (const std::string& bad : {
           std::string(),
           kA,
           frame(kA, 'x', "text"),
           frame("00000000000000A1", 'm', "upper-case id"),
           frame("0000000000000a1", 'm', "short id"),
           frame("-000000000000a1", 'd'),
           frame("0000000000000000", 'd'),
       }) {
    DocumentGate gate;
    gate.committed("https://service.test/");
    gate.receive(frame(kA, 'd'));
    EXPECT_EQ(outcome_text(gate.receive(bad)), "dropped") << bad;
  }
}

// WebView2 names each message's sender: the document being left, which
// still posts after the commit, cannot take the window with an invented id.
TEST(DocumentGate, WhereTheEngineNamesTheSenderOnlyTheCommittedAddressSaysItIsShown) {
  DocumentGate gate;
  gate.committed("https://service.test/");
  EXPECT_EQ(outcome_text(gate.receive(frame(kB, 'd'), "https://old.test/page")), "dropped");
  EXPECT_EQ(outcome_text(gate.receive(frame(kA, 'd'), "https://service.test/")),
            "shown a1 at https://service.test/");
}

#ifdef QELVO_NODE_EXECUTABLE
}  // namespace
}  // namespace qelvo::shell
#include <unistd.h>
namespace qelvo::shell {
namespace {

// Syntax only: the Windows script has no engine here (the Linux ones are
// checked beside their backend).
TEST(ChannelScripts, WindowsScriptParsesAsJavaScript) {
  std::ifstream in(std::filesystem::path(QELVO_SOURCE_DIR) / "src/shell/win32/webview2_ipc.js",
                   std::ios::binary);
  std::ostringstream source;
  source << in.rdbuf();
  const std::string script = fill_channel_script(source.str());
  EXPECT_EQ(script.find("__QELVO_CONST_"), std::string::npos);
  const auto file = std::filesystem::temp_directory_path() /
                    ("qelvo_channel_script_" + std::to_string(::getpid()) + ".js");
  std::ofstream(file, std::ios::binary) << script;
  const std::string command =
      std::string("\"") + QELVO_NODE_EXECUTABLE + "\" --check \"" + file.string() + "\"";
  EXPECT_EQ(std::system(command.c_str()), 0);
  std::filesystem::remove(file);
}
#endif

}  // namespace
}  // namespace qelvo::shell
