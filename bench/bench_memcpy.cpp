// Reference line: a plain copy of a 1920x1080 8-bit 4:2:2 image.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

static void BM_Memcpy2vuy1080(benchmark::State& state) {
  const size_t bytes = 1920u * 1080u * 2u;
  std::vector<unsigned char> src(bytes, 0x80), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_Memcpy2vuy1080);
