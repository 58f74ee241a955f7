// Cost of the password encoding: the data center decodes every device
// password and every user password at login, so a login with 36 devices and a
// full user store pays this about a hundred times.
#include <benchmark/benchmark.h>

#include "GoogleBench.h"
#include "PasswordCodec.h"

namespace {

const PasswordKey kKey = {1, 2, 3, 4, 5, 6, 7, 8};

void BM_EncodeDecode(benchmark::State& state)
{
    char encoded[64], clear[64];
    for (auto _ : state) {
        EncodePassword("device-password", encoded, sizeof(encoded), kKey);
        DecodePassword(encoded, clear, sizeof(clear), kKey);
        benchmark::DoNotOptimize(clear);
    }
}
BENCHMARK(BM_EncodeDecode);

}  // namespace

int main(int argc, char** argv)
{
    return RunGoogleBenchmarks(argc, argv, "password_codec",
                               {{"BM_EncodeDecode", "", "encode and decode one device password", "ns"}});
}
