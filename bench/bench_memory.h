// The resident memory of the benchmark process, for the rows that must keep it flat.
#pragma once

#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>

namespace benchmemory {

inline double ResidentMB() {
  long pages = 0, resident = 0;
  if (FILE* f = std::fopen("/proc/self/statm", "r")) {
    if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
    std::fclose(f);
  }
  return double(resident) * double(sysconf(_SC_PAGESIZE)) / 1e6;
}

// The page faults the process has taken so far that needed no disk read.
inline double MinorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return double(usage.ru_minflt);
}

}  // namespace benchmemory
