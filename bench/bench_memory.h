// The resident memory of the benchmark process, for the rows that must keep it flat.
#pragma once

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

}  // namespace benchmemory
