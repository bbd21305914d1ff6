/* The component layer (installed as <vorel/components.h>): the 21 component
 * entry points, the components' records and the helpers of the layer. The
 * bundle (libvorel_components, pkg-config vorel_components, CMake
 * vorel::components) holds the components, the stand-in platform and its
 * own copy of the codec, and exports only what this header and
 * <vorel/host_control.h> declare.
 *
 * Eight decompressors (Qd_, generic, and Qd0 to Qd6), eight compressors
 * (Qe_, generic, and Qe0 to Qe6) and five image transcoders (Qt2 to Qt6),
 * each serving one codec type (the generic pair, of codec type 0 in
 * VorelComponentAt and "Tul0" in descriptions and settings, serves every
 * coding). A host reaches them through the stand-in platform
 * (<vorel/host_control.h>, which names the requests and their parameter
 * slots): VorelComponentAt(i) names the component, its entry point and its
 * resources, VorelHostOpen opens an instance, VorelHostCall sends it a
 * request, VorelHostClose closes it. Every request below is built.
 *
 * Every component answers OPEN, CLOSE, CAN_DO (1 for a request it answers
 * itself), VERSION (0x280) and TARGET, and refuses REGISTER with
 * 0x80008002. A decompressor answers GET_CODEC_INFO (a 72-byte
 * VorelCodecInfo), GET_MP_WORK_FUNCTION, GET_COMPRESSED_IMAGE_SIZE (the
 * description's dataSize), REQUEST_GAMMA_LEVEL,
 * GET_SOURCE_DATA_GAMMA_LEVEL, PREFLIGHT, INITIALIZE, BEGIN_BAND, DRAW_BAND,
 * END_BAND and 0x205 and 0x206 (0), refuses UNREGISTER, and passes every
 * other selector to its base decompressor; its CAN_DO asks the base about
 * every selector it does not answer itself (REGISTER and UNREGISTER
 * included), reading an answer other than 1 as 0. A compressor answers
 * GET_CODEC_INFO, GET_COMPRESSION_TIME, GET_MAX_COMPRESSION_SIZE,
 * PRE_COMPRESS, BAND_COMPRESS, BUSY, REQUEST_SETTINGS, GET_SETTINGS,
 * SET_SETTINGS and GET_SETTINGS_AS_TEXT; 0x00A, 0x011, 0x012, 0x014 to
 * 0x018 and 0x01B to 0x022 answer -8962 (and CAN_DO 1 for them) when sent
 * with their slots, with fewer -50 as every request: 9 slots for 0x00A, 5
 * for 0x011, 1 for 0x012, 4, 10, 6, 1 and 4 for 0x014 to 0x018, 1, 1, 6,
 * 2, 1, 3, 3 and 1 for 0x01B to 0x022. Every other selector answers
 * 0x80008002.
 * A transcoder answers BEGIN_SEQUENCE, CONVERT, DISPOSE_DATA and
 * END_SEQUENCE, every other selector 0x80008002. It codes the frames of a
 * sequence from one source pixel format as they are stored: "Tul5" (Qt2)
 * "v410"; "Tul2" (Qt3) "v408" and "r408"; "Tul6" (Qt4) "v210", "v216" and
 * "Y216"; "Tul3" (Qt5) "2vuy", "yuvs" and the codes sf0 folds to them;
 * "Tul4" (Qt6) "yuvu" and "yuv2". BEGIN_SEQUENCE reads of the source
 * description (a handle of at least its 86 bytes of fixed fields) its
 * cType, the source format (folded as sf0 folds it), its width and height
 * (at least 1, and an even width for "Tul2"), for "Tul2" its depth (32:
 * alpha) and its "fiel" and "sgbt" extensions, not its dataSize field. Its
 * dataSize argument must be the source frame's size exactly: height rows of
 * 4 x width bytes ("v410", "v408", "r408"), 4 x ((width + 1) / 2) ("2vuy",
 * "yuvs", "yuvu"), 8 x ((width + 1) / 2) ("v216", "Y216") or 128 x ((width
 * + 47) / 48) ("v210": rows of whole 128-byte blocks, more than
 * <vorel/codec_api.h> asks). Otherwise it answers -50 with
 * *codedDescription null. A format the transcoder does not code is not
 * refused there: it takes the row of the transcoder's own formats (for
 * "Tul6" that of "v216"), and each CONVERT then answers -8972.
 * CONVERT codes a frame from the source (at least that size, on a 4-byte
 * boundary: off one the encoder's warning gives -8972) into a block it
 * allocates of its coding's CodingBufferSize answer (the same at the
 * largest sizes, where the answer wraps) + 40 bytes, -8972 when the frame
 * does not fit in it; *frameSize, as the coded description's dataSize, is
 * the frame's bytes counted as BAND_COMPRESS counts dataSize. It answers
 * -50 (no sequence, a null argument, a smaller source) and -108 (no
 * block) with *frame null; once made, the block is handed back through
 * *frame also when CONVERT then fails (-8972, -8969), and DISPOSE_DATA
 * frees it. A failed CONVERT writes neither *frameSize nor the coded
 * description's dataSize, which keeps the last good frame's (before one,
 * the source description's, as BEGIN_SEQUENCE copied it).
 *
 * Coding frames through a compressor: GET_MAX_COMPRESSION_SIZE for the
 * frame's rectangle gives the bytes of a coded buffer: 40 (the header and the
 * 20 bytes after the coded data) + the largest CodingBufferSize answer at
 * codingIndex 0 to 3 of the compressor's family and of those it codes some
 * sources in ("Tul7": "Tul1"; "Tul5": "Tul2", "Tul6" and "Tul3"; "Tul2" and
 * "Tul6": "Tul3"), or -50 where that passes 2^31 - 1. So "Tul2", "Tul5" and
 * "Tul6" also count another family's 4:2:2 codings with alpha ("C82p",
 * "C82i", "CA2p", "CA2i"), which they never write. The generic compressor
 * counts, while its codec type names no family, every coding its encoder
 * writes: all but those four, which it never chooses; once it names one, that
 * family's at every index. At the largest sizes those answers have wrapped,
 * each step of its formula modulo 2^32 as <vorel/codec_api.h> describes: each
 * coding keeps to its own answer, and a frame that does not fit in it ends
 * BAND_COMPRESS with -8972, storing nothing past the buffer. So at some sizes
 * a coding codes no frame: "Tul7" at depth 32 at 16384 x 8192 answers
 * 537,003,052, and every frame it codes in "ARGX" ends -8972 ("ARGX" keeps to
 * its wrapped 134,349,828 bytes, below the fewest its frames take:
 * <vorel/codec_api.h>, CodingBufferSize).
 * PRE_COMPRESS takes a VorelCompressParams with a description
 * (VorelHostNewImageDescription of the compressor's codec type, "Tul0" for
 * the generic one; depth 24, or 32 to keep an alpha sample), a
 * capabilities record and the source pixel map, and writes the source
 * format it asks for into wantedSourcePixelType;
 * BAND_COMPRESS codes one frame a call (one band a frame) from srcPixMap
 * into data, with conditionFlags 5 on the first frame (first band, first
 * frame: the description is completed) and 1 after it. The frame is the
 * first dataSize bytes of data, dataSize the description's: (wordPos x 32
 * + bitPos + 7) / 8 of the encoder's end cursor, 20 bytes more than the
 * length <vorel/codec_api.h> gives the frame, as hosts store frames (for a
 * frame answering 0, the bytes after the last coded word are zero; past
 * dataSize, data may hold what the encoder left there).
 * A frame without both bits before the instance has completed a description
 * (a first frame sent with 1) is still coded into data (progressive unless
 * "Scan" is 2; the bytes after its last coded word are not cleared) and
 * answers -108 with its dataSize written (with verification on, every
 * compressor but "Tul4" answers -8972, dataSize not written), the description
 * left as PRE_COMPRESS made it: no extensions (no "Drov", so decompressors
 * refuse it with -8971), no coding name, no cType of the coding chosen. A
 * later sequence of the instance keeps the coding of the last description
 * completed: a first frame sent with 1 there answers 0 and leaves the new
 * description bare as well.
 * BAND_COMPRESS answers -8972 for every status of the codec's encoder but
 * 0, its warnings among them (16 and 17 for the source, 20 for data),
 * although the frame was coded: give data on a 4-byte boundary, and the
 * pixel map's baseAddr and rowBytes on the boundary of its pixel format
 * (<vorel/codec_api.h>, "Images"): of the formats a compressor codes, 2
 * bytes for "b48r" and 4 bytes for every other.
 * BAND_COMPRESS codes the source in the pixel format its pixel map names on
 * that frame (the first frame chooses the coding from it), whatever
 * PRE_COMPRESS asked for: give it wantedSourcePixelType, which it codes but
 * for "V210", "uyvy" and the Windows "V422" read little-endian (every
 * compressor) and "UYVY" ("Tul4"), -8972. A format outside the compressor's
 * choice of codings ends with -8972: among them 16, "L555", "L565", 24,
 * "24BG", "ABGR", "RGBA" and "BGRA", for which PRE_COMPRESS asks for 32 (the
 * generic compressor answers -108 to 24, "24BG", "ABGR" and "BGRA"; "Tul4"
 * asks for "yuvu", and answers "RGBA" with -8972), and in "Tul4" every
 * format but "yuvu" and "yuv2".
 * A family compressor writes the codec type of the coding it chose into the
 * description's cType, which may be another family's: "Tul7" codes the
 * 8-bit R'G'B' sources 32 and "VRGB" in the 8-bit R'G'B' codings (" RGB",
 * " rGB", and with an alpha sample "ARGB", "ArGB") and writes "Tul1";
 * "Tul5" codes "v408", "VUYA" and "r408" as "Tul2", "v210", "v216" and "Y216"
 * as "Tul6" and the 8-bit 4:2:2 layouts as "Tul3"; "Tul2" and "Tul6" code the
 * 8-bit 4:2:2 layouts as "Tul3". A host picks the decompressor from cType
 * after the first BAND_COMPRESS (or takes the generic one, Qd_).
 * The scan a compressor codes is its "Scan" setting (SET_SETTINGS: 1
 * progressive, 2 interlaced); while that is 0, as OPEN leaves it, the
 * instance's first frame chooses it from the field count of the
 * description's "fiel" extension and keeps it: 1 gives progressive
 * frames, 2 interlaced ones, and without "fiel" (or with another count)
 * "Tul0", "Tul7" and "Tul1" code progressive frames and "Tul5", "Tul2",
 * "Tul6", "Tul3" and "Tul4" interlaced ones. A progressive frame predicts
 * each row from the row above too: a decompressor keeps that row itself,
 * a caller of <vorel/codec_api.h> decoding the frame must give a row
 * buffer (its family's ImageBufferSize).
 *
 * A compressor's settings (a settings list, "Settings lists" below):
 * GET_SETTINGS makes the list hold one record for each setting the
 * compressor keeps (the handle resized to them alone), in this order:
 *   its codec type ("Tul0" for the generic compressor): verification, on
 *     when non-zero: BAND_COMPRESS decodes each frame again and compares
 *     it with the source (-8969 for a difference); OPEN leaves 0;
 *   "Vect" (kept only while the instance record's mmxAvailable is non-zero,
 *     which OPEN sets from IsMMXAvailable(): 1 on every processor the codec
 *     runs on): the vector routines allowed when non-zero; OPEN leaves 1;
 *   "Scan": 0 chosen by the first frame, 1 progressive, 2 interlaced (see
 *     above); OPEN leaves 0;
 *   and but for "Tul4": "Dest": 0 refuses (-8972) a source deeper than
 *     the compressor's codings (for the generic compressor, one of more
 *     than 10 significant bits), non-zero codes its top bits; OPEN leaves 1;
 *   "Vide": the Y'CbCr matrix of the family compressors' R'G'B'
 *     conversions (0 ITU-R BT.601, 1 BT.709, 2 SMPTE 240M, any other
 *     BT.601; the generic compressor converts nothing), written into the
 *     first frame's description as its "colr" where it has none and
 *     replaced by the standard of one it has; OPEN leaves 0;
 *   "Rnge": the form the sources 32, "R10k" and "r210" are read in (2 video
 *     range, 1 full range, any other value the default: sf0's `range`),
 *     replaced by the description's range extension; OPEN leaves 0.
 * SET_SETTINGS takes such a list, GET_SETTINGS' own with values changed
 * among them: a handle of a multiple of 8 bytes, either of 0 bytes or with a
 * first record keyed by the compressor's codec type (as GET_SETTINGS writes
 * it, or byte-reversed), else -50 with nothing set (so for a null handle, an
 * empty one, whose master pointer is null, or a list holding only "Scan").
 * It then sets each setting it keeps from the last record with its key in
 * the processor's order, else from the last with its key byte-reversed,
 * whose value it takes byte-reversed too (a value of 1 stored in the
 * processor's order under a byte-reversed key sets 0x01000000), leaves a
 * setting without a record as it is, and answers 0; a list of no records (a
 * handle of 0 bytes, as VorelHostNewHandle(0) makes) sets nothing and
 * answers 0. Every list it takes, one of no records too, publishes the
 * settings as they then are, as process-wide values (VorelHostRead) under
 * their keys, verification under "Tuli": "Tul7" and "Tul1" only "Vect",
 * "Tul4" its three, the others all six (one fewer each, "Vect", where
 * mmxAvailable is 0). A transcoder's BEGIN_SEQUENCE takes its verification
 * ("Tuli" non-zero) and scan ("Scan": 2 interlaced, another non-zero value
 * progressive, 0 or none as the compressors choose it from "fiel") from them,
 * and reads two values that PRE_COMPRESS publishes as process-wide values
 * too, and the host may publish itself: "Alfa" (from every compressor but
 * "Tul4": 2 for depth 32, else 1; read by "Tul2": 2 alpha, another value
 * none, in place of the depth) and "Gama" (from every compressor but "Tul7"
 * and "Tul1": the source's gamma level; written as the coded description's
 * "gama"). A sequence thus takes them as the last PRE_COMPRESS to publish
 * them left them, of any instance in the process, unless the host publishes
 * its own after it.
 * GET_SETTINGS_AS_TEXT hands back a new handle of text: strings of a length
 * byte and its characters, one after another, with no count before them and
 * no terminating zero (the handle's size ends them). They are phrases of the
 * compressor's name and scan (with ", alpha" after a PRE_COMPRESS of depth
 * 32, or before the instance's first PRE_COMPRESS where "Alfa" is 2, but in
 * "Tul4"), its verification, its vector code where mmxAvailable is non-zero,
 * and but in "Tul4" its depth, colour matrix and range settings ("Vorel RGB
 * 8-bit: automatic scan", ", not verified", ...). It answers the result of
 * the last string's lookup (a string that cannot be loaded is empty: -108
 * where it is the last, the text handed back all the same), or -108 with no
 * text where no handle can be made.
 *
 * Decoding them through a decompressor: INITIALIZE declares the size of
 * the per-frame record in decompressRecordSize (byte 4 of its
 * VorelDecompressCapabilities: 16,456 bytes, 4,144 for "Tul4"; recordSize,
 * byte 0, is the capabilities record's own size, 32 where the host left
 * 0, not a frame's); PREFLIGHT takes a VorelDecompressParams with the
 * description and a capabilities record and lists the formats it decodes
 * into in wantedDestinationPixelTypes (-8971 for a description without a
 * "Drov" of at least 4 bytes); then per frame BEGIN_BAND with
 * conditionFlags 1, dstPixMap.pixelFormat one of those formats and a
 * VorelSubCodecDecompressRecord whose codecData is the frame (or whose
 * data-loading function serves it) and whose userDecompressRecord is a
 * block of decompressRecordSize bytes, 16-byte aligned, the frame's own
 * until its END_BAND; DRAW_BAND, with the destination's baseAddr and
 * rowBytes in the record; END_BAND, also after a failed BEGIN_BAND or
 * DRAW_BAND. BEGIN_BAND answers -19 for a dataSize of 1 to 19, or of 0 with
 * a data-loading function (without one, 0 reads the frame up to its coding's
 * bound), and, with conditionFlags 1, for a frame whose bytes 0 to 15 are
 * not the header's (the "Tul0" to "Tul4" decompressors take its alternative
 * forms too; bytes 0 to 3 are read only where the description has a "Drov":
 * without one a frame whose bytes 4 to 15 are sound answers -8971); -8972
 * for a coding it does not decode into dstPixMap.pixelFormat; and -8977 for
 * a frame too wide for the per-frame record's own scratch (from a width of
 * 2,047 for "Tul4" up to 5,468 for "Tul3") while all 32 scratch slots,
 * which PREFLIGHT makes for its width, are held by frames begun and not yet
 * ended: END_BAND frees one (-8972 for a frame wider than PREFLIGHT's).
 * DRAW_BAND answers 0 for the decoder's 0 and -8972 for every other status,
 * the warnings 16 to 20 among them although the whole image was drawn (-2034
 * for "v210" rows shorter than <vorel/codec_api.h> asks). Its 0 tells what
 * the codec's 0 tells (<vorel/codec_api.h>, "Statuses") and no more: nothing
 * is read past dataSize, the bits after it read as zero, and where the
 * decoder ended is not compared with dataSize, so a frame cut short or
 * damaged behind a sound header draws with 0 from all three requests, with
 * wrong rows: cut short, those from the cut on (every row for a dataSize of
 * 20, the header alone); a damaged byte, its own row and perhaps rows after
 * it (in rows stored raw often only its own). No answer tells a host which
 * rows are right.
 *
 * Whose handles and blocks: the host disposes of (VorelHostDisposeHandle)
 * the descriptions and settings lists it makes, which requests fill and
 * may resize; the text GET_SETTINGS_AS_TEXT hands back; the coded
 * description a transcoder's BEGIN_SEQUENCE hands back, which each CONVERT
 * writes the frame's dataSize into, so kept until END_SEQUENCE; and sqU's
 * copy. The component keeps the rest: PREFLIGHT's format list
 * (wantedDestinationPixelTypes) is the decompressor's own handle, rewritten
 * by each PREFLIGHT and disposed of by CLOSE, which the host reads and
 * never disposes of; the frame a transcoder's CONVERT hands back is a block
 * the host gives back with DISPOSE_DATA (also after a failed CONVERT that
 * handed one back), never frees itself.
 */
