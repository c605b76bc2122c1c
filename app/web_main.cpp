// dollroom in the browser: the page (web/page/) loads this program, which starts the game on a
// canvas that fills the page; the browser then calls one frame per animation frame.
//
// The page drives the lifecycle and looks into the game through a few C functions:
//   dollroom_pause() / dollroom_resume()  the page was hidden / shown again
//   dollroom_trace()   the trace lines (docs/trace-format.md) since the last call, one a line
//   dollroom_dump()    the live scene as JSON (as the script command "dump" writes it)
//   dollroom_point(path)  "[x, y]": the page point over an object (as "click PATH" aims), or "null"
//   dollroom_insets(left, top, right, bottom)  the screen's safe-area insets (CSS pixels) changed
//   dollroom_frames_drawn()  frames drawn so far (none while nothing on screen changes)
#include "app/options.h"
#include "app/program.h"
#include "app/script.h"
#include "app/trace.h"

#include <emscripten.h>
#include <emscripten/eventloop.h>
#include <emscripten/html5.h>

#include <cmath>
#include <iostream>
#include <memory>
#include <sstream>

namespace {

std::unique_ptr<app::Program> program;
std::ostringstream trace_lines;
std::unique_ptr<app::TraceWriter> page_trace;
std::string answer; // what the last query returned, kept alive for the page to read

// The page's hooks (web/page/page.js).
EM_JS(void, page_first_frame, (), {
    if (Module.onFirstFrame) Module.onFirstFrame();
});
EM_JS(void, page_start_failed, (const char* why), {
    if (Module.onStartFailed) Module.onStartFailed(UTF8ToString(why));
});
EM_JS(void, page_start_progress, (double made), {
    if (Module.onStartProgress) Module.onStartProgress(made);
});

bool drawn = false;
// While nothing on screen can change, the game asks the browser for no animation frames: the loop
// sleeps until an event is queued (input, a resize, the context back), a page hook wants it, or
// the first sequence is due.
bool sleeping = false;
long wake_timer = 0;

void wake() {
    if (!sleeping) return;
    sleeping = false;
    if (wake_timer) emscripten_clear_timeout(wake_timer);
    wake_timer = 0;
    emscripten_resume_main_loop();
}

// The program's start (SDL, the first scene built and checked): in the first animation frame, a
// task of its own after the runtime's (the package of assets laid out, the program instantiated).
bool start() {
    app::Options options;
    // The window is the canvas at the size the page laid it out (CSS pixels); SDL draws it at the
    // device's pixel ratio and follows its resizes.
    double w = 0, h = 0;
    if (emscripten_get_element_css_size("#canvas", &w, &h) == EMSCRIPTEN_RESULT_SUCCESS && w >= 1 && h >= 1) {
        options.width = static_cast<int>(std::lround(w));
        options.height = static_cast<int>(std::lround(h));
    }
    options.assets = "/assets";
    options.spread_start = true;
    std::string error;
    program = app::Program::start(options, error);
    if (!program) {
        std::cerr << "dollroom: " << error << "\n";
        page_start_failed(error.c_str());
        return false;
    }
    page_trace = std::make_unique<app::TraceWriter>(trace_lines, program->world());
    program->add_sink(*page_trace);
    program->backend().set_waker(wake);
    return true;
}

void frame(void*) {
    if (!program) {
        if (!start()) emscripten_cancel_main_loop();
        return;
    }
    if (!program->frame()) {
        emscripten_cancel_main_loop();
        // Bad data in a scene built after the first, or no renderer: said as a failed start is.
        if (!program->failure().empty()) {
            std::cerr << "dollroom: " << program->failure() << "\n";
            page_start_failed(program->failure().c_str());
        }
        return;
    }
    if (!drawn) page_start_progress(program->start_progress());
    if (!drawn && program->frames_drawn() > 0) {
        drawn = true;
        page_first_frame();
    }
    double idle = program->may_wait();
    if (idle <= 1.0 / 60) return;
    sleeping = true;
    emscripten_pause_main_loop();
    if (idle < 24 * 3600)
        wake_timer = emscripten_set_timeout([](void*) { wake_timer = 0, wake(); }, idle * 1000, nullptr);
}

} // namespace

extern "C" {

EMSCRIPTEN_KEEPALIVE void dollroom_pause() {
    if (program) program->pause();
}

EMSCRIPTEN_KEEPALIVE void dollroom_resume() {
    if (program) program->resume();
    wake();
}

// Frames drawn so far (a frame that would show just what is on screen is not drawn).
EMSCRIPTEN_KEEPALIVE double dollroom_frames_drawn() {
    return program ? static_cast<double>(program->frames_drawn()) : 0;
}

EMSCRIPTEN_KEEPALIVE const char* dollroom_trace() {
    answer = trace_lines.str();
    trace_lines.str({});
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* dollroom_dump() {
    answer = program ? program->world().dump().dump() : "null";
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE const char* dollroom_point(const char* path) {
    answer = "null";
    if (program)
        if (engine::Object* o = app::find_object(program->world(), path))
            if (auto p = app::screen_point(program->world(), *o))
                answer = "[" + std::to_string(p->x) + ", " + std::to_string(p->y) + "]";
    return answer.c_str();
}

EMSCRIPTEN_KEEPALIVE void dollroom_insets(double left, double top, double right, double bottom) {
    if (program)
        program->world().backend().set_insets({static_cast<float>(left), static_cast<float>(top),
                                               static_cast<float>(right), static_cast<float>(bottom)});
    wake();
}

} // extern "C"

int main() {
    emscripten_set_main_loop_arg(frame, nullptr, 0, 1);
    return 0;
}
