#pragma once
// C interface of the Brisca library. Calls are added as the library grows.

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