#ifndef VOREL_COMPONENTS_H
#define VOREL_COMPONENTS_H

#include <stddef.h>
#include <stdint.h>

#include "host_control.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Platform results beyond the host's own. */
#define VOREL_COMPONENT_NO_FRAMEWORK_VERSION (-2093)
#define VOREL_COMPONENT_CODEC_ERROR (-8972)
#define VOREL_COMPONENT_VERIFY_FAILED (-8969)
#define VOREL_COMPONENT_BAD_ROW_BYTES (-2034)
#define VOREL_COMPONENT_NOT_IMPLEMENTED (-8962)
#define VOREL_COMPONENT_DICTIONARY_FAILED (-4960)
/* BEGIN_BAND: a frame shorter than its header, or with a wrong header. */
#define VOREL_COMPONENT_BAD_FORMAT (-19)
/* BEGIN_BAND: every scratch slot is held by frames in flight; END_BAND of
 * one frees it. */
#define VOREL_COMPONENT_NO_SLOT (-8977)
#define VOREL_COMPONENT_VERSION 0x280

/* The 21 entry points. */
#define VOREL_COMPONENT_ENTRY(name) VOREL_HOST_API int32_t name(VorelParameters* params, void* storage)
VOREL_COMPONENT_ENTRY(Qd_);
VOREL_COMPONENT_ENTRY(Qd0);
VOREL_COMPONENT_ENTRY(Qd1);
VOREL_COMPONENT_ENTRY(Qd2);
VOREL_COMPONENT_ENTRY(Qd3);
VOREL_COMPONENT_ENTRY(Qd4);
VOREL_COMPONENT_ENTRY(Qd5);
VOREL_COMPONENT_ENTRY(Qd6);
VOREL_COMPONENT_ENTRY(Qe_);
VOREL_COMPONENT_ENTRY(Qe0);
VOREL_COMPONENT_ENTRY(Qe1);
VOREL_COMPONENT_ENTRY(Qe2);
VOREL_COMPONENT_ENTRY(Qe3);
VOREL_COMPONENT_ENTRY(Qe4);
VOREL_COMPONENT_ENTRY(Qe5);
VOREL_COMPONENT_ENTRY(Qe6);
VOREL_COMPONENT_ENTRY(Qt2);
VOREL_COMPONENT_ENTRY(Qt3);
VOREL_COMPONENT_ENTRY(Qt4);
VOREL_COMPONENT_ENTRY(Qt5);
VOREL_COMPONENT_ENTRY(Qt6);
#undef VOREL_COMPONENT_ENTRY

