/* The stand-in host platform's C control interface (installed as
 * <vorel/host_control.h>).
 *
 * The components (<vorel/components.h>) run on a small host platform of our
 * own: handles, allocations, published values, the host process, component
 * instances and their parameter blocks, component resources and the
 * pixel-format registry. Its state is process-wide, behind one reset, and
 * guarded by one lock, so any thread may call it. A host program, tests and
 * outside checks drive it through the calls below: they open a component,
 * send it requests (the VOREL_REQUEST_, VOREL_DECOMPRESSOR_,
 * VOREL_COMPRESSOR_ and VOREL_TRANSCODER_ selectors below, with the records
 * they take) and close it, make and dispose of handles, set the host
 * process, publish values, make an operation fail, and read what is left
 * alive.
 *
 * Results are platform codes: 0 for success, negative for an error, and
 * 0x80008002 for a request a component does not implement, which as the
 * int32_t it is returned as is negative too (-2147450878). Only CAN_DO (1),
 * VERSION (0x280), BUSY (1 while a PRE_COMPRESS or BAND_COMPRESS runs) and
 * what a decompressor passes on from its base or from the host's data-loading
 * function answer a positive value.
 */
#ifndef VOREL_HOST_CONTROL_H
#define VOREL_HOST_CONTROL_H

#include <stddef.h>
#include <stdint.h>

#if defined(VOREL_BUILDING_LIBRARY) && !defined(_WIN32)
#define VOREL_HOST_API __attribute__((visibility("default")))
#else
#define VOREL_HOST_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* Four-character code from a string literal: VOREL_FOURCC('T','u','l','3'). */
#define VOREL_FOURCC(a, b, c, d) \
  (((uint32_t)(uint8_t)(a) << 24) | ((uint32_t)(uint8_t)(b) << 16) | ((uint32_t)(uint8_t)(c) << 8) | (uint32_t)(uint8_t)(d))

/* Codes the platform itself answers with. */
#define VOREL_HOST_OK 0
/* -50 answers: a null or closed instance or parameter block; more slots than
 * VOREL_MAX_PARAMETERS, or fewer than the request takes; a null pointer
 * argument (DRAW_BAND answers -8972 instead); an unusable description or
 * frame (null, short of its 86 bytes of fixed fields, a width or height below
 * 1, an odd width for the "Tul2" transcoder); a size past 2^31 - 1; a
 * settings list that is empty (its master pointer null), of a wrong size or
 * with a wrong first key; a BEGIN_BAND without a frame (dataSize below 0, or
 * no codecData and no data-loading function, or one with a bufferSize below
 * 1); a transcoder's dataSize other than its source frame's, or a smaller
 * source; a request out of turn (a CONVERT without a sequence, a PREFLIGHT
 * while frames are in flight). */
#define VOREL_HOST_BAD_ARGUMENT (-50)
#define VOREL_HOST_OUT_OF_MEMORY (-108)
#define VOREL_HOST_RESOURCE_NOT_FOUND (-192)
#define VOREL_HOST_NO_VALUE (-5551) /* a published value that is not there */
#define VOREL_HOST_NO_PROCESS (-600) /* the process query fails */
#define VOREL_HOST_NO_COMPONENT (-3000) /* no component of that type and subtype */
#define VOREL_HOST_NOT_REGISTERED (-8981) /* the pixel-format registry refuses a record */
#define VOREL_HOST_NO_EXTENSION (-8971) /* an image description has no such extension */
#define VOREL_HOST_NO_RESOURCE_FILE (-193) /* no open resource file of that reference number */
#define VOREL_HOST_NOT_A_CONTROL (-30596) /* a dialog item that is not a control */
#define VOREL_HOST_BAD_SELECTOR ((int32_t)0x80008002u)

/* A handle: a pointer to a master pointer, which points to the handle's
 * bytes, or is null for an empty handle (one with no bytes at all, which the
 * settings requests refuse with -50). VorelHostNewHandle(0) makes a handle
 * of 0 bytes, not an empty one: its master pointer is not null. */
typedef char** VorelHandle;

/* A component instance, opened by the host or by a component. */
typedef struct VorelInstanceRecord* VorelInstance;

/* Parameter block of one request: the selector, a signed 16-bit number, at
 * byte 2; then one pointer-sized slot per parameter, in the request's
 * order. paramSize is the number of slot bytes in use. */
