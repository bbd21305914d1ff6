// The simulated base decompressor's frames (platform/base_sequence.h).
#include "platform/base_sequence.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/state.h"

namespace vorel::platform {
namespace {

// Drives a decompressor instance through whole frames by sending it the host's requests. Begin
// must come first: it fetches the work function, the record size and the parameters that Frame
// copies into a Flight, the heap block holding all one frame needs. Frame sends BeginBand, then
// draws inline or queues the Flight for Work on a worker thread. EndOldest waits for that draw,
// sends EndBand and frees the record, while the outcome stays in results_. lock_ guards the queue,
// the done flags and stopping_.
constexpr size_t kRecordAlignment = 16;
constexpr unsigned char kRecordFill = 0xA5;

int32_t Send(VorelInstance instance, int16_t selector, std::initializer_list<uintptr_t> params) {
  const std::vector<uintptr_t> slots(params);
  return VorelHostCall(instance, selector, slots.size(), slots.data());
}
template <class T>
uintptr_t Slot(T* pointer) {
  return reinterpret_cast<uintptr_t>(pointer);
}

}  // namespace

// The frame is copied, but codecData and loading still point to the caller's data, which must
// outlive the frame's draw.
struct BaseSequence::Flight {
  BaseFrame frame;
  BaseFrameResult* result;
  VorelDecompressParams params;
  VorelSubCodecDecompressRecord record{};
  unsigned char* frameRecord = nullptr;
  // The data-loading function's state: calls made, bytes served, the block
  // of the last chunk.
  int calls = 0;
  size_t served = 0;
  std::unique_ptr<char[]> chunk;
  // True from the start, so a frame drawn inline or refused by BeginBand is never waited for; only
  // queueing clears it.
  bool done = true;
};

BaseSequence::BaseSequence(VorelInstance decompressor, int workers, int maxInFlight)
    : decompressor_(decompressor), maxInFlight_(std::clamp(maxInFlight, 1, kMaxFramesInFlight)) {
  // Started in the body, when every member the threads use is constructed.
  for (int i = 0; i < workers; ++i) workers_.emplace_back([this] { Work(); });
}

BaseSequence::~BaseSequence() {
  Finish();
  {
    std::lock_guard<std::mutex> guard(lock_);
    // Set under the lock, so a worker between testing its condition and going to sleep cannot miss
    // the wake-up.
    stopping_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : workers_) t.join();
}

int32_t BaseSequence::Begin(VorelDecompressParams& params) {
  // Workers read work_ and reference_ without the lock, so no frame may be queued while these
  // change.
  Finish();
  if (const int32_t r = Send(decompressor_, VOREL_DECOMPRESSOR_GET_MP_WORK_FUNCTION, {Slot(&work_), Slot(&reference_)}))
    return r;
  int32_t declared;
  {
    State& s = TheState();
    Guard guard(s.lock);
    declared = decompressor_->frameRecordSize;
  }
  // Zero means not yet initialized. A failed Initialize leaves it zero, so the next Begin asks
  // again.
  if (declared == 0) {
    VorelDecompressCapabilities capabilities{};
    if (const int32_t r = Send(decompressor_, VOREL_DECOMPRESSOR_INITIALIZE, {Slot(&capabilities)})) return r;
    declared = capabilities.decompressRecordSize;
    State& s = TheState();
    Guard guard(s.lock);
    decompressor_->frameRecordSize = declared;
  }
  recordSize_ = declared;
  const int32_t preflight = Send(decompressor_, VOREL_DECOMPRESSOR_PREFLIGHT, {Slot(&params)});
  // Copied after Preflight, so the frames inherit what it wrote into params, even when it failed.
  params_ = params;
  return preflight;
}

int16_t BaseSequence::Load(char** data, int32_t bytes, void* refCon) {
  auto* f = static_cast<Flight*>(refCon);
  const int call = ++f->calls;
  f->result->loads.push_back(bytes);
  if (call == 1) f->result->startedWithNull = data == nullptr;
  const bool fails = call == f->frame.loading->failingCall;
  // A failing call serves nothing (the pointer is left null, so a copy of
  // its chunk would fault), but the end of the data on the last chunk.
  const bool last = f->served + static_cast<size_t>(std::max(bytes, 0)) >= static_cast<size_t>(std::max(f->frame.dataSize, 0));
  if (fails && data != nullptr && !(f->frame.loading->status == VOREL_HOST_END_OF_DATA && last)) {
    *data = nullptr;
    return f->frame.loading->status;
  }
  if (data != nullptr && bytes > 0) {
    // A fresh block of exactly the chunk, what the host holds of it and
    // zeros past that.
    f->chunk = std::make_unique<char[]>(static_cast<size_t>(bytes));
    // With 5000 host bytes and 4096 served, have is 904: a 4096-byte chunk gets 904 bytes and 3192
    // zeros.
    const size_t have = f->served < f->frame.hostBytes ? f->frame.hostBytes - f->served : 0;
    const size_t n = std::min(have, static_cast<size_t>(bytes));
    if (n != 0) std::memcpy(f->chunk.get(), f->frame.codecData + f->served, n);
    std::memset(f->chunk.get() + n, 0, static_cast<size_t>(bytes) - n);
    f->served += static_cast<size_t>(bytes);
    *data = f->chunk.get();
  }
  return fails ? f->frame.loading->status : 0;
}

size_t BaseSequence::Frame(const BaseFrame& frame) {
  // Ending one is enough, as each call adds one.
  if (static_cast<int>(inFlight_.size()) >= maxInFlight_) EndOldest();
  results_.emplace_back();
  auto flight = std::make_unique<Flight>();
  Flight& f = *flight;
  f.frame = frame;
  f.result = &results_.back();
  f.params = params_;
  f.params.conditionFlags = frame.conditionFlags;
  f.params.dstPixMap.pixelFormat = frame.pixelFormat;
  f.params.dstPixMap.baseAddr = frame.baseAddr;
  f.params.dstPixMap.rowBytes = frame.rowBytes;
  f.params.dstPixMap.cmpCount = 0;
  if (frame.loading != nullptr) f.params.bufferSize = frame.loading->bufferSize;
  // All frames share this handle, so the size written holds only until the next Frame; Load uses
  // the Flight's own copy.
  VorelHandle description = params_.imageDescription;
  if (description != nullptr && *description != nullptr && GetHandleSize(description) >= sizeof(VorelImageDescription))
    std::memcpy(*description + offsetof(VorelImageDescription, dataSize), &frame.dataSize, sizeof frame.dataSize);
  // Rounded up to a multiple of the alignment, as aligned_alloc expects: 100 gives 115 / 16 * 16 =
  // 112, and 0 gives 16.
  const size_t size = (static_cast<size_t>(std::max(recordSize_, 1)) + kRecordAlignment - 1) / kRecordAlignment *
                      kRecordAlignment;
  f.frameRecord = static_cast<unsigned char*>(std::aligned_alloc(kRecordAlignment, size));
  std::memset(f.frameRecord, kRecordFill, size);
  f.record.baseAddr = frame.baseAddr;
  f.record.rowBytes = frame.rowBytes;
  f.record.codecData = frame.codecData;
  if (frame.loading != nullptr) f.record.dataProcRecord = {&Load, &f};
  f.record.userDecompressRecord = f.frameRecord;
  f.result->begin = Send(decompressor_, VOREL_DECOMPRESSOR_BEGIN_BAND, {Slot(&f.params), Slot(&f.record), 0});
  f.result->cmpCount = f.params.dstPixMap.cmpCount;
  f.result->frameType = f.record.frameType;
  if (f.result->begin == 0) {
    f.result->drawn = true;
    if (workers_.empty()) {
      f.result->draw = Send(decompressor_, VOREL_DECOMPRESSOR_DRAW_BAND, {Slot(&f.record)});
    } else {
      std::lock_guard<std::mutex> guard(lock_);
      f.done = false;
      queue_.push_back(&f);
      wake_.notify_one();
    }
  }
  inFlight_.push_back(std::move(flight));
  return results_.size() - 1;
}

void BaseSequence::Work() {
  std::unique_lock<std::mutex> guard(lock_);
  for (;;) {
    wake_.wait(guard, [this] { return stopping_ || !queue_.empty(); });
    // Stopping alone does not end a worker: the queue is emptied first.
    if (queue_.empty()) return;
    Flight* f = queue_.front();
    queue_.pop_front();
    guard.unlock();
    const int32_t drawn = work_ == nullptr ? VOREL_HOST_BAD_ARGUMENT : work_(reference_, &f->record);
    guard.lock();
    // Result before done, both under the lock: once it is released, EndOldest may destroy the
    // Flight, so f must not be touched again.
    f->result->draw = drawn;
    f->done = true;
    // Workers and EndOldest sleep on the same condition, so waking just one could pick a worker
    // and leave EndOldest asleep.
    wake_.notify_all();
  }
}

void BaseSequence::EndOldest() {
  std::unique_ptr<Flight> f = std::move(inFlight_.front());
  inFlight_.pop_front();
  {
    std::unique_lock<std::mutex> guard(lock_);
    wake_.wait(guard, [&] { return f->done; });
  }
  f->result->end = Send(decompressor_, VOREL_DECOMPRESSOR_END_BAND, {Slot(&f->record), 0, 0});
  std::free(f->frameRecord);
}

void BaseSequence::Finish() {
  while (!inFlight_.empty()) EndOldest();
}

const void* BaseSequence::RecordOf(size_t frame) const {
  // A Flight keeps no index, so it is matched by the address of its result, which the deque never
  // moves.
  for (const auto& f : inFlight_)
    if (f->result == &results_[frame]) return f->frameRecord;
  return nullptr;
}

}  // namespace vorel::platform
