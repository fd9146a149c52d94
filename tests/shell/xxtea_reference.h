#ifndef TV_BENCH_XXTEA_REFERENCE_H
#define TV_BENCH_XXTEA_REFERENCE_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

/* n > 1 enciphers n words, n < -1 deciphers -n words. */
void xxtea_reference_btea(uint32_t* v, int n, const uint32_t key[4]);
/* Deciphers with the length word; returns a malloc'ed array or NULL. */
uint8_t* xxtea_reference_decrypt(const uint8_t* data, size_t len, const uint8_t* key, size_t key_len,
                                 size_t* out_len);

#ifdef __cplusplus
}
#endif

#endif
