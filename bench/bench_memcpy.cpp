// Reference line: a plain copy of an 8-bit 4:2:2 image at each frame size
// the codec benchmarks use.
#include <benchmark/benchmark.h>

#include <cstring>
#include <vector>

static void MemcpyImage(benchmark::State& state, size_t width, size_t height) {
  const size_t bytes = width * height * 2u;
  std::vector<unsigned char> src(bytes, 0x80), dst(bytes);
  for (auto _ : state) {
    std::memcpy(dst.data(), src.data(), bytes);
    benchmark::DoNotOptimize(dst.data());
    benchmark::ClobberMemory();
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
}

static void BM_Memcpy2vuy1080(benchmark::State& state) { MemcpyImage(state, 1920, 1080); }
static void BM_Memcpy2vuy2160(benchmark::State& state) { MemcpyImage(state, 3840, 2160); }
BENCHMARK(BM_Memcpy2vuy1080);
BENCHMARK(BM_Memcpy2vuy2160);
