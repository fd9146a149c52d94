/* Baseline for the cipher benchmark: the published XXTEA routine (Corrected Block TEA) in
 * its straightforward form, with the usual byte/word conversions and the length word, as a
 * plain C library would do it: words to and from bytes by memcpy (little-endian hosts), at the
 * optimisation level of the build. Kept here only to measure against. */
#include "tests/shell/xxtea_reference.h"

#include <stdlib.h>
#include <string.h>

#define DELTA 0x9e3779b9
#define MX (((z >> 5 ^ y << 2) + (y >> 3 ^ z << 4)) ^ ((sum ^ y) + (key[(p & 3) ^ e] ^ z)))

void xxtea_reference_btea(uint32_t* v, int n, const uint32_t key[4]) {
    uint32_t y, z, sum;
    unsigned p, rounds, e;
    if (n > 1) {
        rounds = 6 + 52 / n;
        sum = 0;
        z = v[n - 1];
        do {
            sum += DELTA;
            e = (sum >> 2) & 3;
            for (p = 0; p < (unsigned)(n - 1); p++) {
                y = v[p + 1];
                z = v[p] += MX;
            }
            y = v[0];
            z = v[n - 1] += MX;
        } while (--rounds);
    } else if (n < -1) {
        n = -n;
        rounds = 6 + 52 / n;
        sum = rounds * DELTA;
        y = v[0];
        do {
            e = (sum >> 2) & 3;
            for (p = n - 1; p > 0; p--) {
                z = v[p - 1];
                y = v[p] -= MX;
            }
            z = v[n - 1];
            y = v[0] -= MX;
            sum -= DELTA;
        } while (--rounds);
    }
}

static uint32_t* to_words(const uint8_t* data, size_t len, size_t* out_len) {
    size_t n = (len & 3) == 0 ? len >> 2 : (len >> 2) + 1;
    uint32_t* words = (uint32_t*)calloc(n ? n : 1, sizeof(uint32_t));
    if (!words)
        return NULL;
    *out_len = n;
    memcpy(words, data, len); /* little-endian host: bytes are the words */
    return words;
}

uint8_t* xxtea_reference_decrypt(const uint8_t* data, size_t len, const uint8_t* key, size_t key_len,
                                 size_t* out_len) {
    uint8_t fixed_key[16];
    uint32_t k[4];
    uint32_t* v;
    size_t n, m, i;
    uint8_t* out;
    if (len < 8 || (len & 3) != 0)
        return NULL;
    memset(fixed_key, 0, sizeof fixed_key);
    memcpy(fixed_key, key, key_len < 16 ? key_len : 16);
    for (i = 0; i < 4; ++i)
        k[i] = (uint32_t)fixed_key[4 * i] | (uint32_t)fixed_key[4 * i + 1] << 8 |
               (uint32_t)fixed_key[4 * i + 2] << 16 | (uint32_t)fixed_key[4 * i + 3] << 24;
    v = to_words(data, len, &n);
    if (!v)
        return NULL;
    xxtea_reference_btea(v, -(int)n, k);
    m = v[n - 1];
    if (m > (n - 1) << 2) {
        free(v);
        return NULL;
    }
    out = (uint8_t*)malloc(m ? m : 1);
    memcpy(out, v, m);
    free(v);
    *out_len = m;
    return out;
}
