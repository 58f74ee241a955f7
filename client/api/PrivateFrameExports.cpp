/*
 * Exports the two overloads of WritePrivateFrame under separate names, one taking an open file and
 * the other a memory buffer, and returns their results unchanged.
 */
#include "TesselClient.h"

TESSEL_API int TESSEL_CALL AddPrivateHead(PrivateFrameInfo* info, int kind, int length, FILE* file)
{
    return WritePrivateFrame(info, kind, length, file);
}

TESSEL_API int TESSEL_CALL AddPrivateHead1(PrivateFrameInfo* info, unsigned char* out, int kind,
                                           int length)
{
    // No size goes along with out, so the caller must provide enough room for the frame.
    return WritePrivateFrame(info, out, kind, length);
}
