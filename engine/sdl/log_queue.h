// The SDL backend's own messages (a missing image, no sound device): handed to whoever set_log()
// named, or kept until someone is named.
#pragma once

#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class LogQueue {
  public:
    void say(const std::string& line) {
        if (log_)
            log_(line);
        else
            pending_.push_back(line);
    }

    // Names where messages go from here; those kept so far go there at once.
    void set(std::function<void(const std::string&)> log) {
        log_ = std::move(log);
        if (!log_) return;
        for (auto& line : pending_)
            log_(line);
        pending_.clear();
    }

  private:
    std::function<void(const std::string&)> log_;
    std::vector<std::string> pending_;
};

} // namespace engine