#define VOREL_MAX_PARAMETERS 12
typedef struct VorelParameters {
  uint8_t flags;
  uint8_t paramSize;
  int16_t selector;
  uint32_t reserved;
  uintptr_t params[VOREL_MAX_PARAMETERS];
} VorelParameters;

/* A component's entry point: every request of an instance, with the
 * instance's storage (null until its Open has set one). */
typedef int32_t (*VorelEntryPoint)(VorelParameters* params, void* storage);

/* A component resource: type, id and bytes. A string list ("STR#") holds a
 * 16-bit big-endian count and then length-prefixed strings. */
typedef struct VorelResource {
  uint32_t type;
  int16_t id;
  uint32_t size;
  const void* bytes;
} VorelResource;

/* What the host knows of a component: its type, subtype, entry point and
 * resources (in place of a bundle's resource file). */
typedef struct VorelComponent {
  const char* name;
  uint32_t type;
  uint32_t subtype;
  VorelEntryPoint entry;
  const VorelResource* resources;
  size_t resourceCount;
} VorelComponent;

/* The operations that can be made to fail. */
typedef enum VorelHostOperation {
  VOREL_OP_ALLOCATE = 0,       /* a component's heap allocation: null */
  VOREL_OP_NEW_HANDLE,         /* a new handle: null, MemError -108 */
  VOREL_OP_READ_VALUE,         /* reading a published value: VOREL_HOST_NO_VALUE */
  VOREL_OP_PROCESS_QUERY,      /* the host-process query: VOREL_HOST_NO_PROCESS */
  VOREL_OP_OPEN_INSTANCE,      /* opening a component instance: -108 */
  VOREL_OP_GET_RESOURCE,       /* loading a component resource or a dialog's item list: -108 */
  VOREL_OP_GET_STRING,         /* an indexed string of a string list: -108 */
  VOREL_OP_SET_PIXEL_FORMAT,   /* registering a pixel-format record: VOREL_HOST_NOT_REGISTERED */
  VOREL_OP_NEW_DICTIONARY,     /* a new mutable dictionary: null */
  VOREL_OP_NEW_NUMBER,         /* a new number: null */
  VOREL_OP_GROW_HANDLE,        /* a handle made larger: unchanged, MemError -108 */
  VOREL_OP_COUNT
} VorelHostOperation;

/* What is alive: component allocations, handles, dictionaries and numbers,
 * component instances (the base decompressor's among them), components'
 * resource files left open and dialogs. */
typedef struct VorelHostCounters {
  int64_t allocations;
  int64_t handles;
  int64_t registryObjects;
  int64_t instances;
  int64_t resourceFiles;
  int64_t dialogs;
} VorelHostCounters;

/* Back to the state after loading: no published value but the media
 * framework's version "qtim" = 0x07000000, host process "????" with an
 * empty name, processor speed 0, no registered pixel formats beyond the
 * built-in ones, no failure set, the base decompressor available and
 * answering 0, its log empty, the host's own resource file current with no
 * error pending, no dialog script and an empty dialog log. Everything still alive is released and the
 * counters restart at 0. */
VOREL_HOST_API void VorelHostReset(void);

/* The host process's creator code and name (at most 255 bytes kept). */
VOREL_HOST_API void VorelHostSetProcess(uint32_t creator, const char* name);
VOREL_HOST_API void VorelHostSetProcessorSpeed(int32_t speed);

/* Publish, remove and read a process-wide value; reading answers
 * VOREL_HOST_NO_VALUE and leaves *value alone when there is none. */
VOREL_HOST_API void VorelHostPublish(uint32_t selector, int32_t value);
VOREL_HOST_API void VorelHostRemove(uint32_t selector);
VOREL_HOST_API int32_t VorelHostRead(uint32_t selector, int32_t* value);

/* The nth use of the operation from now on fails once (n = 1: the next);
 * n = 0 clears it. */
VOREL_HOST_API void VorelHostFailNth(VorelHostOperation operation, uint32_t n);

VOREL_HOST_API VorelHostCounters VorelHostGetCounters(void);

/* Opens an instance of a component: its Open request (selector -1, the new
 * instance as parameter). On an error its Close request follows (with
 * whatever storage Open left) and the instance is gone. */
VOREL_HOST_API int32_t VorelHostOpen(const VorelComponent* component, VorelInstance* instance);

