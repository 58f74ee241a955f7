// The shared library TesselClient. The exported functions live beside this
// file in client/api; this unit only gives the library a body of its own.
#include "TesselTypes.h"