/* The components in the order above (index 0 to 20), with their type
 * ("imdc", "imco" or "imtc"), codec type (0 for the generic pair) and
 * resources; null past the end. */
#define VOREL_COMPONENT_COUNT 21
VOREL_HOST_API const VorelComponent* VorelComponentAt(size_t index);

/* Codec information ("cdci" resource, 72 bytes): the name as a
 * length-prefixed string of at most 31 characters, then what the component
 * tells of itself. Multi-byte fields in the processor's byte order. */
typedef struct VorelCodecInfo {
  unsigned char name[32];
  int16_t version;
  int16_t revision;
  uint32_t vendor;
  uint32_t decompressFlags;
  uint32_t compressFlags;
  uint32_t formatFlags;
  uint8_t compressionAccuracy;
  uint8_t decompressionAccuracy;
  uint16_t compressionSpeed;
  uint16_t decompressionSpeed;
  uint8_t compressionLevel;
  uint8_t reserved;
  int16_t minimumHeight;
  int16_t minimumWidth;
  int16_t decompressLatency;
  int16_t compressLatency;
  int32_t privateData;
} VorelCodecInfo;

/* A decompressor's record, one per instance (zero-filled at Open). The
 * "Tul4" decompressor leaves videoStandard, hostFlag, hostIsFXTC,
 * applePixelFormatsOnly and range at 0. gamma, videoStandard, slotMask and
 * framesInFlight are read and written atomically (frames decode on the
 * base's worker threads). */
