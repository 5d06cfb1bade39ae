// The functions the page's script gives the web program (module "env").
// Only the web console and the web program's entry call them.
#pragma once

#include <stdint.h>

#define SELFDOC_WEB_IMPORT(name) __attribute__((import_module("env"), import_name(#name)))

extern "C" {

// A key as scan code * 256 + character code. When no key is queued the
// page unwinds the program here and calls it again, rewound, once one is.
SELFDOC_WEB_IMPORT(webReadKey) int32_t webReadKey();
// The viewer has ended; the page keeps the screen and says so.
SELFDOC_WEB_IMPORT(webEnded) void webEnded();

// A write-out: begun under `name` (not NUL-terminated), for the printer
// when `printer` is 1 or 2, else as a download; its bytes, in one or more
// parts; ended, when the page hands the whole text over. Each answers 1
// when done, 0 when the page cannot do it.
SELFDOC_WEB_IMPORT(webOutputBegin)
int32_t webOutputBegin(const char* name, uint32_t length, int32_t printer);
SELFDOC_WEB_IMPORT(webOutputWrite) int32_t webOutputWrite(const uint8_t* bytes, uint32_t length);
SELFDOC_WEB_IMPORT(webOutputEnd) int32_t webOutputEnd();

}  // extern "C"
