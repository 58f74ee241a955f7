#pragma once
// Turns a result of the device libraries into an ApiResult.

#include <cstdint>

// A result of 0 or more is success (1); known failures map to their ApiResult;
// an unknown failure prints "sdk untreased error = <n>" and gives 0. With
// `failed` set the result is 0 whatever the value.
int32_t SdkErrorToResult(int32_t sdkResult, bool failed = false);