typedef struct VorelDecompressorGlobals {
  VorelInstance self;
  VorelInstance baseCodec;
  VorelInstance target;
  VorelHandle wantedFormats;
  VorelDrawBandProc drawBandProc;
  int32_t gamma;
  int32_t mmxAvailable;
  int32_t vectorEnabled;
  int32_t sseAvailable;
  int32_t videoStandard;
  int32_t hostFlag;
  int32_t hostIsFXTC;
  int32_t applePixelFormatsOnly;
  uint32_t quickTimeVersion;
  int32_t range;
  uint32_t slotMask;
  void* slots[32];
  uint32_t slotSize;
  int32_t framesInFlight; /* prepared by begin band, not yet ended */
  char notice[95];
} VorelDecompressorGlobals;

/* A compressor's record, in three shapes: the generic compressor's uses
 * every field; the family compressors' all but codecType (their codec type
 * is fixed); the "Tul4" compressor's also leaves hostFlag, hostIsFXTC,
 * destSetting, videoSetting, rangeSetting and hasAlpha at 0. busy is read
 * and written atomically (a host may ask Busy from another thread while a
 * sequence is set up or a frame coded). */
typedef struct VorelCompressorGlobals {
  VorelInstance self;
  VorelInstance target;
  int32_t mmxAvailable;
  int32_t vectorEnabled;
  int32_t sseAvailable;
  int32_t hostFlag;
  int32_t hostIsFXTC;
  uint32_t quickTimeVersion;
  int32_t busy;
  uint32_t codecType;
  int32_t fieldScan;
  int32_t scanSetting;
  int32_t hasAlpha;
  int32_t gamma;
  int32_t verifySetting;
  int32_t destSetting;
  int32_t videoSetting;
  int32_t rangeSetting;
  void* verifyRowBuffer;
  uint32_t verifyRowBufferSize;
  uint32_t codingFormat;
  void* verifyImage;
  int32_t verifyImageRowBytes;
  uint32_t verifyImageSize;
  char notice[95];
} VorelCompressorGlobals;