/* Sends a request with count parameters (each a pointer-sized slot). */
VOREL_HOST_API int32_t VorelHostCall(VorelInstance instance, int16_t selector, size_t count,
                                     const uintptr_t* params);

/* Its Close request (selector -2, the instance as parameter); the instance
 * is gone whatever the answer, which is returned. */
VOREL_HOST_API int32_t VorelHostClose(VorelInstance instance);

/* Requests: the selectors a host sends with VorelHostCall, each with its
 * parameter slots in order (a slot holds a pointer, or an integer of the
 * type named, of which the handler takes the low bits; "-" marks a slot
 * that is not read). A request sent with fewer slots than it takes answers
 * -50. Which component answers which request, and how, is told in
 * <vorel/components.h>.
 *
 * Every component:
 *   OPEN        (VorelInstance self), sent by VorelHostOpen
 *   CLOSE       (VorelInstance self), sent by VorelHostClose
 *   CAN_DO      (int16_t selector): 1 when the component (or a
 *               decompressor's base) answers it, else 0
 *   VERSION     (): the component's version
 *   REGISTER    refused (0x80008002)
 *   TARGET      (VorelInstance target)
 * Decompressors and compressors:
 *   GET_CODEC_INFO (VorelCodecInfo* info) */
#define VOREL_REQUEST_OPEN (-1)
#define VOREL_REQUEST_CLOSE (-2)
#define VOREL_REQUEST_CAN_DO (-3)
#define VOREL_REQUEST_VERSION (-4)
#define VOREL_REQUEST_REGISTER (-5)
#define VOREL_REQUEST_TARGET (-6)
#define VOREL_REQUEST_GET_CODEC_INFO 0x000

/* Decompressors:
 *   UNREGISTER           refused (0x80008002)
 *   GET_MP_WORK_FUNCTION (VorelWorkFunction* work, void** reference)
 *   GET_COMPRESSED_IMAGE_SIZE (VorelHandle description, - data, - bufferSize,
 *                        - dataProc, int32_t* dataSize)
 *   REQUEST_GAMMA_LEVEL  (int32_t sourceGamma, int32_t destinationGamma,
 *                        int32_t* canMatch)
 *   GET_SOURCE_DATA_GAMMA_LEVEL (int32_t* gamma)
 *   PREFLIGHT            (VorelDecompressParams* params)
 *   INITIALIZE           (VorelDecompressCapabilities* capabilities)
 *   BEGIN_BAND           (VorelDecompressParams* params,
 *                        VorelSubCodecDecompressRecord* record, - flags)
 *   DRAW_BAND            (VorelSubCodecDecompressRecord* record)
 *   END_BAND             (VorelSubCodecDecompressRecord* record, - result,
 *                        - flags) */
#define VOREL_DECOMPRESSOR_UNREGISTER (-7)
#define VOREL_DECOMPRESSOR_GET_MP_WORK_FUNCTION (-8)
#define VOREL_DECOMPRESSOR_GET_COMPRESSED_IMAGE_SIZE 0x008
#define VOREL_DECOMPRESSOR_REQUEST_GAMMA_LEVEL 0x028
#define VOREL_DECOMPRESSOR_GET_SOURCE_DATA_GAMMA_LEVEL 0x029
#define VOREL_DECOMPRESSOR_PREFLIGHT 0x200
#define VOREL_DECOMPRESSOR_INITIALIZE 0x201
#define VOREL_DECOMPRESSOR_BEGIN_BAND 0x202
#define VOREL_DECOMPRESSOR_DRAW_BAND 0x203
#define VOREL_DECOMPRESSOR_END_BAND 0x204

/* Compressors:
 *   GET_COMPRESSION_TIME (VorelPixMapHandle source, const VorelRect* sourceRect,
 *                        - depth, uint32_t* spatialQuality,
 *                        uint32_t* temporalQuality, uint32_t* time)
 *   GET_MAX_COMPRESSION_SIZE (- source, const VorelRect* sourceRect, - depth,
 *                        - quality, int32_t* size)
 *   PRE_COMPRESS         (VorelCompressParams* params)
 *   BAND_COMPRESS        (VorelCompressParams* params)
 *   BUSY                 (- sequence)
 *   REQUEST_SETTINGS     (VorelHandle settings, - rect, - filterProc)
 *   GET_SETTINGS         (VorelHandle settings)
 *   SET_SETTINGS         (VorelHandle settings)
 *   GET_SETTINGS_AS_TEXT (VorelHandle* text) */
