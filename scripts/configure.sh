# Sourced by demo.sh, test.sh and bench.sh: one build directory ($BUILD,
# default build/) configured with the same compile flags by all three, so
# that running them one after another builds the library once. The
# benchmark is built only when a script asks for it (VOREL_BENCH=ON); the
# tests and the demo always (the library's own default builds neither).
# CMAKE_ARGS adds options (CI's sanitizer and Debug builds use their own
# build directories).
BUILD=${BUILD:-build}
vorel_configure() {
  cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVOREL_WERROR=ON -DVOREL_BUILD_TESTS=ON \
    -DVOREL_BUILD_BENCH="${VOREL_BENCH:-OFF}" ${CMAKE_ARGS:-} >/dev/null
}