/* An image transcoder's record; hasAlpha is used by the "Tul2" transcoder
 * only. */
typedef struct VorelTranscoderGlobals {
  VorelInstance self;
  VorelInstance target;
  int32_t hasAlpha;
  int32_t mmxAvailable;
  int32_t vectorEnabled;
  int32_t sseAvailable;
  VorelHandle codedDescription;
  int32_t scan;
  int32_t verify;
  uint32_t sourceFormat;
  void* verifyRowBuffer;
  uint32_t verifyRowBufferSize;
  uint32_t codingFormat;
  void* verifyImage;
  int32_t verifyImageRowBytes;
  uint32_t verifyImageSize;
  char notice[95];
  /* The sequence BeginSequence made (codedDescription null: none): the
   * frame's width and height, the source row stride and the source size
   * Convert reads. */
  int32_t width;
  int32_t height;
  int32_t sourceRowBytes;
  int64_t sourceSize;
} VorelTranscoderGlobals;

/* Pixel-format information record (100 bytes) the platform's image layer
 * keeps per format; bytes not named are 0. */
typedef struct VorelPixelFormatInfo {
  int32_t size; /* 100 */
  uint32_t formatFlags; /* 0x80: has an alpha channel */
  int16_t bitsPerPixel[14];
  int32_t defaultGammaLevel; /* 16.16 */
  int16_t horizontalSubsampling[14];
  int16_t verticalSubsampling[14];
  int16_t componentCount;
  int16_t bitsPerComponent;
} VorelPixelFormatInfo;