#define VOREL_COMPRESSOR_GET_COMPRESSION_TIME 0x001
#define VOREL_COMPRESSOR_GET_MAX_COMPRESSION_SIZE 0x002
#define VOREL_COMPRESSOR_PRE_COMPRESS 0x003
#define VOREL_COMPRESSOR_BAND_COMPRESS 0x004
#define VOREL_COMPRESSOR_BUSY 0x007
#define VOREL_COMPRESSOR_REQUEST_SETTINGS 0x00B
#define VOREL_COMPRESSOR_GET_SETTINGS 0x00C
#define VOREL_COMPRESSOR_SET_SETTINGS 0x00D
#define VOREL_COMPRESSOR_GET_SETTINGS_AS_TEXT 0x01A

/* Image transcoders:
 *   BEGIN_SEQUENCE       (VorelHandle sourceDescription,
 *                        VorelHandle* codedDescription, - data,
 *                        int64_t dataSize: the source frame's bytes)
 *   CONVERT              (const void* source, int64_t sourceSize, void** frame,
 *                        int32_t* frameSize)
 *   DISPOSE_DATA         (void* frame)
 *   END_SEQUENCE         () */
#define VOREL_TRANSCODER_BEGIN_SEQUENCE 0x001
#define VOREL_TRANSCODER_CONVERT 0x002
#define VOREL_TRANSCODER_DISPOSE_DATA 0x003
#define VOREL_TRANSCODER_END_SEQUENCE 0x004

/* The simulated base decompressor ("imdc", "base"): whether it can be
 * opened, its can-do answer per selector (0 unless set; a decompressor's
 * CanDo reads an answer other than 1 as 0), the answer to every request
 * passed on to it (0 unless set), and its log of requests. */
VOREL_HOST_API void VorelHostSetBaseAvailable(int available);
VOREL_HOST_API void VorelHostSetBaseCanDo(int16_t selector, int32_t answer);
VOREL_HOST_API void VorelHostSetBaseAnswer(int32_t answer);

/* An image description: the fixed fields in the processor's byte order (86
 * bytes, dataSize at byte 44), then its extensions inside the same handle,
 * so that a copy of the handle copies them: each a big-endian 32-bit size
 * (8 + its data), a big-endian type and the data. idSize counts the fixed
 * fields and every extension. */
#pragma pack(push, 2)
typedef struct VorelImageDescription {
  int32_t idSize;
  uint32_t cType;
  int32_t resvd1;
  int16_t resvd2;
  int16_t dataRefIndex;
  int16_t version;
  int16_t revisionLevel;
  uint32_t vendor;
  uint32_t temporalQuality;
  uint32_t spatialQuality;
  int16_t width;
  int16_t height;
  int32_t hRes;
  int32_t vRes;
  int32_t dataSize;
  int16_t frameCount;
  unsigned char name[32];
  int16_t depth;
  int16_t clutID;
} VorelImageDescription;
#pragma pack(pop)

/* A new description handle (counted as a handle, disposed of by the host
 * with VorelHostDisposeHandle) with the fixed fields zero but idSize,
 * cType, width, height and a depth of 24; null when no handle can be made. */
VOREL_HOST_API VorelHandle VorelHostNewImageDescription(uint32_t codecType, int16_t width, int16_t height);

/* Handles of the host's own (a settings list, a description) and those a
 * request hands it (GetSettingsAsText's text, a transcoder's coded
 * description, sqU's copy; not Preflight's format list, which stays the
 * decompressor's: <vorel/components.h> says whose each is):
 * VorelHostNewHandle makes one of `size` zero-filled bytes (counted as a
 * handle; null when none can be made, VOREL_OP_NEW_HANDLE),
 * VorelHostGetHandleSize gives its size in bytes (0 for a null handle or
 * one not alive), VorelHostDisposeHandle releases it (nothing for a null
 * handle or one not alive). */
VOREL_HOST_API VorelHandle VorelHostNewHandle(size_t size);
VOREL_HOST_API size_t VorelHostGetHandleSize(VorelHandle handle);
VOREL_HOST_API void VorelHostDisposeHandle(VorelHandle handle);

/* A rectangle in 16-bit coordinates: its width is right - left, its height
 * bottom - top. */
