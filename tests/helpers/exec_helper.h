// The platform's part of the test helper (exec_helper.cpp): its standard streams, its
// arguments, sleeping, and the steps that only make sense on one platform.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace velmora::exec_helper {

enum class Stream { Output, Error };

// Writes every byte; ends the helper with status 90 when the stream fails.
void WriteAll(Stream stream, const char* data, std::size_t size);
// One read of standard input; 0 at its end or on failure.
std::size_t ReadInput(char* buffer, std::size_t size);
void CloseInput();
void SleepMilliseconds(unsigned long long milliseconds);
std::string Environment(const std::string& name);
// The arguments after the program's name, as UTF-8.
std::vector<std::string> Arguments(int argc, char** argv);

// Runs the platform step args[i] (its argument, if any, is args[i + 1]; i is moved past
// what the step used). False when the step is not one of the platform's.
bool PlatformStep(const std::vector<std::string>& args, std::size_t& i);

}  // namespace velmora::exec_helper
