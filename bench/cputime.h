#pragma once
// CPU time as the benchmarks measure it: the machine may be busy with other work, wall time alone would mislead.

#include <sys/resource.h>

namespace crvn::bench {

/// User and system CPU seconds of this process (RUSAGE_SELF), the calling thread (RUSAGE_THREAD) or this
/// process's ended children (RUSAGE_CHILDREN).
inline double CpuSeconds(int who = RUSAGE_SELF)
{
    rusage ru{};
    ::getrusage(who, &ru);
    return double(ru.ru_utime.tv_sec + ru.ru_stime.tv_sec) + double(ru.ru_utime.tv_usec + ru.ru_stime.tv_usec) / 1e6;
}

} // namespace crvn::bench
