#pragma once
// C interface of the Partola library. Calls are added as the library grows.

#ifdef __cplusplus
extern "C" {
#endif

#ifdef __cplusplus
}
#endif