/* Host checks: suz() always 0; su5() 1 when the host process's creator code
 * is "FXTC"; ApplePixelFormatsOnly() 1 in the hosts that take only the
 * platform's standard pixel formats ("Hway", "TVOD", and "????" named
 * exactly "QTPlayerHelper"); su9() the processor speed. */
VOREL_HOST_API int32_t suz(void);
VOREL_HOST_API int32_t su5(void);
VOREL_HOST_API int32_t ApplePixelFormatsOnly(void);
VOREL_HOST_API int32_t su9(void);

/* Describes the codec's fourteen own pixel formats to the platform, each
 * only when the platform does not know it yet. */
VOREL_HOST_API void sq3(void);

/* Describes one format (0, or an error of the platform; -4960 when a
 * dictionary or number cannot be made). */
VOREL_HOST_API int32_t RegisterPixelFormat(uint32_t format, int32_t hasAlpha, int32_t bitsPerPixel,
                                           int32_t components, int32_t bitsPerComponent, int32_t defaultGamma,
                                           int32_t blockWidth, int32_t blockHeight, int32_t bitsPerBlock,
                                           uint32_t frameworkVersion);

/* Image-description extensions (descriptions are handles of a
 * VorelImageDescription, <vorel/host_control.h>).
 * sqU: the coding-format extension "Drov" as a new handle in *data (the
 * caller's; null when the read fails): 0, or the platform's result, -8971
 * when there is none or it holds fewer than 4 bytes. sqv: adds a "Drov"
 * with a copy of data's bytes; the platform's result.
 * GetImageDescriptionVideoStandard: 0 to 3 from the first "colr" of type
 * "nclc" (its codes big-endian, or all little-endian), 4 when there is none
 * usable (a null description, no "colr", fewer than 10 bytes, another type).
 * SetImageDescriptionVideoStandard: adds a "colr" with the codes of the
 * standard (0 and any value but 1 to 4: 6, 1, 6; 1: 1, 1, 1; 2: 6, 7, 7; 3:
 * 5, 1, 6; 4: 2, 2, 2), written over a copy of the first "colr" (enlarged to
 * 10 bytes when shorter) or into a new record; always 0.
 * GetImageDescriptionScan: 0 without a "fiel" of at least one byte (or for a
 * null description), 1 for a field count of 1, else 2. */
