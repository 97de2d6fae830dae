// The codec modules png, jpeg and tiffdll (PNGLoad/PNGSave, JPEGLoad/
// JPEGSave, _TIFFLoad/_TIFFSave). ORV_HAVE_CODECS is 1 once the build links
// them; until then those three formats are refused like unknown files.
#pragma once
#if __has_include("orvcodecs.h")
#include "orvcodecs.h"
#define ORV_HAVE_CODECS 1
#else
#define ORV_HAVE_CODECS 0
#endif