typedef struct VorelRect {
  int16_t top;
  int16_t left;
  int16_t bottom;
  int16_t right;
} VorelRect;

/* A pixel map and a port: the base address is the host's, and the platform
 * never reads through it. A pixel-map handle is a pointer to the host's
 * pointer to its pixel map. */
typedef struct VorelPixMap {
  void* baseAddr;
  int32_t rowBytes;
  uint32_t pixelFormat;
  int32_t gamma; /* 16.16 */
  int16_t cmpCount;
  VorelRect bounds;
} VorelPixMap;
typedef VorelPixMap** VorelPixMapHandle;
typedef struct VorelPort {
  VorelPixMap* pixMap;
} VorelPort;

/* The image layer's capabilities record of a decompression or a
 * compression. */
typedef struct VorelCodecCapabilities {
  int32_t flags;
  int16_t wantedPixelSize;
  int16_t extendWidth;
  int16_t extendHeight;
  int16_t bandMin;
  int16_t bandInc;
  int16_t pad;
  uint32_t time;
  int32_t flags2;
} VorelCodecCapabilities;

/* The decompression parameters, the fields a decompressor's preflight
 * reads (imageDescription, capabilities, accuracy, frameTime,
 * finalDestinationPort) and writes (wantedDestinationPixelTypes: a handle of
 * 32-bit pixel-format codes ending with 0, the decompressor's own, which
 * its Close disposes of; preferredOffscreenPixelSize), and
 * those its begin-band request reads (imageDescription: width, height,
 * dataSize, "Drov"; bufferSize: the chunk size of a data-loading function;
 * conditionFlags: bit 0 on a frame's first band, without which the frame is
 * not prepared; dstPixMap's pixelFormat) and writes (dstPixMap's cmpCount). */
typedef struct VorelDecompressParams {
  VorelHandle imageDescription;
  VorelCodecCapabilities* capabilities;
  uint32_t accuracy;
  void* frameTime;
  VorelPort* finalDestinationPort;
  VorelHandle wantedDestinationPixelTypes;
  int16_t preferredOffscreenPixelSize;
  int32_t bufferSize;
  uint32_t conditionFlags;
  VorelPixMap dstPixMap;
} VorelDecompressParams;

/* The compression parameters, the fields a compressor's sequence setup
 * (PreCompress) reads (imageDescription, capabilities, the source pixel map
 * srcPixMap held in the record) and writes (capabilities, the description's
 * name and qualities, srcPixMap.cmpCount, wantedSourcePixelType), and those
 * its frame coding (BandCompress) reads (imageDescription, srcPixMap's
 * baseAddr, rowBytes, pixelFormat and gamma, data, conditionFlags) and
 * writes (the frame into data; the description's dataSize, and on the
 * first frame its extensions, its name and, in a family compressor, its
 * cType; srcPixMap.cmpCount). */
typedef struct VorelCompressParams {
  VorelHandle imageDescription;
  VorelCodecCapabilities* capabilities;
  VorelPixMap srcPixMap;
  uint32_t wantedSourcePixelType;
  void* data;              /* the coded buffer (frame coding) */
  uint32_t conditionFlags; /* bit 0 first band, bit 2 first frame */
} VorelCompressParams;

/* A host's data-loading function: called with a null data pointer and 0
 * bytes to start, then with the address of a data pointer and a byte count,
 * after which, on 0, that many bytes are readable at the pointer (which the
 * function may move); -39 reports the end of the data. */
#define VOREL_HOST_END_OF_DATA (-39)
typedef int16_t (*VorelDataProc)(char** data, int32_t bytes, void* refCon);
typedef struct VorelDataProcRecord {
  VorelDataProc dataProc;
  void* dataRefCon;
} VorelDataProcRecord;

/* The base decompressor's record of one frame, handed to a decompressor's
 * three frame requests: the destination, the coded data as the host has it,
 * the data-loading function (or null), the frame's own per-frame record
 * (userDecompressRecord: a block of the decompressRecordSize bytes
 * Initialize declared, not of its recordSize; 16-byte aligned), and the
 * frame type the begin-band request writes. */
typedef struct VorelSubCodecDecompressRecord {
  void* baseAddr;
  int32_t rowBytes;
  const char* codecData;
  VorelDataProcRecord dataProcRecord;
  void* userDecompressRecord;
  uint8_t frameType;
} VorelSubCodecDecompressRecord;