VOREL_HOST_API int32_t sqU(VorelHandle description, VorelHandle* data);
VOREL_HOST_API int32_t sqv(VorelHandle description, VorelHandle data);
VOREL_HOST_API int32_t GetImageDescriptionVideoStandard(VorelHandle description);
VOREL_HOST_API int32_t SetImageDescriptionVideoStandard(VorelHandle description, int32_t videoStandard);
VOREL_HOST_API int32_t GetImageDescriptionScan(VorelHandle description);

/* Settings lists: a handle of 8-byte records, each a four-character key and
 * a signed 32-bit value in the processor's byte order (the record count is
 * the handle's size / 8). count is the number of records a function may
 * visit: a negative count visits none, a count beyond the handle's records
 * visits those it holds.
 * sqx: the index of the last record with the key (native order), or -1
 * (also for a null handle).
 * sqB: appends a record at index *count, resizing the handle to
 * (*count + 1) x 8 bytes, and increments *count: 0, the resize's error (the
 * records and *count unchanged), or -50 for a null handle or count, or a
 * count that cannot grow.
 * sqH: the index of the last record with the key in native order, its value
 * in *value; else of the last with the key byte-reversed, its value
 * byte-reversed; else -1 with *value unchanged (also for a null handle or
 * value).
 * sq0: replaces the value of the last record with the key (native order):
 * its index, or -1 with nothing changed. */
VOREL_HOST_API int32_t sqx(int32_t count, VorelHandle settings, uint32_t key);
VOREL_HOST_API int32_t sqB(int32_t* count, VorelHandle settings, uint32_t key, int32_t value);
VOREL_HOST_API int32_t sqH(int32_t count, VorelHandle settings, uint32_t key, int32_t* value);
VOREL_HOST_API int32_t sq0(int32_t count, VorelHandle settings, uint32_t key, int32_t value);

#ifdef __cplusplus
}
#endif

#endif /* VOREL_COMPONENTS_H */
