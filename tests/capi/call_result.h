/* What one call of the C interface gave, compared bit for bit with what the reference gave:
 * its status, its stop number and the bits of its double. Shared by the tests of the
 * forward calls and of the saturation pressure. */
#ifndef KARVENTOLUMIS_TESTS_CALL_RESULT_H
#define KARVENTOLUMIS_TESTS_CALL_RESULT_H

#include <stdint.h>
#include <string.h>

struct result {
    int status;
    int stop_number;
    uint64_t bits;
};

static inline uint64_t bits_of(double x) {
    uint64_t b;
    memcpy(&b, &x, sizeof b);
    return b;
}

static inline int same(struct result a, struct result b) {
    return a.status == b.status && a.stop_number == b.stop_number && a.bits == b.bits;
}

#endif
