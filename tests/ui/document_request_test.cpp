// When a window run asks the user for its task document, and how the chosen one is handed on:
// the document's loader and the other options read the arguments as before.
#include "ui/document_request.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/command_line.h"
#include "document/document_source.h"

namespace velmora {
namespace {

using Arguments = std::vector<std::string>;

TEST(DocumentRequest, AsksOnlyWhenTheJsonOptionIsGivenEmpty) {
  struct Case {
    Arguments Given;
    bool Asks;
  };
  const std::vector<Case> cases = {
      {{"velmora", "--json="}, true},  // the menu's "--json=%f" without a file
      {{"velmora", "-j", ""}, true},
      {{"velmora", "--console", "--json="}, true},
      {{"velmora", "--json=", "--json=tasks.json"}, true},  // the first occurrence wins
      {{"velmora"}, false},                                 // no option: nothing asked
      {{"velmora", "--json=tasks.json"}, false},
      {{"velmora", "-j"}, false},            // a short form without its value
      {{"velmora", "--json"}, false},        // a long form without "=" is no option
      {{"velmora", "-l", "--json="}, true},  // each option is read on its own, as the loader does
      {{"velmora", "demo", "--json="}, false},  // the demonstration needs no document
      {{"velmora", "--json=tasks.json", "--json="}, false},
  };
  for (const Case& c : cases) {
    std::string line;
    for (const std::string& argument : c.Given) {
      line += " [" + argument + "]";
    }
    EXPECT_EQ(AsksForDocument(c.Given), c.Asks) << line;
  }
}

TEST(DocumentRequest, TheChosenDocumentIsTheOneLoadedAndTheOtherOptionsStay) {
  const Arguments given = {"velmora", "-l", "debug", "--report=run.json", "-j", ""};
  const std::string chosen = "/home/user/my tasks/setup=1.json";
  const Arguments arguments = WithChosenDocument(given, chosen);
  EXPECT_EQ(DocumentSourceOf(arguments).FileName, chosen);
  EXPECT_FALSE(DocumentSourceOf(arguments).Demo);
  EXPECT_FALSE(AsksForDocument(arguments));
  EXPECT_EQ(ReadCommandLineOption(arguments, "loglevel", "l", ""), "debug");
  EXPECT_EQ(ReadCommandLineOption(arguments, "report", "", ""), "run.json");
  EXPECT_EQ(arguments.front(), "velmora");
}

}  // namespace
}  // namespace velmora
