/* The one definition of the QOI functions the benchmark and the demo call. */
#define QOI_IMPLEMENTATION
#include <qoi.h>
