// Real command lines for the worker's test with RunCommand, as this system writes them (as
// the contents of JSON strings, escaped), and what they give.
#pragma once

#include <string>

namespace velmora::task_walker_test {

struct RealCommands {
  std::string TwoLines;  // prints two lines, exits with 0
  std::string TwoLinesOutput;
  std::string ExitThree;    // exits with 3
  std::string Missing;      // a program that does not exist
  std::string MissingText;  // part of its start error's message
  std::string Last;         // prints "last", exits with 0
  std::string LastOutput;
};

RealCommands RealCommandsOfThisSystem();

}  // namespace velmora::task_walker_test