/* What a decompressor declares at Initialize: recordSize (byte 0), the
 * size of this capabilities record itself (32, written where the host left
 * 0); decompressRecordSize (byte 4), the size of the per-frame record, the
 * block every frame's userDecompressRecord points to (16,456 bytes; 4,144
 * for "Tul4": allocate what it says, never recordSize); whether it decodes
 * asynchronously (canAsync, byte 8) and whether it is multi-buffer aware
 * (multiBufferAware, byte 19). */
typedef struct VorelDecompressCapabilities {
  int32_t recordSize;
  int32_t decompressRecordSize;
  uint8_t canAsync;
  uint8_t reserved1[10];
  uint8_t multiBufferAware;
  uint8_t reserved2[12];
} VorelDecompressCapabilities;

/* A decompressor's draw-band procedure (its storage and the per-frame
 * record) and the base decompressor's work function that runs it. */
typedef int32_t (*VorelDrawBandProc)(void* storage, void* decompressRecord);
typedef int32_t (*VorelWorkFunction)(void* reference, void* decompressRecord);

/* The draw procedure and storage a decompressor handed to the base
 * instance through its work-function request: 0, or -50 when the instance
 * is not a live base decompressor (both null until the request). */
VOREL_HOST_API int32_t VorelHostBaseDrawProcedure(VorelInstance base, VorelDrawBandProc* proc, void** storage);

typedef struct VorelBaseRequest {
  int16_t selector;
  uint8_t count;
  uintptr_t params[4]; /* the first four slots */
} VorelBaseRequest;
/* Number of logged requests; copies the one at index when index is below. */
VOREL_HOST_API size_t VorelHostBaseLog(size_t index, VorelBaseRequest* request);

/* Resource files. The host's own file (reference number 1, holding no
 * resources) is current at the start; a component's file, opened for an
 * instance, holds its component's resources, takes the next reference
 * number (2, 3, ... counting from the last reset) and becomes current, and
 * closing the current file makes the host's own current again. The
 * Resource Manager's last result answers every call on files (0, or
 * VOREL_HOST_NO_RESOURCE_FILE) and a dialog's load (0, or the load's
 * failure); a test sets a result pending with VorelHostSetResError. */
VOREL_HOST_API void VorelHostSetResError(int16_t error);

/* Dialogs, a data model: a dialog is built from its item list, a "DITL"
 * resource of its id in the current resource file, laid out as a string
 * list (a 16-bit big-endian item count, then each item as the length of what
 * follows) whose entries hold the item's kind and then its text (never
 * shown). Items are numbered from 1 in list order. Buttons and
 * two-state controls are controls, whose value lies in 0 to 1 (a value
 * set is pinned into that range) and whose highlight is the last part code
 * set (0 active, 254 dimmed); a plain item (a label, a frame) is not a
 * control. */
#define VOREL_ITEM_BUTTON 1
#define VOREL_ITEM_TWO_STATE 2
#define VOREL_ITEM_PLAIN 3
#define VOREL_DIALOG_MAX_ITEMS 32

/* The items the next modal-dialog calls report hit, in order (replacing any
 * script left); once they are used up every call reports item 2. */
VOREL_HOST_API void VorelHostScriptDialog(const int16_t* items, size_t count);

/* A dialog as a modal-dialog call found it, before it reported its item:
 * its resource id, default and cancel items, whether its window is shown
 * and its port the current one, its item count and its first
 * VOREL_DIALOG_MAX_ITEMS items (item n at index n - 1; a plain item's value
 * and highlight are 0). */
typedef struct VorelDialogItemState {
  uint8_t kind;
  int16_t value;
  int16_t hilite;
} VorelDialogItemState;
typedef struct VorelDialogState {
  int16_t resourceId;
  int16_t defaultItem;
  int16_t cancelItem;
  uint8_t shown;
  uint8_t portCurrent;
  int16_t itemCount;
  VorelDialogItemState items[VOREL_DIALOG_MAX_ITEMS];
} VorelDialogState;
/* Number of modal-dialog calls logged; copies the one at index when index
 * is below. */
VOREL_HOST_API size_t VorelHostDialogLog(size_t index, VorelDialogState* state);

#ifdef __cplusplus
}
#endif

#endif /* VOREL_HOST_CONTROL_H */
