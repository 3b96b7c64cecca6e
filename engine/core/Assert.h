#pragma once
// Two kinds of failure: a programmer's mistake stops the program here with a
// message; what the world can do wrong (files, devices, requests) is a Result.
#include <cstdio>
#include <cstdlib>

#define NK_ASSERT(cond, msg)                                                                   \
    do {                                                                                       \
        if (!(cond)) {                                                                         \
            std::fprintf(stderr, "%s:%d: assertion failed: %s (%s)\n", __FILE__, __LINE__,    \
                         #cond, msg);                                                          \
            std::abort();                                                                      \
        }                                                                                      \
    } while (0)
