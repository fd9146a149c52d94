// XXT.Decrypt of 1 MB against the published routine in its straightforward C form
// (tests/shell/xxtea_reference.c, built at -O2). compare_xxt.sh prints the ratio.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "shell/XXT.h"
#include "tests/shell/xxtea_reference.h"

namespace {

const std::vector<uint8_t> kKey = {'5', 'q', 'e'};

// Encrypts the 1 MiB sample once, on the first call, and keeps it, so both benchmarks decrypt the
// same bytes and neither times the encryption.
const std::vector<uint8_t>& Sealed() {
    static const std::vector<uint8_t> sealed = [] {
        std::vector<uint8_t> plain(1 << 20);
        for (size_t i = 0; i < plain.size(); ++i) {
            // The shifted term grows by one every 512 bytes, so neighbouring blocks differ: byte 0
            // is 0 and byte 512 is 1.
            plain[i] = static_cast<uint8_t>(i * 131 + (i >> 9));
        }
        return XXT::Encrypt(plain, kKey);
    }();
    return sealed;
}

void BM_XXTDecrypt(benchmark::State& state) {
    const auto& sealed = Sealed();
    for (auto _ : state) {
        auto plain = XXT::Decrypt(sealed, kKey);
        benchmark::DoNotOptimize(plain);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sealed.size()));
}
BENCHMARK(BM_XXTDecrypt)->Unit(benchmark::kMicrosecond);

void BM_ReferenceDecrypt(benchmark::State& state) {
    const auto& sealed = Sealed();
    for (auto _ : state) {
        size_t length = 0;
        uint8_t* plain =
            xxtea_reference_decrypt(sealed.data(), sealed.size(), kKey.data(), kKey.size(), &length);
        benchmark::DoNotOptimize(plain);
        if (plain == nullptr || length != (1u << 20)) {
            state.SkipWithError("reference decrypt failed");
        }
        // SkipWithError does not leave the loop body, so this still runs after a failure; free
        // accepts null.
        std::free(plain);
    }
    // Counts encrypted bytes, as BM_XXTDecrypt does, so the two rates compare directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * sealed.size()));
}
BENCHMARK(BM_ReferenceDecrypt)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
