// The --help text against the man page's source and the table of the options: all must list
// the same options, the text and the page the same commands and exit statuses, and the text
// must fit an 80-column terminal.
#include "startup/usage_text.h"

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/known_options.h"

namespace {

using Entries = std::set<std::string>;

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream stream(text);
  for (std::string line; std::getline(stream, line);) {
    lines.push_back(line);
  }
  return lines;
}

std::string ReadFile(const char* path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

// One entry per term: the option names of an option line in sorted order ("--json -j"),
// otherwise the term itself.
std::string EntryOf(const std::string& term, bool options) {
  if (!options) {
    return term;
  }
  static const std::regex Name("(^|[^A-Za-z-])(--?[A-Za-z][A-Za-z-]*)");
  std::set<std::string> names;
  for (auto match = std::sregex_iterator(term.begin(), term.end(), Name);
       match != std::sregex_iterator(); ++match) {
    names.insert((*match)[2]);
  }
  std::string entry;
  for (const std::string& name : names) {
    entry += (entry.empty() ? "" : " ") + name;
  }
  return entry;
}

// The usage text's section "Options:" etc.: an entry line is indented by at most six blanks
// (continuation lines by more), and its term ends at the first run of two blanks.
Entries UsageSection(const std::string& heading, bool options) {
  Entries entries;
  bool inside = false;
  for (const std::string& line : Lines(std::string(velmora::UsageText()))) {
    if (!line.empty() && line[0] != ' ') {
      inside = line == heading;
      continue;
    }
    const std::size_t start = line.find_first_not_of(' ');
    if (inside && start != std::string::npos && start <= 6) {
      entries.insert(EntryOf(line.substr(start, line.find("  ", start) - start), options));
    }
  }
  return entries;
}

// The man page's section "# OPTIONS" etc.: entry lines start with a bold term at the margin;
// for options, the bold names in them; otherwise the bold term.
Entries ManSection(const std::string& heading, bool options) {
  static const std::regex Bold("\\*([^*]+)\\*");
  Entries entries;
  bool inside = false;
  for (const std::string& line : Lines(ReadFile(VELMORA_MAN_PAGE_SOURCE))) {
    if (line.starts_with("# ")) {
      inside = line.substr(2) == heading;
      continue;
    }
    if (!inside || !line.starts_with('*')) {
      continue;
    }
    if (!options) {
      std::smatch match;
      std::regex_search(line, match, Bold);
      entries.insert(match[1]);
      continue;
    }
    std::string names;
    for (auto match = std::sregex_iterator(line.begin(), line.end(), Bold);
         match != std::sregex_iterator(); ++match) {
      names += ' ';
      names += (*match)[1].str();
    }
    entries.insert(EntryOf(names, true));
  }
  return entries;
}

TEST(UsageText, ListsWhatTheManPageLists) {
  struct Section {
    const char* Usage;
    const char* Man;
    bool Options;
  };
  const Section sections[] = {
      {"Commands:", "COMMANDS", false},
      {"Options:", "OPTIONS", true},
      {"Exit status:", "EXIT STATUS", false},
  };
  for (const Section& section : sections) {
    SCOPED_TRACE(section.Usage);
    const Entries usage = UsageSection(section.Usage, section.Options);
    EXPECT_FALSE(usage.empty());
    EXPECT_EQ(usage, ManSection(section.Man, section.Options));
  }
}

// Every option of the command line's table, and no other.
TEST(UsageText, NamesEveryOptionOfTheTable) {
  Entries expected;
  for (const velmora::KnownOption& option : velmora::KnownOptions()) {
    std::string entry = "--" + std::string(option.Long);
    if (option.Short != '\0') {
      entry += std::string(" -") + option.Short;
    }
    expected.insert(entry);
  }
  EXPECT_EQ(UsageSection("Options:", true), expected);
}

TEST(UsageText, FitsEightyColumns) {
  const std::string text(velmora::UsageText());
  ASSERT_TRUE(text.ends_with('\n'));
  for (const std::string& line : Lines(text)) {
    EXPECT_LE(line.size(), 80U) << line;
    EXPECT_EQ(line.find('\t'), std::string::npos) << line;
    EXPECT_FALSE(line.ends_with(' ')) << line;
  }
}

}  // namespace
