// Peak resident memory of this process around one piece of work, for tests that show hostile input
// cannot make us allocate much. libpng and other C libraries allocate with malloc, which the
// counting allocator does not see; the kernel's high-water mark (VmHWM) does, and Linux lets a
// process reset it (writing "5" to /proc/self/clear_refs). Each test runs in its own process, so the
// mark is this test's alone.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace testsupport {

// A field of /proc/self/status in KiB ("VmHWM", "VmRSS"), or nullopt.
inline std::optional<long> procStatusKib(const char* field) {
    std::FILE* f = std::fopen("/proc/self/status", "r");
    if (!f) return std::nullopt;
    char line[256];
    std::optional<long> value;
    std::size_t n = std::strlen(field);
    while (std::fgets(line, sizeof line, f)) {
        if (std::strncmp(line, field, n) == 0 && line[n] == ':') {
            value = std::strtol(line + n + 1, nullptr, 10);
            break;
        }
    }
    std::fclose(f);
    return value;
}

// Resets the high-water mark to the present resident size; false where the kernel does not allow it.
inline bool resetPeakResident() {
    std::FILE* f = std::fopen("/proc/self/clear_refs", "w");
    if (!f) return false;
    bool ok = std::fputs("5", f) >= 0;
    ok = std::fclose(f) == 0 && ok;
    return ok;
}

// How far the resident size rose above where it stood when the probe was made, in MiB.
class PeakGrowth {
public:
    PeakGrowth() : ok_(resetPeakResident()), start_(procStatusKib("VmRSS").value_or(0)) {}
    bool available() const { return ok_ && start_ > 0; }
    long mib() const { return (procStatusKib("VmHWM").value_or(0) - start_) / 1024; }

private:
    bool ok_;
    long start_;
};

}  // namespace testsupport
