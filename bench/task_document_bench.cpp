// Loading a large task document and walking it as the window and the worker do, against
// RapidJSON's bare parse of the same bytes already in memory.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <unistd.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>

#include "document/task_document.h"

namespace {

constexpr std::size_t TaskCount = 100000;

// About 10 MB: 100,000 tasks with a description, a command and a few members nobody reads.
std::string MakeDocument() {
  std::string json = R"({"title":"Benchmark","description":"Many tasks","canclose":true,)";
  json += R"("tasks":[)";
  for (std::size_t i = 0; i < TaskCount; ++i) {
    const std::string n = std::to_string(i);
    if (i != 0) {
      json += ',';
    }
    json += R"({"id":)" + n + R"(,"description":"Task )" + n + R"( copies its output",)" +
            R"("command":"sh -c \"cp -r /srv/out/)" + n + R"( /srv/stage/\"","weight":1.25})";
  }
  json += "]}";
  return json;
}

class DocumentFile {
 public:
  DocumentFile()
      : bytes_(MakeDocument()),
        path_((std::filesystem::temp_directory_path() /
               ("velmora_bench_" + std::to_string(::getpid()) + ".json"))
                  .string()) {
    std::ofstream out(path_, std::ios::binary);
    out.write(bytes_.data(), static_cast<std::streamsize>(bytes_.size()));
  }
  ~DocumentFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  DocumentFile(const DocumentFile&) = delete;
  DocumentFile& operator=(const DocumentFile&) = delete;
  const std::string& Bytes() const { return bytes_; }
  const std::string& Path() const { return path_; }

 private:
  std::string bytes_;
  std::string path_;
};

const DocumentFile& File() {
  static const DocumentFile file;
  return file;
}

void LoadAndWalk(benchmark::State& state) {
  const DocumentFile& file = File();
  for (auto _ : state) {
    velmora::TaskDocument doc;
    if (!doc.LoadFromFile(file.Path()) || !doc.IsUsable()) {
      state.SkipWithError("load failed");
      break;
    }
    const velmora::DocNode tasks = doc.ArrayMember("tasks");
    std::size_t length = 0;
    for (std::size_t i = 0; i < tasks.Count(); ++i) {
      const velmora::DocNode task = tasks.Item(i);
      if (task.IsTask()) {
        length += task.ReadText("description").size() + task.ReadText("command").size();
      }
    }
    benchmark::DoNotOptimize(length);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.Bytes().size()));
}

void BareParse(benchmark::State& state) {
  const DocumentFile& file = File();
  for (auto _ : state) {
    rapidjson::Document doc;
    doc.Parse(file.Bytes().data(), file.Bytes().size());
    if (doc.HasParseError()) {
      state.SkipWithError("parse failed");
      break;
    }
    benchmark::DoNotOptimize(doc.IsObject());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.Bytes().size()));
}

}  // namespace

BENCHMARK(BareParse)->Unit(benchmark::kMillisecond);
BENCHMARK(LoadAndWalk)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
