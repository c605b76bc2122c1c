// What a run records outside the world: the trace (JSON lines, docs/trace-format.md) and the
// debug log file. Both are EventSinks the program adds to the world.
#pragma once

#include "engine/world.h"

#include <ostream>

namespace app {

// One JSON object a line: frame, time (game seconds), real (real seconds), event, and the
// event's own keys.
class TraceWriter : public engine::EventSink {
  public:
    TraceWriter(std::ostream& out, const engine::World& world) : out_(out), world_(world) {}

    void scene_started(const std::string& name) override;
    void logged(const std::string& line) override;
    void sound(const std::string& clip, const std::string& object) override;
    void url(const std::string& url, bool opened) override;
    void message(const std::string& target, const std::string& name,
                 std::optional<std::int32_t> arg) override;
    // The closing line of a run with --stats: event "stats" with the statistics' keys.
    void stats(const engine::Json& summary);

  private:
    void write(const char* event, engine::Json fields);
    std::ostream& out_;
    const engine::World& world_;
};

// The debug log, a line at a time, flushed so that it survives a crash.
class LogFile : public engine::EventSink {
  public:
    explicit LogFile(std::ostream& out) : out_(out) {}
    void logged(const std::string& line) override { out_ << line << std::endl; }

  private:
    std::ostream& out_;
};

} // namespace app
