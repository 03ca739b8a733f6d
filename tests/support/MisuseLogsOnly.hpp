// For tests of what a release build does on misuse (a log line, the call refused): while one of
// these lives, misuse logs and goes on in debug builds too.
#pragma once

#include "engine/base/Misuse.hpp"

namespace testsupport {

class MisuseLogsOnly {
public:
    MisuseLogsOnly() : was_(engine::misuseStops()) { engine::setMisuseStops(false); }
    ~MisuseLogsOnly() { engine::setMisuseStops(was_); }
    MisuseLogsOnly(const MisuseLogsOnly&) = delete;
    MisuseLogsOnly& operator=(const MisuseLogsOnly&) = delete;

private:
    bool was_;
};

}  // namespace testsupport
