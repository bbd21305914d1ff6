// The simulated base decompressor's frames: a sequence begun on a
// decompressor instance (its work function, Initialize once per instance,
// Preflight), then frames, each in a per-frame record of the size the
// instance declared (16-byte aligned, filled with 0xA5) through BeginBand,
// DrawBand and EndBand. DrawBand runs inline, as the decompressor's
// draw-band request, or through the work function on worker threads of the
// sequence's own; up to 33 frames stay in flight (a frame is ended when a
// new one needs its place, or when the sequence finishes). The frames run in
// the order they are handed over. A frame may come through a data-loading
// function of the base's own, which serves the frame's bytes a chunk at a
// time from fresh blocks of exactly the chunk's size.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/host_control.h"

namespace vorel::platform {

inline constexpr int kMaxFramesInFlight = 33;

// The data-loading function of a frame: the chunk size handed to BeginBand,
// and the call (1: the starting call with a null pointer) that answers
// `status` instead of 0; 0 for none. That call leaves the data pointer null
// unless it reports the end of the data (-39) on the frame's last chunk,
// which it serves.
struct DataLoading {
  int32_t bufferSize = 4096;
  int failingCall = 0;
  int16_t status = VOREL_HOST_END_OF_DATA;
};

struct BaseFrame {
  const char* codecData;     // the host's bytes of the frame
  size_t hostBytes;          // how many the host holds (the loader serves no more)
  int32_t dataSize;          // written into the description's dataSize
  void* baseAddr;
  int32_t rowBytes;
  uint32_t pixelFormat;      // the destination pixel map's
  const DataLoading* loading = nullptr;
  uint32_t conditionFlags = 1;
};

struct BaseFrameResult {
  int32_t begin = 0;
  int32_t draw = 0;  // 0 when not drawn
  int32_t end = 0;
  bool drawn = false;
  int16_t cmpCount = 0;   // the destination pixel map's after BeginBand
  uint8_t frameType = 0;
  std::vector<int32_t> loads;  // byte counts asked of the data-loading function (0: the starting call)
  bool startedWithNull = false;  // the first call passed a null data pointer
};

class BaseSequence {
 public:
  // workers 0: DrawBand inline; else that many threads run the work function.
  BaseSequence(VorelInstance decompressor, int workers, int maxInFlight);
  ~BaseSequence();  // finishes the frames in flight
  BaseSequence(const BaseSequence&) = delete;
  BaseSequence& operator=(const BaseSequence&) = delete;

  // The work function, Initialize (once per instance: its declared record
  // size is kept in the instance) and Preflight with these parameters,
  // which every frame's parameters then copy; Preflight's result (or the
  // first failure before it).
  int32_t Begin(VorelDecompressParams& params);
  // Runs a frame's BeginBand and, when it succeeded, its DrawBand (inline,
  // or queued to a worker); the frame's index.
  size_t Frame(const BaseFrame& frame);
  // Ends every frame in flight, oldest first, each once its draw is done.
  void Finish();
  const BaseFrameResult& Result(size_t frame) const { return results_[frame]; }
  // The per-frame record of a frame in flight (null once it is ended).
  const void* RecordOf(size_t frame) const;

 private:
  struct Flight;
  static int16_t Load(char** data, int32_t bytes, void* refCon);
  void EndOldest();
  void Work();

  VorelInstance decompressor_;
  int maxInFlight_;
  int32_t recordSize_ = 0;
  VorelWorkFunction work_ = nullptr;
  void* reference_ = nullptr;
  VorelDecompressParams params_{};
  std::deque<BaseFrameResult> results_;  // stable while workers write them
  std::deque<std::unique_ptr<Flight>> inFlight_;
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Flight*> queue_;
  bool stopping_ = false;
  std::vector<std::thread> workers_;
};

}  // namespace vorel::platform
