/*
 * Turns each reported event into one JSON object on its own line of the output stream. The
 * handlers pack their arguments under fixed keys and hand them to write, which adds the frame
 * number and the clocks.
 */
#include "app/trace.h"

namespace app {

void TraceWriter::write(const char* event, engine::Json fields) {
    engine::Json line = engine::Json::object();
    line["frame"] = world_.frame_count();
    line["time"] = world_.time();
    line["real"] = world_.real_time();
    line["event"] = event;
    // Merged last, so a field called "frame", "time", "real" or "event" would overwrite the value
    // set above.
    line.update(fields);
    // Names and log lines come from data: replace bad UTF-8 rather than throw mid-run.
    out_ << line.dump(-1, ' ', false, engine::Json::error_handler_t::replace) << '\n';
}

void TraceWriter::scene_started(const std::string& name) {
    write("scene", {{"name", name}});
}

void TraceWriter::logged(const std::string& line) {
    write("log", {{"text", line}});
}

void TraceWriter::sound(const std::string& clip, const std::string& object) {
    write("sound", {{"clip", clip}, {"object", object}});
}

void TraceWriter::url(const std::string& url, bool opened) {
    write("url", {{"url", url}, {"opened", opened}});
}

void TraceWriter::message(const std::string& target, const std::string& name,
                          std::optional<std::int32_t> arg) {
    engine::Json fields = {{"target", target}, {"name", name}};
    // Without an argument the key is left out, which keeps that case apart from an argument of 0.
    if (arg) fields["arg"] = *arg;
    write("message", std::move(fields));
}

void TraceWriter::stats(const engine::Json& summary) {
    write("stats", summary);
}

} // namespace app
