# Sourced by scripts/run and scripts/bench: the optimised build they share, so that the
# benchmarks measure the program users run. Configures it into the folder given first,
# with the further CMake options given after it.
brevix_configure_optimised() {
  local build=$1
  shift
  cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DBREVIX_SANITIZE=OFF -DBREVIX_TESTS=OFF "$@"
}
